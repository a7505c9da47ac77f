/*
 * Decodes one JSON text message by its "type" member into a message struct, filling only the
 * fields that type carries and leaving the rest at their defaults. Anything it cannot use ends in
 * a decode error.
 */
#include "AssemblyAIMessages.h"

#include "Base/Json.h"

namespace Quillora {

AssemblyAIError::AssemblyAIError(Kind kind)
    : Error(QStringLiteral("The operation couldn’t be completed."))
    , m_kind(kind)
{
}

AssemblyAIMessage AssemblyAIMessage::decode(const QString &text)
{
    const QJsonObject object = Json::parseObject(text.toUtf8());
    const QJsonValue typeValue = object.value(u"type");
    // A missing or non-string type becomes an empty string, which matches no branch and reaches
    // the throw at the end.
    const QString type = typeValue.isString() ? typeValue.toString() : QString();
    AssemblyAIMessage message;
    try {
        if (type == u"Begin") {
            message.kind = Kind::Begin;
            message.sessionID = Json::requireString(object, QStringLiteral("id"));
            return message;
        }
        if (type == u"Turn") {
            message.kind = Kind::Turn;
            message.transcript = Json::requireString(object, QStringLiteral("transcript"));
            message.endOfTurn = Json::requireBool(object, QStringLiteral("end_of_turn"));
            // Unlike the two members above, this one may be absent; the turn then counts as
            // unformatted.
            message.formatted
                = Json::optionalBool(object, QStringLiteral("turn_is_formatted")).value_or(false);
            return message;
        }
        if (type == u"Termination") {
            message.kind = Kind::Termination;
            return message;
        }
    } catch (const Json::DecodeError &) {
        // A known type with missing or mistyped fields is reported like an unknown one.
    }
    throw Json::DecodeError(QStringLiteral("unknown type ") + type);
}

} // namespace Quillora
