#pragma once

#include "SoundPlayer.h"

#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>

#include <memory>

class QSoundEffect;

namespace Quillora {

// Each distinct sound is written once to a private folder and kept ready in its own player.
class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;

    Availability availability() const override;
    ActionResult play(const QByteArray &wav, float volume) override;

private:
    QTemporaryDir m_folder;
    QHash<QByteArray, std::shared_ptr<QSoundEffect>> m_effects;
};

} // namespace Quillora
