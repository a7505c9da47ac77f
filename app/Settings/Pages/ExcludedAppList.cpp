#include "app/Settings/Pages/ExcludedAppList.h"

#include "Base/KnownApplications.h"
#include "Interface/Strings.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"

#include <QtCore/QHash>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialog>
#include <QtWidgets/QListWidget>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

constexpr int listRowSpacing = 12;
constexpr int rowMaxWidth = 520;
constexpr int minimumGap = 16;
constexpr int columnSpacing = 8;
const char *const identifiersProperty = "quilloraIdentifiers";

// Puts `controls` in the Tab order just before `next`, in their order. A control made after the
// page would otherwise come after everything else on it.
void orderBefore(const QList<QWidget *> &controls, QWidget *next)
{
    if (controls.isEmpty())
        return;
    QWidget *before = next->previousInFocusChain();
    while (before != next && (before->focusPolicy() == Qt::NoFocus || controls.contains(before)))
        before = before->previousInFocusChain();
    if (before == next) {
        // Nothing else takes the focus yet: the controls, then `next`.
        for (qsizetype i = 1; i < controls.size(); ++i)
            QWidget::setTabOrder(controls[i - 1], controls[i]);
        QWidget::setTabOrder(controls.last(), next);
        return;
    }
    for (QWidget *control : controls) {
        QWidget::setTabOrder(before, control);
        before = control;
    }
}

} // namespace

ExcludedAppList::ExcludedAppList(Binding binding, InstalledApplications applications,
                                 QString addPrompt, QWidget *parent)
    : QWidget(parent)
    , m_binding(std::move(binding))
    , m_applications(std::move(applications))
    , m_addPrompt(std::move(addPrompt))
    , m_chooser(&ExcludedAppList::chooseInDialog)
    , m_rows(new QVBoxLayout)
    , m_add(new TextButton(u"Add an app…"_s, TextButton::secondary()))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(columnSpacing);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(columnSpacing);
    column->addLayout(m_rows);
    m_add->setAccessibleName(m_add->text());
    connect(m_add, &QAbstractButton::clicked, this, &ExcludedAppList::addApp);
    column->addWidget(m_add, 0, Qt::AlignLeading);
    // Given more height than it needs, the list stays together at the top.
    column->addStretch(1);
    refresh();
    m_fresh = true;
}

QStringList ExcludedAppList::ordered(const QSet<QString> &identifiers)
{
    QStringList list(identifiers.cbegin(), identifiers.cend());
    // QString's operator< compares UTF-16 code units: "com.apple.Safari" < "com.apple.notes".
    std::sort(list.begin(), list.end());
    return list;
}

QString ExcludedAppList::displayName(const QString &identifier,
                                     const InstalledApplications &applications)
{
    if (const std::optional<QString> name = applications.nameOf(identifier);
        name && !name->isEmpty())
        return *name;
    // An application a list holds by default (a terminal, a chat application, a password
    // manager) still reads as itself when it is not installed.
    return KnownApplications::nameOf(identifier).value_or(identifier);
}

QList<InstalledApplications::Entry>
ExcludedAppList::offered(const InstalledApplications &applications)
{
    QList<InstalledApplications::Entry> list;
    for (InstalledApplications::Entry entry : applications.list()) {
        // An application without an identifier could never be matched when it is in front.
        if (entry.identifier.trimmed().isEmpty())
            continue;
        if (entry.name.isEmpty())
            entry.name = entry.identifier;
        list.append(std::move(entry));
    }
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        const int byName = QString::localeAwareCompare(a.name, b.name);
        return byName != 0 ? byName < 0 : a.identifier < b.identifier;
    });
    return list;
}

void ExcludedAppList::refresh()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // Hidden at once: a row waiting for its deletion would still paint over the new ones.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // One row per application: the identifiers of its packagings (a flatpak's and a
    // distribution's desktop id) read as the same name and go together.
    QList<QStringList> groups;
    QHash<QString, qsizetype> groupOfName;
    for (const QString &identifier : ordered(m_binding.get())) {
        const QString name = displayName(identifier, m_applications);
        if (const auto found = groupOfName.constFind(name); found != groupOfName.cend()) {
            groups[*found].append(identifier);
            continue;
        }
        groupOfName.insert(name, groups.size());
        groups.append({ identifier });
    }
    m_shown.clear();
    QList<QWidget *> removes;
    for (const QStringList &group : std::as_const(groups)) {
        const QString &identifier = group.first();
        m_shown.append(identifier);
        const QString name = displayName(identifier, m_applications);
        auto *row = new QWidget;
        row->setProperty(identifiersProperty, group);
        row->setMaximumWidth(rowMaxWidth);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(listRowSpacing);
        auto *label = new TokenLabel(name, style::TypeStyle::Body, style::surface().textBody);
        label->setObjectName(u"name"_s);
        label->setToolTip(group.join(u", "_s));
        line->addWidget(label, 0, Qt::AlignVCenter);
        line->addSpacing(minimumGap - listRowSpacing);
        line->addStretch(1);
        auto *remove = new TextButton(u"Remove"_s, TextButton::quiet(style::TypeStyle::Secondary));
        remove->setObjectName(u"remove"_s);
        remove->setAccessibleName(u"Remove "_s + name);
        connect(remove, &QAbstractButton::clicked, this,
                [this, identifier] { this->remove(identifier); });
        line->addWidget(remove, 0, Qt::AlignVCenter);
        // Rows take the width they are given, up to 520 points, so the buttons line up.
        m_rows->addWidget(row);
        removes.append(remove);
    }
    // The rows stand above the add button.
    orderBefore(removes, m_add);
    updateGeometry();
}

void ExcludedAppList::showEvent(QShowEvent *event)
{
    // Names follow the installed applications, which may have changed while hidden; a list made
    // while its page was being made shows the rows it just made.
    if (!std::exchange(m_fresh, false))
        refresh();
    QWidget::showEvent(event);
}

void ExcludedAppList::remove(const QString &identifier)
{
    QSet<QString> set = m_binding.get();
    // The application goes, under every identifier its row stands for.
    const QStringList group = rowIdentifiers(identifier);
    bool removed = false;
    for (const QString &each : group.isEmpty() ? QStringList { identifier } : group)
        removed = set.remove(each) || removed;
    if (!removed)
        return;
    m_binding.set(set);
    refresh();
}

QStringList ExcludedAppList::rowIdentifiers(const QString &identifier) const
{
    if (QWidget *row = rowOf(identifier))
        return row->property(identifiersProperty).toStringList();
    return {};
}

QWidget *ExcludedAppList::rowOf(const QString &identifier) const
{
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        if (row && row->property(identifiersProperty).toStringList().contains(identifier))
            return row;
    }
    return nullptr;
}

void ExcludedAppList::addApp()
{
    if (!m_chooser)
        return;
    const QStringList chosen = m_chooser(offered(m_applications), m_addPrompt, window());
    bool changed = false;
    for (const QString &identifier : chosen) {
        if (identifier.trimmed().isEmpty())
            continue;
        QSet<QString> set = m_binding.get();
        if (set.contains(identifier))
            continue;
        set.insert(identifier);
        m_binding.set(set);
        changed = true;
    }
    if (changed)
        refresh();
}

TextButton *ExcludedAppList::removeButton(const QString &identifier) const
{
    QWidget *row = rowOf(identifier);
    return row ? row->findChild<TextButton *>(u"remove"_s) : nullptr;
}

QString ExcludedAppList::shownName(const QString &identifier) const
{
    QWidget *row = rowOf(identifier);
    auto *label = row ? row->findChild<QLabel *>(u"name"_s) : nullptr;
    return label ? label->text() : QString();
}

QStringList ExcludedAppList::chooseInDialog(const QList<InstalledApplications::Entry> &offered,
                                            const QString &prompt, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(u"Choose Applications"_s);
    auto *column = new QVBoxLayout(&dialog);
    auto *list = new QListWidget;
    list->setAccessibleName(u"Applications"_s);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const InstalledApplications::Entry &entry : offered) {
        auto *item = new QListWidgetItem(entry.name, list);
        item->setData(Qt::UserRole, entry.identifier);
        item->setToolTip(entry.identifier);
    }
    list->setMinimumSize(360, 320);
    column->addWidget(list);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new TextButton(Strings::get(Strings::Key::cancel), TextButton::secondary());
    cancel->setAccessibleName(cancel->text());
    auto *confirm = new TextButton(prompt, TextButton::primary());
    confirm->setAccessibleName(prompt);
    confirm->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    QObject::connect(list, &QListWidget::itemSelectionChanged, confirm,
                     [list, confirm] { confirm->setEnabled(!list->selectedItems().isEmpty()); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QAbstractButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(confirm, &QAbstractButton::clicked, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList chosen;
    // In the list's order, as the user sees them.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            chosen.append(list->item(i)->data(Qt::UserRole).toString());
    }
    return chosen;
}

} // namespace Quillora

#include "moc_ExcludedAppList.cpp"
