#pragma once

#include "Base/Clock.h"
#include "Base/NotNull.h"
#include "Hotkeys/RawKeyEvent.h"
#include "Results.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace Quillora {

// Every key down and up of the desktop session, reported raw. The handler answers at once, on the
// main thread, whether the event is swallowed (kept from the focused application); swallowing only
// works for keys announced with setSwallowableKeys(), only while canSuppress() holds, and never for
// the listen-only keys (another application holds them). A press the source could not wait for
// any longer (the main thread was busy) has already reached the focused application: it arrives
// marked `letThrough`, and the answer to it changes nothing. Changes of the source itself arrive
// as signals.
class KeyEventSource : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<bool(const RawKeyEvent &event)>;

    using QObject::QObject;

    virtual Availability availability() const = 0;
    // Whether a swallowed key is really kept from the focused application.
    virtual bool canSuppress() const = 0;
    // The keys the handler may ask to swallow (a grab needs to know them beforehand).
    virtual void setSwallowableKeys(const KeyCodeSet &keys) = 0;
    // Of the swallowable keys, those the source can only hear: another application holds them,
    // so they reach it (or the focused application) whatever the handler answers. Each key is on
    // its own: one key held elsewhere leaves the others swallowable.
    virtual KeyCodeSet listenOnlyKeys() const { return {}; }
    // The keys held down at this moment, as the display server knows them (not a toolkit's
    // modifier state, which misses AltGr on many layouts); empty while the source is not running.
    virtual KeyCodeSet heldKeys() const { return {}; }
    // Starts reporting; a source that cannot start says whether trying again may help.
    virtual ActionResult start() = 0;
    virtual void stop() = 0;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // The clock the events' times are on (the receiver's), set before start(). A source that
    // knows when each key was pressed places it on this clock; its uptime may be read from the
    // source's own threads.
    void setClock(SharedNotNull<Clock> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    // The source stopped or resumed delivering events (the session locked, the grab was lost).
    void livenessChanged(bool live);
    void canSuppressChanged(bool canSuppress);
    void listenOnlyKeysChanged(const Quillora::KeyCodeSet &keys);

protected:
    // Hands one event to the handler; unhandled events are never swallowed.
    bool deliver(const RawKeyEvent &event) { return m_handler ? m_handler(event) : false; }
    // The events' clock; the system's until one is set.
    const std::shared_ptr<Clock> &clock() const { return m_clock; }

private:
    Handler m_handler;
    SharedNotNull<Clock> m_clock = Clock::system();
};

} // namespace Quillora
