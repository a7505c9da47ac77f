/*
 * Gives dictation states and insertion qualities their text forms. One table serves both
 * directions for qualities, so a name written by insertionQualityName() reads back as the same
 * value.
 */
#include "Dictation/DictationState.h"

#include "Base/EnumNames.h"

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

namespace {

constexpr auto kQualityNames = enumNames<InsertionQuality>({
    { InsertionQuality::polished, u"polished" },
    { InsertionQuality::rawFallback, u"rawFallback" },
});
// Two qualities sharing a name would make the reverse lookup ambiguous, so a clash stops the
// build.
static_assert(kQualityNames.isOneToOne());

} // namespace

QString insertionQualityName(InsertionQuality quality)
{
    return kQualityNames.name(quality);
}

std::optional<InsertionQuality> insertionQualityFromName(QStringView name)
{
    return kQualityNames.value(name);
}

} // namespace Quillora
