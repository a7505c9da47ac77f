/*
 * Plays WAV data through QSoundEffect, which loads from a URL, so the bytes first go to a file in
 * a temporary folder. play() finds the effect by a hash of the content, creates it on first use,
 * and drops it when it is in error so that the next call builds it anew.
 */
#include "QtSoundPlayer.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QSoundEffect>

using namespace Qt::StringLiterals;

namespace Quillora {

QtSoundPlayer::QtSoundPlayer() = default;
QtSoundPlayer::~QtSoundPlayer() = default;

Availability QtSoundPlayer::availability() const
{
    if (!m_folder.isValid())
        return Availability::no(u"There is no folder to keep the sounds in."_s);
    if (QMediaDevices::audioOutputs().isEmpty())
        return Availability::no(u"No audio output device is available."_s);
    return Availability::yes();
}

ActionResult QtSoundPlayer::play(const QByteArray &wav, float volume)
{
    if (!m_folder.isValid() || wav.isEmpty())
        return ActionResult::failed;
    // The hash names both the map entry and the file, so equal bytes share one effect.
    const QByteArray key = QCryptographicHash::hash(wav, QCryptographicHash::Sha256).toHex();
    auto effect = m_effects.value(key);
    if (!effect) {
        const QString path = m_folder.filePath(QString::fromLatin1(key) + u".wav"_s);
        QFile file(path);
        // A short write counts as failure, and nothing is stored, so the next call writes the file
        // again.
        if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
            return ActionResult::failed;
        file.close();
        // The output is named: the toolkit's idea of the default need not follow the server's.
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        effect = output.isNull() ? std::make_shared<QSoundEffect>()
                                 : std::make_shared<QSoundEffect>(output);
        effect->setSource(QUrl::fromLocalFile(path));
        m_effects.insert(key, effect);
    }
    if (effect->status() == QSoundEffect::Error) {
        // Made before the sound server was ready: made again next time.
        m_effects.remove(key);
        return ActionResult::retry;
    }
    effect->setVolume(volume);
    // Stopped first so that a repeated sound starts from its beginning.
    if (effect->isPlaying())
        effect->stop();
    effect->play();
    return ActionResult::ok;
}

} // namespace Quillora
