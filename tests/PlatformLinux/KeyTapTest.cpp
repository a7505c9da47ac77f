#include "DesktopSession.h"
#include "XTargetWindow.h"
#include "linux/Keys/X11KeyTap.h"

#include "support/RunTask.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

using namespace Quillora;
using namespace Qt::StringLiterals;
using Quillora::Tests::XOtherGrabber;
using Quillora::Tests::XTargetWindow;

namespace {

constexpr KeyCode letterA = 0, space = 49, leftControl = 59;

class KeyTapFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = session.startDisplay(); !why.isEmpty())
            GTEST_SKIP() << "no virtual display: " << why.toStdString();
    }

    void pump(int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            Tests::processPendingEvents(1);
            QThread::msleep(2);
        }
    }

    bool pumpUntil(const std::function<bool()> &done, int ms = 3000)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            Tests::processPendingEvents(1);
            if (done())
                return true;
            QThread::msleep(2);
        }
        return done();
    }

    Tests::DesktopSession session;
};

QString describe(const RawKeyEvent &e)
{
    return QString::number(e.keycode) + (e.phase == RawKeyEvent::Phase::down ? u"↓"_s : u"↑"_s)
        + (e.isRepeat ? u"r"_s : u""_s);
}

} // namespace

TEST_F(KeyTapFixture, KeysPostedThroughXTestAreObservedWithRuleCodesInOrder)
{
    X11KeyTap tap(session.display());
    QStringList seen;
    tap.setHandler([&](const RawKeyEvent &e) {
        seen << describe(e);
        return false;
    });
    ASSERT_TRUE(tap.availability().available) << tap.availability().reason.toStdString();
    ASSERT_EQ(tap.start(), ActionResult::ok);
    pump(100);

    X11KeystrokePoster poster(session.display());
    ASSERT_TRUE(poster.isAvailable());
    ASSERT_EQ(poster.post(letterA, { leftControl }), ActionResult::ok);
    ASSERT_TRUE(pumpUntil([&] { return seen.size() >= 4; }));
    EXPECT_EQ(seen, (QStringList { u"59↓"_s, u"0↓"_s, u"0↑"_s, u"59↑"_s }));

    // Held past the keyboard's repeat delay, the key repeats: later presses are repeats.
    seen.clear();
    poster.press(space, true);
    pump(1000);
    poster.press(space, false);
    ASSERT_TRUE(pumpUntil([&] { return seen.size() >= 3 && seen.back() == u"49↑"_s; }))
        << seen.join(u' ').toStdString();
    EXPECT_EQ(seen.front(), u"49↓"_s);
    for (qsizetype i = 1; i + 1 < seen.size(); ++i)
        EXPECT_EQ(seen[i], u"49↓r"_s);
}

// A tap stopped at once after its start, before its recording thread has even asked the server
// to record (a test that never presses a key, a quick quit): the stop still ends both threads.
// A stop that hung here once held a whole test program until its time-out.
TEST_F(KeyTapFixture, AStopRightAfterTheStartEndsTheTap)
{
    for (int round = 0; round < 200; ++round) {
        // Left behind on purpose when a stop hangs, so the failure is reported instead of waited
        // for.
        auto *tap = new X11KeyTap(session.display());
        auto started = std::make_shared<std::atomic<bool>>(false);
        auto stopped = std::make_shared<std::atomic<bool>>(false);
        std::thread([tap, started, stopped] {
            *started = tap->start() == ActionResult::ok;
            tap->stop();
            *stopped = true;
        }).detach();
        QDeadlineTimer deadline(10000);
        while (!*stopped && !deadline.hasExpired())
            QThread::msleep(1);
        ASSERT_TRUE(*stopped) << "the stop after start number " << round + 1 << " never returned";
        EXPECT_TRUE(*started);
        delete tap;
    }
}

TEST_F(KeyTapFixture, ASwallowedBindingNeverReachesTheFocusedWindowWhileOtherKeysDo)
{
    XTargetWindow target(session.display());
    X11KeyTap tap(session.display());
    QStringList seen;
    // The rules' answer: space is swallowed while Control is held, its repeats and release too.
    bool controlHeld = false;
    bool spaceSwallowed = false;
    tap.setHandler([&](const RawKeyEvent &e) {
        seen << describe(e);
        if (e.keycode == leftControl)
            controlHeld = e.phase == RawKeyEvent::Phase::down;
        if (e.keycode != space)
            return false;
        if (e.phase == RawKeyEvent::Phase::down && !e.isRepeat)
            spaceSwallowed = controlHeld;
        return spaceSwallowed;
    });
    ASSERT_EQ(tap.start(), ActionResult::ok);
    tap.setSwallowableKeys({ space });
    pump(150);
    ASSERT_TRUE(tap.canSuppress());

    X11KeystrokePoster poster(session.display());
    poster.press(leftControl, true);
    poster.press(space, true);
    poster.press(space, true); // repeat
    poster.press(space, false);
    poster.press(leftControl, false);
    poster.post(space); // no Control: the application types a space
    poster.post(letterA);
    ASSERT_TRUE(pumpUntil([&] { return seen.size() >= 9; }));
    pumpUntil([&] { return target.typed().size() >= 6; });
    pump(100);

    const QStringList typed = target.typed();
    EXPECT_EQ(typed,
              (QStringList { u"Control_L↓"_s, u"Control_L↑"_s, u"space↓"_s, u"space↑"_s, u"a↓"_s,
                             u"a↑"_s }))
        << typed.join(u' ').toStdString();
    EXPECT_EQ(seen,
              (QStringList { u"59↓"_s, u"49↓"_s, u"49↓r"_s, u"49↑"_s, u"59↑"_s, u"49↓"_s, u"49↑"_s,
                             u"0↓"_s, u"0↑"_s }));
}

// On a plain desktop the window manager and other programs hold keys of their own: openbox's stock
// configuration grabs Alt+Escape, and a second client here holds B with every modifier and
// Super+Space. A key held elsewhere with every combination is heard only; a key held with some
// combinations stays ours in every other one; the keys nobody else holds are swallowed as before.
TEST_F(KeyTapFixture, AKeyAnotherClientHoldsIsHeardOnlyWhileTheOtherBoundKeysStaySwallowed)
{
    if (const QString why = session.startWindowManager(); !why.isEmpty())
        GTEST_SKIP() << "no window manager: " << why.toStdString();
    constexpr KeyCode letterB = 11, escape = 53, leftSuper = 55;
    XOtherGrabber other(session.display());
    ASSERT_TRUE(other.grab("b", XOtherGrabber::anyModifier));
    ASSERT_TRUE(other.grab("space", XOtherGrabber::superModifier));
    XTargetWindow target(session.display());

    X11KeyTap tap(session.display());
    QStringList seen;
    const KeyCodeSet bound { space, escape, letterB };
    // The rules' answer: every bound key is to be kept from the front window.
    tap.setHandler([&](const RawKeyEvent &e) {
        seen << describe(e);
        return bound.contains(e.keycode);
    });
    QList<KeyCodeSet> reported;
    QObject::connect(&tap, &KeyEventSource::listenOnlyKeysChanged, &tap,
                     [&](const KeyCodeSet &keys) { reported.append(keys); });
    ASSERT_EQ(tap.start(), ActionResult::ok);
    tap.setSwallowableKeys(bound);
    ASSERT_TRUE(pumpUntil([&] { return !reported.isEmpty(); }))
        << "the tap never said which keys it could not grab";
    EXPECT_EQ(reported, QList<KeyCodeSet> { KeyCodeSet { letterB } });
    EXPECT_EQ(tap.listenOnlyKeys(), KeyCodeSet { letterB });
    EXPECT_TRUE(tap.canSuppress()) << "one key held elsewhere leaves the others swallowable";

    X11KeystrokePoster poster(session.display());
    poster.post(space);
    poster.post(escape);
    poster.post(letterB);
    poster.post(space, { leftSuper });
    poster.post(letterA);
    ASSERT_TRUE(pumpUntil([&] { return seen.size() >= 12; })) << seen.join(u' ').toStdString();
    pumpUntil([&] { return target.typed().contains(u"a↑"_s); });
    pumpUntil([&] { return other.received().size() >= 4; });
    pump(100);

    // Every key was heard, the ones held elsewhere too.
    EXPECT_EQ(seen,
              (QStringList { u"49↓"_s, u"49↑"_s, u"53↓"_s, u"53↑"_s, u"11↓"_s, u"11↑"_s, u"55↓"_s,
                             u"49↓"_s, u"49↑"_s, u"55↑"_s, u"0↓"_s, u"0↑"_s }));
    // Space and Escape were kept from the front window; B and Super+Space went to their holder.
    EXPECT_EQ(target.typed(), (QStringList { u"Super_L↓"_s, u"Super_L↑"_s, u"a↓"_s, u"a↑"_s }))
        << target.typed().join(u' ').toStdString();
    EXPECT_EQ(other.received(), (QStringList { u"b↓"_s, u"b↑"_s, u"space↓"_s, u"space↑"_s }));

    // Once the other client lets go, the next change of the bound keys grabs B as well.
    other.releaseAll();
    tap.setSwallowableKeys({ space, escape, letterB, letterA });
    ASSERT_TRUE(pumpUntil([&] { return reported.size() >= 2; }));
    EXPECT_EQ(reported.back(), KeyCodeSet {});
}

namespace {

// What the rules answer for a press of space the tap gave up waiting for, and for the next one.
struct LateAnswer {
    const char *name;
    bool late;
    bool next;
};

void PrintTo(const LateAnswer &answer, std::ostream *out)
{
    *out << answer.name;
}

class KeyTapLateAnswers : public KeyTapFixture, public ::testing::WithParamInterface<LateAnswer> {
protected:
    // The keys the window gets from the `from`-th on, once it got `key` (the tap's owner may be
    // kept busy meanwhile: the window is watched on this thread, without the event loop). The
    // watchdog only ends a wait that would never end.
    static QStringList typedUntil(XTargetWindow &target, qsizetype from, const QString &key,
                                  bool runEventLoop)
    {
        QDeadlineTimer watchdog(30000);
        while (!target.typed().mid(from).contains(key) && !watchdog.hasExpired()) {
            if (runEventLoop)
                Tests::processPendingEvents(1);
            else
                QThread::yieldCurrentThread();
        }
        return target.typed().mid(from);
    }
};

} // namespace

// The main thread is busy for longer than the tap waits: the press goes to the front window, and
// the rules' answer, made once the main thread gets to the press, answers nothing. The next press
// of the key is judged by its own answer, whichever way either goes.
TEST_P(KeyTapLateAnswers, AnAnswerTooLateForItsPressIsNeverTakenForTheNextPress)
{
    constexpr KeyCode letterB = 11;
    XTargetWindow target(session.display());
    X11KeyTap tap(session.display());
    QList<RawKeyEvent> presses;
    bool swallowSpace = true;
    tap.setHandler([&](const RawKeyEvent &e) {
        if (e.keycode == letterB)
            return true;
        if (e.keycode != space)
            return false;
        if (e.phase == RawKeyEvent::Phase::down)
            presses << e;
        return swallowSpace;
    });
    ASSERT_EQ(tap.start(), ActionResult::ok);
    tap.setSwallowableKeys({ space, letterB });
    X11KeystrokePoster poster(session.display());

    // The grabs are in place once a B the rules swallow no longer reaches the window. Space is
    // left alone meanwhile: synthetic keys come faster than the server's millisecond clock, and
    // a space pressed while the grabs came would leave an answer of the busy press's millisecond.
    for (int round = 0;; ++round) {
        ASSERT_LT(round, 100) << "the tap never grabbed B";
        const qsizetype from = target.typed().size();
        poster.post(letterB);
        poster.post(letterA);
        const QStringList typed = typedUntil(target, from, u"a↑"_s, true);
        ASSERT_TRUE(typed.contains(u"a↑"_s));
        if (!typed.contains(u"b↓"_s))
            break;
    }
    Tests::processPendingEvents();

    // Space is pressed while the main thread is busy: the tap lets it through.
    presses.clear();
    swallowSpace = GetParam().late;
    qsizetype from = target.typed().size();
    poster.post(space);
    EXPECT_EQ(typedUntil(target, from, u"space↑"_s, false),
              (QStringList { u"space↓"_s, u"space↑"_s }));
    // The main thread gets to the press, told that it went through; its answer is too late.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return presses.size() == 1; }));
    EXPECT_TRUE(presses[0].letThrough);

    swallowSpace = GetParam().next;
    from = target.typed().size();
    poster.post(space);
    poster.post(letterA);
    const QStringList afterwards = typedUntil(target, from, u"a↑"_s, true);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return presses.size() == 2; }));
    EXPECT_FALSE(presses[1].letThrough);
    const QStringList expected = GetParam().next
        ? QStringList { u"a↓"_s, u"a↑"_s }
        : QStringList { u"space↓"_s, u"space↑"_s, u"a↓"_s, u"a↑"_s };
    EXPECT_EQ(afterwards, expected) << afterwards.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(KeyTap, KeyTapLateAnswers,
                         ::testing::Values(LateAnswer { "lateSwallowThenLetThrough", true, false },
                                           LateAnswer { "lateLetThroughThenSwallow", false, true }),
                         [](const ::testing::TestParamInfo<LateAnswer> &info) {
                             return std::string(info.param.name);
                         });
