#pragma once

#include "Results.h"

#include <QtCore/QByteArray>

namespace Quillora {

// Plays short sounds (the dictation chimes) without waiting for them to end. A sound started
// while the same one still plays starts again from the beginning.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual Availability availability() const = 0;
    // `wav` is a complete WAV file; `volume` from 0 to 1. failed when the sound cannot be made.
    virtual ActionResult play(const QByteArray &wav, float volume) = 0;
};

} // namespace Quillora
