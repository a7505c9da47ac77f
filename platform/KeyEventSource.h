#pragma once

#include "Hotkeys/RawKeyEvent.h"
#include "Results.h"

#include <QtCore/QObject>

#include <functional>

namespace Quillora {

// Every key down and up of the desktop session, reported raw. The handler answers at once, on the
// main thread, whether the event is swallowed (kept from the focused application); swallowing only
// works for keys announced with setSwallowableKeys() and only while canSuppress() holds. Changes of
// the source itself arrive as signals.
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
    // Starts reporting; a source that cannot start says whether trying again may help.
    virtual ActionResult start() = 0;
    virtual void stop() = 0;

    void setHandler(Handler handler) { m_handler = std::move(handler); }

Q_SIGNALS:
    // The source stopped or resumed delivering events (the session locked, the grab was lost).
    void livenessChanged(bool live);
    void canSuppressChanged(bool canSuppress);

protected:
    // Hands one event to the handler; unhandled events are never swallowed.
    bool deliver(const RawKeyEvent &event) { return m_handler ? m_handler(event) : false; }

private:
    Handler m_handler;
};

} // namespace Quillora
