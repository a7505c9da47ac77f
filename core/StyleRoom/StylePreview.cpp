/*
 * Turns the choices behind a style preview into the context given to the polisher and into the key
 * its result is cached under. `ingredients` writes the model's identity, the generation options
 * and both prompts as one JSON text, byte by byte, and `make` hashes that text with SHA-256. Equal
 * inputs therefore give equal keys. A changed byte in the text, even a reordered member, gives a
 * different fingerprint, and previews stored under the old one are no longer found.
 */
#include "StyleRoom/StylePreview.h"

#include "Base/Json.h"
#include "Polish/PromptAssembly.h"

#include <QtCore/QCryptographicHash>

using namespace Qt::StringLiterals;

namespace Quillora {

QJsonObject StyleModelIdentity::toJson() const
{
    return { { u"model"_s, model }, { u"digest"_s, digest }, { u"runtime"_s, runtime } };
}

StyleModelIdentity StyleModelIdentity::fromJson(const QJsonObject &object)
{
    return { Json::requireString(object, u"model"_s), Json::requireString(object, u"digest"_s),
             Json::requireString(object, u"runtime"_s) };
}

namespace StylePreview {

std::optional<PolishContext> context(StyleRegister value, const SpokenLanguage &language)
{
    const auto registerProfile = profile(value);
    // A register without a profile has nothing to ask a model, so the caller gets no context and
    // skips the generation.
    if (!registerProfile)
        return std::nullopt;
    // Members not assigned here keep the defaults of `PolishContext`, the same for each preview.
    PolishContext context;
    context.profile = *registerProfile;
    context.language = language;
    context.formatsStructure = allowsStructure(value);
    return context;
}

} // namespace StylePreview

namespace {

// A JSON string as the fingerprint has always been computed: quotation mark, reverse solidus and
// solidus escaped, the usual short escapes, other controls as \u00XX, the rest as UTF-8.
void appendString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    // Works on bytes, not characters: the bytes of a multi-byte UTF-8 sequence are all 0x80 or
    // above, so none can match an escape case and they pass through unchanged.
    for (char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            // The cast matters where `char` is signed: byte 0xC3 would be negative there, compare
            // below 0x20 and be escaped as a control.
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace

QByteArray StylePreviewKey::ingredients(const QString &transcript, const PolishContext &context,
                                        const StyleModelIdentity &identity)
{
    QByteArray out;
    out += "{\"digest\":";
    appendString(out, identity.digest);
    out += ",\"model\":";
    appendString(out, identity.model);
    // The same generation options the local polisher sends with every request.
    out += ",\"options\":{\"num_ctx\":8192,\"temperature\":0},\"runtime\":";
    appendString(out, identity.runtime);
    out += ",\"system\":";
    appendString(out, PromptAssembler::systemPrompt(context));
    out += ",\"user\":";
    appendString(out, PromptAssembler::userMessage(transcript));
    out += '}';
    return out;
}

StylePreviewKey StylePreviewKey::make(const QString &transcript, const PolishContext &context,
                                      const StyleModelIdentity &identity)
{
    const QByteArray digest = QCryptographicHash::hash(ingredients(transcript, context, identity),
                                                       QCryptographicHash::Sha256);
    // 32 digest bytes become 64 characters, two for each byte.
    return StylePreviewKey(QString::fromLatin1(digest.toHex()));
}

} // namespace Quillora
