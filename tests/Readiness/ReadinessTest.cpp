/*
 * Checks the path from raw system answers to the words a user reads. Statuses keyed by requirement
 * go into a Readiness, which derives the problems, their order, the headline and the two ready
 * flags from them. The probe test fills such a snapshot through a fake that records what it was
 * asked. The copy tests then hand requirement and status pairs to RequirementCopy, with a
 * SettingsWords value for the platform's wording, and compare the text, the action and whether it
 * is enabled.
 */
#include "Onboarding/Readiness.h"
#include "Onboarding/RequirementCopy.h"

#include "fake/FakePermissions.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using R = Requirement;
using S = RequirementStatus;

TEST(Requirement, RawValuesAndProperties)
{
    // Names match whole and with their case: "polish" does not find polishEngine, and a capital M
    // is enough to miss microphone.
    EXPECT_EQ(requirementFromName(u"polish"_s), std::nullopt);
    EXPECT_EQ(requirementFromName(u"Microphone"_s), std::nullopt);
    EXPECT_EQ(requirementFromName(u"inputMonitoring"_s), R::inputMonitoring);
    const SettingsWords words = FakePermissions::originalWords();
    // Neither the speech model nor the polish engine has a reset name here, so a caller must cope
    // with an empty optional.
    EXPECT_EQ(words.resetName(R::speechModel), std::nullopt);
    EXPECT_EQ(words.resetName(R::polishEngine), std::nullopt);
    EXPECT_EQ(words.location(R::accessibility), u"macOS · Privacy & Security › Accessibility"_s);
    // Severities are compared with <, so their order carries meaning: 1 reads back as degrades,
    // and 3 lies past the end and gives nothing.
    EXPECT_LT(Severity::optional, Severity::degrades);
    EXPECT_LT(Severity::degrades, Severity::required);
    EXPECT_EQ(severityFromRawValue(3), std::nullopt);
    EXPECT_EQ(severityFromRawValue(1), Severity::degrades);
}

TEST(RequirementStatus, DerivedQuestions)
{
    // The reason is part of the value: two unavailable statuses are equal only when their reasons
    // are.
    EXPECT_EQ(S::unavailable(u"Not downloaded"_s), S::unavailable(u"Not downloaded"_s));
    EXPECT_NE(S::unavailable(u"Not downloaded"_s), S::unavailable(u"Not available"_s));
    EXPECT_TRUE(S::unavailable(u""_s).needsAttention());
    EXPECT_TRUE(S::unavailable(u""_s).isKnown());
    // Unknown answers no to all three questions. A check that has not come back must neither count
    // as granted nor be shown as something to repair.
    EXPECT_FALSE(S::unknown().isGranted());
    EXPECT_FALSE(S::unknown().isKnown());
    EXPECT_FALSE(S::unknown().needsAttention());
    // The switch being on is not enough: a grant that does not work counts as a problem, just like
    // a refusal.
    EXPECT_FALSE(S::grantedButBroken().isGranted());
    EXPECT_TRUE(S::grantedButBroken().needsAttention());
}

TEST(Readiness, EmptySnapshotHasNoProblems)
{
    // Having no problems is not the same as being ready. With no answers, or only unknown ones,
    // there is nothing to complain about, yet both ready flags stay false until grants are really
    // seen.
    for (const Readiness &r : { Readiness(), Readiness::unknown() }) {
        EXPECT_TRUE(r.problems().empty());
        EXPECT_EQ(r.mostUrgent(), std::nullopt);
        EXPECT_EQ(r.headline(), std::nullopt);
        EXPECT_FALSE(r.isFullyReady());
        EXPECT_FALSE(r.canDictateAtAll());
    }
    // unknown() stores an explicit unknown entry for six requirements; it is not an empty
    // snapshot.
    EXPECT_EQ(Readiness::unknown().statuses().size(), 6u);
}

TEST(Readiness, ProblemsAreOrderedBySeverityThenPosition)
{
    // The entries are given out of order on purpose. The microphone comes first because it blocks
    // dictation; accessibility and input monitoring both only degrade it, so their own fixed order
    // decides, not the order given here. The polish engine is unavailable and still left out.
    const Readiness r({ { R::inputMonitoring, S::grantedButBroken() },
                        { R::accessibility, S::denied() },
                        { R::microphone, S::notDetermined() },
                        { R::polishEngine, S::unavailable(u"x"_s) } });
    EXPECT_EQ(r.problems(),
              (std::vector<R> { R::microphone, R::accessibility, R::inputMonitoring }));
    EXPECT_EQ(r.blocking(), std::vector<R> { R::microphone });
    EXPECT_EQ(r.degraded(), (std::vector<R> { R::accessibility, R::inputMonitoring }));
    // The headline speaks for the first problem in the list, here the microphone.
    EXPECT_EQ(r.headline(), u"Turn on Microphone so Quillora can hear you"_s);

    // Accessibility and input monitoring have no entry here. A missing answer is not reported as a
    // problem, so the speech model stands alone in blocking().
    const Readiness model({ { R::microphone, S::granted() },
                            { R::speechRecognition, S::granted() },
                            { R::speechModel, S::unavailable(u"Not downloaded"_s) } });
    EXPECT_FALSE(model.canDictateAtAll());
    EXPECT_EQ(model.blocking(), std::vector<R> { R::speechModel });
    EXPECT_EQ(model.headline(), u"Install the English speech model to dictate"_s);

    // Being restricted does not raise the severity: accessibility still supplies the headline but
    // blocks nothing.
    const Readiness restricted({ { R::accessibility, S::restricted() } });
    EXPECT_EQ(restricted.headline(), u"Accessibility is blocked by your organization"_s);
    EXPECT_TRUE(restricted.blocking().empty());
}

TEST(Readiness, PolishEngineNeverCounts)
{
    std::map<R, S> granted;
    for (R r : customerFacingRequirements)
        granted[r] = S::granted();
    // Set after the loop, so that the loop could not overwrite it with a grant.
    granted[R::polishEngine] = S::unavailable(u"Cannot reach Quillora"_s);
    const Readiness r(granted);
    EXPECT_TRUE(r.isFullyReady());
    EXPECT_TRUE(r.canDictateAtAll());
    EXPECT_TRUE(r.problems().empty());

    // The polish engine alone raises no problem, but it cannot make the snapshot ready either,
    // since the requirements that count have no answer.
    const Readiness onlyPolish({ { R::polishEngine, S::unavailable(u"Cannot reach Quillora"_s) } });
    EXPECT_EQ(onlyPolish.mostUrgent(), std::nullopt);
    EXPECT_FALSE(onlyPolish.isFullyReady());
}

TEST(Readiness, MergingLaysTheNewerEntriesOver)
{
    const Readiness old({ { R::microphone, S::granted() }, { R::speechRecognition, S::denied() } });
    const Readiness fresh(
        { { R::speechRecognition, S::granted() }, { R::speechModel, S::unknown() } });
    // One entry for each way a merge can go: the microphone is only in the old snapshot and stays,
    // speech recognition is in both and changes from denied to granted, and the speech model is
    // only in the newer one and is added, though still unknown.
    EXPECT_EQ(old.merging(fresh),
              Readiness({ { R::microphone, S::granted() },
                          { R::speechRecognition, S::granted() },
                          { R::speechModel, S::unknown() } }));
    // setting() is called on a const snapshot, so the change is read from what it returns.
    EXPECT_EQ(old.setting(R::microphone, S::denied())[R::microphone], S::denied());
}

TEST(ReadinessProbe, GathersAnswers)
{
    FakeReadinessProbe probe;
    // Asking about nothing gives a snapshot without entries, not one filled with unknowns.
    const Readiness empty = Tests::runTask(probe.readiness({}));
    EXPECT_TRUE(empty.statuses().empty());
    const Readiness one = Tests::runTask(probe.readiness({ R::accessibility }));
    EXPECT_EQ(one, Readiness({ { R::accessibility, S::notDetermined() } }));
    // Two calls were made but one query is recorded: the empty request asked nothing.
    EXPECT_EQ(probe.queries(), QList<R> { R::accessibility });

    auto all = FakeReadinessProbe::allGranted();
    all->set(R::microphone, S::denied());
    const Readiness r
        = Tests::runTask(all->readiness({ R::microphone, R::polishEngine, R::microphone }));
    // The microphone is requested twice and the answers fold into one entry, while the fake still
    // counts three queries. Repeats are not filtered out before asking.
    EXPECT_EQ(r, Readiness({ { R::microphone, S::denied() }, { R::polishEngine, S::granted() } }));
    EXPECT_EQ(all->queries().size(), 3);
}

TEST(RequirementCopy, HeadlinesAndRows)
{
    const SettingsWords words = FakePermissions::originalWords();
    EXPECT_EQ(RequirementCopy::headline(R::speechModel, S::grantedButBroken()),
              u"English (US) speech model is on, but isn't working now"_s);
    // A capability that stopped working says what is missing now, never that an update broke it.
    EXPECT_EQ(RequirementCopy::headline(R::microphone, S::grantedButBroken()),
              u"The microphone is on, but no sound comes through"_s);
    EXPECT_EQ(RequirementCopy::headline(R::inputMonitoring, S::grantedButBroken()),
              u"The key is allowed, but its presses don't reach Quillora"_s);
    EXPECT_EQ(RequirementCopy::headline(R::polishEngine, S::restricted()),
              u"Local polish is blocked by your organization"_s);
    // The microphone's headline ignores the reason and reads the same as a refusal. The reason
    // does reach the row's presentation, as the comparison of "a" and "b" further down shows.
    EXPECT_EQ(RequirementCopy::headline(R::microphone, S::unavailable(u"anything"_s)),
              RequirementCopy::headline(R::microphone, S::denied()));

    // expected is filled by position, so a field added to or moved within RequirementPresentation
    // shifts every row below.
    struct Row {
        R requirement;
        S status;
        RequirementPresentation expected;
    };
    // An unavailable row shows its reason as the pill. The same status can lead to different
    // actions: not determined opens System Settings for accessibility but offers allow for input
    // monitoring. Unknown offers no action at all, because there is nothing to act on yet.
    const Row rows[] = {
        { R::speechModel,
          S::unavailable(u"Not downloaded"_s),
          { u"Not downloaded"_s, StatusTone::neutral, RequirementAction::openDictationSettings,
            true, std::nullopt } },
        { R::polishEngine,
          S::unavailable(u"Not signed in"_s),
          { u"Not signed in"_s, StatusTone::neutral, RequirementAction::setUpPolish, true,
            std::nullopt } },
        { R::accessibility,
          S::notDetermined(),
          { u"Not set"_s, StatusTone::neutral, RequirementAction::openSystemSettings, true,
            std::nullopt } },
        { R::inputMonitoring,
          S::notDetermined(),
          { u"Not set"_s, StatusTone::neutral, RequirementAction::allow, true, std::nullopt } },
        { R::microphone,
          S::unknown(),
          { u"Checking…"_s, StatusTone::quiet, std::nullopt, false, std::nullopt } },
        { R::microphone,
          S::grantedButBroken(),
          { u"Needs repair"_s, StatusTone::fault, RequirementAction::fixStaleGrant, true,
            u"The switch is on, but macOS is applying it to an older copy of Quillora."_s } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(requirementName(row.requirement).toStdString());
        EXPECT_EQ(RequirementCopy::presentation(row.requirement, row.status, words), row.expected);
    }
    EXPECT_NE(RequirementCopy::presentation(R::microphone, S::unavailable(u"a"_s), words),
              RequirementCopy::presentation(R::microphone, S::unavailable(u"b"_s), words));

    EXPECT_EQ(RequirementCopy::repairMenuTitle(R::speechModel, S::denied()),
              u"Install the speech model…"_s);
    EXPECT_EQ(RequirementCopy::repairMenuTitle(R::speechModel, S::grantedButBroken()),
              u"Fix English (US) speech model…"_s);
    EXPECT_EQ(RequirementCopy::repairMenuTitle(R::microphone, S::restricted()),
              u"Microphone is blocked…"_s);
    EXPECT_EQ(RequirementCopy::repairMenuTitle(R::inputMonitoring, S::denied()),
              u"Turn on Keyboard access…"_s);
    // The flag asks for the repair steps. These two requirements share them, and the second step
    // is to remove the old entry; its sign is a true minus, not a hyphen.
    EXPECT_EQ(RequirementCopy::guideSteps(R::microphone, true, words),
              RequirementCopy::guideSteps(R::inputMonitoring, true, words));
    EXPECT_EQ(RequirementCopy::guideSteps(R::microphone, true, words).at(1),
              u"Select it and press −"_s);

    // A requirement that is a package to install has steps of its own, whether turning on or
    // repairing.
    SettingsWords desktop = words;
    // Steps set for one requirement replace the general ones for it alone. The microphone has no
    // entry in stepsFor, so it falls back to guideSteps.
    desktop.stepsFor[R::speechModel] = { u"Install the pocketsphinx-en-us package"_s };
    EXPECT_EQ(RequirementCopy::guideSteps(R::speechModel, false, desktop),
              QStringList { u"Install the pocketsphinx-en-us package"_s });
    EXPECT_EQ(RequirementCopy::guideSteps(R::speechModel, true, desktop),
              QStringList { u"Install the pocketsphinx-en-us package"_s });
    EXPECT_EQ(RequirementCopy::guideSteps(R::microphone, false, desktop), words.guideSteps);
}

} // namespace

namespace {

TEST(RequirementCopy, RowsOfferWhatALinuxDesktopCanDo)
{
    using A = RequirementAction;
    const SettingsWords words = FakePermissions::originalWords();
    // noteHas is a part of the note, not the whole of it. Left empty, the note is not checked,
    // which does not mean that there is none.
    struct Case {
        R requirement;
        S status;
        QString pill;
        std::optional<A> action;
        bool enabled;
        QString noteHas;
    };
    // For accessibility the reason alone picks the row: notInstalled offers the install command,
    // while busUnreachable shows Turn on but disabled. That is why the shared constants are used
    // and not retyped text. Input monitoring reads as needing X11 when merely denied, too.
    const Case cases[] = {
        { R::microphone, S::denied(), u"No microphone found"_s, A::chooseMicrophone, true,
          u"Plug in"_s },
        { R::microphone, S::grantedButBroken(), u"No sound"_s, A::chooseMicrophone, true, {} },
        { R::accessibility, S::denied(), u"Off"_s, A::turnOn, true,
          LinuxReadiness::restartSentence() },
        { R::accessibility, S::unavailable(LinuxReadiness::notInstalled), u"Not installed"_s,
          A::copyInstallCommand, true, u"sudo apt install at-spi2-core"_s },
        { R::accessibility,
          S::unavailable(LinuxReadiness::busUnreachable),
          LinuxReadiness::busUnreachable,
          A::turnOn,
          false,
          {} },
        { R::inputMonitoring, S::unavailable(LinuxReadiness::needsX11), LinuxReadiness::needsX11,
          std::nullopt, false, u"X11 (Xorg)"_s },
        { R::inputMonitoring, S::denied(), LinuxReadiness::needsX11, std::nullopt, false, {} },
        { R::inputMonitoring, S::grantedButBroken(), u"Not listening"_s, A::restartApplication,
          true, u"Restarting Quillora"_s },
        { R::speechModel, S::unavailable(LinuxReadiness::notInstalled), u"Not installed"_s,
          A::copyInstallCommand, true, u"sudo apt install pocketsphinx-en-us"_s },
        // Granted and still-checking rows read as everywhere else.
        { R::accessibility, S::granted(), u"On"_s, A::advance, true, {} },
        { R::microphone, S::unknown(), u"Checking…"_s, std::nullopt, false, {} },
    };
    for (const Case &c : cases) {
        // Requirements repeat in the table, so the pill is added to tell the failing case.
        SCOPED_TRACE(requirementName(c.requirement).toStdString() + " " + c.pill.toStdString());
        const RequirementPresentation shown
            = RequirementCopy::rowPresentation(c.requirement, c.status, words);
        EXPECT_EQ(shown.pill, c.pill);
        EXPECT_EQ(shown.action, c.action);
        EXPECT_EQ(shown.isActionEnabled, c.enabled);
        if (!c.noteHas.isEmpty()) {
            // The note is dereferenced next, so a missing one has to end the test here.
            ASSERT_TRUE(shown.note.has_value());
            EXPECT_TRUE(shown.note->contains(c.noteHas)) << shown.note->toStdString();
        }
    }
    EXPECT_EQ(requirementActionLabel(A::chooseMicrophone, words), u"Choose a microphone"_s);
    EXPECT_EQ(requirementActionLabel(A::turnOn, words), u"Turn on"_s);
    EXPECT_EQ(requirementActionLabel(A::restartApplication, words), u"Restart Quillora"_s);
}

} // namespace
