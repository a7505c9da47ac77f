#pragma once

#include "Base/Clock.h"
#include "Language/SpokenLanguage.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace Quillora {

// Whether the on-device recogniser can listen in a language.
enum class SpeechAssetState { installed, unsupported, notInstalled, installing, stalled };

namespace SpeechAssetTexts {
QString headline(SpeechAssetState state, const SpokenLanguage &language);
QString notice(SpeechAssetState state, const SpokenLanguage &language);
} // namespace SpeechAssetTexts

// What the recogniser backend says about a language tag.
class SpeechModelSource {
public:
    virtual ~SpeechModelSource();
    // A recogniser exists for the tag at all.
    virtual bool hasRecognizer(const QString &tag) const = 0;
    // Its model is on this machine and recognises without the network.
    virtual bool supportsOnDevice(const QString &tag) const = 0;
    // Asks the system to fetch the model; answers at once. Backends that cannot fetch anything
    // do nothing, and the state then reads installing and later stalled, which is the truth.
    virtual void requestDownload(const QString &tag) = 0;
};

// Per language and per run: whether the model is here, and whether and when it was asked for.
// Safe to call from any thread; the model source is never called under the lock.
class SpeechAssetCatalog final {
public:
    static constexpr double requestPeriod = 180.0;

    SpeechAssetCatalog(std::shared_ptr<SpeechModelSource> source, std::shared_ptr<Clock> clock);

    SpeechAssetState state(const SpokenLanguage &language);
    // Asks for the model at most once per period per language.
    void requestInstall(const SpokenLanguage &language);

    // The check a dictation makes before it uses the recogniser: installed lets it start; a
    // missing or stalled model is asked for and the answer is installing.
    SpeechAssetState prepare(const SpokenLanguage &language);

private:
    std::shared_ptr<SpeechModelSource> m_source;
    std::shared_ptr<Clock> m_clock;
    std::mutex m_lock;
    QSet<QString> m_installed;
    std::map<QString, double> m_requestedAt;
};

} // namespace Quillora
