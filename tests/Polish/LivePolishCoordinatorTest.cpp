/*
 * Drives a live polishing coordinator through its public calls and checks the previews,
 * diagnostics, refusal reports and final text that come out. Transcript updates go in through
 * apply(); a final segment with words in it is sent to the polisher, its streamed deltas feed the
 * previews, and finish() waits for the open segments and joins them in the order they arrived. A
 * segment that fails or is rejected falls back to its trimmed raw words, and when translating that
 * leads to one repair request over the whole transcript. The scripted polisher waits on a manual
 * clock, so results appear as a test advances time. A script has to be set before the segment it
 * answers is applied.
 */
#include "Polish/LivePolishCoordinator.h"
#include "Polish/PolishError.h"
#include "Polish/RawCleanupPolisher.h"
#include "Service/QuilloraAPIError.h"

#include "support/RunTask.h"
#include "ScriptedPolisher.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Quillora;
using namespace Qt::StringLiterals;
using Script = Tests::ScriptedPolisher;

namespace {

// A final update becomes a segment of its own, while a partial one only replaces the raw tail
// shown after the polished text.
TranscriptUpdate finalText(const QString &text)
{
    return TranscriptUpdate(text, true);
}
TranscriptUpdate partialText(const QString &text)
{
    return TranscriptUpdate(text, false);
}

// GoogleTest builds a new fixture for each test, so recorded calls never leak between tests. The
// context starts with a spoken language and no written one, which means nothing counts as a
// translation until translateTo() runs.
class LivePolishCoordinatorTest : public testing::Test {
protected:
    LivePolishCoordinatorTest() { context.language = SpokenLanguage(u"en-US"_s); }

    // The callbacks capture the fixture and append to its lists, so they must not run after the
    // fixture is gone. The polisher and context are handed over here, which is why tests replace
    // or change them before calling this.
    std::unique_ptr<LivePolishCoordinator> make()
    {
        return std::make_unique<LivePolishCoordinator>(
            polisher, context, [this](const PolishPreview &p) { previews.append(p); },
            [this](const QString &line) { diagnostics.append(line); },
            [this](const std::optional<QString> &code) { refusals.append(code); });
    }

    // Call this before make(), because the coordinator is given the context when it is built.
    void translateTo(const char16_t *tag)
    {
        context.writtenLanguage = SpokenLanguage(QString::fromUtf16(tag));
    }

    // Runs finish() while moving the clock in one-second steps.
    QString finishAll(LivePolishCoordinator &coordinator, int maxSeconds = 60)
    {
        auto started = Tests::start(coordinator.finish());
        // Small steps let work that starts in answer to an earlier step, such as a repair after
        // the last segment has ended, meet its own delays in later steps. The limit turns a
        // finish() that never ends into a failed test instead of an endless loop.
        for (int i = 0; i < maxSeconds && !started.isDone(); ++i)
            clock.advance(1);
        return started.result(std::chrono::milliseconds(100));
    }

    ManualClock clock;
    // Built from the clock, so the clock has to be declared above it; members are initialised in
    // declaration order and destroyed in reverse.
    std::shared_ptr<Script> polisher = std::make_shared<Script>(clock);
    PolishContext context;
    QList<PolishPreview> previews;
    QStringList diagnostics;
    // Holds one entry for each call of the refusal callback. An entry without a value means a
    // failure was reported that carries no service code, which differs from an empty list, where
    // nothing was reported.
    QList<std::optional<QString>> refusals;
};

// Partial text alone opens no segment, so there is nothing to wait for and the raw tail does not
// reach the result.
TEST_F(LivePolishCoordinatorTest, NoFinalSegmentFinishesEmptyAtOnce)
{
    auto coordinator = make();
    coordinator->apply(partialText(u"hello"_s));
    auto started = Tests::start(coordinator->finish());
    // The clock has not moved since finish() was started, so being done here proves that it did
    // not wait on any timer.
    ASSERT_TRUE(started.isDone());
    EXPECT_EQ(started.result(), QString());
    EXPECT_TRUE(polisher->calls.isEmpty());
}

// The deltas fall due at t = 1 and t = 2, and the end step has no delay of its own, so acceptance
// also happens at t = 2.
TEST_F(LivePolishCoordinatorTest, PreviewShowsStreamedSegmentsAndTheRawTail)
{
    polisher->script(u"hello there"_s,
                     { { 1, u"Hello"_s }, { 1, u" there."_s }, { 0, Script::End {} } });
    auto coordinator = make();

    coordinator->apply(partialText(u"hel"_s));
    coordinator->apply(finalText(u"hello there"_s));
    coordinator->apply(partialText(u"how"_s));
    clock.advance(1);
    clock.advance(1);
    coordinator->apply(finalText(u"how are you"_s));

    // Three previews come from the first three apply() calls, two from the deltas, one from the
    // acceptance and one from the last apply(). The acceptance repeats the preview before it,
    // because vetting left the text unchanged.
    const QList<PolishPreview> expected {
        { u""_s, u"hel"_s },
        // The final segment has no delta yet: absent from the polished text, tail cleared.
        { u""_s, u""_s },
        { u""_s, u"how"_s },
        { u"Hello"_s, u"how"_s },
        { u"Hello there."_s, u"how"_s },
        { u"Hello there."_s, u"how"_s }, // vetted and accepted
        { u"Hello there."_s, u""_s },
    };
    EXPECT_EQ(previews, expected);
    // No script was set for the second segment, and its raw words stand in the result. They are
    // missing from the last preview above because a segment shows up there only once it has text
    // to show.
    EXPECT_EQ(finishAll(*coordinator), u"Hello there. how are you"_s);
    EXPECT_EQ(polisher->calls.size(), 2);
    EXPECT_EQ(polisher->calls.first().context, context);
}

// Five deltas arrive in two hand-overs, so streaming adds two previews and not five. The first and
// last entries come from the segment's arrival and its acceptance.
TEST_F(LivePolishCoordinatorTest, DeltasThatArriveTogetherMakeOnePreview)
{
    polisher->script(u"hello there"_s,
                     { { 1, Script::Together { { u"Hel"_s, u"lo"_s } } },
                       { 1, Script::Together { { u" the"_s, u"re"_s, u"."_s } } },
                       { 0, Script::End {} } });
    auto coordinator = make();
    coordinator->apply(finalText(u"hello there"_s));
    clock.advance(1);
    clock.advance(1);

    // One preview for each hand-over, with everything it brought.
    const QList<PolishPreview> expected {
        { u""_s, u""_s },
        { u"Hello"_s, u""_s },
        { u"Hello there."_s, u""_s },
        { u"Hello there."_s, u""_s }, // vetted and accepted
    };
    EXPECT_EQ(previews, expected);
    EXPECT_EQ(finishAll(*coordinator), u"Hello there."_s);
}

// The first segment takes five seconds and the second only one. A segment's place is fixed by the
// order of the apply() calls, so the late result still goes in front of the early one.
TEST_F(LivePolishCoordinatorTest, SegmentsKeepTheirOrderWhateverOrderTheyFinishIn)
{
    polisher->script(u"first part here"_s, Script::reply(u"First part here."_s, 5));
    polisher->script(u"- second"_s, Script::reply(u"- Second"_s, 1));
    auto coordinator = make();
    coordinator->apply(finalText(u"first part here"_s));
    coordinator->apply(finalText(u"- second"_s));

    clock.advance(1);
    // At t = 1 the unfinished first segment is simply left out, without a placeholder or a leading
    // separator.
    EXPECT_EQ(previews.last().polished, u"- Second"_s);
    clock.advance(4);
    // A list line on either side of the seam is joined with a newline.
    EXPECT_EQ(previews.last().polished, u"First part here.\n- Second"_s);
    EXPECT_EQ(finishAll(*coordinator), u"First part here.\n- Second"_s);
}

// Each row fails the same segment with a different error after one delta has been delivered. The
// outcome for the text is the same in all rows; what differs is the description in the diagnostic
// and whether, and with which code, the refusal callback is called.
TEST_F(LivePolishCoordinatorTest, FailuresKeepTheRawWordsAndReportRefusals)
{
    const struct {
        const char *name;
        // An exception pointer lets one table hold errors of unrelated types, which the script
        // then raises as the last step of the stream.
        std::exception_ptr error;
        // Empty means the callback must stay silent, as for bad_request. A list holding
        // std::nullopt means it must be called once without a code.
        QList<std::optional<QString>> refusals;
        QString description;
    } cases[] = {
        { "service refusal",
          std::make_exception_ptr(QuilloraAPIError(u"quota_exceeded"_s, u"Quota."_s)),
          { u"quota_exceeded"_s },
          u"Quota."_s },
        { "bad request is not the user's to hear",
          std::make_exception_ptr(QuilloraAPIError(u"bad_request"_s, u"Bad."_s)),
          {},
          u"Bad."_s },
        { "polisher error has no code",
          std::make_exception_ptr(PolishError::httpStatus(503)),
          { std::nullopt },
          PolishError::httpStatus(503).description() },
        { "transport error has no code",
          std::make_exception_ptr(std::runtime_error("socket closed")),
          { std::nullopt },
          u"socket closed"_s },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // The fixture is shared by all rows, so each row needs a new polisher and cleared lists.
        // Otherwise scripts and recorded entries of the row before would count towards this one.
        polisher = std::make_shared<Script>(clock);
        previews.clear();
        diagnostics.clear();
        refusals.clear();
        // Deltas delivered before the failure are thrown away.
        polisher->script(u"  call me back \n"_s, { { 1, u"Call me"_s }, { 1, row.error } });
        auto coordinator = make();
        coordinator->apply(finalText(u"  call me back \n"_s));

        // The outer spaces and the line break are trimmed from the raw words, and the delta "Call
        // me" that was already previewed leaves no trace.
        EXPECT_EQ(finishAll(*coordinator), u"call me back"_s);
        EXPECT_EQ(diagnostics,
                  QStringList { u"polish · segment 0 OUTAGE — "_s + row.description
                                + u" · raw text kept"_s });
        EXPECT_EQ(refusals, row.refusals);
        EXPECT_EQ(previews.last().polished, u"call me back"_s);
        // This list belongs to the coordinator and records rewrites turned down by the guard. The
        // fixture's list of the same name records failures passed to the callback, so an outage
        // must not show up here.
        EXPECT_TRUE(coordinator->refusals().isEmpty());
    }
}

// Three replies break a guard rule, and the fourth only loses its quotation marks and is accepted.
// The language en_us equals en-US in another spelling, so the context is not translating and
// rejections must not lead to a repair.
TEST_F(LivePolishCoordinatorTest, RejectedRewritesKeepTrimmedRawWordsWithoutRepair)
{
    // Writing in the spoken language is no translation: nothing is ever re-polished.
    translateTo(u"en_us");
    polisher->script(u"buy milk "_s, Script::reply(u""_s));
    polisher->script(u"call the plumber"_s, Script::reply(u"As an AI, I cannot call anyone."_s));
    polisher->script(u"send the report"_s, Script::reply(u"Here is the polished text: send it."_s));
    polisher->script(u"water the plants"_s, Script::reply(u"\"Water the plants.\""_s));
    auto coordinator = make();
    for (const QString &raw :
         { u"buy milk "_s, u"call the plumber"_s, u"send the report"_s, u"water the plants"_s })
        coordinator->apply(finalText(raw));

    // The trailing space of "buy milk " is trimmed before joining; otherwise two spaces would
    // follow "milk".
    EXPECT_EQ(finishAll(*coordinator),
              u"buy milk call the plumber send the report Water the plants."_s);
    EXPECT_EQ(coordinator->refusals(),
              (QList<PolishRejection> { PolishRejection::empty, PolishRejection::assistantVoice,
                                        PolishRejection::metaCommentary }));
    EXPECT_EQ(
        diagnostics,
        (QStringList {
            u"polish · segment 0 REJECTED — empty (1 this session) · raw text inserted"_s,
            u"polish · segment 1 REJECTED — assistantVoice (2 this session) · raw text inserted"_s,
            u"polish · segment 2 REJECTED — metaCommentary (3 this session) · raw text inserted"_s,
        }));
    // One call for each segment. A fifth call would be a repair over the joined transcript.
    EXPECT_EQ(polisher->calls.size(), 4);
    EXPECT_TRUE(refusals.isEmpty());
}

// The first segment is translated and the last one fails, which would leave German and English
// mixed. finish() then sends the joined raw text once more, and the rows cover that request being
// accepted, rejected as blank and failing with an error.
TEST_F(LivePolishCoordinatorTest, TranslationIsRepairedOnceOverTheWholeTranscript)
{
    // Scripts are looked up by transcript, so this has to match the text the coordinator builds:
    // the raw segments joined by single spaces, with no extra space where the empty one stood.
    const QString joinedRaw = u"good morning everyone please send the report"_s;
    const struct {
        const char *name;
        QList<Script::Step> repair;
        QString result;
        // The repair reports through the diagnostics in every outcome. Its count of 3 includes the
        // empty segment, although that one adds no words.
        QString lastDiagnostic;
    } cases[] = {
        { "repair accepted", Script::reply(u"Guten Morgen zusammen, bitte schickt den Bericht."_s),
          u"Guten Morgen zusammen, bitte schickt den Bericht."_s,
          u"polish · translation repaired over 3 segment(s)"_s },
        { "repair refused", Script::reply(u"  "_s),
          u"Guten Morgen zusammen. please send the report"_s,
          u"polish · translation repair refused · mixed-language text kept"_s },
        { "repair failed", Script::failure(std::runtime_error("offline")),
          u"Guten Morgen zusammen. please send the report"_s,
          u"polish · translation repair FAILED — offline"_s },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // A new polisher starts with no recorded calls, so the count of three checked below
        // belongs to this row alone.
        polisher = std::make_shared<Script>(clock);
        diagnostics.clear();
        refusals.clear();
        translateTo(u"de-DE");
        polisher->script(u"good morning everyone"_s, Script::reply(u"Guten Morgen zusammen."_s));
        polisher->script(u"please send the report"_s,
                         Script::failure(QuilloraAPIError(u"overloaded"_s, u"Busy."_s)));
        polisher->script(joinedRaw, row.repair);
        auto coordinator = make();
        coordinator->apply(finalText(u"good morning everyone"_s));
        coordinator->apply(finalText(u""_s)); // empty segments are left out of the repair
        coordinator->apply(finalText(u"please send the report"_s));

        EXPECT_EQ(finishAll(*coordinator), row.result);
        // Two segment calls and one repair. The empty segment makes no call, and a refused or
        // failed repair is not tried again.
        ASSERT_EQ(polisher->calls.size(), 3);
        EXPECT_EQ(polisher->calls.last().transcript, joinedRaw);
        EXPECT_EQ(diagnostics.last(), row.lastDiagnostic);
        // Only the segment's own failure reaches the user, never the repair's.
        EXPECT_EQ(refusals, (QList<std::optional<QString>> { u"overloaded"_s }));
    }
}

// The two rejections happen at different times, the second one only after three seconds, yet they
// lead to a single repair once both segments have ended.
TEST_F(LivePolishCoordinatorTest, RejectionsWhileTranslatingShareOneRepair)
{
    translateTo(u"de-DE");
    // The transcript opens as a question and the reply has no question mark, so it counts as an
    // answer and not as a translation.
    polisher->script(u"what time is it"_s, Script::reply(u"Es ist zwölf Uhr."_s));
    polisher->script(u"call the plumber"_s, Script::reply(u""_s, 3));
    // The joined transcript also opens as a question. The repair passes because its text holds a
    // question mark, even though a statement follows it.
    polisher->script(u"what time is it call the plumber"_s,
                     Script::reply(u"Wie spät ist es? Ruf den Klempner an."_s));
    auto coordinator = make();
    coordinator->apply(finalText(u"what time is it"_s));
    coordinator->apply(finalText(u"call the plumber"_s));

    EXPECT_EQ(finishAll(*coordinator), u"Wie spät ist es? Ruf den Klempner an."_s);
    EXPECT_EQ(coordinator->refusals(),
              (QList<PolishRejection> { PolishRejection::answered, PolishRejection::empty }));
    ASSERT_EQ(polisher->calls.size(), 3);
    EXPECT_EQ(polisher->calls.last().transcript, u"what time is it call the plumber"_s);
    EXPECT_EQ(diagnostics.last(), u"polish · translation repaired over 2 segment(s)"_s);
    // A rejection is no refusal of the service.
    EXPECT_TRUE(refusals.isEmpty());
}

// Translating alone is no reason for a repair. With the only segment accepted there is one call
// and not a single diagnostic line.
TEST_F(LivePolishCoordinatorTest, NoRepairWhenTranslatedSegmentsAllStand)
{
    translateTo(u"de-DE");
    polisher->script(u"good morning"_s, Script::reply(u"Guten Morgen."_s));
    auto coordinator = make();
    coordinator->apply(finalText(u"good morning"_s));
    EXPECT_EQ(finishAll(*coordinator), u"Guten Morgen."_s);
    EXPECT_EQ(polisher->calls.size(), 1);
    EXPECT_TRUE(diagnostics.isEmpty());
}

// Spaces, a line break and an empty string all count as blank. Translation is switched on so that
// a blank segment wrongly treated as rejected would show up as a repair call and a diagnostic.
TEST_F(LivePolishCoordinatorTest, BlankFinalSegmentsAreNeverSentToThePolisher)
{
    translateTo(u"de-DE");
    polisher->script(u"ok then"_s, Script::reply(u"Na gut."_s));
    auto coordinator = make();
    coordinator->apply(finalText(u"   "_s));
    coordinator->apply(finalText(u"\n"_s));
    coordinator->apply(finalText(u""_s));
    coordinator->apply(finalText(u"ok then"_s));

    // The three blank segments add no separators in front of the one that has words.
    EXPECT_EQ(finishAll(*coordinator), u"Na gut."_s);
    ASSERT_EQ(polisher->calls.size(), 1);
    EXPECT_EQ(polisher->calls.first().transcript, u"ok then"_s);
    // Nothing was rejected, so nothing was degraded and no repair ran.
    EXPECT_TRUE(coordinator->refusals().isEmpty());
    EXPECT_TRUE(diagnostics.isEmpty());
}

// finish() must look again for open segments after each wait. If it only awaited those known when
// it started, it would return at t = 5 with "First." alone.
TEST_F(LivePolishCoordinatorTest, FinishAwaitsSegmentsThatArriveWhileItWaits)
{
    polisher->script(u"first"_s, Script::reply(u"First."_s, 5));
    polisher->script(u"second"_s, Script::reply(u"Second."_s, 10));
    auto coordinator = make();
    coordinator->apply(finalText(u"first"_s));

    auto started = Tests::start(coordinator->finish());
    clock.advance(1);
    coordinator->apply(finalText(u"second"_s));
    clock.advance(4); // the first segment is done; the second runs until t = 11
    EXPECT_FALSE(started.isDone());
    // The steps of 1, 4 and 6 seconds bring the clock to 11, which is the second segment's start
    // at t = 1 plus its ten seconds.
    clock.advance(6);
    EXPECT_EQ(started.result(std::chrono::milliseconds(100)), u"First. Second."_s);
}

// Tasks may outlive the coordinator, so what they use must not depend on the coordinator object
// still being there. They also go on calling the preview callback, whose captures must therefore
// live as long as the tasks do.
TEST_F(LivePolishCoordinatorTest, DroppingTheCoordinatorLeavesItsTasksSafe)
{
    polisher->script(u"hello"_s, { { 1, u"Hel"_s }, { 1, u"lo."_s }, { 0, Script::End {} } });
    auto coordinator = make();
    coordinator->apply(finalText(u"hello"_s));
    clock.advance(1);
    // The stream is half read at this point: "Hel" has been delivered and "lo." falls due one
    // second later.
    coordinator.reset();
    clock.advance(2);
    // The preview grew after the drop, which shows that the task ran on to its end and was not
    // cancelled.
    EXPECT_EQ(previews.last().polished, u"Hello."_s);
    // Once its last task has ended nothing of the coordinator is left holding the polisher.
    EXPECT_EQ(polisher.use_count(), 1);

    // The same when every polish had already ended before the drop.
    auto idle = make();
    idle->apply(finalText(u"hello"_s));
    clock.advance(3);
    idle.reset();
    EXPECT_EQ(polisher.use_count(), 1);
}

// The scripted failure brings every callback into play: previews throw, the diagnostic line
// throws, and the refusal callback is null. finish() still has to return the raw words.
TEST_F(LivePolishCoordinatorTest, ThrowingCallbacksDoNotEndTheDictation)
{
    // Built by hand because make() wires up callbacks that only record.
    auto coordinator = std::make_unique<LivePolishCoordinator>(
        polisher, context, [](const PolishPreview &) { throw std::runtime_error("ui gone"); },
        [](const QString &) { throw std::runtime_error("log gone"); }, nullptr);
    polisher->script(u"hi"_s, Script::failure(std::runtime_error("offline")));
    coordinator->apply(finalText(u"hi"_s));
    EXPECT_EQ(finishAll(*coordinator), u"hi"_s);
}

// The segment has to be in place, and its arrival previewed, before the stream is read. Otherwise
// the cleaned text could appear ahead of the preview that clears the raw tail.
TEST_F(LivePolishCoordinatorTest, PolisherThatAnswersAtOncePreviewsAfterTheSegmentArrives)
{
    // The raw clean-up polisher has ended its stream before polish() returns.
    LivePolishCoordinator coordinator(
        std::make_shared<RawCleanupPolisher>(), context,
        [this](const PolishPreview &p) { previews.append(p); }, nullptr, nullptr);
    coordinator.apply(partialText(u"um"_s));
    coordinator.apply(finalText(u"um hello, uh world"_s));
    // The entries are the partial text, the arrival with its tail cleared, the single cleaned
    // delta and the acceptance, all without a clock.
    EXPECT_EQ(previews,
              (QList<PolishPreview> { { u""_s, u"um"_s },
                                      { u""_s, u""_s },
                                      { u"hello, world"_s, u""_s },
                                      { u"hello, world"_s, u""_s } }));
    auto started = Tests::start(coordinator.finish());
    ASSERT_TRUE(started.isDone());
    EXPECT_EQ(started.result(), u"hello, world"_s);
}

// Parts are joined with a space unless the seam touches a list line or a line break, where a
// newline is used. A line break already at the seam is kept and the newline comes on top of it, so
// "Line\n" and "next" end up with a blank line between them.
TEST(LivePolishCoordinatorJoin, Separators)
{
    // An empty part adds no separator. In the row "Hi", "there", "- x", "y", "z" the newline after
    // the list line makes "y" the last line, so "z" follows it with a space.
    const struct {
        QStringList parts;
        QString joined;
    } cases[] = {
        { { u"Buy milk."_s, u"- eggs"_s }, u"Buy milk.\n- eggs"_s },
        { { u"1. eggs"_s, u"then call"_s }, u"1. eggs\nthen call"_s },
        { { u"Hello."_s, u"World."_s }, u"Hello. World."_s },
        { { u"Intro\n  • item"_s, u"more"_s }, u"Intro\n  • item\nmore"_s },
        { { u"Line\n"_s, u"next"_s }, u"Line\n\nnext"_s },
        { { u"Line"_s, u"\nnext"_s }, u"Line\n\nnext"_s },
        { { u"1000. was good"_s, u"ok"_s }, u"1000. was good ok"_s },
        { { u""_s, u"Hi."_s }, u"Hi."_s },
        { {}, u""_s },
        // The seam looks at the last line of everything joined so far, also when that line
        // came from the middle of an earlier part or followed a line break put in by the join.
        { { u"x"_s, u"a\n1. b"_s, u"c"_s }, u"x a\n1. b\nc"_s },
        { { u"- x"_s, u"b"_s, u"c"_s }, u"- x\nb c"_s },
        { { u"Hi"_s, u"there"_s, u"- x"_s, u"y"_s, u"z"_s }, u"Hi there\n- x\ny z"_s },
        { { u"a\n"_s, u"- b"_s, u"c"_s }, u"a\n\n- b\nc"_s },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.parts.join(u'|').toStdString());
        EXPECT_EQ(LivePolishCoordinator::join(row.parts), row.joined);
    }
}

// A list line is a marker, then white space, then some text. The marker is a dash or bullet, or a
// short number followed by a full stop or closing bracket; four digits are too many, so a sentence
// starting with "1000." stays plain text.
TEST(LivePolishCoordinatorJoin, ListLines)
{
    const struct {
        const char16_t *line;
        // Trimming comes first, so "1.   " shrinks to "1." and fails for lack of text. A combining
        // mark in front of the dash, or on the space after it, also keeps the line from counting
        // as a list.
        bool isList;
    } cases[] = {
        { u"- eggs", true },
        { u"\t\u2014 eggs", true },
        { u"12) eggs", true },
        { u"3. x", true },
        { u"-eggs", false },
        { u"1000. was good", false },
        { u"1.", false },
        { u"", false },
        { u"3 apples", false },
        { u"\u2023 ", false },
        // Horizontal white space is trimmed at both ends before the marker is read.
        { u"  - eggs  ", true },
        { u"1.   ", false },
        { u"\u2003-\u00A0", false },
        { u"-\t", false },
        // A space carrying a mark is one white-space character, trimmed whole.
        { u" \u0301- eggs", true },
        { u"\u0301- eggs", false },
        { u"- \u0301eggs", false },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.line).toStdString());
        EXPECT_EQ(LivePolishCoordinator::isListLine(QString::fromUtf16(row.line)), row.isList);
    }
}

} // namespace
