/*
 * Checks how phrases are reduced to comparable words, in which order a vocabulary offers them for
 * matching, and how it is read from and written to JSON. Normalising strips and lower-cases a
 * piece of text, words splits text and normalises the pieces, and matchOrder builds on those words
 * to rank the enabled entries. The JSON tests separate faults that cost one row from those that
 * fail the whole vocabulary.
 */
#include "Base/Json.h"
#include "Commands/CommandVocabulary.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// Trimming works inwards from both ends and stops at the first letter or number, so punctuation
// between letters or digits survives: "don't" and "1.5" stay whole, "dogs'" loses its apostrophe,
// and a lone dash becomes empty.
TEST(CommandVocabularyNormalize, TrimsNonLettersAtTheEndsAndLowerCases)
{
    const std::vector<std::pair<QString, QString>> cases = {
        { u"Enter."_s, u"enter"_s },
        { u"«Hello»"_s, u"hello"_s },
        { u"don't"_s, u"don't"_s },
        { u"dogs'"_s, u"dogs"_s },
        { u"\u2019tis"_s, u"tis"_s },
        { u"e-mail,"_s, u"e-mail"_s },
        { u"Café,"_s, u"café"_s },
        { u"ÉCOLE"_s, u"école"_s },
        { u"#1"_s, u"1"_s },
        { u"2nd,"_s, u"2nd"_s },
        { u"\u2014"_s, u""_s },
        { u"\u00BD!"_s, u"\u00BD"_s }, // a vulgar fraction is a number
        { u"İstanbul"_s, u"i\u0307stanbul"_s }, // full, not simple, lower-case mapping
        { u"  Hi there  "_s, u"hi there"_s }, // inner white space is not split here
        { u"\"Ὀδυσσεύς\""_s, u"ὀδυσσεύς"_s }, // full mapping, final sigma kept per its context
        { u"1.5"_s, u"1.5"_s },
        { u"👍🏽yes"_s, u"yes"_s }, // an emoji cluster is neither letter nor number
    };
    for (const auto &[input, expected] : cases) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(CommandVocabulary::normalize(input), expected);
    }
}

// In the first input the exclamation mark goes, and trimming then stops at the E with its accent.
// Both sides pass through the same function, so what is pinned down is that the two spellings come
// out equal, not which form the result takes.
TEST(CommandVocabularyNormalize, CombiningAccentsStayWithTheirLetterAndCompareCanonically)
{
    // "e" + U+0301 is one character; the trailing one must not be trimmed off as a non-letter.
    EXPECT_EQ(CommandVocabulary::normalize(u"CAFE\u0301!"_s),
              CommandVocabulary::normalize(u"café"_s));
    EXPECT_EQ(CommandVocabulary::words(u"Cafe\u0301 au lait"_s),
              CommandVocabulary::words(u"café au lait"_s));
}

TEST(CommandVocabularyWords, SplitsAtEveryKindOfWhiteSpace)
{
    const std::vector<std::pair<QString, QStringList>> cases = {
        { u"  Press ENTER.  "_s, { u"press"_s, u"enter"_s } },
        { u"new \u2014 line"_s, { u"new"_s, u"line"_s } },
        { u"!!!"_s, {} },
        { u""_s, {} },
        { u"   "_s, {} },
        { u"a\tb\nc\u00A0d\u2028e\r\nf"_s, { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s } },
    };
    for (const auto &[input, expected] : cases) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(CommandVocabulary::words(input), expected);
    }
}

// Lets the tests below write a vocabulary as a plain braced list of rows.
CommandVocabulary vocabulary(QList<CommandPhrase> entries)
{
    return CommandVocabulary { std::move(entries) };
}

// The default entries must already stand with longer phrases first, all enabled and without
// duplicates, or sorting would change their positions. An entry added in the wrong place fails
// here, as does one added without adjusting the count.
TEST(CommandVocabularyMatchOrder, DefaultVocabularyKeepsItsOrder)
{
    const auto &defaults = CommandVocabulary::defaultVocabulary();
    // Fatal, because the loop further down indexes both lists with the same position.
    ASSERT_EQ(defaults.entries.size(), 10);
    const QList<CommandVocabulary::Match> order = defaults.matchOrder();
    ASSERT_EQ(order.size(), 10);
    for (qsizetype i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i].words, defaults.entries[i].words());
        EXPECT_EQ(order[i].command, defaults.entries[i].command);
    }
    EXPECT_EQ(defaults.entries[7].phrase, u"cancel that"_s);
    EXPECT_EQ(defaults.entries[7].command, VoiceCommand::escape);
}

// Six rows give three matches. "send it now" moves to the front with three words. "Press, ENTER!"
// has the same words as the first row and is dropped, so submit wins over newLine. "..." has no
// words and could match anywhere, and the disabled phrase takes no part.
TEST(CommandVocabularyMatchOrder, LongerFirstThenPositionAndLaterDuplicatesDropped)
{
    const auto order
        = vocabulary({
                         { u"press enter"_s, VoiceCommand::submit, true },
                         { u"Press, ENTER!"_s, VoiceCommand::newLine, true }, // same words
                         { u"go"_s, VoiceCommand::submit, true },
                         { u"send it now"_s, VoiceCommand::submit, true },
                         { u"..."_s, VoiceCommand::tab, true }, // no words
                         { u"off phrase"_s, VoiceCommand::tab, false }, // disabled
                     })
              .matchOrder();
    const QList<CommandVocabulary::Match> expected {
        { { u"send"_s, u"it"_s, u"now"_s }, VoiceCommand::submit },
        { { u"press"_s, u"enter"_s }, VoiceCommand::submit },
        { { u"go"_s }, VoiceCommand::submit },
    };
    EXPECT_EQ(order, expected);
}

QJsonObject parse(const char *json)
{
    return Json::parseObject(QByteArray(json));
}

// An absent, null or empty list means the defaults, while a faulty row is dropped without harming
// its neighbours.
TEST(CommandVocabularyJson, RowsDecodeOneByOneAndEmptyMeansDefaults)
{
    struct Case {
        const char *name;
        const char *json;
        CommandVocabulary expected;
    };
    const CommandVocabulary defaults = CommandVocabulary::defaultVocabulary();
    // In "bad rows dropped" just the last row survives: 5 is no object, "a" lacks isEnabled, the
    // phrase 1 is not a string, and "newline" is not the exact spelling "newLine". A vocabulary
    // with all its usable phrases disabled is kept as stored, since falling back to the defaults
    // would turn commands on again that the user had switched off.
    const std::vector<Case> cases = {
        { "empty array", R"({"entries": []})", defaults },
        { "missing key", R"({})", defaults },
        { "null", R"({"entries": null})", defaults },
        { "unknown command dropped",
          R"({"entries": [{"phrase":"go","command":"launch","isEnabled":true},
                         {"phrase":"ok go","command":"submit","isEnabled":true}]})",
          vocabulary({ { u"ok go"_s, VoiceCommand::submit, true } }) },
        { "bad rows dropped",
          R"({"entries": [5, {"phrase":"a","command":"tab"}, {"phrase":1,"command":"tab","isEnabled":true},
                         {"phrase":"b","command":"newline","isEnabled":true},
                         {"phrase":"c","command":"escape","isEnabled":false}]})",
          vocabulary({ { u"c"_s, VoiceCommand::escape, false } }) },
        { "all disabled kept as is",
          R"({"entries": [{"phrase":"x","command":"tab","isEnabled":false},
                         {"phrase":"!!","command":"tab","isEnabled":true}]})",
          vocabulary(
              { { u"x"_s, VoiceCommand::tab, false }, { u"!!"_s, VoiceCommand::tab, true } }) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandVocabulary::fromJson(parse(c.json)), c.expected);
    }
}

// An object where the array belongs leaves no rows to judge singly, so decoding throws. The
// settings loader answers this with the default vocabulary and keeps its other keys.
TEST(CommandVocabularyJson, EntriesThatAreNotAnArrayFailTheWholeVocabulary)
{
    EXPECT_THROW(CommandVocabulary::fromJson(parse(R"({"entries": {"phrase":"x"}})")),
                 Json::DecodeError);
}

// One entry is disabled and has a non-ASCII phrase. The false flag must be written out too,
// because a row without isEnabled is dropped when read back.
TEST(CommandVocabularyJson, EncodeWritesEveryKeyAndRoundTrips)
{
    const CommandVocabulary original
        = vocabulary({ { u"Über los"_s, VoiceCommand::newParagraph, false },
                       { u"send"_s, VoiceCommand::submit, true } });
    const QJsonObject json = original.toJson();
    const QJsonObject row = json[u"entries"_s].toArray().at(0).toObject();
    EXPECT_EQ(row.keys(), (QStringList { u"command"_s, u"isEnabled"_s, u"phrase"_s }));
    EXPECT_EQ(row[u"command"_s].toString(), u"newParagraph"_s);
    EXPECT_EQ(CommandVocabulary::fromJson(json), original);
}

} // namespace
