/*
 * Builds the menu bar and the tray menu in memory and reads the resulting actions back as plain
 * lists of text. Menu choices arrive through a callback that records commands, so a trigger is
 * checked by what it sent. The tray is driven the other way: onboarding, repair and readiness
 * state is pushed in, then its entries and icon are read again. Lookups go by exact visible text,
 * so an ellipsis or a doubled ampersand in a title matters.
 */
#include "app/Shell/MainMenu.h"
#include "app/Shell/TrayMenu.h"

#include "Onboarding/Readiness.h"
#include "Onboarding/RequirementCopy.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// The search covers all descendants, so a menu nested inside another is found from the bar too.
// The first match wins. Null means no such menu, which is what the checks for left-out menus
// expect.
QMenu *submenu(const QWidget &parent, const QString &title)
{
    for (QMenu *menu : parent.findChildren<QMenu *>()) {
        if (menu->title() == title)
            return menu;
    }
    return nullptr;
}

// Separators become "-", so order and grouping can be compared in one list. Hidden actions are
// listed as well, unlike in the tray test's visibleTexts.
QStringList texts(const QMenu &menu)
{
    QStringList list;
    for (const QAction *action : menu.actions())
        list.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

// Matches the text as Qt stores it, before mnemonics are resolved: a title shown with one
// ampersand may be held with two. Returns null when nothing matches.
QAction *action(const QWidget &parent, const QString &text)
{
    for (QAction *candidate : parent.findChildren<QAction *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

} // namespace

TEST(MainMenu, MenuBarFollowsTheTable)
{
    QMenuBar bar;
    QList<MenuCommand> sent;
    MainMenu::install(bar, [&sent](MenuCommand command) { sent.append(command); });
    QStringList titles;
    for (const QAction *top : bar.actions())
        titles.append(top->text());
    EXPECT_EQ(titles,
              (QStringList { QStringLiteral("Quillora"), QStringLiteral("File"),
                             QStringLiteral("Edit"), QStringLiteral("Format"),
                             QStringLiteral("View"), QStringLiteral("Window") }));

    // Installing again replaces, never doubles.
    MainMenu::install(bar, [&sent](MenuCommand command) { sent.append(command); });
    // An install that added to the old entries would give 12 here.
    EXPECT_EQ(bar.actions().size(), 6);

    QAction *settings = action(bar, QStringLiteral("Settings…"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // The bar has been installed twice by now, so the single command expected below also shows
    // that one trigger reaches the handler once.
    settings->trigger();
    EXPECT_EQ(sent, QList<MenuCommand> { MenuCommand::openSettingsFromMenu });

    // What only another platform's system menus answer is left out, with no gap behind it.
    for (const QString &gone : { u"Services"_s, u"Spelling and Grammar"_s, u"Substitutions"_s,
                                 u"Transformations"_s, u"Speech"_s })
        EXPECT_EQ(submenu(bar, gone), nullptr) << gone.toStdString();
    // The ampersand title is tried in both spellings, because looking for just one would pass even
    // if the entry were there under the other.
    for (const QString &gone : { u"Hide Quillora"_s, u"Hide Others"_s, u"Show All"_s,
                                 u"Emoji && Symbols"_s, u"Emoji & Symbols"_s })
        EXPECT_EQ(action(bar, gone), nullptr) << gone.toStdString();
    EXPECT_EQ(texts(*submenu(bar, u"Quillora"_s)),
              (QStringList { u"About Quillora"_s, u"Check for Updates…"_s, u"-"_s, u"Settings…"_s,
                             u"-"_s, u"Quit Quillora"_s }));
    QMenu *edit = submenu(bar, u"Edit"_s);
    ASSERT_TRUE(edit);
    EXPECT_EQ(texts(*edit).last(), u"Make a Snippet…"_s) << "no separator closes a menu";
    // Each of the four find entries has a name of its own, as the diagnostics show it.
    QStringList finds;
    for (const QAction *entry : submenu(bar, u"Find"_s)->actions())
        finds.append(entry->objectName());
    // Comparing the names as a list pins their order in the menu as well.
    EXPECT_EQ(finds,
              (QStringList { u"showFindInterface:"_s, u"findNext:"_s, u"findPrevious:"_s,
                             u"useSelectionForFind:"_s, u"centerSelectionInVisibleArea:"_s,
                             QString(), u"searchAllNotes:"_s }));
}

TEST(MainMenu, AnAmpersandInATitleIsShownAsOne)
{
    // The spec holds plain text, but Qt reads a single ampersand as the mark of a mnemonic and
    // does not draw it. It must be doubled on the way into the menu, both for the menu's own title
    // and for the entries below it: "Rock & Roll" becomes "Rock && Roll".
    const MenuItemSpec spec(u"Salt & Pepper"_s, std::nullopt, std::nullopt,
                            { MenuItemSpec(u"Rock & Roll"_s, MenuCommand::newNote) });
    QWidget parent;
    QMenu *menu = MainMenu::build(spec, {}, &parent);
    EXPECT_EQ(menu->title(), u"Salt && Pepper"_s);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), u"Rock && Roll"_s);
}

TEST(MainMenu, KeyEquivalentsBecomeShortcuts)
{
    using M = MenuModifier;
    // The rows fix the modifier mapping: command becomes CTRL, option ALT, control META, and shift
    // stays SHIFT. Some keys need care: backspace and the down arrow are given as character codes
    // and must come out as named Qt keys, and "+" is also the joiner in Qt's text form of a
    // shortcut. The last row has no modifier and must give an empty sequence, so that plain typing
    // of "x" is not taken by a menu.
    const struct {
        MenuKey key;
        QKeySequence expected;
    } cases[] = {
        { MenuKey(QStringLiteral(","), { M::command }), QKeySequence(Qt::CTRL | Qt::Key_Comma) },
        { MenuKey(QStringLiteral("v"), { M::command, M::option, M::shift }),
          QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_V) },
        { MenuKey(QStringLiteral("f"), { M::command, M::control }),
          QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F) },
        { MenuKey(QStringLiteral("\u0008"), { M::command }),
          QKeySequence(Qt::CTRL | Qt::Key_Backspace) },
        { MenuKey(QStringLiteral("\uF701"), { M::command, M::option }),
          QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down) },
        { MenuKey(QStringLiteral(" "), { M::command, M::control }),
          QKeySequence(Qt::CTRL | Qt::META | Qt::Key_Space) },
        { MenuKey(QStringLiteral("+"), { M::command }), QKeySequence(Qt::CTRL | Qt::Key_Plus) },
        { MenuKey(QStringLiteral("x"), {}), QKeySequence() },
    };
    for (const auto &row : cases) {
        // The checks share one source line, so the trace is what tells which row failed.
        SCOPED_TRACE(row.key.display().toStdString());
        EXPECT_EQ(MainMenu::shortcut(row.key), row.expected);
    }
}

TEST(TrayMenu, EntriesFollowOnboardingAndRepairState)
{
    // Keeps the expected entry independent of whether the test program sets a version: with none
    // set it must read "Quillora 1.0.0".
    const auto versionText = [] {
        const QString version = QCoreApplication::applicationVersion();
        return version.isEmpty() ? QStringLiteral("1.0.0") : version;
    };
    TrayMenu tray;
    // Entries that do not apply stay in the menu but are hidden, so they have to be skipped to get
    // what a user sees. The list is read afresh on each call and can be taken again after a state
    // change.
    const auto visibleTexts = [&tray] {
        QStringList list;
        for (const QAction *entry : tray.menu().actions()) {
            if (entry->isVisible())
                list.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
        }
        return list;
    };
    // Settings and the update entry stand in groups of their own; the version and Quit follow
    // the update entry directly.
    EXPECT_EQ(
        visibleTexts(),
        (QStringList { QStringLiteral("Open Quillora"), QStringLiteral("New Note"),
                       QStringLiteral("-"), QStringLiteral("Set up Quillora…"), QStringLiteral("-"),
                       QStringLiteral("Check for Updates…"),
                       QStringLiteral("Quillora ") + versionText(), QStringLiteral("Quit") }));

    // Empty until the signal arrives, so a signal that never came is told apart from one that
    // carried false.
    std::optional<bool> settingsAsked;
    QObject::connect(&tray, &TrayMenu::settingsRequested,
                     [&settingsAsked](bool complete) { settingsAsked = complete; });
    tray.setOnboardingComplete(true);
    tray.setRepairTitle(QStringLiteral("Allow the microphone…"));
    // Completed onboarding turns the set-up entry into "Settings…", and the repair title brings up
    // a group of its own before it. The first six entries are enough to show both.
    EXPECT_EQ(visibleTexts().mid(0, 6),
              (QStringList { QStringLiteral("Open Quillora"), QStringLiteral("New Note"),
                             QStringLiteral("-"), QStringLiteral("Allow the microphone…"),
                             QStringLiteral("-"), QStringLiteral("Settings…") }));
    action(tray.menu(), QStringLiteral("Settings…"))->trigger();
    EXPECT_EQ(settingsAsked, true);

    tray.setRepairTitle(std::nullopt);
    // Clearing the title must hide the repair entry and one separator with it: "Settings…" moves
    // from index 5 to index 3. Were the separator left behind, index 3 would hold a divider.
    EXPECT_EQ(visibleTexts()[3], u"Settings…");
}

// The status glyph is never blank, and it and the repair entry follow what readiness knows.
TEST(TrayMenu, GlyphAndRepairEntryFollowReadiness)
{
    TrayMenu tray;
    EXPECT_FALSE(tray.icon().isNull());
    EXPECT_FALSE(tray.showsFullyReady());
    // The cache key changes when another icon is set, so two keys can be compared later without
    // looking at pixels.
    const qint64 unready = tray.icon().cacheKey();

    std::map<Requirement, RequirementStatus> statuses;
    for (Requirement requirement : allRequirements)
        statuses[requirement] = RequirementStatus::granted();
    tray.showReadiness(Readiness(statuses));
    EXPECT_TRUE(tray.showsFullyReady());
    EXPECT_NE(tray.icon().cacheKey(), unready);
    // This index counts hidden actions too. The pointer is kept because the same action is
    // expected to change its text and visibility in place further down.
    QAction *repairEntry = tray.menu().actions()[3];
    EXPECT_FALSE(repairEntry->isVisible());

    // One denied requirement among granted ones is enough to lose full readiness. The expected
    // title is taken from RequirementCopy, so the wording can change without touching this test.
    const Readiness missing
        = Readiness(statuses).setting(Requirement::microphone, RequirementStatus::denied());
    tray.showReadiness(missing);
    EXPECT_FALSE(tray.showsFullyReady());
    const QString title
        = RequirementCopy::repairMenuTitle(Requirement::microphone, RequirementStatus::denied());
    EXPECT_EQ(repairEntry->text(), title);
    EXPECT_TRUE(repairEntry->isVisible());
}
