/*
 * Turns the language settings into the chip's label and the menu's rows, and a picked output
 * identifier back into a language. The functions keep no state. items() and outputFor() must agree
 * that an empty identifier on an output row means writing in the spoken language.
 */
#include "Pill/LanguageMenu.h"

namespace Quillora::LanguageMenu {

QString chip(const PillLanguages &languages)
{
    const QString base = languages.selection ? languages.selection->chip(languages.candidates)
                                             : QStringLiteral("AUTO");
    if (!languages.output)
        return base;
    // The output language need not be a candidate, so it joins the list its chip is built against.
    QList<SpokenLanguage> among = languages.candidates;
    among.append(*languages.output);
    const QString output = languages.output->chip(among);
    // An output whose chip reads the same as the base would add nothing, so the arrow is left out.
    return output == base ? base : QStringLiteral("→") + output;
}

QList<LanguageMenuItem> items(const PillLanguages &languages)
{
    using Kind = LanguageMenuItem::Kind;
    QList<LanguageMenuItem> out;
    out.append({ Kind::pickAuto, QStringLiteral("Auto — ") + languages.autoLanguage.displayName(),
                 QString(), !languages.selection, true });
    // A default item is a separator.
    out.append(LanguageMenuItem {});
    for (const SpokenLanguage &language : languages.pinnable) {
        const bool checked = languages.selection && *languages.selection == language;
        out.append(
            { Kind::pickLanguage, language.displayName(), language.identifier(), checked, true });
    }
    out.append(LanguageMenuItem {});
    out.append({ Kind::heading, QStringLiteral("Write in"), QString(), false, false });
    out.append(
        { Kind::pickOutput, QStringLiteral("Same as spoken"), QString(), !languages.output, true });
    for (const SpokenLanguage &language : languages.writable) {
        const bool checked = languages.output && *languages.output == language;
        out.append(
            { Kind::pickOutput, language.displayName(), language.identifier(), checked, true });
    }
    return out;
}

bool sameSelection(const std::optional<SpokenLanguage> &a, const std::optional<SpokenLanguage> &b)
{
    return a == b;
}

std::optional<SpokenLanguage> outputFor(const QString &identifier, const PillLanguages &languages)
{
    if (identifier.isEmpty())
        return std::nullopt;
    for (const SpokenLanguage &language : languages.writable) {
        if (language.identifier() == identifier)
            return language;
    }
    // An identifier no longer offered ends up the same as "Same as spoken".
    return std::nullopt;
}

} // namespace Quillora::LanguageMenu
