/*
 * Translates between the interface languages, their codes and their native names, all from one
 * table. Exact codes are compared directly, while loose ones such as system settings are first
 * reduced to a bare language code by matchLoose() and then take the same exact path. The table is
 * constant, so the lookups share no changing state.
 */
#include "Interface/InterfaceLocale.h"

#include "Base/Text.h"

#include <QtCore/QRegularExpression>

namespace Quillora::InterfaceLocales {

namespace {

struct LocaleInfo {
    InterfaceLocale locale;
    const char16_t *code;
    const char16_t *nativeName;
};

// The rows must stand in the order of the enum, because info() uses the enum value as the index.
// allCases() also takes its order from here.
constexpr LocaleInfo infos[] = {
    { InterfaceLocale::English, u"en", u"English" },
    { InterfaceLocale::German, u"de", u"Deutsch" },
    { InterfaceLocale::Spanish, u"es", u"Español" },
    { InterfaceLocale::Portuguese, u"pt", u"Português" },
    { InterfaceLocale::Danish, u"da", u"Dansk" },
    { InterfaceLocale::French, u"fr", u"Français" },
    { InterfaceLocale::Italian, u"it", u"Italiano" },
    { InterfaceLocale::Norwegian, u"nb", u"Norsk bokmål" },
    { InterfaceLocale::Dutch, u"nl", u"Nederlands" },
    { InterfaceLocale::Polish, u"pl", u"Polski" },
    { InterfaceLocale::Russian, u"ru", u"Русский" },
    { InterfaceLocale::Swedish, u"sv", u"Svenska" },
    { InterfaceLocale::Ukrainian, u"uk", u"Українська" },
};

const LocaleInfo &info(InterfaceLocale locale)
{
    return infos[static_cast<int>(locale)];
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Steps 2 to 5 of reading a loose code, for a non-empty text.
std::optional<InterfaceLocale> matchLoose(const QString &code)
{
    // Traced for " DE-at ": trimming leaves "DE-at", lowering gives "de-at", the split yields
    // "de", and that is German. "pt_BR" ends as "pt" in the same way.
    qsizetype begin = 0;
    qsizetype end = code.size();
    while (begin < end && isSpaceOrTab(code.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(code.at(end - 1)))
        --end;
    const QString lowered = Text::lowercased(code.mid(begin, end - begin));
    QString first;
    for (const QString &piece :
         lowered.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts)) {
        // Only the first piece counts. Empty pieces are skipped, so "_de" still gives "de", while
        // "--" has no piece and matches nothing.
        first = piece;
        break;
    }
    return fromRawValue(first);
}

} // namespace

const QList<InterfaceLocale> &allCases()
{
    static const QList<InterfaceLocale> all = [] {
        QList<InterfaceLocale> list;
        for (const auto &entry : infos)
            list.append(entry.locale);
        return list;
    }();
    return all;
}

QString rawValue(InterfaceLocale locale)
{
    return QString::fromUtf16(info(locale).code);
}

QString nativeName(InterfaceLocale locale)
{
    return QString::fromUtf16(info(locale).nativeName);
}

std::optional<InterfaceLocale> fromRawValue(const QString &rawValue)
{
    for (const auto &entry : infos) {
        // The codes are null-terminated literals, so the view finds its length by itself.
        if (rawValue == QStringView(entry.code))
            return entry.locale;
    }
    return std::nullopt;
}

std::optional<InterfaceLocale> fromCode(const std::optional<QString> &code)
{
    if (!code || code->isEmpty())
        return std::nullopt;
    return matchLoose(*code);
}

// The user's order decides: with "ja-JP", "fr-CA", "de" the first has no match and French is
// returned, although German would match too.
InterfaceLocale fromSystem(const QStringList &preferred)
{
    for (const QString &entry : preferred) {
        if (entry.isEmpty())
            continue;
        if (const auto match = matchLoose(entry))
            return *match;
    }
    return fallback;
}

} // namespace Quillora::InterfaceLocales
