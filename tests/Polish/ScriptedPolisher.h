#pragma once

#include "Base/Clock.h"
#include "Polish/PolishService.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <exception>
#include <variant>

namespace Quillora::Tests {

// A polisher that plays a script per transcript on a ManualClock: each step waits its delay (after
// the previous step) and then yields a delta, hands over several deltas together (as one network
// read brings them), fails, or ends the stream. Records every call and whether the consumer
// cancelled.
class ScriptedPolisher final : public PolishService {
public:
    struct End { };
    struct Together {
        QStringList deltas;
    };
    struct Step {
        double delay = 0;
        std::variant<QString, Together, std::exception_ptr, End> action;
    };
    struct Call {
        QString transcript;
        PolishContext context;
    };

    explicit ScriptedPolisher(ManualClock &clock)
        : m_clock(clock)
    {
    }

    // The whole text as one delta after `delay`, then the end.
    static QList<Step> reply(const QString &text, double delay = 1)
    {
        return { Step { delay, text }, Step { 0, End {} } };
    }
    template<typename E> static QList<Step> failure(E error, double delay = 1)
    {
        return { Step { delay, std::make_exception_ptr(std::move(error)) } };
    }

    void script(const QString &transcript, QList<Step> steps)
    {
        m_scripts.insert(transcript, steps);
    }

    AsyncStream<QString> polish(const QString &transcript, const PolishContext &context) override
    {
        calls.append(Call { transcript, context });
        AsyncStream<QString> stream;
        auto timers = std::make_shared<QList<ClockTimer>>();
        double at = 0;
        for (const Step &step : m_scripts.value(transcript, reply(transcript))) {
            at += step.delay;
            timers->append(m_clock.schedule(at, nullptr, [stream, step] {
                if (const auto *delta = std::get_if<QString>(&step.action)) {
                    stream.yield(*delta);
                } else if (const auto *together = std::get_if<Together>(&step.action)) {
                    for (const QString &delta : together->deltas)
                        stream.stage(delta);
                    stream.flush();
                } else if (const auto *error = std::get_if<std::exception_ptr>(&step.action)) {
                    stream.finish(*error);
                } else {
                    stream.finish();
                }
            }));
        }
        stream.onTermination([timers] {
            for (ClockTimer &timer : *timers)
                timer.cancel();
        });
        return stream;
    }

    QList<Call> calls;

private:
    ManualClock &m_clock;
    QHash<QString, QList<Step>> m_scripts;
};

} // namespace Quillora::Tests
