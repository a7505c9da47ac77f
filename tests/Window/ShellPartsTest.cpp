// The shell's parts on their own: the window's frame on a screen, the preference file, the text
// responder, the menu chain, the field, the tray menu and the fades of a change of room.

#include "WindowFixture.h"

#include "app/Kit/Fade.h"
#include "app/Kit/FieldView.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Shell/MainMenu.h"
#include "app/Shell/RoomTransition.h"
#include "app/Shell/TextResponder.h"
#include "app/Shell/TrayMenu.h"
#include "Shell/WindowFrame.h"
#include "Storage/PreferenceFile.h"
#include "Base/FilesTestHooks.h"
#include "support/ManualAnimationClock.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantAnimation>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <atomic>

using namespace Quillora;
using namespace Quillora::WindowTests;
using namespace Qt::StringLiterals;

TEST(WindowFrame, SavedFramesStandOnlyWhenSoundAndOnAScreen)
{
    const QList<QRect> screens = { QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1024) };
    const QRect centred(340, 145, 1240, 760);
    struct Case {
        const char *name;
        QJsonValue stored;
        QRect expected;
    };
    const QJsonObject good {
        { u"x"_s, 100 }, { u"y"_s, 80 }, { u"width"_s, 1300 }, { u"height"_s, 800 }
    };
    QJsonObject offScreen = good;
    offScreen.insert(u"x"_s, 5000);
    QJsonObject secondScreen = good;
    secondScreen.insert(u"x"_s, 2000);
    QJsonObject fraction = good;
    fraction.insert(u"x"_s, 10.5);
    QJsonObject small = good;
    small.insert(u"width"_s, 600);
    QJsonObject text = good;
    text.insert(u"y"_s, u"80"_s);
    QJsonObject aboveTheTop = good;
    aboveTheTop.insert(u"y"_s, -500);
    const std::vector<Case> cases = {
        { "a sound frame", good, QRect(100, 80, 1300, 800) },
        { "on the second screen", secondScreen, QRect(2000, 80, 1300, 800) },
        { "on a screen that is gone", offScreen, centred },
        { "title bar above every screen", aboveTheTop, centred },
        { "a fraction", fraction, centred },
        { "below the minimum", small, centred },
        { "a number as text", text, centred },
        { "not an object", QJsonValue(u"garbage"_s), centred },
        { "nothing", QJsonValue(), centred },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowFrame::place(WindowFrame::decode(c.stored), screens), c.expected);
    }
    EXPECT_EQ(WindowFrame::decode(WindowFrame::encode(QRect(1, 2, 1200, 700))),
              QRect(1, 2, 1200, 700));
    // A small screen gets the window shrunk to it.
    EXPECT_EQ(WindowFrame::place(std::nullopt, { QRect(0, 0, 1024, 600) }), QRect(0, 0, 1024, 600));
    // The guide card's frame, decorations included, sits 20 points from the top right.
    EXPECT_EQ(WindowFrame::guideCard(QRect(0, 30, 1440, 870), QMargins(1, 22, 1, 1)),
              QRect(1440 - 20 - 1 - 360, 30 + 20 + 22, 360, 230));
}

// On a small screen, or one at a high scale factor, the window with its title bar and borders
// fits the available area: its default frame, its least size and a frame fitted again once the
// window manager says what it draws.
TEST(WindowFrame, TheWindowAndItsTitleBarFitTheAvailableArea)
{
    const QMargins decorations(1, 25, 1, 1);
    struct Case {
        const char *name;
        QRect available;
        QRect placed;
        QSize least;
    };
    const Case cases[] = {
        { "a large screen", QRect(0, 0, 1920, 1050), QRect(340, 157, 1240, 760), QSize(1120, 640) },
        // 1366 × 768 with a 40-pixel panel along the bottom.
        { "a laptop with a panel", QRect(0, 0, 1366, 728), QRect(63, 25, 1240, 702),
          QSize(1120, 640) },
        // 1920 × 1080 at scale factor 2.
        { "a dense screen", QRect(0, 0, 960, 540), QRect(1, 25, 958, 514), QSize(958, 514) },
        { "a panel along the top", QRect(0, 32, 1280, 768), QRect(20, 57, 1240, 742),
          QSize(1120, 640) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = WindowFrame::place(std::nullopt, { c.available }, decorations);
        EXPECT_EQ(placed, c.placed);
        EXPECT_TRUE(c.available.contains(placed.marginsAdded(decorations)));
        EXPECT_EQ(WindowFrame::minimumSize(c.available, decorations), c.least);
        // A window placed with too small a guess at the decorations is moved and shrunk.
        const QRect guessed = WindowFrame::place(std::nullopt, { c.available }, QMargins());
        const QRect fitted = WindowFrame::fit(guessed, c.available, decorations);
        EXPECT_TRUE(c.available.contains(fitted.marginsAdded(decorations)))
            << fitted.y() << " " << fitted.height();
        EXPECT_EQ(WindowFrame::fit(placed, c.available, decorations), placed)
            << "a window that fits stays";
    }
    // Above the screen's top and past its left edge, a window comes down and in.
    EXPECT_EQ(WindowFrame::fit(QRect(-50, 10, 800, 600), QRect(0, 0, 1366, 728), decorations),
              QRect(1, 25, 800, 600));
}

TEST(PreferenceFile, AnUnreadableFileGivesDefaultsAndIsKeptAside)
{
    QTemporaryDir folder;
    {
        QFile file(folder.filePath(FilePreferenceStore::fileName()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
    }
    FilePreferenceStore store(folder.path());
    EXPECT_EQ(store.loadState(), LoadState::unusable);
    EXPECT_FALSE(store.value(u"dev.brackwater.quillora.room"_s));
    store.setValue(u"dev.brackwater.quillora.room"_s, u"notes"_s);
    QFile aside(folder.filePath(FilePreferenceStore::fileName() + u".unreadable"_s));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));
    FilePreferenceStore again(folder.path());
    EXPECT_EQ(again.value(u"dev.brackwater.quillora.room"_s), QJsonValue(u"notes"_s));
}

// In the background a change returns while its file is still being written, reads back at once,
// and the writes land in order: the file ends with the last value, at the latest when the store
// goes.
TEST(PreferenceFile, WritesInTheBackgroundNeverHoldTheCallerAndLandInOrder)
{
    QTemporaryDir folder;
    const QString room = u"dev.brackwater.quillora.room"_s;
    QSemaphore entered;
    QSemaphore released;
    std::atomic<bool> everHeldTheCaller = false;
    Files::Internal::setBeforeRenameHook([&](const QString &) {
        entered.release();
        // A store that wrote on the caller's thread would wait here for the caller itself.
        if (!released.tryAcquire(1, 10'000))
            everHeldTheCaller = true;
    });
    const auto unhook = qScopeGuard([] { Files::Internal::setBeforeRenameHook({}); });
    {
        FilePreferenceStore store(folder.path());
        store.writeInBackground();
        store.setValue(room, u"notes"_s);
        EXPECT_EQ(store.value(room), QJsonValue(u"notes"_s));
        ASSERT_TRUE(entered.tryAcquire(1, 10'000)) << "no write started";
        store.setValue(room, u"style"_s);
        store.setValue(room, u"settings"_s);
        EXPECT_EQ(store.value(room), QJsonValue(u"settings"_s));
        released.release(3);
    }
    EXPECT_FALSE(everHeldTheCaller) << "a change waited for its own write";
    EXPECT_EQ(FilePreferenceStore(folder.path()).value(room), QJsonValue(u"settings"_s));
}

TEST(TextResponder, CtrlBackspaceInATextFieldDeletesAWordAndNeverTrashesTheNote)
{
    WindowActions actions;
    actions.setFocusResponder(&TextResponder::answer);
    int trashed = 0;
    actions.addRoomAction(Room::notes, MenuCommand::moveNoteToTrash,
                          { [&] { ++trashed; }, {}, {} });
    actions.setCurrentRoom(Room::notes);
    QLineEdit field;
    field.setText(u"buy more milk"_s);
    field.show();
    field.activateWindow();
    field.setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &field);
    EXPECT_TRUE(actions.trigger(MenuCommand::moveNoteToTrash, WindowActions::Via::key));
    EXPECT_EQ(field.text(), u"buy more "_s);
    EXPECT_EQ(trashed, 0);
    // Chosen from the menu with the pointer, Delete Note is the note's.
    EXPECT_TRUE(actions.trigger(MenuCommand::moveNoteToTrash, WindowActions::Via::menu));
    EXPECT_EQ(trashed, 1);
    EXPECT_EQ(field.text(), u"buy more "_s);
    // Copy belongs to the field: enabled only with a selection.
    EXPECT_FALSE(actions.state(MenuCommand::copy).isEnabled);
    field.selectAll();
    EXPECT_TRUE(actions.state(MenuCommand::copy).isEnabled);
}

TEST(MainMenuChain, LinuxKeysAndValidationWhenAMenuOpens)
{
    WindowActions actions;
    QMenuBar bar;
    MainMenu::install(bar, actions);
    QAction *next = bar.findChild<QAction *>(MenuCommands::name(MenuCommand::goToNextNote));
    QAction *previous = bar.findChild<QAction *>(MenuCommands::name(MenuCommand::goToPreviousNote));
    ASSERT_TRUE(next && previous);
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    EXPECT_EQ(previous->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    bool selected = false;
    int steps = 0;
    actions.addRoomAction(Room::notes, MenuCommand::goToNextNote,
                          { [&] { ++steps; }, [&] { return selected; }, {} });
    actions.addWindowAction(MenuCommand::goHome, { [] {}, {}, {} });
    actions.setCurrentRoom(Room::notes);
    QMenu *view = nullptr;
    for (QAction *entry : bar.actions()) {
        if (entry->text() == u"View"_s)
            view = entry->menu();
    }
    ASSERT_NE(view, nullptr);
    Q_EMIT view->aboutToShow();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(bar.findChild<QAction *>(MenuCommands::name(MenuCommand::goHome))->isEnabled());
    EXPECT_FALSE(
        bar.findChild<QAction *>(MenuCommands::name(MenuCommand::toggleFullScreen))->isEnabled())
        << "an entry nobody answers is disabled";
    Q_EMIT view->aboutToHide();
    EXPECT_TRUE(next->isEnabled()) << "a closed menu lets the key reach the chain";
    next->trigger();
    EXPECT_EQ(steps, 0) << "asked again when it fires";
    selected = true;
    next->trigger();
    EXPECT_EQ(steps, 1);
}

TEST(FieldView, ARepaintOfPartOfTheFieldDrawsNoNewGrid)
{
    FieldView field(FieldGrade::Full);
    field.resize(900, 700);
    field.grab();
    EXPECT_EQ(field.renders(), 1);
    field.grab(QRect(100, 100, 40, 40));
    field.grab(QRect(300, 200, 40, 40));
    EXPECT_EQ(field.renders(), 1);
    field.setGrade(FieldGrade::Edge);
    field.grab();
    EXPECT_EQ(field.renders(), 2);
    field.resize(950, 700);
    field.grab();
    EXPECT_EQ(field.renders(), 3);
    // Each grade keeps its picture: going back to one drawn at this size draws none.
    field.setGrade(FieldGrade::Full);
    field.grab();
    EXPECT_EQ(field.renders(), 4);
    field.setGrade(FieldGrade::Edge);
    field.grab();
    field.setGrade(FieldGrade::Full);
    field.grab();
    EXPECT_EQ(field.renders(), 4);
}

TEST(TrayMenu, TheUpdateBadgeAndOnePulseAtATime)
{
    TrayMenu tray;
    const QImage plain = tray.icon().pixmap(18, 18).toImage();
    tray.setUpdateAvailable(true);
    EXPECT_TRUE(tray.showsUpdate());
    EXPECT_NE(tray.icon().pixmap(18, 18).toImage(), plain);
    tray.pulse();
    tray.pulse();
    EXPECT_TRUE(tray.isPulsing());
    EXPECT_EQ(tray.pulses(), 1);
}

// The pulse fades the glyph to 35 % three times on the animation clock, each way an ease of
// 0.28 s, and comes back whole; the glyph the panel shows is drawn at the opacity of the moment.
TEST(TrayMenu, APulseFadesTheGlyphToAThirdThreeTimes)
{
    Tests::ManualAnimationClock clock;
    TrayMenu tray;
    const QImage whole = tray.icon().pixmap(18, 18).toImage();
    const auto alphaSum = [](const QImage &image) {
        long sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                sum += qAlpha(image.pixel(x, y));
        }
        return sum;
    };
    tray.pulse();
    clock.advance(0);
    int dips = 0;
    bool faint = false;
    double lowest = 1;
    constexpr int stepMs = 10;
    for (int ms = stepMs; ms <= int(TrayMenu::pulseSeconds * 1000) + stepMs; ms += stepMs) {
        clock.advance(stepMs);
        const double opacity = tray.glyphOpacity();
        lowest = std::min(lowest, opacity);
        if (!faint && opacity <= TrayMenu::pulseFaint + 0.01) {
            faint = true;
            ++dips;
        } else if (faint && opacity >= 0.95) {
            faint = false;
        }
        if (ms == 280) {
            EXPECT_NEAR(opacity, TrayMenu::pulseFaint, 0.02) << "faint after the first 0.28 s";
            const double ratio
                = double(alphaSum(tray.icon().pixmap(18, 18).toImage())) / alphaSum(whole);
            EXPECT_NEAR(ratio, TrayMenu::pulseFaint, 0.05) << "the panel's glyph is faint too";
        }
        if (ms == 140) {
            EXPECT_GT(opacity, TrayMenu::pulseFaint + 0.1) << "it fades, it does not blink";
            EXPECT_LT(opacity, 0.95);
        }
    }
    EXPECT_EQ(dips, 3);
    EXPECT_NEAR(lowest, TrayMenu::pulseFaint, 0.01);
    EXPECT_FALSE(tray.isPulsing());
    EXPECT_EQ(tray.glyphOpacity(), 1);
    EXPECT_EQ(tray.icon().pixmap(18, 18).toImage(), whole);
}

// A fade reads the interface's one animation clock: moved by hand, the value is at its start,
// on the quick curve past the middle halfway through (the curve front-loads the change), and
// at its end when the time is up.
TEST(Fade, FollowsTheAnimationClock)
{
    Tests::ManualAnimationClock clock;
    QWidget owner;
    Fade fade(&owner);
    fade.setTarget(1, 120);
    clock.advance(0);
    EXPECT_EQ(fade.value(), 0);
    clock.advance(60);
    EXPECT_GT(fade.value(), 0.6);
    EXPECT_LT(fade.value(), 1);
    clock.advance(60);
    EXPECT_EQ(fade.value(), 1);
    EXPECT_EQ(fade.animation()->state(), QAbstractAnimation::Stopped);
}

TEST(RoomTransition, RisesEightPointsOrOnlyFadesWithReduceMotion)
{
    EXPECT_EQ(RoomTransition::riseAt(0, false), 8);
    EXPECT_EQ(RoomTransition::riseAt(1, false), 0);
    EXPECT_EQ(RoomTransition::riseAt(0, true), 0);
    QWidget host;
    host.resize(200, 100);
    RoomTransition transition(&host);
    QPixmap picture(200, 100);
    const RoomTransition::Layer room { picture, QPoint() };
    transition.run({ Qt::white, picture }, room, room, false);
    EXPECT_EQ(transition.lastDurationMs(), 220);
    EXPECT_TRUE(transition.lastRose());
    transition.run({ Qt::white, picture }, room, room, true);
    EXPECT_EQ(transition.lastDurationMs(), 132);
    EXPECT_FALSE(transition.lastRose());
}

// The fade counts from the change of room: its first frame already shows the change (never the
// room the screen shows), stands as far along as the pictures took, and a change whose pictures
// took the whole fade still shows its second half.
TEST(RoomTransition, TheFirstFrameIsAlreadyOnItsWay)
{
    QWidget host;
    host.resize(200, 100);
    RoomTransition transition(&host);
    QPixmap picture(200, 100);
    const RoomTransition::Layer room { picture, QPoint() };
    const QEasingCurve curve = style::Motion::settle();
    struct Case {
        int underWayMs;
        int expectedMs;
    };
    for (const Case c :
         { Case { 0, RoomTransition::frameMs }, Case { 60, 60 }, Case { 400, 110 } }) {
        SCOPED_TRACE(c.underWayMs);
        transition.run({ Qt::white, picture }, room, room, false, c.underWayMs);
        ASSERT_TRUE(transition.isRunning());
        EXPECT_EQ(transition.animation()->currentTime(), c.expectedMs);
        EXPECT_GT(transition.progress(), 0);
        EXPECT_NEAR(transition.progress(), curve.valueForProgress(c.expectedMs / 220.0), 1e-9);
    }
    transition.finish();
    EXPECT_FALSE(transition.isRunning());
    EXPECT_FALSE(transition.isVisible());
}
