#pragma once

#include "Audio/InputDevices.h"
#include "Results.h"

#include <QtCore/QObject>

#include <optional>

namespace Quillora {

// The microphone: the devices that can record, and capture from one of them. Chunks arrive
// already in the one audio format of the system (16 kHz mono signed 16-bit), with level readings,
// as signals on the thread that owns the input.
class AudioInput : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual Availability availability() const = 0;
    // Every device the sound system knows, as raw facts; the rules pick from them.
    virtual QList<AudioDeviceFacts> devices() const = 0;
    // Starts capture from the device with this identifier, or from the default input when none
    // is given or it is not connected. A start while running restarts.
    virtual std::optional<AudioCaptureError> start(const std::optional<QString> &deviceUid) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

Q_SIGNALS:
    // Never empty; a whole number of samples.
    void chunk(const QByteArray &pcm);
    // Root mean square of the device's samples (0 for silence); seconds of a monotonic clock.
    void level(float rms, double time);
    // A device that disappeared while capturing: capture has stopped.
    void failed(const Quillora::AudioCaptureError &error);
    // The diagnostics line about a stored device that is not connected.
    void diagnostic(const QString &line);
};

} // namespace Quillora
