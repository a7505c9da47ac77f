#include "MainMenuSpec.h"

#include "Base/Text.h"

using namespace Qt::StringLiterals;

namespace Quillora {

namespace MenuModifiers {

const QList<MenuModifier> &allCases()
{
    static const QList<MenuModifier> cases { MenuModifier::command, MenuModifier::shift,
                                             MenuModifier::option, MenuModifier::control };
    return cases;
}

QString rawValue(MenuModifier modifier)
{
    switch (modifier) {
    case MenuModifier::command:
        return QStringLiteral("command");
    case MenuModifier::shift:
        return QStringLiteral("shift");
    case MenuModifier::option:
        return QStringLiteral("option");
    case MenuModifier::control:
        return QStringLiteral("control");
    }
    return {};
}

std::optional<MenuModifier> fromRawValue(const QString &rawValue)
{
    for (const MenuModifier modifier : allCases()) {
        if (MenuModifiers::rawValue(modifier) == rawValue)
            return modifier;
    }
    return std::nullopt;
}

} // namespace MenuModifiers

QString MenuKey::display() const
{
    // As the menus show it here: the rules' command key is Ctrl, their control key Super.
    QString text;
    if (has(MenuModifier::command))
        text += u"Ctrl+"_s;
    if (has(MenuModifier::control))
        text += u"Super+"_s;
    if (has(MenuModifier::option))
        text += u"Alt+"_s;
    if (has(MenuModifier::shift))
        text += u"Shift+"_s;
    return text + Text::uppercased(character);
}

namespace SystemSubmenus {

namespace {
const QList<std::pair<SystemSubmenu, QString>> &names()
{
    static const QList<std::pair<SystemSubmenu, QString>> table {
        { SystemSubmenu::services, QStringLiteral("services") },
        { SystemSubmenu::spellingAndGrammar, QStringLiteral("spellingAndGrammar") },
        { SystemSubmenu::substitutions, QStringLiteral("substitutions") },
        { SystemSubmenu::transformations, QStringLiteral("transformations") },
        { SystemSubmenu::speech, QStringLiteral("speech") },
    };
    return table;
}
} // namespace

QString rawValue(SystemSubmenu submenu)
{
    for (const auto &[value, name] : names()) {
        if (value == submenu)
            return name;
    }
    return {};
}

std::optional<SystemSubmenu> fromRawValue(const QString &rawValue)
{
    for (const auto &[value, name] : names()) {
        if (name == rawValue)
            return value;
    }
    return std::nullopt;
}

} // namespace SystemSubmenus

MenuItemSpec::MenuItemSpec(QString title, std::optional<QString> selector,
                           std::optional<MenuKey> key, std::optional<SystemSubmenu> systemSubmenu,
                           QList<MenuItemSpec> children)
    : title(std::move(title))
    , selector(std::move(selector))
    , key(std::move(key))
    , systemSubmenu(systemSubmenu)
    , children(std::move(children))
{
}

const MenuItemSpec &MenuItemSpec::separator()
{
    static const MenuItemSpec item = [] {
        MenuItemSpec spec(QStringLiteral("-"));
        spec.isSeparator = true;
        return spec;
    }();
    return item;
}

namespace MainMenuSpec {

namespace {

using M = MenuModifier;

MenuItemSpec entry(const char16_t *title, const char16_t *selector,
                   std::optional<MenuKey> key = std::nullopt)
{
    return MenuItemSpec(QString::fromUtf16(title), QString::fromUtf16(selector), std::move(key));
}

MenuItemSpec system(const char16_t *title, SystemSubmenu submenu)
{
    return MenuItemSpec(QString::fromUtf16(title), std::nullopt, std::nullopt, submenu);
}

MenuItemSpec holder(const char16_t *title, QList<MenuItemSpec> children)
{
    return MenuItemSpec(QString::fromUtf16(title), std::nullopt, std::nullopt, std::nullopt,
                        std::move(children));
}

MenuKey key(const char16_t *character, std::initializer_list<MenuModifier> modifiers)
{
    return MenuKey(QString::fromUtf16(character), modifiers);
}

QList<MenuItemSpec> buildMenus()
{
    const MenuItemSpec &sep = MenuItemSpec::separator();
    return {
        holder(u"Quillora",
               {
                   entry(u"About Quillora", u"orderFrontStandardAboutPanel:"),
                   entry(u"Check for Updates…", u"checkForUpdates:"),
                   sep,
                   entry(u"Settings…", u"openSettingsFromMenu:", key(u",", { M::command })),
                   sep,
                   system(u"Services", SystemSubmenu::services),
                   sep,
                   entry(u"Hide Quillora", u"hide:", key(u"h", { M::command })),
                   entry(u"Hide Others", u"hideOtherApplications:",
                         key(u"h", { M::command, M::option })),
                   entry(u"Show All", u"unhideAllApplications:"),
                   sep,
                   entry(u"Quit Quillora", u"terminate:", key(u"q", { M::command })),
               }),
        holder(u"File",
               {
                   entry(u"New Note", u"newNote:", key(u"n", { M::command })),
                   entry(u"Open Note…", u"openNoteQuickly:", key(u"o", { M::command })),
                   entry(u"Rename…", u"renameNote:"),
                   entry(u"Duplicate", u"duplicateNote:", key(u"d", { M::command })),
                   entry(u"Pin", u"togglePinnedNote:"),
                   entry(u"Close", u"performClose:", key(u"w", { M::command })),
                   entry(u"Delete Note", u"moveNoteToTrash:", key(u"\u0008", { M::command })),
                   sep,
                   entry(u"Show in File Manager", u"revealNoteInFileManager:",
                         key(u"r", { M::command, M::shift })),
                   entry(u"Export…", u"exportNote:", key(u"e", { M::command, M::shift })),
                   entry(u"Show Notes Folder", u"showNotesFolder:"),
               }),
        holder(
            u"Edit",
            {
                entry(u"Undo", u"undo:", key(u"z", { M::command })),
                entry(u"Redo", u"redo:", key(u"z", { M::command, M::shift })),
                sep,
                entry(u"Cut", u"cut:", key(u"x", { M::command })),
                entry(u"Copy", u"copy:", key(u"c", { M::command })),
                entry(u"Paste", u"paste:", key(u"v", { M::command })),
                entry(u"Paste and Match Style", u"pasteAsPlainText:",
                      key(u"v", { M::command, M::option, M::shift })),
                entry(u"Delete", u"delete:"),
                entry(u"Select All", u"selectAll:", key(u"a", { M::command })),
                sep,
                holder(
                    u"Find",
                    {
                        entry(u"Find…", u"performTextFinderAction:", key(u"f", { M::command })),
                        entry(u"Find Next", u"performTextFinderAction:", key(u"g", { M::command })),
                        entry(u"Find Previous", u"performTextFinderAction:",
                              key(u"g", { M::command, M::shift })),
                        entry(u"Use Selection for Find", u"performTextFinderAction:",
                              key(u"e", { M::command })),
                        entry(u"Jump to Selection", u"centerSelectionInVisibleArea:",
                              key(u"j", { M::command })),
                        sep,
                        entry(u"Search Notes", u"searchAllNotes:",
                              key(u"f", { M::command, M::option })),
                    }),
                sep,
                entry(u"Send Selection to Last App", u"sendSelectionToLastApp:",
                      key(u"v", { M::command, M::shift })),
                sep,
                entry(u"Add to Dictionary", u"addSelectionToDictionary:"),
                entry(u"Make a Snippet…", u"makeSnippetFromSelection:"),
                sep,
                system(u"Spelling and Grammar", SystemSubmenu::spellingAndGrammar),
                system(u"Substitutions", SystemSubmenu::substitutions),
                system(u"Transformations", SystemSubmenu::transformations),
                system(u"Speech", SystemSubmenu::speech),
                sep,
                entry(u"Emoji & Symbols", u"orderFrontCharacterPalette:",
                      key(u" ", { M::command, M::control })),
            }),
        holder(
            u"Format",
            {
                entry(u"Bold", u"toggleBoldface:", key(u"b", { M::command })),
                entry(u"Italic", u"toggleItalics:", key(u"i", { M::command })),
                entry(u"Inline Code", u"toggleInlineCode:", key(u"c", { M::command, M::option })),
                sep,
                entry(u"Title", u"setBlockLevelTitle:", key(u"1", { M::command, M::option })),
                entry(u"Section", u"setBlockLevelSection:", key(u"2", { M::command, M::option })),
                entry(u"Sub-section", u"setBlockLevelSubsection:",
                      key(u"3", { M::command, M::option })),
                entry(u"Body", u"setBlockLevelBody:", key(u"0", { M::command, M::option })),
                sep,
                entry(u"Bulleted List", u"toggleBulletedList:",
                      key(u"8", { M::command, M::shift })),
                entry(u"Numbered List", u"toggleNumberedList:",
                      key(u"7", { M::command, M::shift })),
                entry(u"Block Quote", u"toggleBlockQuote:", key(u"q", { M::command, M::option })),
                entry(u"Code Block", u"toggleCodeBlock:", key(u"k", { M::command, M::option })),
                sep,
                entry(u"Add Link…", u"addLink:", key(u"k", { M::command })),
                entry(u"Remove Link", u"removeLink:"),
            }),
        holder(
            u"View",
            {
                entry(u"Home", u"goHome:", key(u"1", { M::command })),
                entry(u"Notes", u"goNotes:", key(u"2", { M::command })),
                entry(u"History", u"goHistory:", key(u"3", { M::command })),
                entry(u"Dictionary", u"goDictionary:", key(u"4", { M::command })),
                entry(u"Snippets", u"goSnippets:", key(u"5", { M::command })),
                entry(u"Style", u"goStyle:", key(u"6", { M::command })),
                sep,
                holder(
                    u"Text Size",
                    {
                        entry(u"Bigger", u"increaseDocumentTextSize:", key(u"+", { M::command })),
                        entry(u"Smaller", u"decreaseDocumentTextSize:", key(u"-", { M::command })),
                        entry(u"Actual Size", u"resetDocumentTextSize:", key(u"0", { M::command })),
                    }),
                sep,
                entry(u"Next Note", u"goToNextNote:", key(u"\uF701", { M::command, M::option })),
                entry(u"Previous Note", u"goToPreviousNote:",
                      key(u"\uF700", { M::command, M::option })),
                sep,
                entry(u"Enter Full Screen", u"toggleFullScreen:",
                      key(u"f", { M::command, M::control })),
            }),
        holder(u"Window",
               {
                   entry(u"Minimize", u"performMiniaturize:", key(u"m", { M::command })),
                   entry(u"Zoom", u"performZoom:"),
                   sep,
                   entry(u"Quillora Window", u"bringWindowForward:"),
                   sep,
                   entry(u"Bring All to Front", u"arrangeInFront:"),
               }),
    };
}

void flatten(const QList<MenuItemSpec> &items, QList<MenuItemSpec> &into)
{
    for (const MenuItemSpec &item : items) {
        into.append(item);
        flatten(item.children, into);
    }
}

} // namespace

const QList<MenuItemSpec> &menus()
{
    static const QList<MenuItemSpec> table = buildMenus();
    return table;
}

QList<MenuItemSpec> allItems()
{
    QList<MenuItemSpec> items;
    flatten(menus(), items);
    return items;
}

QList<std::pair<QString, MenuKey>> allKeys()
{
    QList<std::pair<QString, MenuKey>> keys;
    for (const MenuItemSpec &item : allItems()) {
        if (item.key)
            keys.append({ item.title, *item.key });
    }
    return keys;
}

} // namespace MainMenuSpec

} // namespace Quillora
