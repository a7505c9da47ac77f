/*
 * Picks a recording device from a snapshot of device facts passed in by the caller, and words the
 * errors of a failed capture. resolve() ties the lookups together: it tries the chosen identifier
 * first and falls back to the system default. No device state is kept here, so a result is as
 * current as the list it came from.
 */
#include "Audio/InputDevices.h"

using namespace Qt::StringLiterals;

namespace Quillora {

namespace AudioInputDevices {

namespace {

bool canRecord(const AudioDeviceFacts &facts)
{
    return facts.inputChannels > 0 && !facts.uid.isEmpty() && !facts.name.isEmpty();
}

} // namespace

QList<AudioInputDevice> all(const QList<AudioDeviceFacts> &facts)
{
    QList<AudioInputDevice> result;
    for (const AudioDeviceFacts &f : facts) {
        if (canRecord(f))
            result.append({ f.uid, f.name });
    }
    return result;
}

std::optional<AudioDeviceFacts> device(const QList<AudioDeviceFacts> &facts, const QString &uid)
{
    for (const AudioDeviceFacts &f : facts) {
        // An empty uid marks an unreadable identifier, so an empty search must not match such a
        // device.
        if (!f.uid.isEmpty() && f.uid == uid)
            return f;
    }
    return std::nullopt;
}

std::optional<AudioDeviceFacts> systemDefault(const QList<AudioDeviceFacts> &facts)
{
    for (const AudioDeviceFacts &f : facts) {
        // Identifier and name are not tested, so a default device that all() leaves out can still
        // be returned.
        if (f.isDefaultInput && f.inputChannels > 0)
            return f;
    }
    return std::nullopt;
}

std::optional<AudioDeviceFacts> resolve(const QList<AudioDeviceFacts> &facts,
                                        const std::optional<QString> &chosenUid,
                                        const std::function<void(const QString &)> &log)
{
    if (chosenUid) {
        if (auto found = device(facts, *chosenUid))
            return found;
        if (log)
            log(u"mic · "_s + *chosenUid + u" not connected · using the system default"_s);
    }
    return systemDefault(facts);
}

} // namespace AudioInputDevices

QString AudioCaptureError::description() const
{
    switch (m_kind) {
    case Kind::backend:
        // Stage "open" with status -5 reads "Audio input failed at open (-5)."
        return u"Audio input failed at "_s + m_stage + u" ("_s + QString::number(m_status)
            + u")."_s;
    case Kind::noInputDevice:
        return u"No audio input device is available."_s;
    case Kind::noAudioUnit:
        return u"The system has no audio input component."_s;
    case Kind::deviceLost:
        break;
    }
    return u"The microphone was disconnected."_s;
}

} // namespace Quillora
