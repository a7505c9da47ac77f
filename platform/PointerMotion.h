#pragma once

#include "Results.h"

#include <QtCore/QObject>

#include <memory>

namespace Quillora {

// Movements of the pointer anywhere on the desktop, reported as they happen, so that nobody has
// to ask the display server where the pointer is at a fixed rate. Where the desktop cannot report
// them, start() says so and the caller samples the pointer instead.
class PointerMotion : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual Availability availability() const = 0;
    // Starts reporting; false when no movement will ever be reported.
    virtual bool start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    // The pointer moved since the last report; a burst of movements is reported once.
    void moved();
};

// The desktop's pointer movements: the X input extension's events where the display has it,
// else a source that never starts.
std::shared_ptr<PointerMotion> createPointerMotion();

} // namespace Quillora
