#pragma once

#include "EventLog.h"

#include "Base/Clock.h"
#include "Base/Error.h"
#include "Polish/PolishService.h"

#include <QtCore/QHash>

#include <memory>
#include <optional>

namespace Quillora::Tests {

// How the fake polishes one transcript: the text it streams (in two deltas, to exercise the
// concatenation), or a failure, after a delay on the clock.
struct PolishAnswer {
    QString text {};
    double delay = 0;
    std::optional<QString> failure {};
};

// Answers by exact transcript; a transcript without an answer gets `fallback` applied to it.
class FakePolisher final : public PolishService {
public:
    FakePolisher(std::shared_ptr<ManualClock> clock, EventLog &log)
        : m_clock(std::move(clock))
        , m_log(log)
    {
    }

    QHash<QString, PolishAnswer> answers;
    std::function<QString(const QString &)> fallback = [](const QString &raw) { return raw; };
    int polishCount = 0;

    AsyncStream<QString> polish(const QString &transcript, const PolishContext &) override
    {
        ++polishCount;
        m_log.add(QStringLiteral("polish ") + transcript);
        PolishAnswer answer = answers.contains(transcript) ? answers.value(transcript)
                                                           : PolishAnswer { fallback(transcript) };
        AsyncStream<QString> stream;
        auto deliver = [stream, answer] {
            if (answer.failure) {
                stream.finishWith(Error(*answer.failure));
                return;
            }
            const auto half = answer.text.size() / 2;
            if (half > 0)
                stream.yield(answer.text.left(half));
            stream.yield(answer.text.mid(half));
            stream.finish();
        };
        if (answer.delay > 0)
            m_clock->schedule(answer.delay, nullptr, deliver);
        else
            deliver();
        return stream;
    }

private:
    std::shared_ptr<ManualClock> m_clock;
    EventLog &m_log;
};

} // namespace Quillora::Tests
