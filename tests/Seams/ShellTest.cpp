/*
 * Exercises the window's shell in parts: the host that makes room views and hands activation
 * between them, the action table where the current room answers before the window, the model that
 * starts in a stored room, and the route through the settings pages. Each test builds its own
 * objects and shares no state with the others. Rooms are played by a probe whose public fields a
 * test reads or changes directly. Signal spies count announcements, which shows that asking for
 * what is already current announces nothing.
 */
#include "Interface/PreferenceStore.h"
#include "SettingsRoom/SettingsRoute.h"
#include "app/Shell/RoomHost.h"
#include "app/Shell/RoomView.h"
#include "app/Shell/ShellModel.h"
#include "app/Shell/WindowActions.h"

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// A room that counts what the host does to it.
class ProbeRoom final : public RoomView {
public:
    // The base is constructed before the field, so `this` can already serve as the line edit's
    // parent, and Qt deletes the edit with the room.
    explicit ProbeRoom(Room room, QWidget *parent)
        : RoomView(room, parent)
        , field(new QLineEdit(this))
    {
    }
    QWidget *initialFocus() const override { return field; }
    // The answers come from plain public members, so a test can change one mid-run. Changing a
    // member emits nothing: the test has to emit the matching signal itself.
    QString titleForWindow() const override { return title; }
    bool allowsClose() const override { return closable; }

    QLineEdit *field;
    QString title = u"Probe"_s;
    bool closable = true;
    // One entry per activation, in order, holding the flag the host passed. Two entries { true,
    // false } therefore mean two activations, of which only the earlier was announced as the
    // first.
    QList<bool> firsts;
    int deactivations = 0;

protected:
    void didActivate(bool first) override { firsts.append(first); }
    void didDeactivate() override { ++deactivations; }
};

} // namespace

TEST(RoomHost, MakesEachRoomOnceAndHandsTheActivationOver)
{
    // Counts factory calls per room. The factory holds it by reference, so it is declared before
    // the host and outlives it.
    QMap<Room, int> made;
    RoomHost host([&](Room room, QWidget *parent) -> RoomView * {
        ++made[room];
        return new ProbeRoom(room, parent);
    });
    QSignalSpy changed(&host, &RoomHost::currentRoomChanged);
    // A child widget reports isVisible() only while its ancestors are shown, so the visibility
    // checks below need the host on screen.
    host.show();
    // Asking for a view does not make one; it stays null until the room is shown.
    EXPECT_EQ(host.view(Room::notes), nullptr);

    // Four requests make three changes: notes (made), history (made), notes again (reused), and a
    // last one for the room already current, which neither signals nor activates.
    host.showRoom(Room::notes);
    host.showRoom(Room::history);
    host.showRoom(Room::notes);
    host.showRoom(Room::notes);

    EXPECT_EQ(made.value(Room::notes), 1);
    EXPECT_EQ(made.value(Room::history), 1);
    EXPECT_EQ(changed.count(), 3);
    // The cast holds because the factory above makes nothing but ProbeRoom.
    auto *notes = static_cast<ProbeRoom *>(host.view(Room::notes));
    auto *history = static_cast<ProbeRoom *>(host.view(Room::history));
    EXPECT_EQ(notes->firsts, (QList<bool> { true, false }));
    EXPECT_EQ(notes->deactivations, 1);
    EXPECT_EQ(history->firsts, (QList<bool> { true }));
    EXPECT_EQ(history->deactivations, 1);
    EXPECT_TRUE(notes->isActive());
    EXPECT_FALSE(history->isActive());
    EXPECT_EQ(host.currentView(), notes);
    EXPECT_TRUE(notes->isVisible());
    EXPECT_FALSE(history->isVisible());
    // focusWidget() reports the child that focus was last set on, so this does not depend on the
    // test window being the active one.
    EXPECT_EQ(host.focusWidget(), notes->field) << "the room's initial focus";
}

TEST(RoomHost, ForwardsTitleRoomRequestsAndTheCloseQuestion)
{
    RoomHost host([](Room room, QWidget *parent) { return new ProbeRoom(room, parent); });
    QSignalSpy titles(&host, &RoomHost::titleForWindowChanged);
    QSignalSpy requests(&host, &RoomHost::roomRequested);
    host.showRoom(Room::home);
    host.showRoom(Room::style);
    auto *home = static_cast<ProbeRoom *>(host.view(Room::home));
    auto *style = static_cast<ProbeRoom *>(host.view(Room::style));
    // Drops whatever showing the two rooms announced, so the count below covers just the two emits
    // that follow.
    titles.clear();

    style->title = u"Style — formal"_s;
    Q_EMIT style->titleForWindowChanged();
    Q_EMIT home->titleForWindowChanged(); // not current: the window keeps its title
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(host.titleForWindow(), u"Style — formal"_s);

    Q_EMIT home->roomRequested(Room::history);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.first().first().value<Room>(), Room::history);
    EXPECT_EQ(host.currentRoom(), Room::style) << "the window decides";

    EXPECT_TRUE(host.allowsClose());
    // Style is current here, so a refusal from home proves that the host asks more than the room
    // on show.
    home->closable = false;
    EXPECT_FALSE(host.allowsClose()) << "a room in the background can hold the window open";
}

TEST(RoomHost, RefusesAViewOfAnotherRoom)
{
    // Ignores the room it is asked for. The request for home gets a matching view, while the
    // request for notes gets another home view, so the host stays where it was and keeps nothing
    // for notes.
    RoomHost host([](Room, QWidget *parent) { return new ProbeRoom(Room::home, parent); });
    host.showRoom(Room::home);
    host.showRoom(Room::notes);
    EXPECT_EQ(host.currentRoom(), Room::home);
    EXPECT_EQ(host.view(Room::notes), nullptr);
}

TEST(WindowActions, TheCurrentRoomAnswersBeforeTheWindow)
{
    WindowActions actions;
    int windowSearches = 0;
    int historySearches = 0;
    int trashes = 0;
    bool selected = false;
    // An action is what to run, whether it is enabled, and its title. With the second left empty
    // the action counts as enabled, as the successful triggers below show.
    actions.addWindowAction(MenuCommand::searchAllNotes, { [&] { ++windowSearches; }, {}, {} });
    actions.addRoomAction(Room::history, MenuCommand::searchAllNotes,
                          { [&] { ++historySearches; }, {}, {} });
    actions.addRoomAction(Room::notes, MenuCommand::moveNoteToTrash,
                          { [&] { ++trashes; }, [&] { return selected; }, {} });
    actions.addRoomAction(
        Room::notes, MenuCommand::togglePinnedNote,
        { [] {}, [&] { return selected; }, [&] { return selected ? u"Unpin"_s : u"Pin"_s; } });
    // Created after the actions are added, so it counts only what happens from here on.
    QSignalSpy changed(&actions, &WindowActions::changed);

    actions.setCurrentRoom(Room::history);
    EXPECT_TRUE(actions.trigger(MenuCommand::searchAllNotes));
    EXPECT_EQ(historySearches, 1);
    EXPECT_EQ(windowSearches, 0);
    // Outside the notes room its actions are disabled, and a retitled entry keeps a title.
    EXPECT_EQ(actions.state(MenuCommand::moveNoteToTrash),
              (WindowActions::State { false, {}, false }));
    // The title is still computed from `selected`, which is false, although the action itself
    // belongs to a room that is not current.
    EXPECT_EQ(actions.state(MenuCommand::togglePinnedNote).title, u"Pin"_s);
    EXPECT_FALSE(actions.trigger(MenuCommand::moveNoteToTrash));
    // Nobody answers it: disabled, and nothing happens.
    EXPECT_EQ(actions.state(MenuCommand::bringWindowForward),
              (WindowActions::State { false, {}, false }));
    EXPECT_FALSE(actions.trigger(MenuCommand::bringWindowForward));

    // Notes has no search action of its own, so the same command now falls back to the window's.
    actions.setCurrentRoom(Room::notes);
    EXPECT_TRUE(actions.trigger(MenuCommand::searchAllNotes));
    EXPECT_EQ(windowSearches, 1);
    EXPECT_FALSE(actions.state(MenuCommand::moveNoteToTrash).isEnabled);
    EXPECT_FALSE(actions.trigger(MenuCommand::moveNoteToTrash));
    // Nothing tells the table about this flip. The next state() and trigger() see it because the
    // enabled and title functions are run again on each question.
    selected = true;
    EXPECT_TRUE(actions.state(MenuCommand::moveNoteToTrash).isEnabled);
    EXPECT_TRUE(actions.trigger(MenuCommand::moveNoteToTrash));
    EXPECT_EQ(trashes, 1);
    EXPECT_EQ(actions.state(MenuCommand::togglePinnedNote).title, u"Unpin"_s);
    // One change for history and one for notes; triggering and asking for state add none.
    EXPECT_EQ(changed.count(), 2);

    actions.setCurrentRoom(Room::notes);
    EXPECT_EQ(changed.count(), 2) << "the same room is no change";
    // `selected` is still true and notes is still current, so the entry is disabled because its
    // action is gone, not because its condition fails.
    actions.removeRoomActions(Room::notes);
    EXPECT_EQ(actions.state(MenuCommand::moveNoteToTrash),
              (WindowActions::State { false, {}, false }));
}

TEST(WindowActions, UpdatesTheMenuEntriesNamedAfterTheirActions)
{
    WindowActions actions;
    bool selected = false;
    actions.addRoomAction(
        Room::notes, MenuCommand::togglePinnedNote,
        { [] {}, [&] { return selected; }, [&] { return selected ? u"Unpin"_s : u"Pin"_s; } });
    QMenu file;
    // The entry sits one level down, so updating the outer menu has to descend into submenus to
    // reach it.
    QMenu *sub = file.addMenu(u"More"_s);
    QAction *pin = sub->addAction(u"Pin"_s);
    // The object name is the link between a menu entry and its command. The plain entry has none,
    // and the update leaves it enabled.
    pin->setObjectName(MenuCommands::name(MenuCommand::togglePinnedNote));
    QAction *plain = file.addAction(u"About"_s);

    actions.setCurrentRoom(Room::home);
    actions.updateMenu(file);
    EXPECT_FALSE(pin->isEnabled());
    EXPECT_TRUE(plain->isEnabled());

    actions.setCurrentRoom(Room::notes);
    // Changes neither the entry's text nor its enabled state until updateMenu() runs again.
    selected = true;
    actions.updateMenu(file);
    EXPECT_TRUE(pin->isEnabled());
    EXPECT_EQ(pin->text(), u"Unpin"_s);
}

TEST(ShellModel, StartsInTheStoredRoomAndStoresOnlyChanges)
{
    struct Case {
        const char *name;
        std::optional<QJsonValue> stored;
        Room expected;
    };
    // A stored value counts only if it is a string that exactly names a room. Anything else starts
    // the model in home instead of failing.
    const Case cases[] = {
        { "nothing stored", std::nullopt, Room::home },
        { "notes", QJsonValue(u"notes"_s), Room::notes },
        { "wrong case", QJsonValue(u"Notes"_s), Room::home },
        { "no such room", QJsonValue(u"inbox"_s), Room::home },
        { "not a string", QJsonValue(3), Room::home },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferenceStore preferences;
        if (c.stored)
            preferences.setValue(ShellModel::key.toString(), *c.stored);
        // Taken after the seeding above, so a write made by the test itself is not held against
        // the model.
        const int writes = preferences.writes();
        ShellModel model(preferences);
        EXPECT_EQ(model.room(), c.expected);
        EXPECT_EQ(preferences.writes(), writes) << "starting writes nothing";
    }

    MemoryPreferenceStore preferences;
    ShellModel model(preferences);
    QSignalSpy moves(&model, &ShellModel::roomChanged);
    // A fresh store starts the model in home, so both calls ask for the room it is already in: no
    // write and no signal.
    model.setRoom(Room::home);
    model.go(Room::home);
    EXPECT_EQ(preferences.writes(), 0);
    EXPECT_EQ(moves.count(), 0);
    // The signal's second argument says whether to animate, and it is all that the spy tells apart
    // between the two calls. The store ends with the later room, settings.
    model.go(Room::style);
    model.setRoom(Room::settings);
    EXPECT_EQ(preferences.value(ShellModel::key.toString()), QJsonValue(u"settings"_s));
    ASSERT_EQ(moves.count(), 2);
    EXPECT_TRUE(moves.at(0).at(1).toBool()) << "go() animates";
    EXPECT_FALSE(moves.at(1).at(1).toBool()) << "setRoom() does not";
}

TEST(SettingsRoute, MovesBetweenTheIndexAndPages)
{
    SettingsRoute route;
    QSignalSpy moves(&route, &SettingsRoute::pageChanged);
    EXPECT_EQ(route.page(), std::nullopt);

    route.back();
    EXPECT_EQ(moves.count(), 0) << "back at the index does nothing";
    // The count runs: keys 1, keys again still 1, about 2, landing on the index 3. Index 2 in the
    // spy is therefore the landing.
    route.open(SettingsPage::keys);
    route.open(SettingsPage::keys);
    ASSERT_EQ(moves.count(), 1) << "opening the open page announces nothing";
    EXPECT_TRUE(moves.at(0).at(1).toBool());
    route.open(SettingsPage::about);
    route.land(std::nullopt);
    EXPECT_EQ(route.page(), std::nullopt);
    ASSERT_EQ(moves.count(), 3);
    EXPECT_FALSE(moves.at(2).at(1).toBool()) << "landing moves at once";
    // Landing also takes a requirement and picks the page for it, here permissions.
    route.land(Requirement::polishEngine);
    EXPECT_EQ(route.page(), SettingsPage::permissions);
    route.back();
    EXPECT_EQ(route.page(), std::nullopt);
    EXPECT_TRUE(moves.last().at(1).toBool());
}
