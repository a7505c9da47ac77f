/*
 * These tests pin down the pill's states as plain values, then the object that moves between them
 * over time. The first tests derive a PillState from a DictationState and three flags, and check
 * its transitions, click behaviour and wording through tables with one row per case. The signature
 * test checks that any two states stay visibly apart, in the quiet variant as well. The PillStatus
 * tests drive a whole dictation on a hand-set clock, where a new dictation is given with
 * setDictation and takes effect in the refresh that follows.
 */
#include "Pill/PillState.h"
#include "Pill/PillStatus.h"
#include "Interface/Strings.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QSet>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using K = PillState::Kind;

// Turns a kind into a full state so that the tables can be looped over by kind. The message
// matters for errors alone. Its fixed default gives two errors made here the same text, which the
// error-to-error cell of the transition table relies on. The return after the switch covers a
// value outside the listed kinds.
PillState make(K kind, const QString &message = QStringLiteral("m"))
{
    switch (kind) {
    case K::idle:
        return PillState::idle();
    case K::listening:
        return PillState::listening();
    case K::locked:
        return PillState::locked();
    case K::working:
        return PillState::working();
    case K::deaf:
        return PillState::deaf();
    case K::blocked:
        return PillState::blocked();
    case K::error:
        return PillState::error(message);
    }
    return PillState::idle();
}

} // namespace

// The rows are grouped by which rule decides. Blocked wins over everything, even an error. Without
// it, idle ignores both flags, and while listening deaf beats hands-free: listening with both
// flags set gives deaf, with hands-free alone locked, with neither listening. Finishing gives
// working and an error keeps its message, whatever the flags say.
TEST(PillState, DerivesFromTheDictationAndFlagsFirstRuleWins)
{
    const auto error = DictationState::error(QStringLiteral("mic failed"));
    const struct {
        DictationState dictation;
        bool handsFree, deaf, blocked;
        PillState expected;
    } rows[] = {
        { DictationState::idle(), false, false, true, PillState::blocked() },
        { DictationState::listening(), true, true, true, PillState::blocked() },
        { DictationState::finishing(), false, false, true, PillState::blocked() },
        { error, true, true, true, PillState::blocked() },
        { DictationState::idle(), true, true, false, PillState::idle() },
        { DictationState::listening(), true, true, false, PillState::deaf() },
        { DictationState::listening(), true, false, false, PillState::locked() },
        { DictationState::listening(), false, false, false, PillState::listening() },
        { DictationState::finishing(), true, true, false, PillState::working() },
        { error, true, true, false, PillState::error(QStringLiteral("mic failed")) },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(PillState::from(row.dictation, row.handsFree, row.deaf, row.blocked),
                  row.expected)
            << int(row.dictation.kind()) << " hf " << row.handsFree << " deaf " << row.deaf
            << " blocked " << row.blocked;
    }
}

// The diagonal is Y throughout, so staying in the same state counts as allowed. Reading one row as
// an example, "YNNNNYN" for blocked means that it can go to idle or stay blocked, and has to pass
// through idle before it can listen or show an error.
TEST(PillState, TransitionTable)
{
    // Rows: from; columns: idle listening locked working deaf blocked error(same message).
    const char *table[] = {
        "YYYNNYY", "YYYYYNY", "YNYYYNY", "YNNYNNY", "YYYYYNY", "YNNNNYN", "YYYNNYY",
    };
    // This order gives meaning to both the rows and the columns of the table, so a new or moved
    // kind has to change here, in the strings and in the loop bounds of 7 together.
    const K kinds[]
        = { K::idle, K::listening, K::locked, K::working, K::deaf, K::blocked, K::error };
    for (int from = 0; from < 7; ++from) {
        for (int to = 0; to < 7; ++to) {
            EXPECT_EQ(make(kinds[from]).canTransition(make(kinds[to])), table[from][to] == 'Y')
                << make(kinds[from]).debugText().toStdString() << " -> "
                << make(kinds[to]).debugText().toStdString();
        }
    }
    // The message is part of an error's identity: the table allows an error to follow itself with
    // the same text, but a different text is refused.
    EXPECT_FALSE(
        PillState::error(QStringLiteral("a")).canTransition(PillState::error(QStringLiteral("b"))));
    EXPECT_TRUE(PillState::idle().canTransition(PillState::error(QStringLiteral("b"))));
}

TEST(PillState, DerivedProperties)
{
    // Some columns are tied together. Working is the one state that ignores the pointer, and so
    // the one without a click action. Deaf still counts as capturing although it is not animated,
    // so a click on it stops and inserts, as it does when locked.
    const struct {
        PillState state;
        bool capturing, extended, animated, responds;
        std::optional<PillClickAction> action;
        const char *accessibility;
    } rows[] = {
        { PillState::idle(), false, false, true, true, PillClickAction::startLocked, "idle" },
        { PillState::listening(), true, true, true, true, PillClickAction::promoteToLocked,
          "listening" },
        { PillState::locked(), true, true, true, true, PillClickAction::stopAndInsert,
          "hands-free" },
        { PillState::working(), false, true, true, false, std::nullopt, "polishing" },
        { PillState::deaf(), true, true, false, true, PillClickAction::stopAndInsert,
          "no signal from microphone" },
        { PillState::blocked(), false, false, false, true, PillClickAction::openPermissionRepair,
          "microphone access needed" },
        { PillState::error(QStringLiteral("boom")), false, true, false, true,
          PillClickAction::startLocked, "error" },
    };
    for (const auto &row : rows) {
        // The checks below share their lines between all rows, so this trace is what tells which
        // state failed.
        SCOPED_TRACE(row.state.debugText().toStdString());
        EXPECT_EQ(row.state.isCapturing(), row.capturing);
        EXPECT_EQ(row.state.isExtended(), row.extended);
        EXPECT_EQ(row.state.isAnimated(), row.animated);
        EXPECT_EQ(row.state.respondsToPointer(), row.responds);
        EXPECT_EQ(row.state.clickAction(), row.action);
        EXPECT_EQ(row.state.accessibilityValue(), QString::fromLatin1(row.accessibility));
    }
}

// The pill's accessibility value is its state's name in fixed English words in every interface
// language; what a screen reader announces as the state changes speaks the interface language,
// with a word of its own for every state.
TEST(PillState, TheValueStaysEnglishAndTheSpokenStateFollowsTheLanguage)
{
    const K kinds[]
        = { K::idle, K::listening, K::locked, K::working, K::deaf, K::blocked, K::error };
    // Collects one word per kind, in the order of kinds, under the given locale. The member
    // pointer lets the same loop read either the accessibility value or the spoken state. It
    // leaves the locale switched when it returns.
    const auto words = [&](InterfaceLocale locale, QString (PillState::*word)() const) {
        Strings::use(locale);
        QStringList said;
        for (const K kind : kinds)
            said.append((make(kind).*word)());
        return said;
    };
    // Set up before the first call to words, so that English is back for later tests however this
    // one ends.
    const auto restore = qScopeGuard([] { Strings::use(InterfaceLocale::English); });
    const QStringList values { u"idle"_s,
                               u"listening"_s,
                               u"hands-free"_s,
                               u"polishing"_s,
                               u"no signal from microphone"_s,
                               u"microphone access needed"_s,
                               u"error"_s };
    const QStringList english = words(InterfaceLocale::English, &PillState::spokenState);
    for (const InterfaceLocale locale : InterfaceLocales::allCases()) {
        SCOPED_TRACE(InterfaceLocales::rawValue(locale).toStdString());
        EXPECT_EQ(words(locale, &PillState::accessibilityValue), values);
        const QStringList said = words(locale, &PillState::spokenState);
        // A set drops duplicates, so the sizes match just when all the words differ: seven words
        // with one repeated would leave a set of six.
        EXPECT_EQ(QSet<QString>(said.begin(), said.end()).size(), said.size())
            << said.join(u", ").toStdString();
        // A null QString equals an empty one, so this catches a state left without a word in
        // either form.
        EXPECT_FALSE(said.contains(QString()));
    }
    const QStringList german = words(InterfaceLocale::German, &PillState::spokenState);
    for (qsizetype i = 0; i < german.size(); ++i)
        EXPECT_NE(german[i], english[i]);
}

TEST(PillSignature, TableAndDistinctness)
{
    using M = PillSignature::Motion;
    using F = PillSignature::Form;
    const auto deaf = PillSignature::of(PillState::deaf());
    // EXPECT_EQ compares doubles exactly, and this literal is a different double from 0.45. A
    // change in how the mass is computed can fail here even when it shifts just the last bit.
    EXPECT_EQ(deaf.mass, 0.44999999999999996);
    EXPECT_EQ(deaf.form, F::hardCut);
    EXPECT_EQ(PillSignature::of(PillState::locked()),
              (PillSignature { 1.0, PillSignature::live, M::travelBreathe, F::ring }));
    EXPECT_EQ(PillSignature::of(PillState::error(QStringLiteral("q"))),
              (PillSignature { 0.45, 0.06, M::still, F::flatline }));
    EXPECT_EQ(PillSignature::luminanceFor(PillState::listening(), true), 0.62);
    EXPECT_EQ(PillSignature::luminanceFor(PillState::locked(), false), 1.0);
    EXPECT_EQ(PillSignature::luminanceFor(PillState::working(), true), 0.55);
    EXPECT_EQ(PillSignature::luminanceFor(PillState::error(QStringLiteral("z")), true), 0.45);

    // Starting b at a + 1 takes each pair once and never compares a state with itself. The
    // luminance is replaced by the one for the quiet setting before counting, because dimming
    // could make two states alike in that channel. Two differing channels are required, so losing
    // one still leaves a difference.
    const auto states = PillSignature::allStates();
    for (bool quiet : { false, true }) {
        for (std::size_t a = 0; a < states.size(); ++a) {
            for (std::size_t b = a + 1; b < states.size(); ++b) {
                auto sa = PillSignature::of(states[a]);
                auto sb = PillSignature::of(states[b]);
                sa.luminance = PillSignature::luminanceFor(states[a], quiet);
                sb.luminance = PillSignature::luminanceFor(states[b], quiet);
                EXPECT_GE(sa.channelsDiffering(sb), 2) << a << " vs " << b << " quiet " << quiet;
            }
        }
    }
    // Listening and locked sit exactly on that minimum, so bringing them closer in one more
    // channel breaks the rule above.
    EXPECT_EQ(PillSignature::of(PillState::listening())
                  .channelsDiffering(PillSignature::of(PillState::locked())),
              2);
    int live = 0;
    for (const auto &state : states)
        live += PillSignature::of(state).isLiveMass() ? 1 : 0;
    EXPECT_EQ(live, 2);
}

TEST(PillStatus, ANewCaptureNeverStartsFromThePreviousSessionsDeafness)
{
    // The status reads this variable through the captured reference, so assigning to it is what
    // moves time.
    double now = 1000;
    PillStatus status([&] { return now; });
    status.setDictation(DictationState::listening());
    status.refresh();
    // The first session goes deaf: 2.5 s of digital silence.
    for (int i = 0; i <= 30; ++i) {
        // The last push lands at 1000 + 30 * 0.1 = 1003, which takes the silence past 2.5 s.
        // Computing the time from i keeps rounding errors from adding up.
        now = 1000 + i * 0.1;
        status.ribbon().push(0.0, now);
    }
    // An assertion rather than an expectation, since the rest proves nothing unless the first
    // session really went deaf.
    ASSERT_TRUE(status.ribbon().isDeaf());
    status.refresh();
    EXPECT_EQ(status.state(), PillState::deaf());

    status.setDictation(DictationState::finishing());
    status.refresh();
    status.setDictation(DictationState::idle());
    EXPECT_TRUE(status.refresh().startedDrain);

    // The next dictation listens afresh, even before its first level arrives.
    now = 2000;
    // No level has been pushed since the deaf session, so the cleared flag below can come from the
    // start of the new capture alone. The jump to 2000 makes a start time left over from 1000 show
    // up.
    status.setDictation(DictationState::listening());
    status.refresh();
    EXPECT_EQ(status.state(), PillState::listening());
    EXPECT_FALSE(status.ribbon().isDeaf());
    EXPECT_EQ(status.ribbon().sessionStart(), 2000.0);
    EXPECT_EQ(status.phaseStart(), 2000.0);
}

TEST(PillStatus, IdleClearsHandsFreeAndListeningToIdleDoesNotDrain)
{
    double now = 10;
    PillStatus status([&] { return now; });
    status.handsFree = true;
    status.setDictation(DictationState::listening());
    status.refresh();
    EXPECT_EQ(status.state(), PillState::locked());
    // A second passes without a change of state, and the phase start must stay at 10 rather than
    // move to 11.
    now = 11;
    EXPECT_FALSE(status.refresh().changed) << "an unchanged state keeps its phase";
    EXPECT_EQ(status.phaseStart(), 10.0);
    status.setDictation(DictationState::idle());
    const auto change = status.refresh();
    EXPECT_TRUE(change.changed);
    // The drain belongs to going idle from finishing, as in the test above. Here listening goes
    // straight to idle, so there is nothing to drain.
    EXPECT_FALSE(change.startedDrain);
    // Had the flag survived, the next dictation would come up as locked instead of listening.
    EXPECT_FALSE(status.handsFree);
}
