/*
 * Builds the rows of the microphone picker from the device facts and the stored identifier.
 * Devices are matched by uid, not by name, and the stored choice is only read here, so a
 * microphone that comes back with the same uid is found again.
 */
#include "SettingsRoom/SoundRules.h"

namespace Quillora::SoundRules {

using namespace Qt::StringLiterals;

QString systemDefaultTitle(const std::optional<QString> &defaultName)
{
    // An empty name counts as no name, which avoids a title ending in "()".
    if (!defaultName || defaultName->isEmpty())
        return u"Whatever the system picks"_s;
    return u"Whatever the system picks ("_s + *defaultName + u')';
}

std::optional<QString> missingSelection(const std::optional<QString> &stored,
                                        const QList<AudioInputDevice> &devices)
{
    if (!stored)
        return std::nullopt;
    for (const AudioInputDevice &device : devices) {
        if (device.uid == *stored)
            return std::nullopt;
    }
    return stored;
}

QString notConnectedTitle(const QString &uid)
{
    QString shown = uid;
    if (shown.size() > shownUidLength) {
        // One of the 36 characters goes to the ellipsis. The other 35 split into 17 from the start
        // and 18 from the end, so an identifier of 50 characters is shown as 36.
        const qsizetype head = (shownUidLength - 1) / 2;
        const qsizetype tail = shownUidLength - 1 - head;
        shown = uid.left(head) + u'…' + uid.right(tail);
    }
    return shown + u" (not connected)"_s;
}

QList<PickerEntry> pickerEntries(const QList<AudioDeviceFacts> &facts,
                                 const std::optional<QString> &stored)
{
    const QList<AudioInputDevice> devices = AudioInputDevices::all(facts);
    std::optional<QString> defaultName;
    if (const std::optional<AudioDeviceFacts> fallback = AudioInputDevices::systemDefault(facts))
        defaultName = fallback->name;
    // The default entry is present even when there are no devices. Its empty uid is what marks it
    // as following the system.
    QList<PickerEntry> entries { { false, systemDefaultTitle(defaultName), std::nullopt } };
    // Skipped without devices, so that no divider stands with nothing below it.
    if (!devices.isEmpty())
        entries.append({ true, {}, std::nullopt });
    for (const AudioInputDevice &device : devices)
        entries.append({ false, device.name, device.uid });
    if (const std::optional<QString> missing = missingSelection(stored, devices)) {
        entries.append({ true, {}, std::nullopt });
        // The entry carries the whole identifier even when its title is cut, so it still equals
        // the stored value.
        entries.append({ false, notConnectedTitle(*missing), missing });
    }
    return entries;
}

QString microphoneFootnote(bool selectionMissing)
{
    if (selectionMissing)
        return u"That microphone is not connected. Quillora will record from the system default "
               u"until it comes back, and will switch to it again when it does."_s;
    return u"Following the system is the default. Choose a specific microphone when the computer "
           u"has more than one and you do not want dictation moving to a webcam or a headset on "
           u"its own."_s;
}

} // namespace Quillora::SoundRules
