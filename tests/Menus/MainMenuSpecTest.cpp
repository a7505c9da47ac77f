/*
 * Checks the main menu table and its key type as plain data. The tests read the table in three
 * ways: the top-level menus, the flattened depth-first list, and the pairs of title and key. Two
 * helpers serve them, one turning entries into titles for whole-list comparison, the other looking
 * up one entry by title. Counts and titles are exact, so a change to the table usually needs a
 * change here.
 */
#include "Menus/MainMenuSpec.h"

#include <gtest/gtest.h>

using namespace Quillora;

namespace {

QStringList titles(const QList<MenuItemSpec> &items)
{
    QStringList list;
    for (const MenuItemSpec &item : items)
        list.append(item.title);
    return list;
}

const MenuItemSpec *find(const QString &title)
{
    // Being static, the list is built once and outlives each call, so the returned pointers stay
    // valid. A repeated title such as "-" gives the first match, an unknown one gives null.
    static const QList<MenuItemSpec> items = MainMenuSpec::allItems();
    for (const MenuItemSpec &item : items) {
        if (item.title == title)
            return &item;
    }
    return nullptr;
}

} // namespace

TEST(MainMenuSpec, SixMenusInOrderAndTheWholeTreeDepthFirst)
{
    EXPECT_EQ(titles(MainMenuSpec::menus()),
              (QStringList { QStringLiteral("Quillora"), QStringLiteral("File"),
                             QStringLiteral("Edit"), QStringLiteral("Format"),
                             QStringLiteral("View"), QStringLiteral("Window") }));
    const QList<MenuItemSpec> all = MainMenuSpec::allItems();
    EXPECT_EQ(all.size(), 90);
    EXPECT_EQ(titles(all.mid(0, 4)),
              (QStringList { QStringLiteral("Quillora"), QStringLiteral("About Quillora"),
                             QStringLiteral("Check for Updates…"), QStringLiteral("-") }));
    EXPECT_EQ(
        titles(all.mid(all.size() - 7)),
        (QStringList { QStringLiteral("Window"), QStringLiteral("Minimize"), QStringLiteral("Zoom"),
                       QStringLiteral("-"), QStringLiteral("Quillora Window"), QStringLiteral("-"),
                       QStringLiteral("Bring All to Front") }));
    EXPECT_EQ(MainMenuSpec::allKeys().size(), 51);
    // The Find submenu's entries come right after their holder.
    const qsizetype find = titles(all).indexOf(QStringLiteral("Find"));
    // With no match indexOf gives -1, so this would read entry 0, "Quillora", and fail the
    // comparison.
    EXPECT_EQ(all[find + 1].title, u"Find…");
}

TEST(MainMenuSpec, NoTwoEntriesShareAKey)
{
    const auto keys = MainMenuSpec::allKeys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Starting at i + 1 compares each pair once and never a key with itself.
        for (qsizetype j = i + 1; j < keys.size(); ++j) {
            EXPECT_FALSE(keys[i].second == keys[j].second)
                << keys[i].first.toStdString() << " and " << keys[j].first.toStdString();
        }
    }
}

TEST(MainMenuSpec, EntriesHaveTheShapeTheBuilderRelies)
{
    for (const MenuItemSpec &menu : MainMenuSpec::menus()) {
        EXPECT_FALSE(menu.selector());
        EXPECT_FALSE(menu.key);
        EXPECT_FALSE(menu.children.isEmpty());
    }
    for (const MenuItemSpec &item : MainMenuSpec::allItems()) {
        SCOPED_TRACE(item.title.toStdString());
        if (item.isSeparator) {
            EXPECT_EQ(item, MenuItemSpec::separator());
            continue;
        }
        if (item.selector()) {
            EXPECT_TRUE(item.selector()->endsWith(u':'));
        }
    }
    // The services submenu is another platform's to fill: this table has no such entry.
    EXPECT_EQ(find(QStringLiteral("Services")), nullptr);
    // Asserted first because the next check dereferences the result.
    ASSERT_TRUE(find(QStringLiteral("Delete Note")));
    EXPECT_EQ(find(QStringLiteral("Delete Note"))->key,
              MenuKey(QStringLiteral("\u0008"), { MenuModifier::command }));
    EXPECT_EQ(find(QStringLiteral("Check for Updates…"))->selector(), u"checkForUpdates:");
}

TEST(MenuKey, DisplayOrdersModifiersAndUpperCasesTheCharacter)
{
    using M = MenuModifier;
    // The words come out in a fixed order whatever order is given: command shows as Ctrl, option
    // as Alt, control as Super. The fourth row repeats command and still gets one Ctrl. In the
    // last row upper-casing lengthens the text, since ß becomes two letters.
    const struct {
        MenuKey key;
        const char16_t *display;
    } cases[] = {
        { MenuKey(QStringLiteral("r"), { M::shift, M::command }), u"Ctrl+Shift+R" },
        { MenuKey(QStringLiteral("v"), { M::shift, M::command, M::option }), u"Ctrl+Alt+Shift+V" },
        { MenuKey(QStringLiteral(","), { M::command }), u"Ctrl+," },
        { MenuKey(QStringLiteral("f"), { M::command, M::control, M::command }), u"Ctrl+Super+F" },
        { MenuKey(QStringLiteral("ß"), {}), u"SS" },
    };
    for (const auto &row : cases)
        EXPECT_EQ(row.key.display(), QString::fromUtf16(row.display));
    // Equality ignores both the order of modifiers and repeats.
    EXPECT_EQ(MenuKey(QStringLiteral("a"), { M::command, M::shift }),
              MenuKey(QStringLiteral("a"), { M::shift, M::command, M::shift }));
}

TEST(MenuModifier, RawValuesAreExact)
{
    EXPECT_EQ(MenuModifiers::allCases().size(), 4);
    for (const MenuModifier modifier : MenuModifiers::allCases())
        EXPECT_EQ(MenuModifiers::fromRawValue(MenuModifiers::rawValue(modifier)), modifier);
    // An unknown spelling gives an empty result rather than some default modifier.
    EXPECT_FALSE(MenuModifiers::fromRawValue(QStringLiteral("Command")));
}
