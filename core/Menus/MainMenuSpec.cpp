/*
 * Holds the menu bar as a tree of plain values and answers questions about it. The first call of
 * menus() has buildMenus() put the tree together from small helpers that turn literals into
 * entries, and later calls return that same tree. allItems() walks it into a flat list, and
 * allKeys() picks the entries with a key out of that list. The modifier functions translate
 * between enum values and names, MenuKey::display() turns a key into text, and selector() gets an
 * entry's message from MenuCommands.
 */
#include "MainMenuSpec.h"

#include "Base/Text.h"

using namespace Qt::StringLiterals;

namespace Quillora {

namespace MenuModifiers {

// fromRawValue() searches this list, so a modifier missing here cannot be read back from its name,
// even when rawValue() has a case for it.
const QList<MenuModifier> &allCases()
{
    static const QList<MenuModifier> cases { MenuModifier::command, MenuModifier::shift,
                                             MenuModifier::option, MenuModifier::control };
    return cases;
}

// Without a default case, the compiler can warn when a new modifier has no name here.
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
    // Reached only by a value outside the four enumerators, for instance one cast from a number;
    // the result is then a null string.
    return {};
}

// Inverts rawValue() by comparing with the name of each modifier, so the spellings stay in one
// place. The match is exact: "shift" gives shift, while "Shift" and an empty string give none.
std::optional<MenuModifier> fromRawValue(const QString &rawValue)
{
    for (const MenuModifier modifier : allCases()) {
        // The parameter hides the function of the same name, so the call has to be qualified.
        if (MenuModifiers::rawValue(modifier) == rawValue)
            return modifier;
    }
    return std::nullopt;
}

} // namespace MenuModifiers

// Each modifier present adds its own prefix, so command and shift with "z" give "Ctrl+Shift+Z".
// The order of the tests sets the order of the prefixes; the set itself would yield shift before
// option and control.
QString MenuKey::display() const
{
    // As the menus show it here: the rules' command key is Ctrl, their control key Super.
    QString text;
    if (has(MenuModifier::command))
        text += u"Ctrl+"_s;
    // Tested right after command although control is last in the enum: command and control with
    // "f" read "Ctrl+Super+F".
    if (has(MenuModifier::control))
        text += u"Super+"_s;
    if (has(MenuModifier::option))
        text += u"Alt+"_s;
    if (has(MenuModifier::shift))
        text += u"Shift+"_s;
    return text + Text::uppercased(character);
}

// Leaves isSeparator false and desktopKey empty; separator() and onThisDesktop() set them
// afterwards on the finished value.
MenuItemSpec::MenuItemSpec(QString title, std::optional<MenuCommand> command,
                           std::optional<MenuKey> key, QList<MenuItemSpec> children)
    : title(std::move(title))
    , command(command)
    , key(std::move(key))
    , children(std::move(children))
{
}

std::optional<QString> MenuItemSpec::selector() const
{
    // Separators and the holders of submenus carry no command, and dereferencing an empty optional
    // would be undefined.
    if (!command)
        return std::nullopt;
    return MenuCommands::message(*command);
}

// One shared instance, copied into each place of the tree that needs it, so all separators there
// compare equal.
const MenuItemSpec &MenuItemSpec::separator()
{
    // The lambda allows isSeparator to be set before the static becomes const, since the
    // constructor has no parameter for it.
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

using C = MenuCommand;

// The title must end in a null character, as a u"" literal does, because fromUtf16() is given no
// length and reads up to it.
MenuItemSpec entry(const char16_t *title, MenuCommand command,
                   std::optional<MenuKey> key = std::nullopt)
{
    return MenuItemSpec(QString::fromUtf16(title), command, std::move(key));
}

// Works on its own copy and leaves `key` in place, so the entry carries both keys. For Next Note
// these are U+F701 with command and option, and U+F72D with command alone.
MenuItemSpec onThisDesktop(MenuItemSpec spec, MenuKey key)
{
    spec.desktopKey = std::move(key);
    return spec;
}

// An entry that only groups others: it has no command, so selector() gives none, and no key, so
// allKeys() passes over it. Both the top-level menus and the submenus Find and Text Size are made
// this way.
MenuItemSpec holder(const char16_t *title, QList<MenuItemSpec> children)
{
    return MenuItemSpec(QString::fromUtf16(title), std::nullopt, std::nullopt, std::move(children));
}

// The modifiers end up in a set, so { M::command, M::shift } and { M::shift, M::command } make
// equal keys.
MenuKey key(const char16_t *character, std::initializer_list<MenuModifier> modifiers)
{
    return MenuKey(QString::fromUtf16(character), modifiers);
}

// No two entries share a character together with the same modifiers: "e" with command is Use
// Selection for Find, and with shift added it is Export…. Nothing here checks this, so a new key
// has to be compared with the whole tree, submenus and desktop keys included.
QList<MenuItemSpec> buildMenus()
{
    // A reference is enough, as each use in the lists below makes a copy.
    const MenuItemSpec &sep = MenuItemSpec::separator();
    // The order written here is the order in which allItems() and allKeys() report the entries.
    return {
        holder(u"Quillora",
               {
                   entry(u"About Quillora", C::orderFrontStandardAboutPanel),
                   entry(u"Check for Updates…", C::checkForUpdates),
                   sep,
                   entry(u"Settings…", C::openSettingsFromMenu, key(u",", { M::command })),
                   sep,
                   entry(u"Hide Quillora", C::hide, key(u"h", { M::command })),
                   entry(u"Hide Others", C::hideOtherApplications,
                         key(u"h", { M::command, M::option })),
                   entry(u"Show All", C::unhideAllApplications),
                   sep,
                   entry(u"Quit Quillora", C::terminate, key(u"q", { M::command })),
               }),
        holder(u"File",
               {
                   entry(u"New Note", C::newNote, key(u"n", { M::command })),
                   entry(u"Open Note…", C::openNoteQuickly, key(u"o", { M::command })),
                   entry(u"Rename…", C::renameNote),
                   entry(u"Duplicate", C::duplicateNote, key(u"d", { M::command })),
                   entry(u"Pin", C::togglePinnedNote),
                   entry(u"Close", C::performClose, key(u"w", { M::command })),
                   entry(u"Delete Note", C::moveNoteToTrash, key(u"\u0008", { M::command })),
                   sep,
                   entry(u"Show in File Manager", C::revealNoteInFileManager,
                         key(u"r", { M::command, M::shift })),
                   entry(u"Export…", C::exportNote, key(u"e", { M::command, M::shift })),
                   entry(u"Show Notes Folder", C::showNotesFolder),
               }),
        holder(u"Edit",
               {
                   entry(u"Undo", C::undo, key(u"z", { M::command })),
                   entry(u"Redo", C::redo, key(u"z", { M::command, M::shift })),
                   sep,
                   entry(u"Cut", C::cut, key(u"x", { M::command })),
                   entry(u"Copy", C::copy, key(u"c", { M::command })),
                   entry(u"Paste", C::paste, key(u"v", { M::command })),
                   entry(u"Paste and Match Style", C::pasteAsPlainText,
                         key(u"v", { M::command, M::option, M::shift })),
                   entry(u"Delete", C::deleteSelection),
                   entry(u"Select All", C::selectAll, key(u"a", { M::command })),
                   sep,
                   holder(u"Find",
                          {
                              entry(u"Find…", C::showFindInterface, key(u"f", { M::command })),
                              entry(u"Find Next", C::nextMatch, key(u"g", { M::command })),
                              entry(u"Find Previous", C::previousMatch,
                                    key(u"g", { M::command, M::shift })),
                              entry(u"Use Selection for Find", C::setSearchString,
                                    key(u"e", { M::command })),
                              entry(u"Jump to Selection", C::centerSelectionInVisibleArea,
                                    key(u"j", { M::command })),
                              sep,
                              entry(u"Search Notes", C::searchAllNotes,
                                    key(u"f", { M::command, M::option })),
                          }),
                   sep,
                   entry(u"Send Selection to Last App", C::sendSelectionToLastApp,
                         key(u"v", { M::command, M::shift })),
                   sep,
                   entry(u"Add to Dictionary", C::addSelectionToDictionary),
                   entry(u"Make a Snippet…", C::makeSnippetFromSelection),
                   sep,
                   entry(u"Emoji & Symbols", C::orderFrontCharacterPalette,
                         key(u" ", { M::command, M::control })),
               }),
        holder(
            u"Format",
            {
                entry(u"Bold", C::toggleBoldface, key(u"b", { M::command })),
                entry(u"Italic", C::toggleItalics, key(u"i", { M::command })),
                entry(u"Inline Code", C::toggleInlineCode, key(u"c", { M::command, M::option })),
                sep,
                entry(u"Title", C::setBlockLevelTitle, key(u"1", { M::command, M::option })),
                entry(u"Section", C::setBlockLevelSection, key(u"2", { M::command, M::option })),
                entry(u"Sub-section", C::setBlockLevelSubsection,
                      key(u"3", { M::command, M::option })),
                entry(u"Body", C::setBlockLevelBody, key(u"0", { M::command, M::option })),
                sep,
                entry(u"Bulleted List", C::toggleBulletedList, key(u"8", { M::command, M::shift })),
                entry(u"Numbered List", C::toggleNumberedList, key(u"7", { M::command, M::shift })),
                entry(u"Block Quote", C::toggleBlockQuote, key(u"q", { M::command, M::option })),
                entry(u"Code Block", C::toggleCodeBlock, key(u"k", { M::command, M::option })),
                sep,
                entry(u"Add Link…", C::addLink, key(u"k", { M::command })),
                entry(u"Remove Link", C::removeLink),
            }),
        holder(
            u"View",
            {
                entry(u"Home", C::goHome, key(u"1", { M::command })),
                entry(u"Notes", C::goNotes, key(u"2", { M::command })),
                entry(u"History", C::goHistory, key(u"3", { M::command })),
                entry(u"Dictionary", C::goDictionary, key(u"4", { M::command })),
                entry(u"Snippets", C::goSnippets, key(u"5", { M::command })),
                entry(u"Style", C::goStyle, key(u"6", { M::command })),
                sep,
                holder(
                    u"Text Size",
                    {
                        entry(u"Bigger", C::increaseDocumentTextSize, key(u"+", { M::command })),
                        entry(u"Smaller", C::decreaseDocumentTextSize, key(u"-", { M::command })),
                        entry(u"Actual Size", C::resetDocumentTextSize, key(u"0", { M::command })),
                    }),
                sep,
                // The desktop switches workspaces with Ctrl+Alt+Up/Down.
                onThisDesktop(
                    entry(u"Next Note", C::goToNextNote, key(u"\uF701", { M::command, M::option })),
                    key(u"\uF72D", { M::command })),
                onThisDesktop(entry(u"Previous Note", C::goToPreviousNote,
                                    key(u"\uF700", { M::command, M::option })),
                              key(u"\uF72C", { M::command })),
                sep,
                entry(u"Enter Full Screen", C::toggleFullScreen,
                      key(u"f", { M::command, M::control })),
            }),
        holder(u"Window",
               {
                   entry(u"Minimize", C::performMiniaturize, key(u"m", { M::command })),
                   entry(u"Zoom", C::performZoom),
                   sep,
                   entry(u"Quillora Window", C::bringWindowForward),
                   sep,
                   entry(u"Bring All to Front", C::arrangeInFront),
               }),
    };
}

// Recurses depth first and ends at entries without children. `into` must not be the list being
// walked, since appending could invalidate the loop's iterators.
void flatten(const QList<MenuItemSpec> &items, QList<MenuItemSpec> &into)
{
    for (const MenuItemSpec &item : items) {
        // The copy keeps its children, so an entry such as Find Next appears on its own and also
        // inside the copies of Find and Edit. Separators are appended too.
        into.append(item);
        // Going down before the next sibling puts the entries of Find directly after Find and
        // ahead of the separator that follows it.
        flatten(item.children, into);
    }
}

} // namespace

const QList<MenuItemSpec> &menus()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls.
    static const QList<MenuItemSpec> table = buildMenus();
    return table;
}

// Builds a new list on each call; a caller that needs it repeatedly can keep the result.
QList<MenuItemSpec> allItems()
{
    QList<MenuItemSpec> items;
    flatten(menus(), items);
    return items;
}

// Reports `key` and not desktopKey, so Previous Note is listed with U+F700 and not with U+F72C.
QList<std::pair<QString, MenuKey>> allKeys()
{
    QList<std::pair<QString, MenuKey>> keys;
    // The loop keeps the temporary list alive until it ends, and the pairs hold copies, so nothing
    // refers to it afterwards.
    for (const MenuItemSpec &item : allItems()) {
        if (item.key)
            keys.append({ item.title, *item.key });
    }
    return keys;
}

} // namespace MainMenuSpec

} // namespace Quillora
