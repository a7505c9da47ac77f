#pragma once

// Strict JSON decoding: a bool is a JSON bool, an integer an integral number in range, a string a
// string; null counts as absent for optional values. Every failure throws Json::DecodeError.

#include "Error.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <cstdint>
#include <optional>

namespace Quillora::Json {

class DecodeError : public Error {
public:
    using Error::Error;
};

// Whole documents. Throw DecodeError when the bytes are not JSON of that shape.
QJsonObject parseObject(const QByteArray &bytes);
QJsonArray parseArray(const QByteArray &bytes);
QJsonValue parseValue(const QByteArray &bytes);

// Pretty-printed, keys sorted (QJsonObject keeps its keys sorted), trailing newline.
QByteArray serialize(const QJsonObject &object);
QByteArray serialize(const QJsonArray &array);
// Compact form for wire messages.
QByteArray serializeCompact(const QJsonObject &object);

// Values. Throw DecodeError on a wrong type.
bool toBool(const QJsonValue &value);
std::int64_t toInt64(const QJsonValue &value);
int toInt(const QJsonValue &value);
double toDouble(const QJsonValue &value);
QString toString(const QJsonValue &value);
QJsonObject toObject(const QJsonValue &value);
QJsonArray toArray(const QJsonValue &value);

// Members: require… throws when the key is missing or null; optional… gives nullopt then.
// Both throw when the member has the wrong type.
bool requireBool(const QJsonObject &object, const QString &key);
std::int64_t requireInt64(const QJsonObject &object, const QString &key);
int requireInt(const QJsonObject &object, const QString &key);
double requireDouble(const QJsonObject &object, const QString &key);
QString requireString(const QJsonObject &object, const QString &key);
QJsonObject requireObject(const QJsonObject &object, const QString &key);
QJsonArray requireArray(const QJsonObject &object, const QString &key);

std::optional<bool> optionalBool(const QJsonObject &object, const QString &key);
std::optional<std::int64_t> optionalInt64(const QJsonObject &object, const QString &key);
std::optional<int> optionalInt(const QJsonObject &object, const QString &key);
std::optional<double> optionalDouble(const QJsonObject &object, const QString &key);
std::optional<QString> optionalString(const QJsonObject &object, const QString &key);
std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key);
std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key);

} // namespace Quillora::Json
