/*
 * Brings language tags to one spelling and derives from them the codes, names and short labels
 * shown to the user. The tag constructor runs canonicalize(), and the later methods split the
 * stored identifier again with subtags() and recognise a part by its shape, not by a registry.
 * Names come from ICU through icuLocaleID(), and name() falls back to the identifier when ICU has
 * nothing better. chips() starts from bare language codes and lengthens them just where two
 * languages would share a label.
 */
#include "Language/SpokenLanguage.h"

#include "Base/Json.h"
#include "Base/Text.h"

#include <unicode/uloc.h>

#include <QtCore/QByteArray>
#include <QtCore/QMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// Hyphen and underscore both separate, and empty pieces are dropped: "en--US_" gives "en" and
// "US". A tag of separators alone gives an empty list, which callers have to handle.
QStringList subtags(const QString &tag)
{
    QStringList pieces;
    QString current;
    for (QChar c : tag) {
        if (c == u'-' || c == u'_') {
            if (!current.isEmpty())
                pieces.append(std::exchange(current, QString()));
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

// True for an empty list, as std::all_of is, so callers test the number of clusters as well.
bool allLetters(const QStringList &clusters)
{
    return std::all_of(clusters.begin(), clusters.end(),
                       [](const QString &c) { return Text::isLetter(c); });
}

bool allNumbers(const QStringList &clusters)
{
    return std::all_of(clusters.begin(), clusters.end(),
                       [](const QString &c) { return Text::isNumber(c); });
}

bool isScriptShape(const QString &subtag)
{
    const QStringList clusters = Text::graphemes(subtag);
    return clusters.size() == 4 && allLetters(clusters);
}

// Two letters, as in "BR", or three digits, as in "419". Lengths are counted in graphemes, so a
// letter with a combining mark counts once.
bool isRegionShape(const QString &subtag)
{
    const QStringList clusters = Text::graphemes(subtag);
    return (clusters.size() == 2 && allLetters(clusters))
        || (clusters.size() == 3 && allNumbers(clusters));
}

// Both types hold UTF-16 code units, so the buffer can be read as QChar; the explicit length means
// no terminator is needed.
QString icuString(const UChar *buffer, int32_t length)
{
    return QString(reinterpret_cast<const QChar *>(buffer), length);
}

// The ICU locale ID for a BCP-47 tag (or an ICU-style name such as "en_US").
QByteArray icuLocaleID(const QString &tag)
{
    const QByteArray utf8 = tag.toUtf8();
    char buffer[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t parsed = 0;
    const int32_t length
        = uloc_forLanguageTag(utf8.constData(), buffer, sizeof buffer, &parsed, &status);
    // ICU stops at the first part it can't parse and may still report success, so the parsed
    // length must cover the whole tag. The status is then reset because ICU functions return at
    // once when handed a failure.
    if (U_FAILURE(status) || length <= 0 || parsed != utf8.size()) {
        // Not a well-formed language tag: let ICU canonicalise it as a locale name.
        status = U_ZERO_ERROR;
        const int32_t canonical
            = uloc_canonicalize(utf8.constData(), buffer, sizeof buffer, &status);
        if (U_FAILURE(status) || canonical <= 0)
            return {};
        return QByteArray(buffer, canonical);
    }
    return QByteArray(buffer, length);
}

} // namespace

// Case follows the position and shape of each part: "zh_hant_tw" becomes "zh-Hant-TW" and
// "ca-es-valencia" becomes "ca-ES-valencia". The script test comes before the length test, since a
// script also has more than three clusters; "1996" has four but no letters and so falls to the
// variants. A tag without parts is returned unchanged.
QString SpokenLanguage::canonicalize(const QString &tag)
{
    const QStringList pieces = subtags(tag);
    if (pieces.isEmpty())
        return tag;
    QStringList out;
    out.reserve(pieces.size());
    out.append(Text::lowercased(pieces.first()));
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        const QStringList clusters = Text::graphemes(piece);
        if (clusters.size() == 4 && allLetters(clusters)) {
            // A script: "hant" → "Hant".
            out.append(Text::uppercased(clusters.first())
                       + Text::lowercased(piece.sliced(clusters.first().size())));
        } else if (clusters.size() > 3) {
            out.append(Text::lowercased(piece)); // variants: "valencia", "1996"
        } else {
            out.append(Text::uppercased(piece)); // regions and short subtags: "us" → "US"
        }
    }
    return out.join(u'-');
}

SpokenLanguage::SpokenLanguage(const QString &tag)
    : m_identifier(canonicalize(tag))
{
}

// The tag is built from language and territory alone: a pt_BR locale gives "pt-BR", and one
// without a territory gives the bare language code. The C locale names no real language, so it
// gets the fallback.
SpokenLanguage SpokenLanguage::system(const QLocale &locale)
{
    const QLocale::Language language = locale.language();
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return fallback();
    const QString code = QLocale::languageToCode(language);
    if (code.isEmpty())
        return fallback();
    QString tag = code;
    const QLocale::Territory territory = locale.territory();
    if (territory != QLocale::AnyTerritory) {
        const QString region = QLocale::territoryToCode(territory);
        if (!region.isEmpty())
            tag += u'-' + region;
    }
    return SpokenLanguage(tag);
}

const SpokenLanguage &SpokenLanguage::fallback()
{
    static const SpokenLanguage language(u"en-US"_s);
    return language;
}

// Built once, on first use. LanguagesModel::writable() appends the languages in this order, so
// reordering the list changes what it returns.
const QList<SpokenLanguage> &SpokenLanguage::commonWritten()
{
    static const QList<SpokenLanguage> languages = [] {
        QList<SpokenLanguage> list;
        for (const char16_t *tag :
             { u"en-US", u"en-GB", u"pt-BR", u"pt-PT", u"es-ES", u"fr-FR", u"de-DE",
               u"it-IT", u"nl-NL", u"ru-RU", u"pl-PL", u"tr-TR", u"sv-SE", u"da-DK",
               u"nb-NO", u"fi-FI", u"cs-CZ", u"uk-UA", u"ja-JP", u"ko-KR", u"zh-CN" })
            list.append(SpokenLanguage(QString::fromUtf16(tag)));
        return list;
    }();
    return languages;
}

QString SpokenLanguage::languageCode() const
{
    const QStringList pieces = subtags(m_identifier);
    return pieces.isEmpty() ? m_identifier : pieces.first();
}

std::optional<QString> SpokenLanguage::regionCode() const
{
    const QStringList pieces = subtags(m_identifier);
    // The search starts after the language part, because a code such as "en" has the shape of a
    // region itself. For "zh-Hant-TW" it passes over "Hant" and returns "TW".
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (isRegionShape(pieces.at(i)))
            return pieces.at(i);
    }
    return std::nullopt;
}

std::optional<QString> SpokenLanguage::scriptCode() const
{
    const QStringList pieces = subtags(m_identifier);
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (isScriptShape(pieces.at(i)))
            return pieces.at(i);
    }
    return std::nullopt;
}

// Asks ICU twice: first for the language alone, to find out whether it is known, then for the full
// name with region and script. Each failure returns the identifier, so the result is empty only
// for an empty identifier.
QString SpokenLanguage::name(const QString &localeIdentifier) const
{
    if (subtags(m_identifier).isEmpty())
        return m_identifier;
    const QByteArray locale = icuLocaleID(m_identifier);
    if (locale.isEmpty())
        return m_identifier;
    const QByteArray displayLocale = icuLocaleID(localeIdentifier);

    // ICU answers an unknown language with its bare code; that is no name.
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uloc_getDisplayLanguage(locale.constData(), displayLocale.constData(), buffer,
                                             256, &status);
    if (U_FAILURE(status) || length <= 0)
        return m_identifier;
    char language[ULOC_LANG_CAPACITY] = {};
    UErrorCode languageStatus = U_ZERO_ERROR;
    const int32_t languageLength
        = uloc_getLanguage(locale.constData(), language, sizeof language, &languageStatus);
    // The test needs the language alone: the full name of an unknown code with a region would hold
    // the region's name too and no longer equal the code.
    if (U_SUCCESS(languageStatus)
        && icuString(buffer, length) == QString::fromUtf8(language, languageLength))
        return m_identifier;

    status = U_ZERO_ERROR;
    length
        = uloc_getDisplayName(locale.constData(), displayLocale.constData(), buffer, 256, &status);
    // The warning means the text filled all 256 units with no room for a terminator. ICU counts
    // that as success, so U_FAILURE alone would let it through.
    if (U_FAILURE(status) || length <= 0 || status == U_STRING_NOT_TERMINATED_WARNING)
        return m_identifier;
    return icuString(buffer, length);
}

QString SpokenLanguage::displayName() const
{
    return name(QLocale().name());
}

QString SpokenLanguage::nativeName() const
{
    // The tag serves as its own display locale, so de-DE is named in German.
    return name(m_identifier);
}

QString SpokenLanguage::chip() const
{
    return Text::uppercased(languageCode());
}

QString SpokenLanguage::chip(const QList<SpokenLanguage> &others) const
{
    QList<SpokenLanguage> all = others;
    // Adding this language makes sure it has an entry in the result; if it is among the others
    // already, chips() drops the repeat.
    all.append(*this);
    return chips(all).value(*this, chip());
}

// A code used by one language is its label: en-US, pt-BR and pt-PT give EN, PT-BR and PT-PT.
// Within a shared code the region is added, or the script when there is no region. If that still
// collides, as with zh-Hans-TW and zh-Hant-TW, both "ZH-TW", the whole identifier in capitals is
// used.
QHash<SpokenLanguage, QString> SpokenLanguage::chips(const QList<SpokenLanguage> &languages)
{
    QList<SpokenLanguage> distinct;
    for (const SpokenLanguage &language : languages) {
        if (!distinct.contains(language))
            distinct.append(language);
    }
    // QMap keeps the grouping independent of hashing order.
    QMap<QString, QList<SpokenLanguage>> groups;
    for (const SpokenLanguage &language : distinct)
        groups[language.chip()].append(language);

    QHash<SpokenLanguage, QString> labels;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QList<SpokenLanguage> &members = it.value();
        if (members.size() == 1) {
            labels.insert(members.first(), it.key());
            continue;
        }
        QHash<SpokenLanguage, QString> candidates;
        QHash<QString, int> uses;
        for (const SpokenLanguage &member : members) {
            QString candidate = it.key();
            if (const auto region = member.regionCode())
                candidate += u'-' + Text::uppercased(*region);
            else if (const auto script = member.scriptCode())
                candidate += u'-' + Text::uppercased(*script);
            candidates.insert(member, candidate);
            ++uses[candidate];
        }
        // A second pass is needed because a candidate is known to be unique only after the whole
        // group has been counted.
        for (const SpokenLanguage &member : members) {
            const QString candidate = candidates.value(member);
            labels.insert(member,
                          uses.value(candidate) == 1 ? candidate
                                                     : Text::uppercased(member.identifier()));
        }
    }
    return labels;
}

SpokenLanguage SpokenLanguage::fromJson(const QJsonValue &value)
{
    // Going through the constructor brings a stored "EN_us" to "en-US" as it is read.
    return SpokenLanguage(Json::toString(value));
}

} // namespace Quillora
