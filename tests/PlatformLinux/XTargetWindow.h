#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

namespace Quillora::Tests {

// A plain focused X window of our own that notes the keys an application would have typed.
class XTargetWindow final {
public:
    explicit XTargetWindow(const QByteArray &display);
    ~XTargetWindow();
    XTargetWindow(const XTargetWindow &) = delete;
    XTargetWindow &operator=(const XTargetWindow &) = delete;

    // The keys received so far, as key symbol names with an arrow for press or release.
    QStringList typed();

private:
    void *m_display = nullptr;
    unsigned long m_window = 0;
    QStringList m_typed;
};

// Another client of the display with passive key grabs of its own (a launcher, a second hotkey
// daemon); it notes the presses its grabs take.
class XOtherGrabber final {
public:
    static constexpr unsigned anyModifier = 1U << 15;
    static constexpr unsigned superModifier = 1U << 6; // Mod4

    explicit XOtherGrabber(const QByteArray &display);
    ~XOtherGrabber();
    XOtherGrabber(const XOtherGrabber &) = delete;
    XOtherGrabber &operator=(const XOtherGrabber &) = delete;

    // Grabs the key of the named key symbol with these modifiers; false when the display has no
    // such key.
    bool grab(const char *keysymName, unsigned modifiers);
    void releaseAll();
    // The presses and releases its grabs received, as key symbol names with an arrow.
    QStringList received();

private:
    void *m_display = nullptr;
    QStringList m_received;
};

} // namespace Quillora::Tests
