#pragma once

#include "Language/SpokenLanguage.h"
#include "Polish/PolishContext.h"
#include "Style/StyleRegister.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// Which local model made a preview: its name, its content digest and the server's version.
struct StyleModelIdentity {
    QString model;
    QString digest;
    QString runtime;

    QJsonObject toJson() const;
    // Throws Json::DecodeError when a member is missing or not a string.
    static StyleModelIdentity fromJson(const QJsonObject &object);

    bool operator==(const StyleModelIdentity &other) const = default;
};

namespace StylePreview {
// The context a preview of `value` is made with: only the register and the language vary, so a
// preview never depends on the user's vocabulary, instructions or target application. None for a
// register that runs no model.
std::optional<PolishContext> context(StyleRegister value, const SpokenLanguage &language);
} // namespace StylePreview

// The fingerprint of everything that decides a preview's text: model, digest, server version,
// generation options, system prompt and user message.
class StylePreviewKey final {
public:
    static StylePreviewKey make(const QString &transcript, const PolishContext &context,
                                const StyleModelIdentity &identity);
    // The compact JSON text that is hashed, keys sorted at every level and "/" escaped.
    static QByteArray ingredients(const QString &transcript, const PolishContext &context,
                                  const StyleModelIdentity &identity);

    explicit StylePreviewKey(QString fingerprint)
        : m_fingerprint(std::move(fingerprint))
    {
    }
    // 64 lower-case hexadecimal digits of a SHA-256 digest.
    const QString &fingerprint() const { return m_fingerprint; }

    bool operator==(const StylePreviewKey &other) const = default;

private:
    QString m_fingerprint;
};

} // namespace Quillora
