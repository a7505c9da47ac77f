/*
 * Checks the wording that onboarding shows: the copy of each step, the closing receipt and the
 * hint on the practice screen. The providers helper builds the choice of hearing and polishing
 * that the first two depend on, and the tests hold the wording to that choice, so that a promise
 * of privacy appears just where the choice keeps it. The receipt and the hints are compared as
 * whole strings, the step copy largely by fragments, so a change of wording in the product may
 * need the same change here. The tests share no state.
 */
#include "Onboarding/OnboardingCopy.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using R = Requirement;
using S = RequirementStatus;
using Hearing = OnboardingProviders::Hearing;
using Polishing = OnboardingProviders::Polishing;

// The model name is fixed so that the receipt for polishing on this computer has a known name to
// print, "Polished by llama3.2 on this computer".
OnboardingProviders providers(Hearing hearing, Polishing polishing)
{
    return { hearing, polishing, u"llama3.2"_s };
}

TEST(OnboardingCopy, NoTextNamesAMacOrPromisesWhatTheProvidersBreak)
{
    // Chosen pairs rather than the full product of both enums; a new provider value is covered
    // here once a pair with it is added by hand.
    const OnboardingProviders all[] = {
        providers(Hearing::quillora, Polishing::quillora),
        providers(Hearing::onThisComputer, Polishing::quillora),
        providers(Hearing::onThisComputer, Polishing::onThisComputer),
        providers(Hearing::onThisComputer, Polishing::off),
        providers(Hearing::assemblyAI, Polishing::anthropic),
    };
    for (const OnboardingProviders &p : all) {
        for (const OnboardingStep step : allOnboardingSteps) {
            const StepCopy c = OnboardingCopy::copy(step, u"Right Ctrl"_s, p, u"/opt/quillora"_s);
            // Joining the parts lets one search cover the whole screen, with absent parts counting
            // as empty. From here on the name hides the array of pairs, which the outer loop has
            // already bound.
            const QString all = c.header + c.body + c.primary + c.secondary.value_or(QString())
                + c.footnote.value_or(QString());
            // The search is case-sensitive and matches inside words: "Mac" does not find "macOS",
            // which therefore needs its own entry.
            for (const QString &word :
                 { u"Mac"_s, u"macOS"_s, u"Finder"_s, u"System Settings"_s, u"Dock"_s, u".app"_s })
                EXPECT_FALSE(all.contains(word)) << all.toStdString();
            // True when audio or text goes to a service. Of the pairs above, the third and fourth
            // give false, so those two alone may say that nothing leaves.
            const bool sends = p.hearing != Hearing::onThisComputer
                || p.polishing == Polishing::quillora || p.polishing == Polishing::anthropic;
            // Promises of privacy only where they hold.
            if (p.hearing != Hearing::onThisComputer) {
                // These two phrases speak of the recording, so local hearing is enough for them.
                // The second pair, local hearing with polishing by the service, may use them but
                // not "nothing leaves".
                EXPECT_FALSE(all.contains(u"never uploaded"_s)) << all.toStdString();
                EXPECT_FALSE(all.contains(u"recording never leaves"_s)) << all.toStdString();
            }
            if (sends) {
                EXPECT_FALSE(all.contains(u"nothing leaves"_s)) << all.toStdString();
            }
        }
    }
    // The default, the service, says where the audio goes.
    const StepCopy hear = OnboardingCopy::copy(OnboardingStep::hearYou, {},
                                               providers(Hearing::quillora, Polishing::quillora));
    EXPECT_TRUE(hear.body.contains(u"sent to the Quillora service"_s));
    const StepCopy local = OnboardingCopy::copy(OnboardingStep::tryIt, u"F9"_s,
                                                providers(Hearing::onThisComputer, Polishing::off));
    EXPECT_EQ(local.header, u"Hold F9 and say something."_s);
    EXPECT_TRUE(local.body.contains(u"nothing leaves this computer"_s));
    const StepCopy blocked = OnboardingCopy::copy(OnboardingStep::blocked, {},
                                                  providers(Hearing::quillora, Polishing::quillora),
                                                  u"/opt/quillora"_s);
    EXPECT_TRUE(blocked.body.contains(u"/opt/quillora"_s));
    const StepCopy done = OnboardingCopy::copy(OnboardingStep::allSet, {}, {});
    EXPECT_TRUE(done.body.isEmpty());
    // Absent is distinct from empty in these fields: a step without a second button or footnote
    // gives nullopt, which the value_or calls above would have hidden.
    EXPECT_EQ(done.secondary, std::nullopt);
    EXPECT_EQ(done.footnote, std::nullopt);
}

TEST(OnboardingCopy, ReceiptCountsOnlyExactGrants)
{
    const OnboardingProviders service = providers(Hearing::quillora, Polishing::quillora);
    // With unknown readiness each of the first three lines falls back to its weaker wording. No
    // time is given and the flag is true, so the last line is the one about History.
    EXPECT_EQ(OnboardingCopy::receipt(Readiness::unknown(), u"F9"_s, service, std::nullopt, true),
              (QStringList { u"Click the pill to dictate"_s,
                             u"Text will land on your clipboard — turn on Accessibility in "
                             "Settings"_s,
                             u"Polish is off — your words are inserted exactly as spoken"_s,
                             u"Every dictation elsewhere is kept in History"_s }));
    const Readiness ready({ { R::inputMonitoring, S::granted() },
                            { R::accessibility, S::granted() },
                            { R::polishEngine, S::granted() } });
    // Each grant turns one line: input monitoring the key, accessibility the cursor, the polish
    // engine the polisher. The time replaces the History line although the flag is still true.
    EXPECT_EQ(OnboardingCopy::receipt(ready, u"F9"_s, service, u"09:05"_s, true),
              (QStringList { u"Hold F9 anywhere"_s, u"Text lands at your cursor"_s,
                             u"Polished by the Quillora service"_s,
                             u"Your first sentence is already in Notes · 09:05"_s }));
    // The chained calls build a new value and leave ready as it was. The polish engine stays
    // granted, so its line survives while the two broken grants read like missing ones.
    const Readiness broken = ready.setting(R::accessibility, S::grantedButBroken())
                                 .setting(R::inputMonitoring, S::grantedButBroken());
    const QStringList lines = OnboardingCopy::receipt(
        broken, u"F9"_s, providers(Hearing::onThisComputer, Polishing::onThisComputer),
        std::nullopt, false);
    // Three lines instead of four: with neither a time nor the flag there is no closing line.
    EXPECT_EQ(lines,
              (QStringList { u"Click the pill to dictate"_s,
                             u"Text will land on your clipboard — turn on Accessibility in "
                             "Settings"_s,
                             u"Polished by llama3.2 on this computer"_s }));
}

TEST(OnboardingCopy, PracticeHints)
{
    struct Case {
        int attempts;
        double waited;
        std::optional<QString> diagnosis;
        bool hasResult;
        std::optional<QString> hint;
    };
    const QString fullSecond = u"Still nothing? Try holding the key for a full second."_s;
    // Waiting counts while there are no attempts: 11.9 s gives nothing, 12.0 s gives the hint, and
    // one attempt silences it even at 60 s. The rows with two and three attempts get the key
    // message without any wait. An empty diagnosis still prints its brackets, an absent one drops
    // them.
    const Case cases[] = {
        { 0, 11.9, std::nullopt, false, std::nullopt },
        { 0, 12.0, std::nullopt, false, fullSecond },
        { 1, 60, std::nullopt, false, std::nullopt },
        { 3, 0, u"D"_s, false, u"The key isn't reaching us (D)."_s },
        { 2, 0, std::nullopt, false, u"The key isn't reaching us."_s },
        { 2, 0, QString(), false, u"The key isn't reaching us ()."_s },
        // A result came: the key works, and the hint would push the way on off the window.
        { 0, 60, std::nullopt, true, std::nullopt },
        { 3, 60, u"D"_s, true, std::nullopt },
    };
    for (const Case &row : cases) {
        // The rows have no names, so the trace spells out the inputs that tell them apart in a
        // failure.
        SCOPED_TRACE(testing::Message() << row.attempts << " attempts, " << row.waited << " s, "
                                        << (row.hasResult ? "a result" : "no result"));
        EXPECT_EQ(
            OnboardingCopy::practiceHint(row.attempts, row.waited, row.diagnosis, row.hasResult),
            row.hint);
    }
}

} // namespace
