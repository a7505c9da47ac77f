/*
 * Checks how word-list rows pass between three forms: entries with real dates, wire structs that
 * hold times as text, and JSON. The two reading steps differ in strictness.
 * VocabularyWire::fromJson throws when the shape of a message is wrong, while VocabularyCodec
 * accepts a time text it cannot parse and settles it with the "now" its caller passes in. The last
 * test sets the wire path beside the local file path and expects the same instant from both.
 */
#include "WordsTestSupport.h"
#include "Base/Json.h"
#include "Base/Uuid.h"
#include "Words/VocabularyWire.h"
#include "Words/WordList.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// One day after the base time of Tests::at, so 2025-03-08T14:00:00Z. It differs from the times put
// into the rows, so a field equal to it must have taken the fallback.
const QDateTime now = Tests::at(86400);

TEST(VocabularyCodec, DatesAreUtcWithMillisecondsAndReadWithOrWithoutFraction)
{
    EXPECT_EQ(VocabularyCodec::formatDate(Tests::at(309.123)), u"2025-03-07T14:05:09.123Z"_s);
    EXPECT_EQ(VocabularyCodec::formatDate(Tests::at(309)), u"2025-03-07T14:05:09.000Z"_s);
    // The offset is applied, not dropped: 15:05:09.5 at +01:00 is 14:05:09.5 UTC, which is 309.5
    // seconds after the base. A bare date is refused, although Qt's own ISO reading would take it
    // as midnight.
    const std::vector<std::pair<QString, std::optional<QDateTime>>> cases = {
        { u"2025-03-07T14:05:09.123Z"_s, Tests::at(309.123) },
        { u"2025-03-07T14:05:09Z"_s, Tests::at(309) },
        { u"2025-03-07T15:05:09.5+01:00"_s, Tests::at(309.5) },
        { u"2025-03-07"_s, std::nullopt },
        { u""_s, std::nullopt },
        { u"yesterday"_s, std::nullopt },
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(VocabularyCodec::parseDate(text), expected);
    }
    EXPECT_EQ(VocabularyCodec::parseDate(std::nullopt), std::nullopt);
}

TEST(VocabularyCodec, LastUseNeverTravelsAndTombstonesCarryTheirTime)
{
    // The third argument sets the last use. It has to be present here, or its absence after the
    // trip would prove nothing.
    VocabularyEntry entry = Tests::word(u"Quillora"_s, 1, 50);
    const VocabularyWire::Hint hint = VocabularyCodec::wire(entry);
    EXPECT_EQ(hint.deletedAt, std::nullopt);
    const VocabularyEntry back = VocabularyCodec::entry(hint, now);
    EXPECT_EQ(back.lastUsedAt, std::nullopt);
    // With the last use cleared on the original too, equality shows that it was the only compared
    // field lost on the way.
    entry.lastUsedAt.reset();
    EXPECT_EQ(back, entry);

    VocabularyWire message;
    message.hints.append(hint);
    entry.deletedAt = Tests::at(3.5);
    message.hints.append(VocabularyCodec::wire(entry));
    const QJsonArray hints = message.toJson()[u"hints"_s].toArray();
    // A live row leaves the key out instead of writing null, though the reader accepts null as
    // well.
    EXPECT_FALSE(hints.at(0).toObject().contains(u"deletedAt"_s));
    EXPECT_EQ(hints.at(1).toObject()[u"deletedAt"_s].toString(), u"2025-03-07T14:00:03.500Z"_s);
}

TEST(VocabularyCodec, UnparseableTimesBecomeNowOrLive)
{
    // Three bad times in one record: an empty text, a date without a time, and plain garbage as
    // the deletion time.
    const VocabularyWire::Correction record { Tests::fixedID(1), u""_s,       u""_s, true, u""_s,
                                              u"2025-03-07"_s,   u"garbage"_s };
    const CorrectionPair pair = VocabularyCodec::correction(record, now);
    EXPECT_EQ(pair.addedAt, now);
    EXPECT_EQ(pair.updatedAt, now);
    // A bad deletion time must not fall back to now as the other two do, since that would turn a
    // live row into a tombstone.
    EXPECT_FALSE(pair.isDeleted());
    EXPECT_EQ(pair.heard, QString()); // empty texts travel as they are
    EXPECT_EQ(pair.lastUsedAt, std::nullopt);

    // Fields are filled by position. The two neighbouring flags have different values, so swapping
    // them would fail the checks below.
    const VocabularyWire::Snip snip {
        Tests::fixedID(2),         u"sig"_s,    u"S"_s, true, false, u"2025-03-07T14:05:09Z"_s,
        u"2025-03-07T14:05:09Z"_s, std::nullopt
    };
    const Snippet snippet = VocabularyCodec::snippet(snip, now);
    EXPECT_EQ(snippet.updatedAt, Tests::at(309));
    EXPECT_TRUE(snippet.matchesInsideSentence);
    EXPECT_FALSE(snippet.isEnabled);
}

TEST(VocabularyWire, StrictReadingOfTheWholeMessage)
{
    // Covers what the reader tolerates: an id in lower case, a null deletedAt and an unknown key.
    const char *good
        = R"({"hints":[{"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","phrase":"x","isEnabled":true,
        "addedAt":"2025-03-07T14:05:09Z","updatedAt":"2025-03-07T14:05:09Z","deletedAt":null,"extra":1}],
        "corrections":[],"snippets":[]})";
    const VocabularyWire message = VocabularyWire::fromJson(Json::parseObject(good));
    ASSERT_EQ(message.hints.size(), 1);
    EXPECT_EQ(message.hints.front().deletedAt, std::nullopt);

    // Each text is well-formed JSON with one fault of shape, and one such fault rejects the whole
    // message. Texts such as "x" or "" in the time fields are not the fault meant here, because
    // turning text into dates is left to the codec.
    const std::vector<std::pair<const char *, const char *>> bad = {
        { "missingSnippets", R"({"hints":[],"corrections":[]})" },
        { "correctionWithoutEnabled",
          R"({"hints":[],"snippets":[],"corrections":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","heard":"a",
             "written":"b","addedAt":"x","updatedAt":"x"}]})" },
        { "badId",
          R"({"hints":[{"id":"nope","phrase":"x","isEnabled":true,"addedAt":"","updatedAt":""}],
             "corrections":[],"snippets":[]})" },
        { "timeAsNumber",
          R"({"hints":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","phrase":"x","isEnabled":true,
             "addedAt":1,"updatedAt":""}],"corrections":[],"snippets":[]})" },
        { "elementNotObject", R"({"hints":[3],"corrections":[],"snippets":[]})" },
    };
    for (const auto &[name, json] : bad) {
        SCOPED_TRACE(name);
        EXPECT_THROW(VocabularyWire::fromJson(Json::parseObject(json)), Json::DecodeError);
    }
}

TEST(VocabularyWire, MessageRoundTripsThroughJson)
{
    VocabularyWire message;
    message.hints.append(VocabularyCodec::wire(Tests::word(u""_s, 2)));
    // The outer spaces must come through JSON unchanged; trimming on either side would break the
    // equality below.
    CorrectionPair pair = Tests::pair(u" kwill "_s, u"Quillora"_s);
    pair.deletedAt = Tests::at(4);
    message.corrections.append(VocabularyCodec::wire(pair));
    message.snippets.append(VocabularyCodec::wire(Tests::snippet(u"sig"_s, u""_s)));
    EXPECT_EQ(VocabularyWire::fromJson(message.toJson()), message);
    EXPECT_EQ(message.toJson()[u"hints"_s].toArray().at(0).toObject()[u"id"_s].toString(),
              uuidText(message.hints.front().id));
}

TEST(VocabularyTimes, AFileTimeAndItsWireTimeAreTheSameInstant)
{
    // Local files keep seconds as a double, the wire keeps milliseconds; a row that went through
    // both must still compare equal, or every sync would send it again.
    const QDateTime odd = Tests::at(0.001).addMSecs(123456789);
    // The odd time lies 1 + 123456789 = 123456790 ms after the base, at 2025-03-09T00:17:36.790Z.
    // A fraction of .790 has no exact double, so the file path must round back to the nearest
    // millisecond; cutting off could lose one.
    WordList list { { Tests::word(u"x"_s) }, {} };
    list.vocabulary.front().updatedAt = odd;
    const WordList fromFile = WordStore::decode(WordStore::encode(list), now);
    const VocabularyEntry fromWire
        = VocabularyCodec::entry(VocabularyCodec::wire(list.vocabulary.front()), now);
    // Both results are compared with the original, not with each other, so an equal shift on both
    // paths would still show.
    EXPECT_EQ(fromFile.vocabulary.front().updatedAt, odd);
    EXPECT_EQ(fromWire.updatedAt, odd);
}

} // namespace
