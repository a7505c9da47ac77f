#pragma once

// What the session's sound server plays, recorded from the null sink's monitor with parec, and
// the bursts of sound in it, for tests that must hear the chimes.

#include "DesktopSession.h"

#include "support/RunTask.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>

namespace Quillora::Tests {

constexpr int sinkRecordRate = 44100;

// A stretch of the recording louder than the silence around it.
struct Burst {
    qsizetype first = 0;
    qsizetype last = 0;
    double peak = 0;
    // Zero crossings in the first and in the second half: a rising sweep crosses more often late.
    int earlyCrossings = 0;
    int lateCrossings = 0;

    double milliseconds() const { return double(last - first + 1) * 1000.0 / sinkRecordRate; }
};

// Samples above 1 % of full scale belong to a burst; 50 ms of quiet ends it.
inline QList<Burst> burstsIn(const QByteArray &pcm)
{
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    const qsizetype quietGap = sinkRecordRate / 20;
    QList<Burst> bursts;
    std::optional<Burst> open;
    for (qsizetype i = 0; i < count; ++i) {
        const double value = std::abs(samples[i] / 32768.0);
        if (value < 0.01)
            continue;
        if (open && i - open->last > quietGap) {
            bursts.append(*open);
            open.reset();
        }
        if (!open)
            open = Burst { i, i, 0, 0, 0 };
        open->last = i;
        open->peak = std::max(open->peak, value);
    }
    if (open)
        bursts.append(*open);
    for (Burst &burst : bursts) {
        const qsizetype middle = (burst.first + burst.last) / 2;
        for (qsizetype i = burst.first + 1; i <= burst.last; ++i) {
            if ((samples[i - 1] < 0) != (samples[i] < 0))
                ++(i < middle ? burst.earlyCrossings : burst.lateCrossings);
        }
    }
    return bursts;
}

// Everything the output plays, as one channel of 16-bit samples.
class SinkRecording final {
public:
    explicit SinkRecording(DesktopSession &session)
        : m_recorder(
            session.spawn(QStringLiteral("parec"),
                          { QStringLiteral("-d"), QStringLiteral("quillora_test_sink.monitor"),
                            QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                            QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                            QStringLiteral("--latency-msec=20") }))
    {
    }

    bool started() const { return m_recorder != nullptr; }
    const QByteArray &samples() const { return m_recorded; }

    // Records until `done` holds (the server may take a while on a busy machine).
    bool listenUntil(const std::function<bool()> &done,
                     std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return processEventsUntil(
            [&] {
                m_recorder->waitForReadyRead(5);
                m_recorded += m_recorder->readAllStandardOutput();
                return done();
            },
            limit);
    }

    void listenFor(int milliseconds)
    {
        QDeadlineTimer deadline(milliseconds);
        listenUntil([&] { return deadline.hasExpired(); });
    }

private:
    QProcess *m_recorder = nullptr;
    QByteArray m_recorded;
};

} // namespace Quillora::Tests
