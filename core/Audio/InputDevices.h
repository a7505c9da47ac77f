#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace Quillora {

// What the sound system says about one device, before any rule is applied.
struct AudioDeviceFacts {
    QString uid; // persistent identifier; empty when it could not be read
    QString name; // empty when it could not be read
    int inputChannels = 0;
    bool isDefaultInput = false;
};

struct AudioInputDevice {
    QString uid;
    QString name;
    bool operator==(const AudioInputDevice &) const = default;
};

namespace AudioInputDevices {

// The devices that can record, in the system's order: at least one input channel, and both an
// identifier and a name.
QList<AudioInputDevice> all(const QList<AudioDeviceFacts> &facts);

// The first device whose identifier equals `uid` exactly (case matters), input or not.
std::optional<AudioDeviceFacts> device(const QList<AudioDeviceFacts> &facts, const QString &uid);

// The system's default input device, when there is one that can record.
std::optional<AudioDeviceFacts> systemDefault(const QList<AudioDeviceFacts> &facts);

// The device a capture starts on: the chosen one when it is connected, otherwise the system
// default (saying so through `log` when a choice was not found); none when there is no default.
std::optional<AudioDeviceFacts> resolve(const QList<AudioDeviceFacts> &facts,
                                        const std::optional<QString> &chosenUid,
                                        const std::function<void(const QString &)> &log);

} // namespace AudioInputDevices

// Why a capture could not start; `description()` is shown to the user.
class AudioCaptureError final {
public:
    enum class Kind { backend, noInputDevice, noAudioUnit, deviceLost };

    static AudioCaptureError backend(QString stage, int status)
    {
        return AudioCaptureError(Kind::backend, std::move(stage), status);
    }
    static AudioCaptureError noInputDevice() { return AudioCaptureError(Kind::noInputDevice); }
    static AudioCaptureError noAudioUnit() { return AudioCaptureError(Kind::noAudioUnit); }
    static AudioCaptureError deviceLost() { return AudioCaptureError(Kind::deviceLost); }

    Kind kind() const { return m_kind; }
    const QString &stage() const { return m_stage; }
    int status() const { return m_status; }
    QString description() const;

    bool operator==(const AudioCaptureError &) const = default;

private:
    explicit AudioCaptureError(Kind kind, QString stage = {}, int status = 0)
        : m_kind(kind)
        , m_stage(std::move(stage))
        , m_status(status)
    {
    }
    Kind m_kind;
    QString m_stage;
    int m_status;
};

} // namespace Quillora
