#pragma once

#include "Audio/InputDevices.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace Quillora::SoundRules {

// One entry of the "Record from" picker: a divider, or a title with the microphone it chooses
// (none: follow the system's default).
struct PickerEntry {
    bool isDivider = false;
    QString title;
    std::optional<QString> uid;
    friend bool operator==(const PickerEntry &, const PickerEntry &) = default;
};

// Characters of a stored identifier shown before " (not connected)"; a longer one loses its
// middle.
inline constexpr int shownUidLength = 36;

// "Whatever the system picks (<name>)", or without the name when there is none.
QString systemDefaultTitle(const std::optional<QString> &defaultName);
// The stored microphone when no connected device has it; none otherwise.
std::optional<QString> missingSelection(const std::optional<QString> &stored,
                                        const QList<AudioInputDevice> &devices);
// "<uid> (not connected)", the identifier cut in the middle when it is long.
QString notConnectedTitle(const QString &uid);
// The default entry, a divider and the devices in the sound server's order, and a divider and
// the not-connected entry while the stored microphone is missing.
QList<PickerEntry> pickerEntries(const QList<AudioDeviceFacts> &facts,
                                 const std::optional<QString> &stored);
// The footnote under the picker.
QString microphoneFootnote(bool selectionMissing);
// Nothing tells the user the microphone is open: no cue and no pill.
inline bool isSilent(bool playsCues, bool showsPill)
{
    return !playsCues && !showsPill;
}

} // namespace Quillora::SoundRules
