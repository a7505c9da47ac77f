/*
 * Checks the services createPlatform hands out, the texts its permissions service supplies, the
 * retry helper, and the fake platform that lets a test play the keyboard. The first two tests go
 * through the real factory. The last one drives a single key source from both ends: the handler
 * goes in through the shared interface, the key events through the fake.
 */
#include "Platform.h"
#include "fake/FakePlatform.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

TEST(Platform, EveryCapabilityIsThereAndSaysWhyWhenUnavailable)
{
    const Platform platform = createPlatform();
    // A missing service ends the test here, because the lines below call through all four
    // pointers.
    ASSERT_NE(platform.keyEvents.get(), nullptr);
    ASSERT_NE(platform.legacySecrets.get(), nullptr);
    ASSERT_NE(platform.systemHotkeys.get(), nullptr);
    ASSERT_NE(platform.permissions.get(), nullptr);

    const Availability availabilities[]
        = { platform.keyEvents->availability(), platform.legacySecrets->availability(),
            platform.systemHotkeys->availability(), platform.permissions->availability() };
    // Two shapes pass: available with an empty reason, or unavailable with a reason. Available
    // with a reason compares true with true and fails; unavailable without one compares false with
    // false and fails too.
    for (const Availability &availability : availabilities)
        EXPECT_NE(availability.available, !availability.reason.isEmpty());

    // A stand-in does nothing harmful: it swallows nothing and finds nothing.
    EXPECT_FALSE(platform.keyEvents->canSuppress());
    EXPECT_EQ(platform.legacySecrets->read(u"app.quillora.session"_s, u"default"_s), std::nullopt);
    EXPECT_TRUE(platform.systemHotkeys->readSystemHotkeys().isEmpty());
}

TEST(Platform, TheDesktopSpeaksItsOwnWordsInTheReadinessTexts)
{
    const SettingsWords words = createPlatform().permissions->words();
    EXPECT_FALSE(words.openSettingsLabel.isEmpty());
    for (Requirement requirement : allRequirements) {
        SCOPED_TRACE(requirementName(requirement).toStdString());
        const QString location = words.location(requirement);
        EXPECT_FALSE(location.isEmpty());
        for (const QString &foreign : { u"macOS"_s, u"Mac"_s, u"Privacy & Security"_s })
            EXPECT_FALSE(location.contains(foreign)) << location.toStdString();
        if (const auto link = words.link(requirement)) {
            EXPECT_FALSE(link->startsWith(u"x-apple"_s));
        }
    }
    for (const QString &text : { words.deniedNote, words.restrictedNote, words.staleGrantNote })
        EXPECT_FALSE(text.contains(u"Mac"_s)) << text.toStdString();
    EXPECT_FALSE(words.guideSteps.isEmpty());
    EXPECT_FALSE(words.repairSteps.isEmpty());
}

TEST(Platform, RetriesStopAtTheFirstAnswerThatIsNotRetry)
{
    struct Case {
        const char *name;
        std::vector<ActionResult> answers;
        int attempts;
        ActionResult expected;
        int calls;
    };
    const Case cases[] = {
        { "ok at once", { ActionResult::ok }, 3, ActionResult::ok, 1 },
        { "ok after a retry", { ActionResult::retry, ActionResult::ok }, 3, ActionResult::ok, 2 },
        { "failed stops", { ActionResult::failed, ActionResult::ok }, 3, ActionResult::failed, 1 },
        { "retries run out",
          { ActionResult::retry, ActionResult::retry, ActionResult::ok },
          2,
          ActionResult::failed,
          2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        // at() throws when withRetries asks past the end of the listed answers. In the last case
        // two attempts use up both retries, so the waiting ok is not reached and the result
        // becomes failed after 2 calls.
        const ActionResult result = withRetries(c.attempts, [&] { return c.answers.at(calls++); });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(FakePlatform, KeySourceAsksTheHandlerAtOnceAndSwallowsOnlyWhatItMay)
{
    FakePlatform fake;
    const Platform platform = fake.platform();
    EXPECT_EQ(platform.keyEvents.get(), fake.keyEvents.get());

    std::vector<RawKeyEvent> seen;
    platform.keyEvents->setHandler([&](const RawKeyEvent &event) {
        seen.push_back(event);
        return event.keycode == 63;
    });
    platform.keyEvents->setSwallowableKeys({ 63 });
    EXPECT_EQ(platform.keyEvents->start(), ActionResult::ok);

    const RawKeyEvent fnDown { 63, RawKeyEvent::Phase::down, 1.0, false };
    const RawKeyEvent aDown { 0, RawKeyEvent::Phase::down, 1.1, false };
    // Key 63 has both the handler's true and a place in the swallowable set, so it is swallowed.
    // Key 0 has neither, yet it reaches the handler as well.
    EXPECT_TRUE(fake.keyEvents->inject(fnDown));
    EXPECT_FALSE(fake.keyEvents->inject(aDown));
    EXPECT_EQ(seen, (std::vector<RawKeyEvent> { fnDown, aDown }));
    EXPECT_EQ(fake.keyEvents->swallowed(), std::vector<RawKeyEvent> { fnDown });

    QSignalSpy suppression(platform.keyEvents.get(), &KeyEventSource::canSuppressChanged);
    fake.keyEvents->setCanSuppress(false);
    // Repeating the same value must not signal again: two calls, one change, count 1.
    fake.keyEvents->setCanSuppress(false);
    EXPECT_EQ(suppression.count(), 1);
    // With suppression off the event passes through, but the handler is still asked, which takes
    // seen from two to three.
    EXPECT_FALSE(fake.keyEvents->inject(fnDown));
    EXPECT_EQ(seen.size(), 3u);
}

} // namespace
