#pragma once

#include "SoundPlayer.h"

namespace Quillora {

// Stands in where no sound can be played: the cues stay silent; nothing else is affected.
class UnavailableSoundPlayer final : public SoundPlayer {
public:
    explicit UnavailableSoundPlayer(QString reason)
        : m_reason(std::move(reason))
    {
    }
    Availability availability() const override { return Availability::no(m_reason); }
    ActionResult play(const QByteArray &, float) override { return ActionResult::failed; }

private:
    QString m_reason;
};

} // namespace Quillora
