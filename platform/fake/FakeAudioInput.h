/*
 * Stands in for a capture device with one running flag: start() raises it, stop() and loseDevice()
 * lower it, and feed() delivers audio only while it is up. Signals are emitted directly from the
 * test's own calls.
 */
#pragma once

#include "AudioInput.h"

namespace Quillora {

// A microphone the test feeds: set the devices, make start fail, push chunks and levels, pull the
// device away mid-capture.
class FakeAudioInput final : public AudioInput {
public:
    Availability availability() const override { return m_availability; }
    QList<AudioDeviceFacts> devices() const override { return m_devices; }
    std::optional<AudioCaptureError> start(const std::optional<QString> &deviceUid) override
    {
        // Noted before the error check, so a refused start still shows which device was asked for.
        m_startedWith = deviceUid;
        // The error stays set: every later start fails too, until failStartWith(std::nullopt)
        // clears it.
        if (m_startError)
            return m_startError;
        m_running = true;
        return std::nullopt;
    }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }

    void setAvailability(Availability availability) { m_availability = std::move(availability); }
    void setDevices(QList<AudioDeviceFacts> devices) { m_devices = std::move(devices); }
    void failStartWith(std::optional<AudioCaptureError> error) { m_startError = std::move(error); }
    void feed(const QByteArray &pcm, float rms = 0, double time = 0)
    {
        if (!m_running)
            return;
        Q_EMIT chunk(pcm);
        Q_EMIT level(rms, time);
    }
    void loseDevice()
    {
        // Lowered before the signal, so a directly connected slot sees the capture stopped and may
        // start it again without that being undone here.
        m_running = false;
        Q_EMIT failed(AudioCaptureError::deviceLost());
    }
    const std::optional<QString> &startedWith() const { return m_startedWith; }

private:
    Availability m_availability = Availability::yes();
    QList<AudioDeviceFacts> m_devices;
    std::optional<AudioCaptureError> m_startError;
    std::optional<QString> m_startedWith;
    bool m_running = false;
};

} // namespace Quillora
