#pragma once

// A speech-to-text back end that does what its script says: when it opens, what it hears, how
// long each step takes and how the session ends. The test can also speak through it by hand at
// any time, and reads afterwards what it was asked.

#include "Base/AsyncStream.h"
#include "Base/Clock.h"
#include "Pipeline/SessionRequest.h"
#include "Transcription/TranscriptionService.h"

#include <QtCore/QString>

#include <cassert>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Quillora::Tests {

// How long one step of a scripted back end takes: nothing, one turn of the event loop, a number
// of seconds on the rig's clock, or for ever (the step never completes by itself).
class Delay {
public:
    // Seconds on the rig's clock; zero is no wait at all.
    constexpr Delay(double seconds = 0)
        : m_kind(seconds > 0 ? Kind::seconds : Kind::none)
        , m_seconds(seconds)
    {
        assert(seconds >= 0);
    }
    static constexpr Delay turn() { return Delay(Kind::turn); }
    static constexpr Delay never() { return Delay(Kind::never); }

    bool isNone() const { return m_kind == Kind::none; }

    // Suspends for the delay; a step that waits for ever is a script's mistake.
    QCoro::Task<> wait(std::shared_ptr<Clock> clock) const
    {
        switch (m_kind) {
        case Kind::none:
        case Kind::never:
            assert(m_kind == Kind::none);
            break;
        case Kind::turn: {
            std::shared_ptr<Clock> system = Clock::system();
            co_await system->sleep(0);
            break;
        }
        case Kind::seconds: {
            assert(clock);
            co_await clock->sleep(m_seconds);
            break;
        }
        }
    }

    // Runs `callback` after the delay (at once for none; not at all for never).
    void after(const std::shared_ptr<Clock> &clock, std::function<void()> callback) const
    {
        switch (m_kind) {
        case Kind::none:
            callback();
            break;
        case Kind::turn:
            Clock::system()->schedule(0, nullptr, std::move(callback));
            break;
        case Kind::seconds:
            assert(clock);
            clock->schedule(m_seconds, nullptr, std::move(callback));
            break;
        case Kind::never:
            break;
        }
    }

private:
    enum class Kind { none, turn, seconds, never };
    constexpr explicit Delay(Kind kind)
        : m_kind(kind)
    {
    }
    Kind m_kind;
    double m_seconds = 0;
};

// What a scripted transcriber does on its own.
struct TranscriberScript {
    // startSession() waits this long before it returns, or throws `openError` when set.
    Delay openDelay {};
    std::exception_ptr openError {};
    // Said as soon as the first audio arrives (what a back end hears while the user speaks).
    std::vector<TranscriptUpdate> heard {};
    // Each send() waits this long before it returns.
    Delay sendDelay {};
    // What endSession() leaves: these updates, then the end of the stream (with `endError` when
    // set), after `endDelay`. endSession() itself returns at once.
    std::vector<TranscriptUpdate> tail {};
    Delay endDelay {};
    std::exception_ptr endError {};
    // abandonSession() ends the stream at once without text.

    // Hears `words` as one settled segment when the dictation ends; nothing when empty.
    static TranscriberScript saying(const QString &words)
    {
        TranscriberScript script;
        if (!words.isEmpty())
            script.tail.emplace_back(words, true);
        return script;
    }
};

class ScriptedTranscriber final : public TranscriptionService {
public:
    // `clock` runs the delays in seconds; `note` hears every call as it is made: "start",
    // "open", "open failed", "send <audio>", "sent <audio>" (after a send delay), "end",
    // "abandon".
    explicit ScriptedTranscriber(TranscriberScript script = {}, std::shared_ptr<Clock> clock = {},
                                 std::function<void(const QString &)> note = {})
        : m_script(std::move(script))
        , m_clock(std::move(clock))
        , m_note(std::move(note))
    {
    }

    QCoro::Task<AsyncStream<TranscriptUpdate>> startSession() override
    {
        ++m_starts;
        noteCall(QStringLiteral("start"));
        const Delay delay = m_script.openDelay;
        co_await delay.wait(m_clock);
        if (m_script.openError) {
            noteCall(QStringLiteral("open failed"));
            std::rethrow_exception(m_script.openError);
        }
        noteCall(QStringLiteral("open"));
        co_return AsyncStream<TranscriptUpdate>(
            m_stream); // a copy: the promise moves from what it is given
    }

    QCoro::Task<> send(QByteArray audio) override
    {
        ++m_sends;
        m_audio += audio;
        noteCall(QStringLiteral("send ") + QString::fromLatin1(audio));
        if (m_sends == 1) {
            for (const auto &update : m_script.heard)
                m_stream.yield(update);
        }
        if (!m_script.sendDelay.isNone()) {
            const Delay delay = m_script.sendDelay;
            co_await delay.wait(m_clock);
            noteCall(QStringLiteral("sent ") + QString::fromLatin1(audio));
        }
    }

    QCoro::Task<> endSession() override
    {
        ++m_ends;
        noteCall(QStringLiteral("end"));
        auto stream = m_stream;
        auto tail = m_script.tail;
        auto error = m_script.endError;
        m_script.endDelay.after(m_clock, [stream, tail, error] {
            for (const auto &update : tail)
                stream.yield(update);
            error ? stream.finish(error) : stream.finish();
        });
        co_return;
    }

    QCoro::Task<> abandonSession() override
    {
        ++m_abandons;
        noteCall(QStringLiteral("abandon"));
        m_stream.finish();
        co_return;
    }

    // The back end's side of the stream, for a test that speaks by hand.
    void push(const TranscriptUpdate &update) { m_stream.yield(update); }
    void say(const QString &words) { push(TranscriptUpdate(words, true)); }
    void finishStream() { m_stream.finish(); }
    template<typename E> void failStream(E error) { m_stream.finishWith(std::move(error)); }
    // An error already caught (a table of failures of different types).
    void failStream(std::exception_ptr error) { m_stream.finish(std::move(error)); }

    // What it was asked.
    int starts() const { return m_starts; }
    int sends() const { return m_sends; }
    const QByteArray &audio() const { return m_audio; }
    int ends() const { return m_ends; }
    int abandons() const { return m_abandons; }

private:
    void noteCall(const QString &what) const
    {
        if (m_note)
            m_note(what);
    }

    TranscriberScript m_script;
    std::shared_ptr<Clock> m_clock;
    std::function<void(const QString &)> m_note;
    AsyncStream<TranscriptUpdate> m_stream;
    int m_starts = 0;
    int m_sends = 0;
    QByteArray m_audio;
    int m_ends = 0;
    int m_abandons = 0;
};

// Makes one scripted transcriber per dictation from the scripts queued, the fallback once they
// run out, and keeps every one it made. It outlives whatever it makes transcribers for.
class ScriptedTranscribers {
public:
    explicit ScriptedTranscribers(std::shared_ptr<Clock> clock = {})
        : m_clock(std::move(clock))
    {
    }

    std::deque<TranscriberScript> scripts;
    TranscriberScript fallback;
    // Hears every call of every transcriber, with its number (from 1).
    std::function<void(int, const QString &)> note;

    // The next transcriber, with the next script.
    std::shared_ptr<ScriptedTranscriber> make()
    {
        TranscriberScript script = fallback;
        if (!scripts.empty()) {
            script = std::move(scripts.front());
            scripts.pop_front();
        }
        return make(std::move(script));
    }
    std::shared_ptr<ScriptedTranscriber> make(TranscriberScript script)
    {
        const int number = count() + 1;
        std::function<void(const QString &)> heard;
        if (note)
            heard = [this, number](const QString &what) { note(number, what); };
        m_made.push_back(
            std::make_shared<ScriptedTranscriber>(std::move(script), m_clock, std::move(heard)));
        return m_made.back();
    }
    // What an application's options take; it keeps the request each transcriber was made for.
    std::function<std::shared_ptr<TranscriptionService>(const SessionRequest &)> factory()
    {
        return [this](const SessionRequest &request) -> std::shared_ptr<TranscriptionService> {
            requests.push_back(request);
            return make();
        };
    }
    // The request each transcriber made through factory() was made for, in order.
    std::vector<SessionRequest> requests;

    int count() const { return int(m_made.size()); }
    bool empty() const { return m_made.empty(); }
    // The transcriber made `number`th, from 1.
    ScriptedTranscriber &at(int number) const { return *m_made.at(std::size_t(number - 1)); }
    ScriptedTranscriber &last() const { return *m_made.back(); }
    // The `number`th as shared, for a test that watches when it goes.
    std::shared_ptr<ScriptedTranscriber> shared(int number) const
    {
        return m_made.at(std::size_t(number - 1));
    }
    // Sessions opened by all of them.
    int sessionsStarted() const
    {
        int started = 0;
        for (const auto &made : m_made)
            started += made->starts();
        return started;
    }
    void forget() { m_made.clear(); }

private:
    std::shared_ptr<Clock> m_clock;
    std::vector<std::shared_ptr<ScriptedTranscriber>> m_made;
};

} // namespace Quillora::Tests
