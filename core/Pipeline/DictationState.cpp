/*
 * Turns dictation states and insertion qualities into text, and reads a quality back from its
 * name.
 */
#include "Pipeline/DictationState.h"

using namespace Qt::StringLiterals;

namespace Quillora {

QString DictationState::debugText() const
{
    switch (m_kind) {
    case Kind::idle:
        return u"idle"_s;
    case Kind::listening:
        return u"listening"_s;
    case Kind::finishing:
        return u"finishing"_s;
    case Kind::error:
        return u"error("_s + m_message + u")"_s;
    }
    return {};
}

QString insertionQualityName(InsertionQuality quality)
{
    switch (quality) {
    case InsertionQuality::polished:
        return u"polished"_s;
    case InsertionQuality::rawFallback:
        return u"rawFallback"_s;
    }
    return {};
}

std::optional<InsertionQuality> insertionQualityFromName(QStringView name)
{
    // Names are compared through insertionQualityName, so both directions share one spelling. The
    // match is case-sensitive: "polished" is found, "Polished" gives nullopt.
    for (auto quality : allInsertionQualities) {
        if (name == insertionQualityName(quality))
            return quality;
    }
    return std::nullopt;
}

} // namespace Quillora
