#pragma once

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

// The case name, as written into diagnostics lines.
inline QString dictationTriggerName(DictationTrigger trigger)
{
    switch (trigger) {
    case DictationTrigger::beginDictation:
        return QStringLiteral("beginDictation");
    case DictationTrigger::endDictation:
        return QStringLiteral("endDictation");
    case DictationTrigger::beginEdit:
        return QStringLiteral("beginEdit");
    case DictationTrigger::endEdit:
        return QStringLiteral("endEdit");
    }
    return {};
}

} // namespace Quillora
