#include "app/Shell/MainMenu.h"

#include "app/Shell/WindowActions.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>

#include <QtGui/QKeyEvent>

#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace Quillora::MainMenu {

namespace {

std::optional<int> qtKey(const QString &character)
{
    if (character.size() != 1)
        return std::nullopt;
    const char16_t c = character.front().unicode();
    if (c >= u'a' && c <= u'z')
        return Qt::Key_A + (c - u'a');
    switch (c) {
    case u'\u0008':
        return Qt::Key_Backspace;
    case u'\uF700':
        return Qt::Key_Up;
    case u'\uF701':
        return Qt::Key_Down;
    case u'\uF72C':
        return Qt::Key_PageUp;
    case u'\uF72D':
        return Qt::Key_PageDown;
    default:
        break;
    }
    // Digits, the space and ASCII punctuation share their codes with Qt's keys.
    if (c >= 0x20 && c < 0x7f)
        return int(c);
    return std::nullopt;
}

// An entry that remembers whether its key fired it, so the chain can tell Ctrl+Backspace in a
// text field from Delete Note chosen with the pointer.
class MenuAction final : public QAction {
public:
    using QAction::QAction;
    bool firedByKey() const { return m_byKey; }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return QAction::event(event);
        m_byKey = true;
        const bool handled = QAction::event(event);
        m_byKey = false;
        return handled;
    }

private:
    bool m_byKey = false;
};

void enableAll(QMenu &menu)
{
    for (QAction *entry : menu.actions()) {
        if (QMenu *submenu = entry->menu())
            enableAll(*submenu);
        else if (!entry->objectName().isEmpty())
            entry->setEnabled(true);
    }
}

// Escape in a menu of the bar closes it and gives the keys back to where they were. The toolkit
// leaves the bar holding the keys with the menu's title lit instead: letters typed next went
// nowhere, and a menu opened from there judged its entries without the page that had the focus.
class EscapeLeavesTheBar final : public QObject {
public:
    explicit EscapeLeavesTheBar(QMenuBar &bar)
        : QObject(&bar)
        , m_bar(&bar)
    {
        setObjectName(QStringLiteral("quilloraEscapeLeavesTheBar"));
    }
    void watch(QMenu &menu) { menu.installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress
            || !static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
            return false;
        auto *menu = qobject_cast<QMenu *>(watched);
        if (!menu || !menu->isVisible())
            return false;
        // Once the menu has closed and the bar has taken the keys, the bar's own Escape hands
        // them back to the control that had them before the menu opened.
        QMetaObject::invokeMethod(
            this,
            [bar = m_bar] {
                if (!bar || !bar->hasFocus() || QApplication::activePopupWidget())
                    return;
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(bar, &escape);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QPointer<QMenuBar> m_bar;
};

using ChainSender = std::function<void(MenuCommand command, bool byKey)>;

QMenu *buildChained(const MenuItemSpec &spec, const ChainSender &send, QWidget *parent);

void addItem(QMenu &menu, const MenuItemSpec &spec, const ChainSender &send)
{
    if (spec.isSeparator) {
        // Never two in a row, never first: an entry left out leaves no gap behind.
        const QList<QAction *> entries = menu.actions();
        if (!entries.isEmpty() && !entries.last()->isSeparator())
            menu.addSeparator();
        return;
    }
    if (!MainMenu::isShown(spec))
        return;
    if (!spec.children.isEmpty()) {
        QMenu *submenu = buildChained(spec, send, &menu);
        menu.addMenu(submenu);
        return;
    }
    auto *action = new MenuAction(MenuText::escaped(spec.title), &menu);
    menu.addAction(action);
    action->setShortcut(shortcut(spec));
    if (!spec.command) {
        action->setEnabled(false);
        return;
    }
    const MenuCommand command = *spec.command;
    action->setObjectName(actionName(spec));
    QObject::connect(action, &QAction::triggered, action, [send, command, action] {
        if (send)
            send(command, action->firedByKey());
    });
}

QMenu *buildChained(const MenuItemSpec &spec, const ChainSender &send, QWidget *parent)
{
    auto *menu = new QMenu(MenuText::escaped(spec.title), parent);
    for (const MenuItemSpec &child : spec.children)
        addItem(*menu, child, send);
    if (!menu->actions().isEmpty() && menu->actions().last()->isSeparator())
        menu->removeAction(menu->actions().last());
    return menu;
}

} // namespace

bool isShown(const MenuItemSpec &spec)
{
    // The entries that hide applications or open the system's character palette.
    if (!spec.command)
        return true;
    switch (*spec.command) {
    case MenuCommand::hide:
    case MenuCommand::hideOtherApplications:
    case MenuCommand::unhideAllApplications:
    case MenuCommand::orderFrontCharacterPalette:
        return false;
    default:
        return true;
    }
}

QString actionName(const MenuItemSpec &spec)
{
    return spec.command ? MenuCommands::name(*spec.command) : QString();
}

QKeySequence shortcut(const MenuKey &key)
{
    const auto code = qtKey(key.character);
    if (!code || key.modifiers.empty())
        return {};
    Qt::KeyboardModifiers modifiers;
    if (key.has(MenuModifier::command))
        modifiers |= Qt::ControlModifier;
    if (key.has(MenuModifier::control))
        modifiers |= Qt::MetaModifier;
    if (key.has(MenuModifier::option))
        modifiers |= Qt::AltModifier;
    if (key.has(MenuModifier::shift))
        modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(*code)));
}

QKeySequence shortcut(const MenuItemSpec &spec)
{
    if (spec.desktopKey)
        return shortcut(*spec.desktopKey);
    return spec.key ? shortcut(*spec.key) : QKeySequence();
}

QMenu *build(const MenuItemSpec &spec, const Sender &send, QWidget *parent)
{
    return buildChained(
        spec,
        [send](MenuCommand command, bool) {
            if (send)
                send(command);
        },
        parent);
}

void install(QMenuBar &bar, const Sender &send)
{
    bar.clear();
    for (const MenuItemSpec &spec : MainMenuSpec::menus())
        bar.addMenu(build(spec, send, &bar));
}

void install(QMenuBar &bar, WindowActions &actions)
{
    bar.clear();
    // The bar stays in the window under the title bar: shortcuts of a hidden bar never fire.
    bar.setNativeMenuBar(false);
    const ChainSender send = [&actions](MenuCommand command, bool byKey) {
        actions.trigger(command, byKey ? WindowActions::Via::key : WindowActions::Via::menu);
    };
    delete bar.findChild<QObject *>(QStringLiteral("quilloraEscapeLeavesTheBar"),
                                    Qt::FindDirectChildrenOnly);
    auto *escape = new EscapeLeavesTheBar(bar);
    for (const MenuItemSpec &spec : MainMenuSpec::menus()) {
        QMenu *menu = buildChained(spec, send, &bar);
        bar.addMenu(menu);
        escape->watch(*menu);
        QObject::connect(menu, &QMenu::aboutToShow, menu,
                         [menu, &actions] { actions.updateMenu(*menu); });
        // A disabled entry never fires its key: once the menu is closed every entry is enabled
        // again, and its key is judged when it fires.
        QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] { enableAll(*menu); });
    }
}

} // namespace Quillora::MainMenu
