#pragma once

#include "Base/EnumNames.h"

#include <QtCore/QString>

#include <array>
#include <optional>

namespace Quillora {

// What the key path asks the dictation session to do; the only thing it hands over.
enum class DictationTrigger {
    beginDictation,
    endDictation,
    beginEdit,
    endEdit,
};

inline constexpr std::array<DictationTrigger, 4> allDictationTriggers
    = { DictationTrigger::beginDictation, DictationTrigger::endDictation,
        DictationTrigger::beginEdit, DictationTrigger::endEdit };

inline constexpr auto dictationTriggerNames = enumNames<DictationTrigger>({
    { DictationTrigger::beginDictation, u"beginDictation" },
    { DictationTrigger::endDictation, u"endDictation" },
    { DictationTrigger::beginEdit, u"beginEdit" },
    { DictationTrigger::endEdit, u"endEdit" },
});
static_assert(dictationTriggerNames.isOneToOne());

// The case name, as written into diagnostics lines.
inline QString dictationTriggerName(DictationTrigger trigger)
{
    return dictationTriggerNames.name(trigger);
}

} // namespace Quillora
