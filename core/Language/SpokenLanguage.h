#pragma once

#include <QtCore/QHash>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace Quillora {

// A human language as a BCP-47 tag in one canonical spelling ("en_us" and "EN-US" are both
// "en-US"), so that equal languages compare, hash and serialise alike everywhere.
class SpokenLanguage final {
public:
    // The empty tag.
    SpokenLanguage() = default;
    // Canonicalises `tag`; never fails.
    explicit SpokenLanguage(const QString &tag);

    const QString &identifier() const { return m_identifier; }
    const QString &id() const { return m_identifier; }

    // The language of a locale: its language code plus its region, when it has one; the
    // fallback when the locale has no language code.
    static SpokenLanguage system(const QLocale &locale);
    static const SpokenLanguage &fallback();
    // The languages offered as output ("Write in") choices, in display order.
    static const QList<SpokenLanguage> &commonWritten();

    QString languageCode() const;
    std::optional<QString> regionCode() const;
    std::optional<QString> scriptCode() const;

    // The display name of the tag in the locale named by `localeIdentifier` (an ICU or BCP-47
    // locale name); the identifier itself when no name is known.
    QString name(const QString &localeIdentifier) const;
    // In the user's current locale (QLocale()).
    QString displayName() const;
    // In the language's own locale.
    QString nativeName() const;

    // The upper-case language code ("EN").
    QString chip() const;
    // This language's label when shown together with `others`.
    QString chip(const QList<SpokenLanguage> &others) const;
    // Labels that tell the given languages apart; one entry per distinct language.
    static QHash<SpokenLanguage, QString> chips(const QList<SpokenLanguage> &languages);

    // Serialised as a bare JSON string. fromJson throws Json::DecodeError for a non-string.
    QJsonValue toJson() const { return QJsonValue(m_identifier); }
    static SpokenLanguage fromJson(const QJsonValue &value);

    // The canonical spelling of a tag (unchanged when it has no subtags).
    static QString canonicalize(const QString &tag);

    bool operator==(const SpokenLanguage &other) const = default;

private:
    QString m_identifier;
};

inline size_t qHash(const SpokenLanguage &language, size_t seed = 0) noexcept
{
    return qHash(language.identifier(), seed);
}

} // namespace Quillora

template<> struct std::hash<Quillora::SpokenLanguage> {
    size_t operator()(const Quillora::SpokenLanguage &language) const noexcept
    {
        return qHash(language.identifier());
    }
};
