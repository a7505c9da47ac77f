// The practice run of onboarding with real key presses: the wired application listens through the
// Linux key tap on a private X display, the key is held and let go through XTest, and the practice
// screen in Quillora's window shows what the live pipeline does. The microphone and the back end
// are the test's: the audio is fed by hand and the transcriber says what it is told to hear.

#include "support/ScriptedTranscriber.h"
#include "support/WiredWindow.h"

#include "DesktopSession.h"
#include "app/Kit/Buttons.h"
#include "app/Onboarding/FaultNotice.h"
#include "Onboarding/PracticeBridge.h"
#include "app/Onboarding/PracticeView.h"
#include "fake/FakePlatform.h"
#include "linux/Keys/X11KeyTap.h"

#include "Base/AsyncStream.h"
#include "Commands/CommandSettings.h"
#include "Pill/PillState.h"
#include "Polish/RawCleanupPolisher.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

constexpr KeyCode pushToTalk = Keycode::rightOption;

bool pumpFor(int ms)
{
    QDeadlineTimer deadline(ms);
    Tests::processEventsUntil([&] { return deadline.hasExpired(); });
    return true;
}

class PracticeKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString why = desktop.startDisplay();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        // Quillora's own window is in front: the practice run's case.
        fakes.workspace->setFrontBundleID(CommandPolicy::ownBundleID);
        Platform platform = fakes.platform();
        auto tap = std::make_shared<X11KeyTap>(desktop.display());
        ASSERT_TRUE(tap->availability().available) << tap->availability().reason.toStdString();
        platform.keyEvents = tap;
        app = std::make_unique<Tests::WiredWindow>(platform, [this](AppContext::Options &o) {
            // Says `partial` as soon as audio comes and `final` when the dictation ends.
            o.transcriberFactory
                = [this](const SessionRequest &) -> std::shared_ptr<TranscriptionService> {
                Tests::TranscriberScript script = Tests::TranscriberScript::saying(final);
                if (!partial.isEmpty())
                    script.heard = { TranscriptUpdate(partial, false) };
                return transcribers.make(std::move(script));
            };
            // The live preview comes from the polish as the words arrive; the plain clean-up
            // stands in for the model.
            o.polisherFactory = [](const SessionRequest &) -> std::shared_ptr<PolishService> {
                return std::make_shared<RawCleanupPolisher>();
            };
        });
        fingers.emplace(desktop.display());
        ASSERT_TRUE(fingers->isAvailable());
    }

    void TearDown() override
    {
        if (fingers && fingers->isAvailable())
            fingers->press(pushToTalk, false);
        app.reset();
    }

    // Holds the key through XTest, feeds most of a second of audio while it is down and lets go.
    void holdAndSpeak(const std::function<void()> &whileHeld = {})
    {
        ASSERT_TRUE(fingers->press(pushToTalk, true));
        ASSERT_TRUE(Tests::processEventsUntil([&] { return fakes.audioInput->isRunning(); }))
            << "the key did not start a dictation";
        for (int chunk = 0; chunk < 25; ++chunk)
            fakes.audioInput->feed(QByteArray(640, '\x10'), 0.4F, 0);
        pumpFor(300);
        if (whileHeld)
            whileHeld();
        ASSERT_TRUE(fingers->press(pushToTalk, false));
    }

    PracticeBridge &bridge() { return app->context->parts().practice; }

    Tests::DesktopSession desktop;
    FakePlatform fakes;
    Tests::ScriptedTranscribers transcribers;
    std::unique_ptr<Tests::WiredWindow> app;
    std::optional<X11KeystrokePoster> fingers;
    QString partial;
    QString final;
};

} // namespace

// Holding the key shows the locked pill stage with the live level, the preview in quiet text,
// and on release the result with its receipt; the step starts from a reset bridge.
TEST_F(PracticeKeys, HoldingTheKeyShowsTheLiveRunAndItsResult)
{
    bridge().setLastResult(u"an earlier dictation"_s);
    bridge().addFailedAttempt();
    PracticeView *view = app->presentAt<PracticeView>(OnboardingStep::tryIt);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(bridge().lastResult(), std::nullopt);
    EXPECT_EQ(bridge().failedAttempts(), 0);
    EXPECT_TRUE(bridge().isConnected());

    partial = u"Meet me at"_s;
    final = u"Meet me at noon."_s;
    holdAndSpeak([&] {
        EXPECT_TRUE(bridge().isKeyDown());
        EXPECT_EQ(view->pillState(), PillState::locked());
        EXPECT_GT(bridge().inputLevel(), 0.0F);
        EXPECT_TRUE(Tests::processEventsUntil([&] {
            return view->transcript()->text() == partial;
        })) << view->transcript()->text().toStdString();
    });
    ASSERT_TRUE(Tests::processEventsUntil([&] { return bridge().lastResult().has_value(); }))
        << "no result after the key was let go";
    EXPECT_FALSE(bridge().isKeyDown());
    EXPECT_EQ(view->transcript()->text(), final);
    static const QRegularExpression receipt(u"^4 words · \\d+ ms · (polished|raw)$"_s);
    const QRegularExpressionMatch read = receipt.match(view->receipt()->text());
    ASSERT_TRUE(read.hasMatch()) << view->receipt()->text().toStdString();
    EXPECT_EQ(read.captured(1), bridge().wasPolished() ? u"polished"_s : u"raw"_s);
    EXPECT_EQ(bridge().failedAttempts(), 0);
}

// Two holds that bring no words show the key hint with the way back to the key setup.
TEST_F(PracticeKeys, TwoAttemptsWithoutWordsPointBackToTheKeySetup)
{
    PracticeView *view = app->presentAt<PracticeView>(OnboardingStep::tryIt);
    ASSERT_NE(view, nullptr);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        holdAndSpeak();
        ASSERT_TRUE(
            Tests::processEventsUntil([&] { return bridge().failedAttempts() == attempt; }));
    }
    ASSERT_NE(view->hintNotice(), nullptr);
    EXPECT_TRUE(view->hintNotice()->textLabel()->text().startsWith(u"The key isn't reaching us"_s))
        << view->hintNotice()->textLabel()->text().toStdString();
    EXPECT_EQ(view->hintNotice()->actionButton()->text(), u"Back to key setup"_s);
    view->hintNotice()->actionButton()->click();
    EXPECT_EQ(app->context->parts().readiness.step(), OnboardingStep::yourKey);
}
