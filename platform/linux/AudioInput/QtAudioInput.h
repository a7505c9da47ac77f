#pragma once

#include "AudioInput.h"
#include "Audio/LevelSubdivision.h"
#include "Audio/PCMConverter.h"

#include <QtCore/QElapsedTimer>

#include <memory>

class QAudioSource;
class QIODevice;
class QMediaDevices;

namespace Quillora {

// Capture through Qt Multimedia. The device's own format is asked for in 16-bit or float
// samples at its preferred rate and converted in the core converter; the sound server's default
// is looked up by identifier, since the toolkit's default input does not follow it.
class QtAudioInput final : public AudioInput {
    Q_OBJECT

public:
    explicit QtAudioInput(QObject *parent = nullptr);
    ~QtAudioInput() override;

    Availability availability() const override;
    QList<AudioDeviceFacts> devices() const override;
    std::optional<AudioCaptureError> start(const std::optional<QString> &deviceUid) override;
    void stop() override;
    bool isRunning() const override { return m_source != nullptr; }

private:
    void readAvailable();

    std::unique_ptr<QMediaDevices> m_mediaDevices;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_stream = nullptr;
    std::unique_ptr<PCMConverter> m_converter;
    LevelSubdivision m_levels;
    QElapsedTimer m_clock;
    QString m_deviceUid;
    QByteArray m_pending;
    int m_channels = 1;
    int m_sampleRate = 0;
    bool m_float = false;
};

} // namespace Quillora
