#pragma once

#include "AudioInput.h"

namespace Quillora {

// Stands in where no sound system can be reached: no devices, and no capture.
class UnavailableAudioInput final : public AudioInput {
public:
    explicit UnavailableAudioInput(QString reason)
        : m_reason(std::move(reason))
    {
    }
    Availability availability() const override { return Availability::no(m_reason); }
    QList<AudioDeviceFacts> devices() const override { return {}; }
    std::optional<AudioCaptureError> start(const std::optional<QString> &) override
    {
        return AudioCaptureError::noInputDevice();
    }
    void stop() override { }
    bool isRunning() const override { return false; }

private:
    QString m_reason;
};

} // namespace Quillora
