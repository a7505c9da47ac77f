/*
 * Builds the language page's and tray menu's variable sentences from values passed in. Each
 * function returns a finished text and changes nothing, so they can be called in any order. Names
 * come from SpokenLanguage and reasons from LanguageReason, which keeps the wording of a reason in
 * one place. Pieces are joined as they stand, so the spaces and full stops at their edges matter.
 */
#include "Language/LanguageCopy.h"

#include "Base/Text.h"

using namespace Qt::StringLiterals;

namespace Quillora::LanguageCopy {

std::optional<QString> autoCost(qsizetype candidateCount)
{
    // With one language or none there is nothing to choose between, so the cost is not worth
    // explaining. A count of 3 gives "Hearing all 3 at once".
    if (candidateCount < 2)
        return std::nullopt;
    return u"Quillora listens in one language at a time. Hearing all "_s
        + QString::number(candidateCount)
        + u" at once takes about five times as long, keeps your computer working for as long as "
          u"you hold the key, and still picks the wrong one on a short sentence \u2014 so Auto "
          u"remembers instead of guessing."_s;
}

QString autoStartsWith(const ResolvedLanguage &resolved)
{
    QString text = u"In an app you have not dictated into before, Auto starts with "_s
        + resolved.language.displayName() + u"."_s;
    // A pinned language has no reason sentence, so the text then ends after the name. No
    // application name is passed, so a usedHere reason would show the bundle identifier.
    if (const std::optional<QString> why = resolved.reason.explanation(std::nullopt))
        text += u' ' + *why;
    return text;
}

QString nothingChosen(const SpokenLanguage &system, bool isReady)
{
    const QString name = system.displayName();
    // Both texts concern an empty list; isReady decides whether Auto can still fall back to the
    // system language or dictation cannot start.
    if (isReady)
        return u"No languages ticked, so Auto falls back to "_s + name
            + u" \u2014 the language this computer is set up in. Tick the ones you speak and Auto "
              u"chooses between them."_s;
    return u"No languages ticked, and this computer cannot hear "_s + name
        + u" either, so dictation will not start. Tick a language below."_s;
}

QString pinnedNotReady(const SpokenLanguage &language)
{
    return u"Quillora cannot hear "_s + language.displayName()
        + u" yet, so dictation will not start. The row below can get it."_s;
}

QString findPlaceholder(qsizetype total)
{
    // Avoids "Find one of 0 languages" when the total is zero; a total of 40 gives "Find one of 40
    // languages".
    if (total < 1)
        return u"Find a language"_s;
    return u"Find one of "_s + QString::number(total) + u" languages"_s;
}

QString detail(LanguageAvailability availability, const SpokenLanguage &language,
               const std::optional<SpokenLanguage> &sibling)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a state is added. The unsupported case leaves the switch because its text also
    // depends on the sibling.
    switch (availability) {
    case LanguageAvailability::ready:
        return language.nativeName();
    case LanguageAvailability::needsDownload:
        return u"Not on this computer yet. It arrives once, and then works with no network."_s;
    case LanguageAvailability::downloading:
        return u"Getting it. This usually takes about a minute, and only happens once."_s;
    case LanguageAvailability::downloadStalled:
        return u"It has not arrived. This is the one moment Quillora needs the internet \u2014 "
               u"check the connection and try again."_s;
    case LanguageAvailability::unsupported:
        break;
    }
    if (!sibling)
        return u"This computer cannot hear this language."_s;
    return u"This computer cannot hear this language. "_s + sibling->displayName()
        + u" is ready."_s;
}

QString translationCaveat(const QString &displayName)
{
    return u"Speak any language and Quillora writes "_s + displayName
        + u". Translation is a harder job than tidying and the local model is small, so read it "
          u"before you send it."_s;
}

QString writeError(const QString &error)
{
    return u"That setting could not be saved \u2014 "_s + error;
}

QString trimmedQuery(const QString &query)
{
    return Text::trimSpacesAndTabs(query);
}

QString noMatch(const QString &query)
{
    // Trims for itself, so callers can pass the find text as typed.
    return u"No language matches \u201C"_s + trimmedQuery(query) + u"\u201D."_s;
}

QString menuTitle(const ResolvedLanguage &resolved)
{
    return u"Language: "_s + resolved.language.displayName();
}

QString menuAuto(const ResolvedLanguage &whatAutoPicks)
{
    return u"Auto \u2014 "_s + whatAutoPicks.language.displayName();
}

} // namespace Quillora::LanguageCopy
