/*
 * Drives the settings room the way a user does, by clicking rows, pressing keys and moving its
 * route, then checks what it shows. The fixture tests build the room from hand-made sources: a
 * factory that counts the pages it makes, a value for each row and a version text. The
 * RegistryRoom tests take the room from the registry over seeded models, so they check the real
 * wiring too. Each test must call activate() before it looks inside, because entering decides
 * where the room lands. index() is null while a page is open, so rows have to be fetched while the
 * index shows.
 */
#include "Base/Clock.h"
#include "Interface/PreferenceStore.h"
#include "Interface/ThemeStore.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Rules.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Registry/SettingsPages.h"
#include "app/Kit/Buttons.h"
#include "app/Settings/Pages/DataAndPrivacySettingsPage.h"
#include "app/Settings/SettingsPageFrame.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Settings/SettingsRoomView.h"
#include "SettingsRoom/SettingsNavigator.h"
#include "app/Shell/AppModels.h"
#include "support/SeededModels.h"
#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// A page the registry makes: one button that asks for another page.
class MadePage final : public SettingsPageView {
public:
    explicit MadePage(SettingsPage page)
        : SettingsPageView(page)
    {
        setAccessibleName(u"made"_s);
    }
};

// Gives each test a room of its own, built on a readiness store whose probe grants everything. The
// store has to stand for as long as the room does.
class SettingsRoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        store = std::make_unique<ReadinessStore>(FakeReadinessProbe::allGranted(),
                                                 OnboardingProgressFile(folder.path()), true,
                                                 Clock::system());
    }

    // Call this after setting permissions or a focused requirement, because entering the room
    // reads both. The fixture keeps the pointer and deletes it in TearDown(), so a caller must
    // not.
    SettingsRoomView *makeRoom()
    {
        SettingsRoomView::Sources sources { *store,
                                            [this](SettingsPage page,
                                                   QWidget *) -> SettingsPageView * {
                                                ++made;
                                                return new MadePage(page);
                                            } };
        // Reads permissions through this at the moment of asking, not when the room is built, so a
        // test can change the field and then call refreshValues().
        sources.value = [this](SettingsPage page) -> std::optional<SettingsValue> {
            if (page == SettingsPage::permissions)
                return permissions;
            // No value at all, which differs from an empty text: the row then leaves the value out
            // of its accessible name.
            if (page == SettingsPage::connectors)
                return std::nullopt;
            return SettingsValue { SettingsPages::rawValue(page) + u" value"_s, false };
        };
        sources.version = u"2.4.1 (118)"_s;
        room = new SettingsRoomView(std::move(sources));
        room->resize(1000, 760);
        room->show();
        QApplication::setActiveWindow(room);
        room->activate();
        return room;
    }

    // Runs before the fixture's members are destroyed, so the room goes while the store still
    // stands. It also covers a test that never made a room, since deleting null does nothing.
    void TearDown() override { delete room; }

    QTemporaryDir folder;
    std::unique_ptr<ReadinessStore> store;
    SettingsValue permissions { u"All granted"_s, false };
    SettingsRoomView *room = nullptr;
    int made = 0;
};

} // namespace

TEST_F(SettingsRoom, ARowOpensItsPageInTheFrameAndTheBackLinkReturns)
{
    makeRoom();
    ASSERT_NE(room->index(), nullptr) << "entering the room lands on the index";
    SettingsRouteRow *about = room->index()->row(SettingsPage::about);
    ASSERT_NE(about, nullptr);
    QTest::mouseClick(about, Qt::LeftButton);
    ASSERT_NE(room->frame(), nullptr);
    // The frame replaces the index, so the row pointer taken above must not be used from here on.
    EXPECT_EQ(room->index(), nullptr);
    EXPECT_EQ(room->frame()->page(), SettingsPage::about);
    EXPECT_EQ(room->frame()->header()->titleLabel()->accessibleName(), u"This copy of Quillora."_s);
    EXPECT_EQ(room->pageView()->accessibleName(), u"made"_s);

    ASSERT_NE(room->frame()->header()->backLink(), nullptr);
    QTest::mouseClick(room->frame()->header()->backLink(), Qt::LeftButton);
    ASSERT_NE(room->index(), nullptr);
    EXPECT_EQ(room->route().page(), std::nullopt);
}

TEST_F(SettingsRoom, BackKeysReturnToTheIndexAndDoNothingThere)
{
    makeRoom();
    // Qt matches shortcuts only in the active window, so a key sent too early could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(room));
    for (const QKeyCombination key : { QKeyCombination(Qt::CTRL, Qt::Key_BracketLeft),
                                       QKeyCombination(Qt::ALT, Qt::Key_Left) }) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // Opened again on each pass, because the key before it has closed the page.
        room->route().open(SettingsPage::keys);
        ASSERT_NE(room->frame(), nullptr);
        QTest::keyClick(room->frame(), key.key(), key.keyboardModifiers());
        EXPECT_EQ(room->route().page(), std::nullopt);
        ASSERT_NE(room->index(), nullptr);
        // The second press finds no page to leave; the route must stay empty and the room stay on
        // its index.
        QTest::keyClick(room->index(), key.key(), key.keyboardModifiers());
        EXPECT_EQ(room->route().page(), std::nullopt);
    }
}

TEST_F(SettingsRoom, APageOpensInsideTheFrameUnderItsHeader)
{
    makeRoom();
    room->route().open(SettingsPage::privacy);
    ASSERT_NE(room->frame(), nullptr);
    // MadePage has no Q_OBJECT macro, so qobject_cast cannot be used to recognise it.
    auto *page = dynamic_cast<MadePage *>(room->pageView());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->page(), SettingsPage::privacy);
    EXPECT_TRUE(room->frame()->isAncestorOf(page));
    EXPECT_EQ(room->frame()->header()->titleLabel()->accessibleName(),
              u"What stays on this computer, and what does not."_s);
}

TEST_F(SettingsRoom, EveryVisitMakesTheViewAfresh)
{
    makeRoom();
    room->route().open(SettingsPage::about);
    // A QPointer turns null when its object is destroyed, so it can be asked about a page that may
    // be gone.
    const QPointer<SettingsPageView> first = room->pageView();
    room->route().back();
    room->route().open(SettingsPage::about);
    EXPECT_EQ(made, 2);
    // An object passed to deleteLater() goes only when its DeferredDelete event is delivered. No
    // event loop runs here, so the test delivers those events itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the old page is gone, not hidden";
    EXPECT_NE(room->pageView(), nullptr);
}

// A page left just before its room goes (the window closes, the application quits) goes with the
// room, while the models it was made with still stand, never afterwards nor never.
TEST_F(SettingsRoom, APageLeftGoesWithItsRoom)
{
    makeRoom();
    room->route().open(SettingsPage::about);
    const QPointer<SettingsPageView> left = room->pageView();
    ASSERT_TRUE(left);
    room->route().back();
    // Deferred deletes are deliberately not delivered first: the page has to go with the room,
    // without help from the event loop.
    delete room;
    // Keeps TearDown() from deleting the room a second time.
    room = nullptr;
    EXPECT_TRUE(left.isNull()) << "the page left outlives its room";
}

TEST_F(SettingsRoom, RowsShowValuesFaultsAndNothingWhereThereIsNoValue)
{
    permissions = { u"2 need you"_s, true };
    makeRoom();
    SettingsRouteRow *row = room->index()->row(SettingsPage::permissions);
    ASSERT_NE(row, nullptr);
    // The name joins title, description and value with commas; the connectors row below has no
    // value, so its name stops after the description.
    EXPECT_EQ(
        row->accessibleName(),
        u"Permissions, What the desktop has to allow, and how to give it back., 2 need you"_s);
    EXPECT_EQ(row->accessibleDescription(), u"Needs attention"_s);
    EXPECT_EQ(row->markColor().alphaF(), 1.0) << "a fault shows its mark without the pointer";

    SettingsRouteRow *connectors = room->index()->row(SettingsPage::connectors);
    EXPECT_EQ(connectors->value(), std::nullopt);
    EXPECT_EQ(connectors->accessibleName(),
              u"Other tools, Claude, ChatGPT and other MCP clients, and what they may read."_s);
    EXPECT_TRUE(connectors->accessibleDescription().isEmpty());
    EXPECT_EQ(connectors->markColor().alpha(), 0);

    // A value that changes shows without reopening the room.
    permissions = { u"All granted"_s, false };
    // The row pointer from before is still used afterwards, so the refresh must update rows in
    // place and not build new ones.
    room->refreshValues();
    EXPECT_EQ(row->value(), (SettingsValue { u"All granted"_s, false }));
    EXPECT_TRUE(row->accessibleDescription().isEmpty());
    EXPECT_EQ(room->index()->footer()->accessibleName(), u"Version 2.4.1 (118)"_s);
}

TEST_F(SettingsRoom, AFocusedRequirementLandsOnPermissionsAndLeavingLetsItGo)
{
    // Set before the room is entered, as activate() then lands on permissions and not on the
    // index.
    store->setFocusedRequirement(Requirement::accessibility);
    makeRoom();
    ASSERT_NE(room->frame(), nullptr);
    EXPECT_EQ(room->frame()->page(), SettingsPage::permissions);
    room->route().back();
    EXPECT_EQ(store->focusedRequirement(), std::nullopt);
    // Entering a second time shows that the requirement was really let go: had it stayed in the
    // store, the room would land on permissions again.
    room->deactivate();
    room->activate();
    EXPECT_NE(room->index(), nullptr);
}

// The room the registry makes follows the models the index reads, while it is open.
TEST(RegistryRoom, IndexValuesFollowTheirSettingsLive)
{
    Tests::SeededModels seeded(Tests::SeededModels::State::empty);
    ThemeStore &themes = *seeded.themes;
    NotesPreferences &notes = *seeded.notes;
    // Declared after seeded, so the room is destroyed before the models it follows.
    std::unique_ptr<SettingsRoomView> room(
        SettingsPages::makeRoom(seeded.models(), seeded.window, nullptr));
    room->activate();
    SettingsRouteRow *about = room->index()->row(SettingsPage::about);
    EXPECT_EQ(about->value()->text, u"Light"_s);
    themes.setTheme(AppTheme::Dark);
    // refreshValues() is not called here: the change of theme alone has to reach the row.
    EXPECT_EQ(about->value()->text, u"Dark"_s);

    NotesSettings settings = notes.settings();
    settings.rootPath = u"/home/ada/Writing/"_s;
    notes.setSettings(settings);
    EXPECT_EQ(room->index()->row(SettingsPage::notes)->value()->text, u"Writing"_s)
        << "a trailing slash names the folder's last real component";
}

// The data-and-privacy page from the registry leads to the Privacy page inside the room.
TEST(RegistryRoom, DataAndPrivacyOpensPrivacy)
{
    Tests::SeededModels seeded;
    std::unique_ptr<SettingsRoomView> room(
        SettingsPages::makeRoom(seeded.models(), seeded.window, nullptr));
    room->activate();
    room->route().open(SettingsPage::dataAndPrivacy);
    auto *page = qobject_cast<DataAndPrivacySettingsPage *>(room->pageView());
    ASSERT_NE(page, nullptr);
    // The page cannot switch the room itself; the click has to travel to the room's route.
    QTest::mouseClick(page->openPrivacyButton(), Qt::LeftButton);
    EXPECT_EQ(room->route().page(), SettingsPage::privacy);
}

TEST_F(SettingsRoom, TheKeyboardOpensARowAndComesBackToIt)
{
    makeRoom();
    SettingsRouteRow *keys = room->index()->row(SettingsPage::keys);
    keys->setFocus();
    QTest::keyClick(keys, Qt::Key_Return);
    ASSERT_NE(room->frame(), nullptr);
    EXPECT_EQ(room->frame()->page(), SettingsPage::keys);
    room->route().back();
    ASSERT_NE(room->index(), nullptr);
    // The row is looked up afresh, as the index was gone while the page was open. Space must open
    // a row just as Return did.
    QTest::keyClick(room->index()->row(SettingsPage::sound), Qt::Key_Space);
    EXPECT_EQ(room->route().page(), SettingsPage::sound);
}
