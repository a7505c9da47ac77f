#include "DictationOnADesktopFixture.h"

#include "Hotkeys/KeyPath.h"

#include <QtCore/QThread>

#include <atomic>
#include <thread>
#include <vector>

using namespace Quillora;
using namespace Qt::StringLiterals;
using namespace Quillora::DesktopDictation;

namespace BusyDesktopCases {

// The accessibility bus as the application sees it, where asking about the focused field (the
// first thing a dictation's begin does) runs the test's own work first: the user's next keys,
// made while the probe keeps the main thread busy.
class ProbedElement final : public FocusedElement {
public:
    explicit ProbedElement(std::shared_ptr<FocusedElement> element)
        : m_element(std::move(element))
    {
    }
    Availability availability() const override { return m_element->availability(); }
    Secure secureAnswer() override
    {
        if (auto work = std::exchange(whileProbing, {}))
            work();
        return m_element->secureAnswer();
    }
    ActionResult insertAtCaret(const QString &text) override
    {
        return m_element->insertAtCaret(text);
    }
    std::function<void()> whileProbing;

private:
    std::shared_ptr<FocusedElement> m_element;
};

enum class Gesture { hold, doubleTap, cancel };

// The hands and ears of a test on the wired application: keys through XTest, a second of audio,
// and waits for what the application does. The application is the fixture's, made anew by a
// restart.
class BusyHands {
public:
    BusyHands(std::unique_ptr<AppContext> &app, FakePlatform &fakes, X11KeystrokePoster &fingers,
              Tests::TargetApplication &target)
        : m_app(app)
        , m_fakes(fakes)
        , m_fingers(fingers)
        , m_target(target)
    {
    }

    // Keeps the main thread busy (a slow probe, a start on a full home) until the key path's
    // clock has moved on by longer than the longest tap: a key handled only afterwards, timed
    // when it was handled, would count as held.
    void busy() const
    {
        const double until = m_app->parts().keyPath.uptime() + KeyPath::minHold + 0.1;
        while (m_app->parts().keyPath.uptime() < until)
            QThread::yieldCurrentThread();
    }

    void key(KeyCode code, bool down) { ASSERT_TRUE(m_fingers.press(code, down)); }

    // A second of audio while the dictation listens; the service hears what the test set.
    void speak()
    {
        const QByteArray chime = CueSound::rising().mid(44);
        QByteArray pcm;
        while (pcm.size() < QuilloraTranscriber::bytesPerSecond)
            pcm += chime;
        for (qsizetype at = 0; at < pcm.size(); at += 640)
            m_fakes.audioInput->feed(pcm.mid(at, 640), 0.2F, 0);
        pump(300);
    }

    bool listening()
    {
        return pumpUntil(
            [&] {
                return m_app->parts().coordinator.isDictating() && m_fakes.audioInput->isRunning();
            },
            30000);
    }

    // Waits for the words in the target's line and the dictation's end.
    bool typed(const QString &words)
    {
        return pumpUntil(
            [&] {
                return m_target.text(u"line"_s) == words
                    && !m_app->parts().coordinator.isDictating();
            },
            30000);
    }

    bool lockedHandsFree() const { return m_app->parts().keyPath.machine().isLockedHandsFree(); }

private:
    std::unique_ptr<AppContext> &m_app;
    FakePlatform &m_fakes;
    X11KeystrokePoster &m_fingers;
    Tests::TargetApplication &m_target;
};

} // namespace BusyDesktopCases

using namespace BusyDesktopCases;

// The dictation key pressed, and the user's next keys made while the dictation's begin (its
// field probe) keeps the main thread busy: each gesture is judged by when its keys were pressed.
TEST_F(DictationOnADesktop, AGestureMadeWhileTheBeginIsBusyIsJudgedByItsKeys)
{
    closeApp();
    auto probe = std::make_shared<ProbedElement>(element);
    makeApp(fakes.platform(), probe);
    ASSERT_FALSE(HasFatalFailure());
    BusyHands hands(app, fakes, *fingers, *target);
    const struct {
        const char *name;
        Gesture gesture;
    } cases[] = { { "hold", Gesture::hold },
                  // A double tap locks hands-free every time, not only when the thread was quick.
                  { "double tap", Gesture::doubleTap },
                  { "double tap again", Gesture::doubleTap },
                  { "double tap once more", Gesture::doubleTap },
                  { "cancel", Gesture::cancel } };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        heard = u"Spoken words number %1."_s.arg(++round);
        service.replace("POST", u"/v1/polish"_s, polishing(heard));
        ASSERT_TRUE(focus(u"line"_s));
        probe->whileProbing = [&, gesture = c.gesture] {
            switch (gesture) {
            case Gesture::hold:
                break;
            case Gesture::doubleTap:
                hands.key(pushToTalk, false);
                hands.key(pushToTalk, true);
                hands.key(pushToTalk, false);
                break;
            case Gesture::cancel:
                hands.key(Keycode::escape, true);
                hands.key(Keycode::escape, false);
                break;
            }
            hands.busy();
        };
        hands.key(pushToTalk, true);
        if (c.gesture == Gesture::cancel) {
            ASSERT_TRUE(pumpUntil([&] { return !probe->whileProbing; }, 30000))
                << "the key began no dictation";
            EXPECT_TRUE(pumpUntil([&] { return !app->parts().coordinator.isDictating(); }, 30000))
                << "the cancel key did not cancel";
            hands.key(pushToTalk, false);
            pump(300);
            EXPECT_FALSE(app->parts().coordinator.isDictating());
            EXPECT_EQ(target->text(u"line"_s), QString());
            continue;
        }
        ASSERT_TRUE(hands.listening()) << "the key began no dictation";
        ASSERT_FALSE(probe->whileProbing);
        if (c.gesture == Gesture::doubleTap) {
            EXPECT_TRUE(pumpUntil([&] { return hands.lockedHandsFree(); }, 30000))
                << "the double tap was not heard as one";
            hands.speak();
            ASSERT_TRUE(app->parts().coordinator.isDictating())
                << "the hands-free dictation ended on its own";
            // The next press ends it.
            hands.key(pushToTalk, true);
            hands.key(pushToTalk, false);
        } else {
            hands.speak();
            EXPECT_FALSE(hands.lockedHandsFree());
            hands.key(pushToTalk, false);
        }
        EXPECT_TRUE(hands.typed(heard)) << "typed: " << target->text(u"line"_s).toStdString();
    }
}

// After a dictation the home holds its stores (history, shortcut files, seen keys). The
// application starts again on it, and the user presses the dictation key before the start has
// finished: once the application is up the press is held down, heard whole.
TEST_F(DictationOnADesktop, APressMadeBeforeARestartFinishedIsHeardWhole)
{
    BusyHands hands(app, fakes, *fingers, *target);
    heard = u"Before the restart."_s;
    service.replace("POST", u"/v1/polish"_s, polishing(heard));
    ASSERT_TRUE(focus(u"line"_s));
    dictate();
    ASSERT_TRUE(hands.typed(heard));
    ASSERT_EQ(waitForHistory(1).size(), 1);

    heard = u"Right after the restart."_s;
    service.replace("POST", u"/v1/polish"_s, polishing(heard));
    ASSERT_EQ(target->ask(u"set line 0 "_s), u"ok"_s);
    duringStart = [&] {
        hands.key(pushToTalk, true);
        // The rest of a start on a full home takes a moment.
        hands.busy();
    };
    closeApp();
    makeApp(fakes.platform());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(duringStart) << "the start never ran the press";
    ASSERT_TRUE(hands.listening()) << "the press made during the start was not heard";
    hands.speak();
    ASSERT_TRUE(app->parts().coordinator.isDictating()) << "the press was heard only as a tap";
    EXPECT_FALSE(hands.lockedHandsFree());
    hands.key(pushToTalk, false);
    EXPECT_TRUE(hands.typed(heard)) << "typed: " << target->text(u"line"_s).toStdString();
    EXPECT_EQ(waitForHistory(2).size(), 2);
}

// Busy work on half the cores for as long as it lives: the machine the application restarts
// on is a busy one.
class BusyMachine {
public:
    BusyMachine()
    {
        const int count = std::max(1, QThread::idealThreadCount() / 2);
        for (int i = 0; i < count; ++i) {
            m_threads.emplace_back([this] {
                volatile std::uint64_t sink = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    sink = sink + 1;
            });
        }
    }
    ~BusyMachine()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
};

// The application starts again, and the user double-taps the dictation key at once: the first
// press while the application is still starting (before it listens to the keys at all), or the
// whole double tap while the start is still running, or the moment it is done. Every time, on a
// busy machine, both presses are heard whole: the dictation locks hands-free, and the words are
// typed.
TEST_F(DictationOnADesktop, ADoubleTapRightAfterARestartLocksHandsFreeEveryTime)
{
    BusyHands hands(app, fakes, *fingers, *target);
    ASSERT_TRUE(focus(u"line"_s));
    BusyMachine machine;
    enum class When { pressedBeforeTheStart, duringTheStart, rightAfterTheStart };
    for (int round = 1; round <= 15; ++round) {
        const When when = static_cast<When>(round % 3);
        SCOPED_TRACE(round);
        heard = u"Restart number %1."_s.arg(round);
        service.replace("POST", u"/v1/polish"_s, polishing(heard));
        ASSERT_EQ(target->ask(u"set line 0 "_s), u"ok"_s);
        closeApp();
        // The first press is made while nothing listens yet; the rest of the double tap follows
        // once the application is up.
        if (when == When::pressedBeforeTheStart)
            hands.key(pushToTalk, true);
        const auto rest = [&] {
            if (when != When::pressedBeforeTheStart)
                hands.key(pushToTalk, true);
            hands.key(pushToTalk, false);
            hands.key(pushToTalk, true);
            hands.key(pushToTalk, false);
        };
        if (when != When::rightAfterTheStart)
            duringStart = rest;
        makeApp(fakes.platform());
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(duringStart) << "the start never ran the taps";
        if (when == When::rightAfterTheStart)
            rest();
        ASSERT_TRUE(hands.listening()) << "the double tap began no dictation";
        ASSERT_TRUE(pumpUntil([&] { return hands.lockedHandsFree(); }, 30000))
            << "the double tap was not heard as one";
        hands.speak();
        ASSERT_TRUE(app->parts().coordinator.isDictating())
            << "the hands-free dictation ended on its own";
        hands.key(pushToTalk, true);
        hands.key(pushToTalk, false);
        ASSERT_TRUE(hands.typed(heard)) << "typed: " << target->text(u"line"_s).toStdString();
    }
}
