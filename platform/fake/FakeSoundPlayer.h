/*
 * Stands in for sound output by appending each request to a list, in call order, and reporting
 * success.
 */
#pragma once

#include "SoundPlayer.h"

#include <vector>

namespace Quillora {

// Records every sound played with its volume.
class FakeSoundPlayer final : public SoundPlayer {
public:
    struct Play {
        QByteArray wav;
        float volume;
    };
    Availability availability() const override { return Availability::yes(); }
    ActionResult play(const QByteArray &wav, float volume) override
    {
        // The record holds its own QByteArray, so it keeps its content if the caller changes
        // theirs later.
        m_plays.push_back({ wav, volume });
        return ActionResult::ok;
    }
    const std::vector<Play> &plays() const { return m_plays; }

private:
    std::vector<Play> m_plays;
};

} // namespace Quillora
