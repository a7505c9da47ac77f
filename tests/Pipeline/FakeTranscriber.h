#pragma once

#include "EventLog.h"

#include "Base/AsyncStream.h"
#include "Base/Clock.h"
#include "Transcription/TranscriptionService.h"

#include <exception>
#include <memory>
#include <vector>

namespace Quillora::Tests {

// What a scripted transcriber does on its own; the test can also push updates and end the
// stream by hand at any time.
struct TranscriberScript {
    // startSession() suspends this long on the clock before it returns (or throws).
    double openDelay = 0;
    std::exception_ptr openError {};
    // Each send() suspends this long on the clock before it returns.
    double sendDelay = 0;
    // What endSession() leaves: these updates, then the end of the stream (with `endError` when
    // set), after `endDelay` seconds on the clock. A negative delay leaves the stream open.
    std::vector<TranscriptUpdate> tail {};
    double endDelay = 0;
    std::exception_ptr endError {};
    // abandonSession() ends the stream at once without text.
};

class FakeTranscriber final : public TranscriptionService {
public:
    FakeTranscriber(int number, TranscriberScript script, std::shared_ptr<ManualClock> clock,
                    EventLog &log)
        : m_name(QStringLiteral("T") + QString::number(number))
        , m_script(std::move(script))
        , m_clock(std::move(clock))
        , m_log(log)
    {
    }

    QCoro::Task<AsyncStream<TranscriptUpdate>> startSession() override
    {
        m_log.add(m_name + QStringLiteral(" start"));
        if (m_script.openDelay > 0)
            co_await m_clock->sleep(m_script.openDelay);
        if (m_script.openError) {
            m_log.add(m_name + QStringLiteral(" open failed"));
            std::rethrow_exception(m_script.openError);
        }
        m_log.add(m_name + QStringLiteral(" open"));
        co_return AsyncStream<TranscriptUpdate>(
            m_stream); // a copy: the promise moves from what it is given
    }

    QCoro::Task<> send(QByteArray audio) override
    {
        m_log.add(m_name + QStringLiteral(" send ") + QString::fromLatin1(audio));
        if (m_script.sendDelay > 0) {
            co_await m_clock->sleep(m_script.sendDelay);
            m_log.add(m_name + QStringLiteral(" sent ") + QString::fromLatin1(audio));
        }
    }

    QCoro::Task<> endSession() override
    {
        m_log.add(m_name + QStringLiteral(" end"));
        if (m_script.endDelay < 0)
            co_return;
        if (m_script.endDelay == 0) {
            deliverTail();
        } else {
            auto stream = m_stream;
            auto tail = m_script.tail;
            auto error = m_script.endError;
            m_clock->schedule(m_script.endDelay, nullptr, [stream, tail, error] {
                for (const auto &update : tail)
                    stream.yield(update);
                error ? stream.finish(error) : stream.finish();
            });
        }
        co_return;
    }

    QCoro::Task<> abandonSession() override
    {
        m_log.add(m_name + QStringLiteral(" abandon"));
        m_stream.finish();
        co_return;
    }

    // The back end's side of the stream.
    void push(const TranscriptUpdate &update) { m_stream.yield(update); }
    void finishStream() { m_stream.finish(); }
    template<typename E> void failStream(E error) { m_stream.finishWith(std::move(error)); }

private:
    void deliverTail()
    {
        for (const auto &update : m_script.tail)
            m_stream.yield(update);
        m_script.endError ? m_stream.finish(m_script.endError) : m_stream.finish();
    }

    QString m_name;
    TranscriberScript m_script;
    std::shared_ptr<ManualClock> m_clock;
    EventLog &m_log;
    AsyncStream<TranscriptUpdate> m_stream;
};

} // namespace Quillora::Tests
