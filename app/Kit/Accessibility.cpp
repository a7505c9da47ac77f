#include "app/Kit/Accessibility.h"

#include <QtCore/QPointer>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

namespace Quillora::Accessibility {

namespace {

constexpr char headingProperty[] = "quilloraHeading";
constexpr char toolBarProperty[] = "quilloraToolBar";
constexpr char singleTextProperty[] = "quilloraSingleText";
constexpr char rowsProperty[] = "quilloraRowsFromModel";
constexpr char actionOwnerName[] = "quilloraDefaultAction";
constexpr char liveProperty[] = "quilloraLiveRegion";
constexpr char choiceProperty[] = "quilloraChoice";
constexpr char groupProperty[] = "quilloraGroup";
constexpr char selectedProperty[] = "quilloraSelected";
constexpr char pictureValueProperty[] = "quilloraPictureValue";

QString liveRegionName(Politeness politeness)
{
    return politeness == Politeness::assertive ? QStringLiteral("quilloraLiveAssertive")
                                               : QStringLiteral("quilloraLivePolite");
}

// Keeps a widget's default action for as long as the widget lives.
class ActionOwner final : public QObject {
public:
    ActionOwner(QWidget *widget, std::function<void()> action)
        : QObject(widget)
        , m_action(std::move(action))
    {
        setObjectName(QString::fromLatin1(actionOwnerName));
    }
    void run() const
    {
        if (m_action)
            m_action();
    }

private:
    std::function<void()> m_action;
};

ActionOwner *ownerOf(QObject *object)
{
    for (QObject *child : object->children()) {
        if (child->objectName() == QLatin1String(actionOwnerName))
            return static_cast<ActionOwner *>(child);
    }
    return nullptr;
}

class ActionAccessible final : public QAccessibleWidget {
public:
    explicit ActionAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::ListItem)
    {
    }
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &name) override
    {
        if (name != pressAction())
            return;
        if (const ActionOwner *owner = ownerOf(widget()))
            owner->run();
    }
    // A widget whose action chooses it among others says whether it is the chosen one.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const QVariant selected = widget()->property(selectedProperty);
        if (selected.isValid()) {
            state.selectable = true;
            state.selected = selected.toBool();
        }
        return state;
    }
};

// One choice of several. The toolkit's reading of a checkable button toggles its checked state
// without clicking it: the choice looked made, but nothing that chooses heard of it.
class ChoiceAccessible final : public QAccessibleWidget {
public:
    explicit ChoiceAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    {
    }
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override
    {
        if (!button()->isEnabled())
            return {};
        return { pressAction(), toggleAction() };
    }
    void doAction(const QString &name) override
    {
        if (!button()->isEnabled() || (name != pressAction() && name != toggleAction()))
            return;
        button()->click();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// A widget in a role of its own, named by its accessible name when it has one.
class RoleAccessible final : public QAccessibleWidget {
public:
    RoleAccessible(QWidget *widget, QAccessible::Role role, bool leaf = false)
        : QAccessibleWidget(widget, role)
        , m_leaf(leaf)
    {
    }
    int childCount() const override { return m_leaf ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        return m_leaf ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return m_leaf ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        // A label's words as they read, never its markup.
        if (const auto *label = qobject_cast<const QLabel *>(widget())) {
            if (label->textFormat() == Qt::PlainText
                || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
                return label->text();
            QTextDocument document;
            document.setHtml(label->text());
            return document.toPlainText();
        }
        return QAccessibleWidget::text(t);
    }

private:
    bool m_leaf;
};

// A picture read as one element, with the state it shows as its value.
class PictureAccessible final : public QAccessibleWidget {
public:
    explicit PictureAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        // The accessibility bus carries an element's value only as a number (its value interface
        // has no words), so a reader there hears the words of the value as the description, read
        // after the name; a description of the widget's own comes first.
        if (t == QAccessible::Value)
            return widget()->property(pictureValueProperty).toString();
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return widget()->property(pictureValueProperty).toString();
        return QAccessibleWidget::text(t);
    }
};

// One row of a painted list, read from the model; it lives in the accessibility cache until the
// list's rows change.
class RowAccessible final : public QAccessibleInterface {
public:
    RowAccessible(QListView *view, const QModelIndex &index)
        : m_view(view)
        , m_index(index)
    {
    }
    bool isValid() const override { return m_view && m_index.isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Description)
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        if (t != QAccessible::Name)
            return {};
        const QString name = m_index.data(Qt::AccessibleTextRole).toString();
        return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_view->visualRect(m_index);
        return { m_view->viewport()->mapToGlobal(local.topLeft()), local.size() };
    }
    QAccessible::Role role() const override
    {
        return isHeading() ? QAccessible::Heading : QAccessible::ListItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // A row the model gives no words (a spacer, a loading ring) is decoration.
        if (!m_view->isVisible() || m_view->isRowHidden(m_index.row())
            || !m_view->visualRect(m_index).intersects(m_view->viewport()->rect())
            || text(QAccessible::Name).isEmpty()) {
            state.invisible = true;
            state.offscreen = true;
        }
        if (isHeading())
            return state;
        const bool enabled = m_index.flags().testFlag(Qt::ItemIsEnabled);
        state.disabled = !enabled;
        if (m_view->selectionMode() != QAbstractItemView::NoSelection
            && m_index.flags().testFlag(Qt::ItemIsSelectable)) {
            state.selectable = true;
            state.selected
                = m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
        }
        state.focusable = m_view->focusPolicy() != Qt::NoFocus && enabled;
        state.focused = m_view->hasFocus() && m_view->currentIndex() == m_index;
        return state;
    }

private:
    bool isHeading() const { return isValid() && m_index.data(headingRole).toBool(); }

    QPointer<QListView> m_view;
    QPersistentModelIndex m_index;
};

// The list as its rows, then the widgets it holds (the viewport with the overlays on the rows,
// the scroll bars).
class RowsAccessible final : public QAccessibleWidget {
public:
    explicit RowsAccessible(QListView *view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }
    ~RowsAccessible() override { forgetRows(); }

    QListView *view() const { return static_cast<QListView *>(widget()); }
    int rowCount() const
    {
        const QAbstractItemModel *model = view()->model();
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }
    int childCount() const override { return rowCount() + QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        const int rows = rowCount();
        if (index < 0)
            return nullptr;
        if (index >= rows)
            return QAccessibleWidget::child(index - rows);
        if (view()->model() != m_model) {
            forgetRows();
            m_model = view()->model();
        }
        if (const auto known = m_rows.constFind(index); known != m_rows.cend()) {
            if (QAccessibleInterface *row = QAccessible::accessibleInterface(*known))
                return row;
        }
        auto *row = new RowAccessible(view(), m_model->index(index, 0, view()->rootIndex()));
        m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        const int widgetIndex = QAccessibleWidget::indexOfChild(child);
        return widgetIndex < 0 ? -1 : rowCount() + widgetIndex;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(local);
        if (index.isValid() && index.parent() == view()->rootIndex())
            return child(index.row());
        return QAccessibleWidget::childAt(x, y);
    }
    // The row's interface when a reader has asked for it, else none.
    QAccessibleInterface *knownRow(int index) const
    {
        if (view()->model() != m_model)
            return nullptr;
        const auto known = m_rows.constFind(index);
        return known == m_rows.cend() ? nullptr : QAccessible::accessibleInterface(*known);
    }
    // The rows changed place: the next question makes them anew.
    void forgetRows() const
    {
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
        m_rows.clear();
    }

private:
    mutable QHash<int, QAccessible::Id> m_rows;
    mutable QPointer<QAbstractItemModel> m_model;
};

// Drops the rows a list's interface made whenever its model's rows change place.
class RowsWatcher final : public QObject {
public:
    explicit RowsWatcher(QListView *view)
        : QObject(view)
        , m_view(view)
    {
        watch(view->model());
    }
    void watch(QAbstractItemModel *model)
    {
        if (m_model == model)
            return;
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        forget();
        if (!model)
            return;
        connect(model, &QAbstractItemModel::rowsInserted, this, &RowsWatcher::forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &RowsWatcher::forget);
        connect(model, &QAbstractItemModel::rowsMoved, this, &RowsWatcher::forget);
        connect(model, &QAbstractItemModel::modelReset, this, &RowsWatcher::forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, &RowsWatcher::forget);
        connect(model, &QAbstractItemModel::dataChanged, this, &RowsWatcher::renamed);
    }
    // A row's text changed in place: a reader that holds its name hears the new one.
    void renamed(const QModelIndex &topLeft, const QModelIndex &bottomRight)
    {
        if (!m_view || topLeft.parent() != m_view->rootIndex())
            return;
        auto *list
            = dynamic_cast<RowsAccessible *>(QAccessible::queryAccessibleInterface(m_view.data()));
        if (!list)
            return;
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            QAccessibleInterface *item = list->knownRow(row);
            if (!item)
                continue;
            QAccessibleEvent name(item, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&name);
            QAccessibleEvent description(item, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&description);
        }
    }
    void forget()
    {
        if (!m_view)
            return;
        if (auto *list
            = dynamic_cast<RowsAccessible *>(QAccessible::queryAccessibleInterface(m_view.data())))
            list->forgetRows();
    }

private:
    QPointer<QListView> m_view;
    QPointer<QAbstractItemModel> m_model;
};

// A scroll area read as its viewport, its scroll bars while they show, and its corner widget.
// The toolkit's own reading of a scroll area answers a child by its index without checking
// it: a scroll bar that hides between a reader's "how many children" and "child 1" made it
// read past its list and crash the application.
class ScrollAreaAccessible final : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea *area)
        : QAccessibleWidget(area, QAccessible::Client)
    {
    }
    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QWidgetList list = parts();
        return index >= 0 && index < list.size()
            ? QAccessible::queryAccessibleInterface(list[index])
            : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(parts().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (QWidget *part : parts()) {
            if (QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(part);
        }
        return nullptr;
    }

private:
    QWidgetList parts() const
    {
        QWidgetList list;
        const auto *area = static_cast<const QAbstractScrollArea *>(widget());
        if (!area)
            return list;
        if (QWidget *viewport = area->viewport())
            list.append(viewport);
        for (const QScrollBar *bar : { area->horizontalScrollBar(), area->verticalScrollBar() }) {
            if (bar && bar->isVisible() && bar->parentWidget())
                list.append(bar->parentWidget());
        }
        if (QWidget *corner = area->cornerWidget(); corner && corner->isVisible())
            list.append(corner);
        return list;
    }
};

// Whether the toolkit would read `object` as a plain scroll area: the nearest of its classes
// the toolkit knows is the scroll area itself, not a list, table or text edit built on one.
bool readAsPlainScrollArea(const QObject *object)
{
    if (!qobject_cast<const QAbstractScrollArea *>(object))
        return false;
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        const QLatin1StringView name(meta->className());
        // Our own classes live in a namespace; the toolkit's do not.
        if (name.contains(QLatin1StringView("::")))
            continue;
        return name == QLatin1StringView("QScrollArea")
            || name == QLatin1StringView("QAbstractScrollArea");
    }
    return false;
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (const QVariant live = widget->property(liveProperty); live.isValid())
        return new RoleAccessible(widget,
                                  live.toInt() == int(Politeness::assertive)
                                      ? QAccessible::AlertMessage
                                      : QAccessible::Notification,
                                  true);
    if (widget->property(headingProperty).toBool())
        return new RoleAccessible(widget, QAccessible::Heading);
    if (widget->property(toolBarProperty).toBool())
        return new RoleAccessible(widget, QAccessible::ToolBar);
    if (widget->property(groupProperty).toBool())
        return new RoleAccessible(widget, QAccessible::Grouping);
    if (widget->property(pictureValueProperty).isValid())
        return new PictureAccessible(widget);
    if (widget->property(singleTextProperty).toBool())
        return new RoleAccessible(widget, QAccessible::StaticText, true);
    if (widget->property(rowsProperty).toBool()) {
        if (auto *view = qobject_cast<QListView *>(widget))
            return new RowsAccessible(view);
    }
    if (ownerOf(widget))
        return new ActionAccessible(widget);
    if (widget->property(choiceProperty).toBool()) {
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            return new ChoiceAccessible(button);
    }
    if (readAsPlainScrollArea(widget))
        return new ScrollAreaAccessible(static_cast<QAbstractScrollArea *>(widget));
    return nullptr;
}

// Drops an interface made before the widget was marked, so the next query asks the factory.
void forgetInterface(QWidget *widget)
{
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void markHeading(QWidget *widget)
{
    installFactory();
    widget->setProperty(headingProperty, true);
    forgetInterface(widget);
}

bool isHeading(const QWidget *widget)
{
    return widget && widget->property(headingProperty).toBool();
}

void markSingleText(QWidget *widget)
{
    installFactory();
    widget->setProperty(singleTextProperty, true);
    forgetInterface(widget);
}

void readRowsFromModel(QListView *view)
{
    installFactory();
    view->setProperty(rowsProperty, true);
    forgetInterface(view);
    // Called once the view has its model.
    new RowsWatcher(view);
}

void markToolBar(QWidget *widget)
{
    installFactory();
    widget->setProperty(toolBarProperty, true);
    forgetInterface(widget);
}

void markGroup(QWidget *widget)
{
    installFactory();
    widget->setProperty(groupProperty, true);
    forgetInterface(widget);
}

void setSelected(QWidget *widget, bool selected)
{
    const QVariant before = widget->property(selectedProperty);
    if (before.isValid() && before.toBool() == selected)
        return;
    widget->setProperty(selectedProperty, selected);
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void setPictureValue(QWidget *widget, const QString &value)
{
    const QVariant before = widget->property(pictureValueProperty);
    if (before.isValid() && before.toString() == value)
        return;
    installFactory();
    widget->setProperty(pictureValueProperty, value);
    if (!before.isValid()) {
        forgetInterface(widget);
        return;
    }
    // Told as the change of what a reader on the bus hears: the bridge drops a value change of an
    // element without a numeric value (and warns of it).
    QAccessibleEvent event(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void setDefaultAction(QWidget *widget, std::function<void()> action)
{
    installFactory();
    new ActionOwner(widget, std::move(action));
    forgetInterface(widget);
}

void markChoice(QAbstractButton *button)
{
    installFactory();
    button->setProperty(choiceProperty, true);
    forgetInterface(button);
}

QWidget *liveRegion(QWidget *window, Politeness politeness)
{
    if (!window)
        return nullptr;
    return window->findChild<QWidget *>(liveRegionName(politeness), Qt::FindDirectChildrenOnly);
}

void announce(QWidget *widget, const QString &text, Politeness politeness)
{
    if (!widget || text.trimmed().isEmpty())
        return;
    QWidget *window = widget->window();
    QWidget *region = liveRegion(window, politeness);
    if (!region) {
        installFactory();
        // A pixel in the window's corner that draws nothing and lets the pointer through: the
        // window owns it, so it goes with the window.
        region = new QWidget(window);
        region->setObjectName(liveRegionName(politeness));
        region->setProperty(liveProperty, int(politeness));
        region->setAttribute(Qt::WA_TransparentForMouseEvents);
        region->setFocusPolicy(Qt::NoFocus);
        region->setGeometry(0, 0, 1, 1);
        region->hide();
    }
    region->setAccessibleName(text);
    // Screen readers speak a notification as it comes on screen; the same text again is spoken
    // again, so the region leaves the screen first. A window not shown says nothing: showing it
    // later must not speak a stale notice.
    region->hide();
    if (window->isVisible())
        region->show();
}

} // namespace Quillora::Accessibility
