#pragma once

#include "SoundPlayer.h"
#include "linux/Pulse/PulseConnection.h"

#include <QtCore/QByteArray>

#include <list>
#include <memory>

namespace Quillora {

// Plays short sounds on the sound server's default output, each as a stream of its own that is
// written whole and drained. The toolkit's sound effect stays silent for sounds this short; a
// drained stream is played to its end however short it is. A server that starts late or restarts
// is reached again at the next sound.
class PulseSoundPlayer final : public SoundPlayer {
public:
    PulseSoundPlayer();
    ~PulseSoundPlayer() override;

    Availability availability() const override;
    ActionResult play(const QByteArray &wav, float volume) override;

    // Sounds still being played (for tests).
    int playing() const;

private:
    struct Playing;

    // Reached, or reached again after letting go of the streams of a lost connection.
    bool connect() const;
    // With the lock held: releases the streams that have ended.
    void forgetFinished() const;
    void releaseAll() const;

    mutable Internal::PulseConnection m_connection;
    mutable std::list<std::unique_ptr<Playing>> m_playing;
};

} // namespace Quillora
