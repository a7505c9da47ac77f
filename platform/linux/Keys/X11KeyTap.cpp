#include "X11KeyTap.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QMetaObject>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>

#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

Display *openDisplay(const QByteArray &name)
{
    static std::once_flag threads;
    std::call_once(threads, [] { XInitThreads(); });
    return XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
}

// The serials of the grab requests the server refused on the calling thread's connection, while
// that thread collects them. Xlib calls the error handler on the thread that reads the reply.
thread_local std::set<unsigned long> *refusedGrabs = nullptr;

int noteGrabError(Display *, XErrorEvent *error)
{
    if (refusedGrabs && error->error_code == BadAccess && error->request_code == X_GrabKey)
        refusedGrabs->insert(error->serial);
    return 0;
}

// Modifier combinations are the low 8 bits of the core state (Shift, Lock, Control, Mod1-Mod5).
constexpr unsigned modifierCombinations = 256;

// The answers and let-through presses kept per key; more are never outstanding in practice.
constexpr std::size_t keptPerKey = 64;

// Whether server time `a` comes before `b`; the server's millisecond clock wraps after 49 days.
bool earlier(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b) < 0;
}

void recordCallback(XPointer closure, XRecordInterceptData *data)
{
    auto *tap = reinterpret_cast<X11KeyTap *>(closure);
    if (data->category == XRecordStartOfData)
        tap->recordingStarted();
    if (data->category == XRecordFromServer && data->data) {
        const auto *event = reinterpret_cast<const xEvent *>(data->data);
        const int type = event->u.u.type & 0x7F;
        if (type == KeyPress || type == KeyRelease)
            tap->recorded(event->u.u.detail, type == KeyPress,
                          event->u.keyButtonPointer.state & (modifierCombinations - 1),
                          event->u.keyButtonPointer.time);
    }
    XRecordFreeData(data);
}

} // namespace

X11KeyTap::X11KeyTap(QByteArray displayName, QObject *parent)
    : KeyEventSource(parent)
    , m_displayName(std::move(displayName))
{
    Display *display = openDisplay(m_displayName);
    if (!display) {
        m_availability = Availability::no(
            u"No X display is reachable, so keys pressed in other applications cannot be seen."_s);
        return;
    }
    int major = 0;
    int minor = 0;
    m_availability = XRecordQueryVersion(display, &major, &minor)
        ? Availability::yes()
        : Availability::no(u"The display has no XRecord extension, so keys pressed in other "
                           u"applications cannot be seen."_s);
    XCloseDisplay(display);
}

Availability X11KeyTap::availability() const
{
    return m_availability;
}

X11KeyTap::~X11KeyTap()
{
    stop();
}

ActionResult X11KeyTap::start()
{
    if (m_running)
        return ActionResult::ok;
    if (!m_availability.available)
        return ActionResult::failed;
    m_control = openDisplay(m_displayName);
    if (!m_control)
        return ActionResult::retry;
    m_data = openDisplay(m_displayName);
    m_grab = openDisplay(m_displayName);
    if (!m_data || !m_grab) {
        stop();
        return ActionResult::retry;
    }
    m_keyMap.load(m_control);
    // Keys announced before the start could not be turned into the display's codes yet.
    translateSwallowableKeys();

    XRecordRange *range = XRecordAllocRange();
    range->device_events.first = KeyPress;
    range->device_events.last = KeyRelease;
    XRecordClientSpec clients = XRecordAllClients;
    m_context = XRecordCreateContext(m_control, 0, &clients, 1, &range, 1);
    XFree(range);
    if (!m_context) {
        stop();
        return ActionResult::failed;
    }
    XSync(m_control, False);
    m_stampClock = clock();
    m_serverTime = {};

    // Without it the grab loop would have to wake on a timer to notice new keys and stop().
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    {
        std::lock_guard guard(m_lock);
        m_recordSettled = false;
    }
    m_running = true;
    m_recordThread = std::thread([this] { recordLoop(); });
    m_grabThread = std::thread([this] { grabLoop(); });
    // A key pressed before the server began the recording would go unheard: the application
    // says it listens only once it does. The server always answers the enable, however busy the
    // machine is (a refusal settles it too).
    {
        std::unique_lock guard(m_lock);
        m_recordSettledChanged.wait(guard, [this] { return m_recordSettled; });
    }
    m_live = true;
    // Swallowing works on this display; which keys it works for the grabs say, key by key.
    m_canSuppress = true;
    Q_EMIT livenessChanged(true);
    return ActionResult::ok;
}

KeyCodeSet X11KeyTap::heldKeys() const
{
    if (!m_control)
        return {};
    char keys[32] = {};
    XQueryKeymap(m_control, keys);
    KeyCodeSet held;
    for (unsigned xKeycode = 8; xKeycode < 256; ++xKeycode) {
        if (!(keys[xKeycode / 8] & (1 << (xKeycode % 8))))
            continue;
        if (const std::optional<KeyCode> rule = m_keyMap.toRuleCode(xKeycode))
            held.insert(*rule);
    }
    return held;
}

void X11KeyTap::stop()
{
    const bool wasRunning = m_running.exchange(false);
    if (wasRunning && m_control && m_context) {
        // A disable the server sees before the recording thread's enable does nothing, and the
        // enable then records, and blocks that thread, for ever: it waits for the enable's answer.
        {
            std::unique_lock guard(m_lock);
            m_recordSettledChanged.wait(guard, [this] { return m_recordSettled; });
        }
        XRecordDisableContext(m_control, m_context);
        XSync(m_control, False);
    }
    m_decided.notify_all();
    wakeGrabLoop();
    if (m_recordThread.joinable())
        m_recordThread.join();
    if (m_grabThread.joinable())
        m_grabThread.join();
    if (m_wake >= 0) {
        ::close(m_wake);
        m_wake = -1;
    }
    if (m_control && m_context) {
        XRecordFreeContext(m_control, m_context);
        m_context = 0;
    }
    for (Display **display : { &m_grab, &m_data, &m_control }) {
        if (*display) {
            XCloseDisplay(*display);
            *display = nullptr;
        }
    }
    const bool wasLive = m_live.exchange(false);
    m_canSuppress = false;
    m_held.clear();
    m_swallowedHolds.clear();
    noteRefusedKeys({});
    if (wasLive)
        Q_EMIT livenessChanged(false);
    std::lock_guard guard(m_lock);
    m_activeGrabs.clear();
    m_pressDecisions.clear();
    m_letThrough.clear();
    m_deciding.reset();
}

void X11KeyTap::setSwallowableKeys(const KeyCodeSet &keycodes)
{
    m_swallowable = keycodes;
    translateSwallowableKeys();
}

void X11KeyTap::translateSwallowableKeys()
{
    std::set<unsigned> wanted;
    for (KeyCode code : m_swallowable) {
        for (unsigned x : m_keyMap.toXKeycodes(code))
            wanted.insert(x);
    }
    {
        std::lock_guard guard(m_lock);
        m_wantedGrabs = std::move(wanted);
        m_grabsDirty = true;
    }
    // The refused display keys stay as they are until the grabs are tried again; the keys they
    // make listen-only follow the new set at once.
    noteRefusedKeys(std::set<unsigned>(m_refused));
    wakeGrabLoop();
}

void X11KeyTap::noteRefusedKeys(const std::set<unsigned> &xKeycodes)
{
    m_refused = xKeycodes;
    KeyCodeSet listenOnly;
    for (KeyCode code : m_swallowable) {
        for (unsigned x : m_keyMap.toXKeycodes(code)) {
            if (m_refused.count(x))
                listenOnly.insert(code);
        }
    }
    if (listenOnly == m_listenOnly)
        return;
    m_listenOnly = std::move(listenOnly);
    Q_EMIT listenOnlyKeysChanged(m_listenOnly);
}

void X11KeyTap::wakeGrabLoop()
{
    if (m_wake < 0)
        return;
    const std::uint64_t one = 1;
    // A full counter already means a wake-up is pending, which is all that is needed.
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void X11KeyTap::recordLoop()
{
    // Blocks until the context is disabled from the control connection.
    XRecordEnableContext(m_data, m_context, recordCallback, reinterpret_cast<XPointer>(this));
    // Refused, it returns at once, without a start of the recording.
    recordingSettled();
}

void X11KeyTap::recordingStarted()
{
    // A key already down when the recording began was pressed unheard, and its release would
    // come alone: a double tap begun a moment before would lose its first press. Each is heard as
    // pressed now, before any key the recording brings, and as already let through (it reached
    // the focused application). A key pressed after the start is recorded as well, and is then
    // heard as a repeat of this press.
    char keys[32] = {};
    XQueryKeymap(m_control, keys);
    const double now = m_stampClock->uptime();
    for (unsigned xKeycode = 8; xKeycode < 256; ++xKeycode) {
        if (!(keys[xKeycode / 8] & (1 << (xKeycode % 8))) || !m_held.insert(xKeycode).second)
            continue;
        const auto rule = m_keyMap.toRuleCode(xKeycode);
        if (!rule)
            continue;
        RawKeyEvent event { *rule, RawKeyEvent::Phase::down, now, false };
        event.letThrough = true;
        QMetaObject::invokeMethod(
            this, [this, xKeycode, event] { decide(xKeycode, event, 0, 0); }, Qt::QueuedConnection);
    }
    recordingSettled();
}

void X11KeyTap::recordingSettled()
{
    {
        std::lock_guard guard(m_lock);
        m_recordSettled = true;
    }
    m_recordSettledChanged.notify_all();
}

void X11KeyTap::recorded(unsigned xKeycode, bool down, unsigned modifiers, std::uint32_t serverMs)
{
    // The key's own time, however long it then waits for the owner's thread.
    const double time = m_serverTime.map(serverMs, m_stampClock->uptime());
    const auto rule = m_keyMap.toRuleCode(xKeycode);
    bool isRepeat = false;
    if (down) {
        isRepeat = !m_held.insert(xKeycode).second;
    } else {
        m_held.erase(xKeycode);
    }
    if (!rule)
        return;
    const RawKeyEvent event { *rule, down ? RawKeyEvent::Phase::down : RawKeyEvent::Phase::up, time,
                              isRepeat };
    // The handler lives with the source's owner; the grabbed press waits for its answer.
    QMetaObject::invokeMethod(
        this,
        [this, xKeycode, event, modifiers, serverMs] {
            decide(xKeycode, event, modifiers, serverMs);
        },
        Qt::QueuedConnection);
}

bool X11KeyTap::isGrabbedLocked(unsigned xKeycode, unsigned modifiers) const
{
    const auto grab = m_activeGrabs.find(xKeycode);
    return grab != m_activeGrabs.end() && grab->second.test(modifiers % modifierCombinations);
}

void X11KeyTap::decide(unsigned xKeycode, RawKeyEvent event, unsigned modifiers,
                       std::uint32_t serverMs)
{
    const bool down = event.phase == RawKeyEvent::Phase::down;
    // The repeats of a swallowed press go to the grab that is still active; they freeze
    // nothing and need no answer. Every other press of a grabbed key does.
    const bool heldBySwallow = event.isRepeat && m_swallowedHolds.count(xKeycode);
    bool grabbed = false;
    {
        std::lock_guard guard(m_lock);
        grabbed = isGrabbedLocked(xKeycode, modifiers);
        // A press heard as let through from the start waits for no answer.
        if (down && grabbed && !heldBySwallow && !event.letThrough) {
            // A press the grab stopped waiting for already reached the focused window: the
            // handler hears that it did, and nobody waits for its answer.
            auto &replayed = m_letThrough[xKeycode];
            while (!replayed.empty() && earlier(replayed.front(), serverMs))
                replayed.pop_front();
            event.letThrough = !replayed.empty() && replayed.front() == serverMs;
            if (event.letThrough)
                replayed.pop_front();
            else
                m_deciding = std::pair(xKeycode, serverMs);
        }
    }
    const bool asked = deliver(event);
    // A press with a combination another client holds goes to that client: it is only heard.
    const bool swallow = asked && grabbed && m_canSuppress && !event.letThrough;
    if (!down) {
        m_swallowedHolds.erase(xKeycode);
        return;
    }
    if (heldBySwallow)
        return;
    if (!event.isRepeat) {
        if (swallow)
            m_swallowedHolds.insert(xKeycode);
        else
            m_swallowedHolds.erase(xKeycode);
    }
    if (!grabbed || event.letThrough)
        return;
    std::lock_guard guard(m_lock);
    m_deciding.reset();
    // Every press of a grabbed key reaches the grab too, in the same order: the answers queue up
    // per key and the grab takes the one that names its press.
    auto &queue = m_pressDecisions[xKeycode];
    queue.push_back({ serverMs, swallow });
    while (queue.size() > keptPerKey)
        queue.pop_front();
    m_decided.notify_all();
}

std::optional<bool> X11KeyTap::awaitDecision(unsigned xKeycode, std::uint32_t serverMs)
{
    std::unique_lock guard(m_lock);
    auto &queue = m_pressDecisions[xKeycode];
    // Answers for earlier presses came too late for them: those presses were replayed.
    const auto answered = [&] {
        while (!queue.empty() && earlier(queue.front().serverMs, serverMs))
            queue.pop_front();
        return !m_running || !queue.empty();
    };
    const auto judgedNow = [&] { return m_deciding == std::pair(xKeycode, serverMs); };
    if (!m_decided.wait_for(guard, std::chrono::milliseconds(decisionTimeoutMs), answered)) {
        if (!judgedNow()) {
            // Replayed unanswered: its answer, when it comes, must find it let through.
            auto &replayed = m_letThrough[xKeycode];
            replayed.push_back(serverMs);
            while (replayed.size() > keptPerKey)
                replayed.pop_front();
            return std::nullopt;
        }
        m_decided.wait(guard, [&] { return answered() || !judgedNow(); });
    }
    // An answer for a later press means this one was judged without one (the handler did not
    // take it for grabbed): it is replayed.
    if (queue.empty() || queue.front().serverMs != serverMs)
        return std::nullopt;
    const bool swallow = queue.front().swallow;
    queue.pop_front();
    return swallow;
}

void X11KeyTap::applyGrabs()
{
    std::set<unsigned> wanted;
    std::set<unsigned> active;
    {
        std::lock_guard guard(m_lock);
        if (!m_grabsDirty)
            return;
        m_grabsDirty = false;
        wanted = m_wantedGrabs;
        for (const auto &[code, combinations] : m_activeGrabs)
            active.insert(code);
    }
    const Window root = DefaultRootWindow(m_grab);
    for (unsigned code : active) {
        if (!wanted.count(code))
            XUngrabKey(m_grab, static_cast<int>(code), AnyModifier, root);
    }
    std::set<unsigned long> refused;
    refusedGrabs = &refused;
    auto *previous = XSetErrorHandler(noteGrabError);
    // Sync grabs that the server refuses with BadAccess; answers the serial of each request.
    const auto grab = [&](unsigned code, unsigned modifiers) {
        const unsigned long serial = NextRequest(m_grab);
        XGrabKey(m_grab, static_cast<int>(code), modifiers, root, False, GrabModeAsync,
                 GrabModeSync);
        return serial;
    };
    // Any modifier first, so Caps Lock and Num Lock never let a bound key slip through. A
    // refused AnyModifier grab establishes nothing at all.
    std::map<unsigned, unsigned long> anySerials;
    for (unsigned code : wanted)
        anySerials[code] = grab(code, AnyModifier);
    XSync(m_grab, False);
    std::map<unsigned, std::bitset<modifierCombinations>> granted;
    std::map<unsigned long, std::pair<unsigned, unsigned>> comboSerials;
    for (const auto &[code, serial] : anySerials) {
        if (!refused.count(serial)) {
            granted[code].set();
            continue;
        }
        // Someone else holds some combination of this key: take every other one.
        for (unsigned modifiers = 0; modifiers < modifierCombinations; ++modifiers)
            comboSerials[grab(code, modifiers)] = { code, modifiers };
    }
    XSync(m_grab, False);
    for (const auto &[serial, combination] : comboSerials) {
        if (!refused.count(serial))
            granted[combination.first].set(combination.second);
    }
    XSetErrorHandler(previous);
    refusedGrabs = nullptr;
    XSelectInput(m_grab, root, NoEventMask);
    XFlush(m_grab);

    std::set<unsigned> heldElsewhere;
    for (unsigned code : wanted) {
        if (!granted.count(code) || granted[code].none())
            heldElsewhere.insert(code);
    }
    std::erase_if(granted, [](const auto &entry) { return entry.second.none(); });
    {
        std::lock_guard guard(m_lock);
        m_activeGrabs = std::move(granted);
        m_pressDecisions.clear();
    }
    QMetaObject::invokeMethod(
        this,
        [this, heldElsewhere] {
            if (m_running)
                noteRefusedKeys(heldElsewhere);
        },
        Qt::QueuedConnection);
}

void X11KeyTap::grabLoop()
{
    const int fd = ConnectionNumber(m_grab);
    std::set<unsigned> heldByGrab;
    while (m_running) {
        applyGrabs();
        while (m_running && XPending(m_grab) > 0) {
            XEvent event;
            XNextEvent(m_grab, &event);
            if (event.type != KeyPress && event.type != KeyRelease)
                continue;
            const unsigned code = event.xkey.keycode;
            if (event.type != KeyPress) {
                // Releases need no answer: nothing is frozen for them. A swallowed key's grab
                // ends with its release.
                heldByGrab.erase(code);
                continue;
            }
            if (heldByGrab.count(code))
                continue; // a repeat inside the active grab: swallowed with its press
            bool grabbed = false;
            {
                std::lock_guard guard(m_lock);
                grabbed = isGrabbedLocked(code, event.xkey.state);
            }
            // Other keys reach us only while a swallowed key holds the keyboard; nobody decides
            // about them.
            const std::optional<bool> swallow = grabbed
                ? awaitDecision(code, static_cast<std::uint32_t>(event.xkey.time))
                : std::optional<bool>(true);
            if (event.type == KeyPress) {
                // Replayed, the press reaches the focused window as if nobody had grabbed it.
                XAllowEvents(m_grab, swallow.value_or(false) ? AsyncKeyboard : ReplayKeyboard,
                             event.xkey.time);
                if (grabbed && swallow.value_or(false))
                    heldByGrab.insert(code);
                XFlush(m_grab);
            }
        }
        // At rest the thread sleeps until the server has an event or the owner has news for it;
        // only without a wake-up descriptor does it look again every 20 ms.
        pollfd fds[2] = { { fd, POLLIN, 0 }, { m_wake, POLLIN, 0 } };
        const int count = m_wake >= 0 ? 2 : 1;
        if (poll(fds, count, m_wake >= 0 ? -1 : 20) > 0 && count == 2
            && (fds[1].revents & POLLIN)) {
            std::uint64_t pending = 0;
            [[maybe_unused]] const ssize_t read = ::read(m_wake, &pending, sizeof pending);
        }
    }
    XUngrabKey(m_grab, AnyKey, AnyModifier, DefaultRootWindow(m_grab));
    XSync(m_grab, False);
}

X11KeystrokePoster::X11KeystrokePoster(QByteArray displayName)
    : m_display(openDisplay(displayName))
{
    if (!m_display)
        return;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    m_hasXTest = XTestQueryExtension(m_display, &event, &error, &major, &minor);
    m_keyMap.load(m_display);
}

X11KeystrokePoster::~X11KeystrokePoster()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool X11KeystrokePoster::press(KeyCode keycode, bool down)
{
    if (!isAvailable())
        return false;
    const auto codes = m_keyMap.toXKeycodes(keycode);
    if (codes.empty())
        return false;
    XTestFakeKeyEvent(m_display, codes.front(), down ? True : False, CurrentTime);
    // Unflushed, the key would reach the server only with the next request.
    XSync(m_display, False);
    return true;
}

Availability X11KeystrokePoster::availability() const
{
    if (!m_display)
        return Availability::no(u"No X display is reachable, so keys cannot be posted."_s);
    if (!m_hasXTest)
        return Availability::no(u"The display has no XTest extension, so keys cannot be posted."_s);
    return Availability::yes();
}

ActionResult X11KeystrokePoster::post(KeyCode keycode, const std::vector<KeyCode> &modifiers)
{
    if (!isAvailable() || m_keyMap.toXKeycodes(keycode).empty())
        return ActionResult::failed;
    for (KeyCode modifier : modifiers) {
        if (m_keyMap.toXKeycodes(modifier).empty())
            return ActionResult::failed;
    }
    for (KeyCode modifier : modifiers)
        press(modifier, true);
    press(keycode, true);
    press(keycode, false);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        press(*it, false);
    return ActionResult::ok;
}

} // namespace Quillora

#include "moc_X11KeyTap.cpp"
