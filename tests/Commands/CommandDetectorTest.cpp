/*
 * Checks how spoken commands at the end of a transcript are separated from the text before them. A
 * table of inputs runs through CommandDetector::detect with the default vocabulary, and separate
 * tests pass small vocabularies to pin down match order, accents and disabled entries. The
 * remaining tests cover what happens to a detection afterwards: the label it shows, whether it
 * discards the utterance, and how strippingCommands applies it to a polished version of the same
 * text.
 */
#include "Commands/CommandDetector.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Commands = QList<VoiceCommand>;
constexpr auto submit = VoiceCommand::submit;
constexpr auto newLine = VoiceCommand::newLine;

// One row of the table. Where commands is empty, remainder repeats text unchanged: if nothing
// fires, nothing is trimmed either, not even trailing punctuation.
struct DetectCase {
    // Becomes part of the test's name, so GoogleTest needs it unique in the table and made of
    // letters, digits and underscores.
    const char *name;
    QString text;
    bool minimumContext;
    QString remainder;
    Commands commands;
};

class DefaultVocabularyDetection : public testing::TestWithParam<DetectCase> { };

// Comparing both halves matters, because a command can be recognised correctly while the cut
// before it falls in the wrong place.
TEST_P(DefaultVocabularyDetection, CutsTrailingCommands)
{
    const DetectCase &c = GetParam();
    const CommandDetection detection
        = CommandDetector::detect(c.text, CommandVocabulary::defaultVocabulary(), c.minimumContext);
    EXPECT_EQ(detection.remainder, c.remainder);
    EXPECT_EQ(detection.commands, c.commands);
}

// With minimumContext, exactly one word left over cancels the detection. "press enter" leaves none
// and fires, "okay press enter" leaves one and comes back whole, "Hello there, press enter."
// leaves two and fires. Matching runs backwards from the end, so in "first point new line second
// point new line" the first "new line" stays text. White space and the joiners comma, semicolon,
// colon, hyphen, en dash and em dash are trimmed from the end of the remainder; a full stop,
// slash, middle dot, quote or ellipsis stays. Scratch empties the remainder and replaces the other
// commands.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultVocabularyDetection,
    testing::Values(
        DetectCase { "onlyCommand", u"press enter"_s, true, u""_s, { submit } },
        DetectCase { "commaBeforeCommand",
                     u"Hello there, press enter."_s,
                     true,
                     u"Hello there"_s,
                     { submit } },
        DetectCase {
            "fullStopStays", u"Thanks a lot. Send it."_s, true, u"Thanks a lot."_s, { submit } },
        DetectCase { "oneWordLeftCancels", u"okay press enter"_s, true, u"okay press enter"_s, {} },
        DetectCase {
            "oneWordLeftWithoutMinimum", u"okay press enter"_s, false, u"okay"_s, { submit } },
        DetectCase {
            "commaAndLineBreak", u"Dear team,\npress enter"_s, true, u"Dear team"_s, { submit } },
        DetectCase { "onlyTheTrailingRun",
                     u"first point new line second point new line"_s,
                     true,
                     u"first point new line second point"_s,
                     { newLine } },
        DetectCase { "repeatedCommand", u"new line new line"_s, true, u""_s, { newLine, newLine } },
        DetectCase { "emDashAndTwoCommands",
                     u"Call me tomorrow \u2014 new paragraph press tab"_s,
                     true,
                     u"Call me tomorrow"_s,
                     { VoiceCommand::newParagraph, VoiceCommand::tab } },
        DetectCase { "commandAtStartIsText",
                     u"press enter and call me"_s,
                     true,
                     u"press enter and call me"_s,
                     {} },
        DetectCase { "scratchDiscardsAll",
                     u"write this down scratch that"_s,
                     true,
                     u""_s,
                     { VoiceCommand::scratch } },
        DetectCase { "scratchWinsOverOthers",
                     u"scratch that press enter"_s,
                     true,
                     u""_s,
                     { VoiceCommand::scratch } },
        DetectCase {
            "scratchNeedsContextToo", u"ok scratch that"_s, true, u"ok scratch that"_s, {} },
        DetectCase { "hyphenatedIsOneWord", u"press-enter"_s, true, u"press-enter"_s, {} },
        DetectCase { "onlyPunctuation", u"..."_s, true, u"..."_s, {} },
        DetectCase { "empty", u""_s, true, u""_s, {} },
        DetectCase { "punctuationBetweenCommands",
                     u"Great work new line. Press enter."_s,
                     true,
                     u"Great work"_s,
                     { newLine, submit } },
        DetectCase {
            "allJoinersTrimmed", u"a b ,;:\u2013- \t press enter"_s, true, u"a b"_s, { submit } },
        DetectCase { "onlyTheSixJoinersDangle",
                     u"either a / b \u00B7 press enter"_s,
                     true,
                     u"either a / b \u00B7"_s,
                     { submit } },
        DetectCase {
            "crlfBeforeCommand", u"Line one\r\nnew line"_s, true, u"Line one"_s, { newLine } },
        DetectCase { "otherPunctuationStays",
                     u"Is it done? \u201Cyes\u201D\u2026 press enter"_s,
                     true,
                     u"Is it done? \u201Cyes\u201D\u2026"_s,
                     { submit } },
        DetectCase { "caseAndPunctuationIgnored",
                     u"All noted. SEND, IT!"_s,
                     true,
                     u"All noted."_s,
                     { submit } },
        DetectCase { "leadingPunctuationOfPieceCut",
                     u"See you (press enter)"_s,
                     true,
                     u"See you"_s,
                     { submit } }),
    [](const testing::TestParamInfo<DetectCase> &info) { return std::string(info.param.name); });

// Two tie-breaks are at work. "press enter" has two words and beats "enter", which would otherwise
// give tab and leave "well then press". The second and third entries reduce to the same words, so
// the earlier one wins and the result is escape, not submit.
TEST(CommandDetector, PrefersLongerPhraseThenEarlierEntry)
{
    const CommandVocabulary vocabulary { {
        { u"enter"_s, VoiceCommand::tab, true },
        { u"press enter"_s, VoiceCommand::escape, true },
        { u"Press Enter!"_s, VoiceCommand::submit, true },
    } };
    const CommandDetection detection
        = CommandDetector::detect(u"well then press enter"_s, vocabulary, true);
    EXPECT_EQ(detection.commands, Commands { VoiceCommand::escape });
    EXPECT_EQ(detection.remainder, u"well then"_s);
}

// The input writes the accented letter as E followed by U+0301 and in upper case, so a match needs
// both case folding and canonical equivalence. "un deux" leaves two words, enough for the minimum
// context.
TEST(CommandDetector, CanonicallyEquivalentSpellingsMatch)
{
    const CommandVocabulary vocabulary { { { u"café noir"_s, VoiceCommand::submit, true } } };
    const CommandDetection detection
        = CommandDetector::detect(u"un deux CAFE\u0301 noir"_s, vocabulary, true);
    EXPECT_EQ(detection.commands, Commands { submit });
    EXPECT_EQ(detection.remainder, u"un deux"_s);
}

// Minimum context is switched off here, so the disabled entries alone must be what keeps the text
// whole.
TEST(CommandDetector, DisabledVocabularyLeavesTextUnchanged)
{
    CommandVocabulary vocabulary = CommandVocabulary::defaultVocabulary();
    for (CommandPhrase &entry : vocabulary.entries)
        entry.isEnabled = false;
    for (const QString &text : { u"press enter"_s, u"hello there scratch that"_s }) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(CommandDetector::detect(text, vocabulary, false),
                  (CommandDetection { text, {} }));
    }
}

// Without commands there is no label at all, rather than an empty one. Several labels are joined
// with a middle dot in list order.
TEST(CommandDetection, HudLabelJoinsLabelsInSpokenOrder)
{
    EXPECT_EQ((CommandDetection { u"x"_s, {} }).hudLabel(), std::nullopt);
    EXPECT_EQ((CommandDetection { u""_s, { VoiceCommand::scratch } }).hudLabel(),
              u"\u2715 discarded"_s);
    EXPECT_EQ((CommandDetection { u""_s, { newLine, submit } }).hudLabel(),
              u"\u21B5 new line \u00B7 \u21B5 send"_s);
    // One scratch anywhere in the list is enough to discard. The list is built by hand because
    // detect reports scratch alone, as the scratchWinsOverOthers row shows.
    EXPECT_TRUE(
        (CommandDetection { u""_s, { newLine, VoiceCommand::scratch } }).discardsUtterance());
    EXPECT_FALSE((CommandDetection { u""_s, { newLine } }).discardsUtterance());
}

// The raw transcript decides whether a command fired; the polished text is searched just to find
// what to cut. A polisher may keep, repunctuate or drop the command words, so the result must not
// depend on their presence.
TEST(CommandDetectorStripping, UsesRawDecisionAndPolishedRemainder)
{
    const auto &vocabulary = CommandVocabulary::defaultVocabulary();
    const CommandDetection raw
        = CommandDetector::detect(u"hello there press enter"_s, vocabulary, true);
    // The rows below reuse this detection, so they would mean nothing if submit had not fired; the
    // assertion ends the test at once.
    ASSERT_EQ(raw.commands, Commands { submit });
    const CommandDetection discarding { u""_s, { VoiceCommand::scratch } };
    const CommandDetection nothing { u"hello"_s, {} };

    struct Case {
        const char *name;
        CommandDetection raw;
        QString polished;
        QString expected;
    };
    // In the last row "Hi, press enter." leaves a single word, which would cancel under the
    // minimum context rule. The raw text has already passed that rule, so it isn't applied again
    // and "Hi" remains. In nothingFiredInRaw the polished text does end in a command phrase, yet
    // it stays, because the raw detection holds no commands.
    const std::vector<Case> cases = {
        { "commandKeptByPolisher", raw, u"Hello there. Press enter."_s, u"Hello there."_s },
        { "commandDroppedByPolisher", raw, u"Hello there."_s, u"Hello there."_s },
        { "discardingRaw", discarding, u"Anything at all."_s, u""_s },
        { "nothingFiredInRaw", nothing, u"Hello, press enter."_s, u"Hello, press enter."_s },
        { "noMinimumContextOnPolished", raw, u"Hi, press enter."_s, u"Hi"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandDetector::strippingCommands(c.polished, c.raw, vocabulary), c.expected);
    }
}

} // namespace
