#include "Kit/Accessibility.h"

#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QWidget>

namespace Quillora::Accessibility {

namespace {

constexpr char headingProperty[] = "quilloraHeading";
constexpr char actionOwnerName[] = "quilloraDefaultAction";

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
};

class HeadingAccessible final : public QAccessibleWidget {
public:
    explicit HeadingAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Heading)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && !widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (widget->property(headingProperty).toBool())
        return new HeadingAccessible(widget);
    if (ownerOf(widget))
        return new ActionAccessible(widget);
    return nullptr;
}

// Drops an interface made before the widget was marked, so the next query asks the factory.
void forgetInterface(QWidget *widget)
{
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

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

void setDefaultAction(QWidget *widget, std::function<void()> action)
{
    installFactory();
    new ActionOwner(widget, std::move(action));
    forgetInterface(widget);
}

} // namespace Quillora::Accessibility
