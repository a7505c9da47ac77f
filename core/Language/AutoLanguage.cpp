/*
 * Chooses the language for one dictation and words the reason for it. resolve tries its sources
 * from the most specific to the most general and returns at the first that fits, pairing the
 * language with a LanguageReason. explanation later turns that reason into a sentence. Neither
 * keeps state, so equal inputs give equal answers.
 */
#include "Language/AutoLanguage.h"

#include "Language/LanguageSettings.h"

using namespace Qt::StringLiterals;

namespace Quillora {

std::optional<QString> LanguageReason::explanation(const std::optional<QString> &appName) const
{
    switch (m_kind) {
    case Kind::picked:
        return std::nullopt;
    case Kind::usedLast:
        return u"The language you used last."_s;
    case Kind::systemDefault:
        return u"This computer's language."_s;
    case Kind::firstCandidate:
        return u"First in your list of languages."_s;
    case Kind::usedHere:
        break;
    }
    return u"Last used in "_s + appName.value_or(m_bundleID) + u"."_s;
}

namespace AutoLanguage {

ResolvedLanguage resolve(const LanguageSelection &selection,
                         const QList<SpokenLanguage> &candidates, const LanguageMemory &memory,
                         const std::optional<QString> &frontmostBundleID,
                         const SpokenLanguage &system)
{
    // A pinned language wins even when it is not among the candidates.
    if (selection.pinned())
        return { *selection.pinned(), LanguageReason::picked() };
    // Must precede the last line, because front() needs a non-empty list.
    if (candidates.isEmpty())
        return { system, LanguageReason::systemDefault() };

    // Only ticked languages are within reach: unticking one takes it out of Auto's choice
    // without erasing what was remembered.
    if (frontmostBundleID) {
        for (const LanguageMemory::AppUse &use : memory.recentApps()) {
            if (use.bundleID != *frontmostBundleID)
                continue;
            // With Swedish and Ukrainian ticked, an application remembered with German fails here,
            // and the last used language is tried next.
            if (candidates.contains(use.language))
                return { use.language, LanguageReason::usedHere(*frontmostBundleID) };
            break; // the application's own memory is the only one that counts for it
        }
    }
    if (memory.lastUsed() && candidates.contains(*memory.lastUsed()))
        return { *memory.lastUsed(), LanguageReason::usedLast() };
    if (candidates.contains(system))
        return { system, LanguageReason::systemDefault() };
    return { candidates.front(), LanguageReason::firstCandidate() };
}

} // namespace AutoLanguage

} // namespace Quillora
