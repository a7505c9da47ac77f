#pragma once

#include "KeyEventSource.h"
#include "KeystrokePoster.h"
#include "X11KeyMap.h"
#include "X11ServerTime.h"

#include <QtCore/QByteArray>

#include <atomic>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <utility>

namespace Quillora {

// Global keys on an X11 display. XRecord, on connections of its own, observes every key down and
// up; the keys the rules may swallow are grabbed with a synchronous passive grab, and each grabbed
// press is either kept from the front application or replayed to it, as the handler decided for
// that very event.
//
// A key is grabbed with any modifiers where it can be. Where another client (the window manager,
// a launcher) already grabbed it with some modifiers, it is grabbed with every other combination,
// so the plain key stays ours while the other client keeps its own combination; a key another
// client holds with every combination is heard only (listenOnlyKeys()).
class X11KeyTap final : public KeyEventSource {
    Q_OBJECT

public:
    // An empty display name means $DISPLAY.
    explicit X11KeyTap(QByteArray displayName = {}, QObject *parent = nullptr);
    ~X11KeyTap() override;

    // Reachable display with the XRecord extension.
    Availability availability() const override;
    ActionResult start() override;
    void stop() override;
    bool isLive() const { return m_live.load(); }
    bool canSuppress() const override { return m_canSuppress.load(); }
    void setSwallowableKeys(const KeyCodeSet &keycodes) override;
    KeyCodeSet listenOnlyKeys() const override { return m_listenOnly; }
    KeyCodeSet heldKeys() const override;

    // How long a grabbed press waits for the handler before it is replayed unswallowed (unless
    // the handler is judging that very press by then: its answer is a moment away).
    static constexpr int decisionTimeoutMs = 500;

    // Called on the recording thread with the server's timestamp of the key; public for the C
    // callback only.
    void recorded(unsigned xKeycode, bool down, unsigned modifiers, std::uint32_t serverMs);
    // Called on the recording thread when the server began the recording.
    void recordingStarted();
    // Called on the recording thread once the server began the recording or refused it.
    void recordingSettled();

private:
    void recordLoop();
    void grabLoop();
    void applyGrabs();
    // Interrupts the grab thread's wait, so it applies new grabs or sees that it must stop.
    void wakeGrabLoop();
    // The grabs the swallowable keys need on this display's key map.
    void translateSwallowableKeys();
    void decide(unsigned xKeycode, RawKeyEvent event, unsigned modifiers, std::uint32_t serverMs);
    // The answer for the grabbed press of the key at this server time; none when the press is to
    // be replayed without one.
    std::optional<bool> awaitDecision(unsigned xKeycode, std::uint32_t serverMs);
    // Whether a press of the key with these modifiers (the core state's low 8 bits) activates our
    // grab. Under m_lock.
    bool isGrabbedLocked(unsigned xKeycode, unsigned modifiers) const;
    // The owner's thread: the display keys no combination of which could be grabbed.
    void noteRefusedKeys(const std::set<unsigned> &xKeycodes);

    QByteArray m_displayName;
    X11::KeyMap m_keyMap;
    Availability m_availability;
    Display *m_control = nullptr;
    Display *m_data = nullptr;
    Display *m_grab = nullptr;
    unsigned long m_context = 0;
    std::thread m_recordThread;
    std::thread m_grabThread;
    std::atomic<bool> m_live { false };
    std::atomic<bool> m_canSuppress { false };
    std::atomic<bool> m_running { false };
    // An eventfd the grab thread waits on beside the X connection.
    int m_wake = -1;

    // The owner's thread only: the keys as the rules name them, kept so they can be grabbed once
    // the display's key map is known.
    KeyCodeSet m_swallowable;
    // Recording thread only.
    std::set<unsigned> m_held;
    // Recording thread only, set before it starts: where the keys' server times lie on the
    // events' clock.
    X11::ServerTime m_serverTime;
    std::shared_ptr<Clock> m_stampClock;
    // The owner's thread only: keys whose current press was swallowed.
    std::set<unsigned> m_swallowedHolds;
    // The owner's thread only: the display keys held by others with every combination, and the
    // swallowable keys they make listen-only.
    std::set<unsigned> m_refused;
    KeyCodeSet m_listenOnly;

    std::mutex m_lock;
    std::condition_variable m_decided;
    // Under m_lock: the recording thread's enable has been answered since the start.
    bool m_recordSettled = false;
    std::condition_variable m_recordSettledChanged;
    // Under m_lock. A grabbed press is known by its key and its server time, the same on the
    // recording and the grab connection: each answer names the press it answers, so an answer
    // that came too late for its press is never taken for the next one.
    struct Answer {
        std::uint32_t serverMs = 0;
        bool swallow = false;
    };
    std::map<unsigned, std::deque<Answer>> m_pressDecisions;
    // Under m_lock: the grabbed presses the grab thread stopped waiting for and replayed, by key,
    // until the handler hears of them.
    std::map<unsigned, std::deque<std::uint32_t>> m_letThrough;
    // Under m_lock: the press the handler is judging right now; the grab waits for its answer.
    std::optional<std::pair<unsigned, std::uint32_t>> m_deciding;
    std::set<unsigned> m_wantedGrabs;
    // For each grabbed display key, the modifier combinations (the core state's low 8 bits) whose
    // presses reach our grab.
    std::map<unsigned, std::bitset<256>> m_activeGrabs;
    bool m_grabsDirty = false;
};

// Posts keys through XTest on a connection of its own, flushed at once so the keys arrive now.
class X11KeystrokePoster final : public KeystrokePoster {
public:
    explicit X11KeystrokePoster(QByteArray displayName = {});
    ~X11KeystrokePoster() override;
    Availability availability() const override;
    bool isAvailable() const { return m_display != nullptr && m_hasXTest; }
    ActionResult post(KeyCode keycode, const std::vector<KeyCode> &modifiers = {}) override;
    // One key down or up, for callers that hold keys themselves.
    bool press(KeyCode keycode, bool down);

private:
    Display *m_display = nullptr;
    bool m_hasXTest = false;
    X11::KeyMap m_keyMap;
};

} // namespace Quillora
