#pragma once

#include "Base/ChangeSetter.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// What the live dictation pipeline does, as the practice run of onboarding watches it: the key
// held, the level, the preview, the result with its latency, the failed attempts, the key's
// diagnosis and the first note capture. The writers follow every dictation of the process; only
// the practice screen resets it. Each setter announces a change only.
class PracticeBridge final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isConnected() const { return m_isConnected; }
    bool isKeyDown() const { return m_isKeyDown; }
    const QString &preview() const { return m_preview; }
    const std::optional<QString> &lastResult() const { return m_lastResult; }
    std::optional<int> lastLatencyMilliseconds() const { return m_lastLatency; }
    bool wasPolished() const { return m_wasPolished; }
    int failedAttempts() const { return m_failedAttempts; }
    float inputLevel() const { return m_inputLevel; }
    const std::optional<QString> &diagnosis() const { return m_diagnosis; }
    const std::optional<QString> &firstNoteCaptureTime() const { return m_firstNoteCaptureTime; }

    void setConnected(bool value) { assign(m_isConnected, value); }
    void setKeyDown(bool value) { assign(m_isKeyDown, value); }
    void setPreview(const QString &value) { assign(m_preview, value); }
    void setLastResult(const std::optional<QString> &value) { assign(m_lastResult, value); }
    void setLastLatencyMilliseconds(std::optional<int> value) { assign(m_lastLatency, value); }
    void setWasPolished(bool value) { assign(m_wasPolished, value); }
    void setFailedAttempts(int value) { assign(m_failedAttempts, value); }
    void addFailedAttempt() { assign(m_failedAttempts, m_failedAttempts + 1); }
    void setInputLevel(float value) { assign(m_inputLevel, value); }
    void setDiagnosis(const std::optional<QString> &value) { assign(m_diagnosis, value); }
    // The first capture into a note since the last reset; later ones leave it.
    void noteCaptured(const QString &hourAndMinute)
    {
        if (!m_firstNoteCaptureTime)
            assign(m_firstNoteCaptureTime, std::optional<QString>(hourAndMinute));
    }

    // A new practice run: what describes one run goes back to its start; whether the pipeline
    // is connected, whether the last text was polished and the key's diagnosis stay.
    void reset()
    {
        assign(m_isKeyDown, false);
        assign(m_preview, QString());
        assign(m_lastResult, std::optional<QString>());
        assign(m_lastLatency, std::optional<int>());
        assign(m_failedAttempts, 0);
        assign(m_inputLevel, 0.0f);
        assign(m_firstNoteCaptureTime, std::optional<QString>());
    }

Q_SIGNALS:
    void changed();

private:
    template<typename T> void assign(T &field, const T &value)
    {
        assignIfChanged(field, value, this, &PracticeBridge::changed);
    }

    bool m_isConnected = false;
    bool m_isKeyDown = false;
    QString m_preview;
    std::optional<QString> m_lastResult;
    std::optional<int> m_lastLatency;
    bool m_wasPolished = false;
    int m_failedAttempts = 0;
    float m_inputLevel = 0;
    std::optional<QString> m_diagnosis;
    std::optional<QString> m_firstNoteCaptureTime;
};

} // namespace Quillora
