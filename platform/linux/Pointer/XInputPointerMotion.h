#pragma once

#include "PointerMotion.h"

#include <QtCore/QByteArray>

#include <memory>

class QSocketNotifier;
struct _XDisplay;

namespace Quillora {

// Pointer movements on an X11 display: XInput 2 raw motion selected on the root window of a
// connection of its own, read when its socket has data. Raw events reach every client that asks,
// whichever window is under the pointer, and nothing wakes while the pointer rests.
class XInputPointerMotion final : public PointerMotion {
    Q_OBJECT

public:
    // An empty display name means $DISPLAY.
    explicit XInputPointerMotion(QByteArray displayName = {}, QObject *parent = nullptr);
    ~XInputPointerMotion() override;

    // Reachable display with XInput 2.0 or later.
    Availability availability() const override;
    bool start() override;
    void stop() override;

private:
    void readEvents();

    QByteArray m_displayName;
    Availability m_availability;
    _XDisplay *m_display = nullptr;
    int m_opcode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace Quillora
