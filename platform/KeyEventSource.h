#pragma once

#include "Shortcuts/KeyRef.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

namespace Quillora {

// Whether a capability works here, and if not, why (shown to the user as it is).
struct PlatformAvailability {
    bool available = false;
    QString reason;
    static PlatformAvailability yes() { return { true, {} }; }
    static PlatformAvailability no(QString why) { return { false, std::move(why) }; }
};

// One key going down or up anywhere in the session, in the key codes the rules use.
struct RawKeyInput {
    KeyCode keycode = 0;
    bool down = true;
    bool isRepeat = false;
    // Seconds of the source's monotonic clock.
    double time = 0;
};

// Every key down and up in the login session, whichever application is in front. The handler is
// called on the thread that owns the source, one event at a time in order, and answers at once
// whether the event should be swallowed; only keys named swallowable can be, and only while
// canSuppress() is true.
class KeyEventSource : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<bool(const RawKeyInput &)>;

    using QObject::QObject;
    ~KeyEventSource() override;

    virtual PlatformAvailability start() = 0;
    virtual void stop() = 0;
    virtual bool isLive() const = 0;
    virtual bool canSuppress() const = 0;
    virtual void setSwallowableKeys(const KeyCodeSet &keycodes) = 0;

    void setHandler(Handler handler) { m_handler = std::move(handler); }

protected:
    bool deliver(const RawKeyInput &event) { return m_handler ? m_handler(event) : false; }

private:
    Handler m_handler;
};

// Posts key presses into the front application, as if typed.
class KeystrokePoster {
public:
    virtual ~KeystrokePoster();
    // Presses the modifiers, taps the key and releases the modifiers in reverse order. False when
    // a key has no place on this keyboard or the display refused.
    virtual bool post(KeyCode keycode, const std::vector<KeyCode> &modifiers = {}) = 0;
};

} // namespace Quillora
