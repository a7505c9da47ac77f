/*
 * Decodes and encodes JSON through Qt's classes and reports each mismatch as a DecodeError with a
 * readable message. Bytes go through parseDocument, a value through one of the to… converters, and
 * a member through requireMember or optionalMember, which run such a converter and put the key in
 * front of its message. The converters test the type before they read, because Qt's own accessors
 * give back a default on a mismatch instead of failing. Nothing is kept between calls.
 */
#include "Json.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

#include <cmath>
#include <limits>

namespace Quillora::Json {

namespace {

// Each name carries its article, so that wrongType() can set it straight into a sentence:
// “Expected a string but found null.”
QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        // Named here rather than covered by a default label, so a compiler that checks switches
        // can point out a type that has no case.
        break;
    }
    return QStringLiteral("nothing");
}

// Being marked as never returning, it lets a converter go on to its read after the check without
// an else branch. `expected` needs its own article, as in typeName().
[[noreturn]] void wrongType(const QJsonValue &value, const QString &expected)
{
    throw DecodeError(QStringLiteral("Expected %1 but found %2.").arg(expected, typeName(value)));
}

QJsonDocument parseDocument(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        throw DecodeError(QStringLiteral("The data is not valid JSON (%1 at offset %2).")
                              .arg(error.errorString())
                              .arg(error.offset));
    }
    return document;
}

QJsonValue member(const QJsonObject &object, const QString &key)
{
    return object.value(key);
}

// A missing key arrives as Undefined and a written null as Null; both count as absent, for
// required and optional members alike.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// Its message already names the key, which is why requireMember() calls it outside the try block:
// inside, the key would be reported twice.
QJsonValue required(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = member(object, key);
    if (isAbsent(value))
        throw DecodeError(QStringLiteral("The value for “%1” is missing.").arg(key));
    return value;
}

// Converts a member and adds the key to whatever the converter complains about. With 1.5 under “n”
// and toInt64, the message becomes “The value for “n” is invalid: Expected an integer but found a
// fraction.”
template<typename T, typename Convert>
T requireMember(const QJsonObject &object, const QString &key, Convert convert)
{
    const QJsonValue value = required(object, key);
    try {
        return convert(value);
    } catch (const DecodeError &error) {
        // Passing both texts to one arg() call fills the two places in a single pass, so a key
        // that itself contains “%2” is left as it is.
        throw DecodeError(
            QStringLiteral("The value for “%1” is invalid: %2").arg(key, error.description()));
    }
}

// Absence is settled before the conversion, so a null never reaches the converter. A member that
// is there with the wrong type still throws; it is not turned into nullopt.
template<typename T, typename Convert>
std::optional<T> optionalMember(const QJsonObject &object, const QString &key, Convert convert)
{
    const QJsonValue value = member(object, key);
    if (isAbsent(value))
        return std::nullopt;
    try {
        return convert(value);
    } catch (const DecodeError &error) {
        throw DecodeError(
            QStringLiteral("The value for “%1” is invalid: %2").arg(key, error.description()));
    }
}

} // namespace

// Broken syntax fails in parseDocument() with an offset; well-formed JSON of another shape, such
// as [], fails on the check here.
QJsonObject parseObject(const QByteArray &bytes)
{
    const QJsonDocument document = parseDocument(bytes);
    if (!document.isObject())
        throw DecodeError(QStringLiteral("Expected a JSON object."));
    return document.object();
}

QJsonArray parseArray(const QByteArray &bytes)
{
    const QJsonDocument document = parseDocument(bytes);
    if (!document.isArray())
        throw DecodeError(QStringLiteral("Expected a JSON array."));
    return document.array();
}

QJsonValue parseValue(const QByteArray &bytes)
{
    // QJsonDocument only holds objects and arrays; a bare value is read as the sole element of
    // an array. Anything that is not exactly one value ends up with another element count or a
    // parse error.
    QByteArray wrapped;
    wrapped.reserve(bytes.size() + 2);
    wrapped.append('[').append(bytes).append('\n').append(']');
    const QJsonDocument document = parseDocument(wrapped);
    const QJsonArray array = document.array();
    // Empty input leaves an array of no elements and “1,2” one of two, so both are refused here;
    // “1][2” has already failed in parseDocument(), since text follows the end of the array.
    if (!document.isArray() || array.size() != 1)
        throw DecodeError(QStringLiteral("Expected a single JSON value."));
    return array.at(0);
}

QByteArray serialize(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QByteArray serialize(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QByteArray serializeCompact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Nothing is coerced: the number 1 and the string "true" are both refused.
bool toBool(const QJsonValue &value)
{
    if (!value.isBool())
        wrongType(value, QStringLiteral("a boolean"));
    return value.toBool();
}

// JSON has a single number type, so an integer is recognised by its value. The double serves only
// to find fractions; the result is read separately, as a double could not hold every 64-bit
// integer.
std::int64_t toInt64(const QJsonValue &value)
{
    if (!value.isDouble())
        wrongType(value, QStringLiteral("an integer"));
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d)
        throw DecodeError(QStringLiteral("Expected an integer but found a fraction."));
    // toInteger() is exact for integers that were parsed as such (beyond 2^53 a double would
    // round) and gives the default when the number does not fit in 64 bits.
    const qint64 first = value.toInteger(0);
    // Two different defaults tell a real 0 from a number that does not fit: 0 gives 0 both times
    // and passes, while 1e19 gives 0 and then 1 and throws. The second call is made only when the
    // first gave 0.
    if (first == 0 && value.toInteger(1) != 0)
        throw DecodeError(QStringLiteral("The integer is out of range."));
    return first;
}

// Type, fraction and 64-bit range are checked by toInt64(); what remains is the narrower range,
// compared before the cast so that 2147483648 throws instead of wrapping.
int toInt(const QJsonValue &value)
{
    const std::int64_t v = toInt64(value);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw DecodeError(QStringLiteral("The integer is out of range."));
    return static_cast<int>(v);
}

// Integers are accepted too, but one beyond 2^53 may come back rounded; toInt64() is the exact way
// to read it.
double toDouble(const QJsonValue &value)
{
    if (!value.isDouble())
        wrongType(value, QStringLiteral("a number"));
    return value.toDouble();
}

QString toString(const QJsonValue &value)
{
    if (!value.isString())
        wrongType(value, QStringLiteral("a string"));
    return value.toString();
}

QJsonObject toObject(const QJsonValue &value)
{
    if (!value.isObject())
        wrongType(value, QStringLiteral("an object"));
    return value.toObject();
}

QJsonArray toArray(const QJsonValue &value)
{
    if (!value.isArray())
        wrongType(value, QStringLiteral("an array"));
    return value.toArray();
}

// This and the require… functions below differ only in the converter they hand over. The result
// type has to be spelled out, because it appears in no parameter of the template and cannot be
// deduced.
bool requireBool(const QJsonObject &object, const QString &key)
{
    return requireMember<bool>(object, key, toBool);
}

std::int64_t requireInt64(const QJsonObject &object, const QString &key)
{
    return requireMember<std::int64_t>(object, key, toInt64);
}

int requireInt(const QJsonObject &object, const QString &key)
{
    return requireMember<int>(object, key, toInt);
}

double requireDouble(const QJsonObject &object, const QString &key)
{
    return requireMember<double>(object, key, toDouble);
}

QString requireString(const QJsonObject &object, const QString &key)
{
    return requireMember<QString>(object, key, toString);
}

QJsonObject requireObject(const QJsonObject &object, const QString &key)
{
    return requireMember<QJsonObject>(object, key, toObject);
}

QJsonArray requireArray(const QJsonObject &object, const QString &key)
{
    return requireMember<QJsonArray>(object, key, toArray);
}

// The optional… functions use the same converters as their require… counterparts, so a value that
// is present is judged by the same rules in both.
std::optional<bool> optionalBool(const QJsonObject &object, const QString &key)
{
    return optionalMember<bool>(object, key, toBool);
}

std::optional<std::int64_t> optionalInt64(const QJsonObject &object, const QString &key)
{
    return optionalMember<std::int64_t>(object, key, toInt64);
}

std::optional<int> optionalInt(const QJsonObject &object, const QString &key)
{
    return optionalMember<int>(object, key, toInt);
}

std::optional<double> optionalDouble(const QJsonObject &object, const QString &key)
{
    return optionalMember<double>(object, key, toDouble);
}

std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    return optionalMember<QString>(object, key, toString);
}

std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key)
{
    return optionalMember<QJsonObject>(object, key, toObject);
}

std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key)
{
    return optionalMember<QJsonArray>(object, key, toArray);
}

} // namespace Quillora::Json
