/*
 * Checks the JSON helpers and the UUID text functions, mostly through tables of inputs with
 * expected outcomes. Bytes are parsed first, then typed getters or member lookups read the result,
 * and a refusal shows up as Json::DecodeError. The UUID test formats a value, parses it back and
 * then tries variants of the dashed form.
 */
#include "Base/Json.h"
#include "Base/Uuid.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Quillora;

namespace {

QJsonValue valueOf(const char *json)
{
    return Json::parseValue(QByteArray(json));
}

// Which typed getters accept a value.
enum Accepts : unsigned {
    // One bit per getter, so a table row can combine them: Int | Int64 | Double is 2 + 4 + 8 = 14,
    // and masking that with String (16) gives 0, meaning toString must throw.
    None = 0,
    Bool = 1 << 0,
    Int = 1 << 1,
    Int64 = 1 << 2,
    Double = 1 << 3,
    String = 1 << 4,
    Object = 1 << 5,
    Array = 1 << 6,
};

// Only a DecodeError counts as a refusal. Another exception type passes through and fails the test
// instead of being taken for a correct rejection.
bool succeeds(const std::function<void()> &call)
{
    try {
        call();
        return true;
    } catch (const Json::DecodeError &) {
        return false;
    }
}

} // namespace

TEST(Json, TypedGettersNeverCoerce)
{
    struct Case {
        const char *json;
        unsigned accepts;
    };
    const Case cases[] = {
        { "true", Bool },
        { "false", Bool },
        { "0", Int | Int64 | Double },
        { "1", Int | Int64 | Double },
        { "-7", Int | Int64 | Double },
        { "1.0", Int | Int64 | Double },
        { "1.5", Double },
        { "-0.25", Double },
        { "2147483648", Int64 | Double },
        { "-2147483649", Int64 | Double },
        { "1e19", Double },
        { "1e300", Double },
        { "\"1\"", String },
        { "\"true\"", String },
        { "\"\"", String },
        { "null", None },
        { "{}", Object },
        { "[]", Array },
        { "[1]", Array },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const QJsonValue v = valueOf(c.json);
        // Comparing both outcomes checks refusals as well as successes: a getter that accepts a
        // value without its bit fails the row just like one that rejects a value it should take.
        EXPECT_EQ(succeeds([&] { Json::toBool(v); }), (c.accepts & Bool) != 0);
        EXPECT_EQ(succeeds([&] { Json::toInt(v); }), (c.accepts & Int) != 0);
        EXPECT_EQ(succeeds([&] { Json::toInt64(v); }), (c.accepts & Int64) != 0);
        EXPECT_EQ(succeeds([&] { Json::toDouble(v); }), (c.accepts & Double) != 0);
        EXPECT_EQ(succeeds([&] { Json::toString(v); }), (c.accepts & String) != 0);
        EXPECT_EQ(succeeds([&] { Json::toObject(v); }), (c.accepts & Object) != 0);
        EXPECT_EQ(succeeds([&] { Json::toArray(v); }), (c.accepts & Array) != 0);
    }
}

TEST(Json, IntegersKeepTheirExactValue)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; a detour through double would turn
    // it into 9007199254740992. The max and min members are the two ends of the 64-bit range.
    const QJsonObject object = Json::parseObject(
        R"({"big": 9007199254740993, "max": 9223372036854775807, "min": -9223372036854775808,
            "neg": -42, "whole": 3.0})");
    EXPECT_EQ(Json::requireInt64(object, QStringLiteral("big")), 9007199254740993LL);
    EXPECT_EQ(Json::requireInt64(object, QStringLiteral("max")),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Json::requireInt64(object, QStringLiteral("min")),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Json::requireInt(object, QStringLiteral("neg")), -42);
    EXPECT_EQ(Json::requireInt(object, QStringLiteral("whole")), 3);
    // One more than the 64-bit maximum must throw rather than wrap or be clamped.
    EXPECT_THROW(
        Json::requireInt64(Json::parseObject(R"({"n": 9223372036854775808})"), QStringLiteral("n")),
        Json::DecodeError);
}

TEST(Json, MembersTreatNullAsAbsent)
{
    const QJsonObject object = Json::parseObject(
        R"({"flag": true, "count": 3, "name": "x", "nothing": null, "wrong": "3"})");

    EXPECT_TRUE(Json::requireBool(object, QStringLiteral("flag")));
    EXPECT_EQ(Json::optionalInt(object, QStringLiteral("count")), 3);
    EXPECT_EQ(Json::optionalString(object, QStringLiteral("name")), QStringLiteral("x"));

    // The first key is not in the object and the second holds null; optional getters return
    // nullopt for both, and required ones throw for both.
    for (const char *key : { "missing", "nothing" }) {
        SCOPED_TRACE(key);
        const QString k = QString::fromLatin1(key);
        EXPECT_EQ(Json::optionalBool(object, k), std::nullopt);
        EXPECT_EQ(Json::optionalInt64(object, k), std::nullopt);
        EXPECT_EQ(Json::optionalDouble(object, k), std::nullopt);
        EXPECT_EQ(Json::optionalString(object, k), std::nullopt);
        EXPECT_EQ(Json::optionalObject(object, k), std::nullopt);
        EXPECT_EQ(Json::optionalArray(object, k), std::nullopt);
        EXPECT_THROW(Json::requireString(object, k), Json::DecodeError);
        EXPECT_THROW(Json::requireInt(object, k), Json::DecodeError);
    }

    // A present value of the wrong type is an error for optional members too.
    EXPECT_THROW(Json::optionalInt(object, QStringLiteral("wrong")), Json::DecodeError);
    EXPECT_THROW(Json::optionalBool(object, QStringLiteral("count")), Json::DecodeError);
    try {
        Json::requireInt(object, QStringLiteral("wrong"));
        FAIL() << "expected a DecodeError";
    } catch (const Json::DecodeError &error) {
        // The message has to mention the member's key, so a reader can find the bad entry; the
        // value itself is "3".
        EXPECT_TRUE(error.description().contains(QStringLiteral("wrong")));
    }
}

TEST(Json, DocumentsMustHaveTheExpectedShape)
{
    EXPECT_EQ(Json::parseObject("{\"a\": 1}").value(QStringLiteral("a")).toInt(), 1);
    EXPECT_EQ(Json::parseArray("[1, 2]").size(), 2);
    EXPECT_EQ(Json::parseValue(" \"text\" ").toString(), QStringLiteral("text"));
    EXPECT_TRUE(Json::parseValue("null").isNull());

    // Includes cut-off input, a trailing comma and text after a complete value. "1],[2" would read
    // as two arrays if simply wrapped in brackets, so it must not slip through as a bare value.
    const char *broken[] = { "", "{", "[1,]", "{\"a\": 1} x", "1 2", "1],[2", "'a'", "nul" };
    for (const char *bytes : broken) {
        SCOPED_TRACE(bytes);
        EXPECT_THROW(Json::parseValue(QByteArray(bytes)), Json::DecodeError);
        EXPECT_THROW(Json::parseObject(QByteArray(bytes)), Json::DecodeError);
    }
    // Valid JSON with the other kind of container at the top is refused, not returned empty.
    EXPECT_THROW(Json::parseObject("[1]"), Json::DecodeError);
    EXPECT_THROW(Json::parseArray("{}"), Json::DecodeError);
}

TEST(Json, SerializesPrettySortedWithTrailingNewline)
{
    // Inserted as b, then a, so the expected text shows that the order comes from the keys and not
    // from insertion.
    QJsonObject object;
    object.insert(QStringLiteral("b"), 1);
    object.insert(QStringLiteral("a"), true);
    EXPECT_EQ(Json::serialize(object), QByteArray("{\n    \"a\": true,\n    \"b\": 1\n}\n"));
    EXPECT_EQ(Json::serializeCompact(object), QByteArray("{\"a\":true,\"b\":1}"));
    EXPECT_EQ(Json::serialize(QJsonArray { 1, QStringLiteral("é") }),
              QByteArray("[\n    1,\n    \"é\"\n]\n"));
}

TEST(Uuid, WritesUpperCaseAndParsesOnlyTheDashedForm)
{
    // QUuid itself reads the braced form, which parseUuid refuses in the table below.
    const QUuid uuid = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    EXPECT_EQ(uuidText(uuid), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(parseUuid(uuidText(uuid)), uuid);

    struct Case {
        const char *text;
        bool valid;
    };
    // Letter case is free, but the dashes must sit at 8-4-4-4-12: the row ending in 28-950e has
    // the right length with its last dash misplaced. The all-zero text is a valid result, distinct
    // from the empty optional that signals failure.
    const Case cases[] = {
        { "0f8fad5b-d9cb-469f-a165-70867728950e", true },
        { "0F8FAD5B-D9CB-469F-A165-70867728950E", true },
        { "0F8FAD5B-d9cb-469F-A165-70867728950e", true },
        { "00000000-0000-0000-0000-000000000000", true },
        { "{0f8fad5b-d9cb-469f-a165-70867728950e}", false },
        { "0f8fad5bd9cb469fa16570867728950e", false },
        { "0f8fad5b-d9cb-469f-a165-70867728950", false },
        { "0f8fad5b-d9cb-469f-a165-70867728950e ", false },
        { "0f8fad5b-d9cb-469f-a16570867728-950e", false },
        { "0g8fad5b-d9cb-469f-a165-70867728950e", false },
        { "urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e", false },
        { "", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseUuid(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.has_value(), c.valid);
        // Skips rows without a parsed value, since dereferencing an empty optional is undefined; a
        // wrong outcome was already reported above.
        if (parsed && c.valid) {
            EXPECT_EQ(uuidText(*parsed), QString::fromLatin1(c.text).toUpper());
        }
    }
}
