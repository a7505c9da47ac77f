/*
 * Turns a recogniser backend's answers about a language into one of five states, and words those
 * states for the user. The catalog remembers installed tags and the time of each request, both
 * guarded by m_lock, and prepare() joins state() and requestInstall() into a single step. The lock
 * is released before each call to the source, so another thread may change the records between two
 * steps.
 */
#include "Language/SpeechAssets.h"

using namespace Qt::StringLiterals;

namespace Quillora {

SpeechModelSource::~SpeechModelSource() = default;

namespace SpeechAssetTexts {

// The stalled case leaves the switch for the final return, which also gives the function a result
// after the switch. Without a default label, a compiler can warn when a new state is not handled.
QString headline(SpeechAssetState state, const SpokenLanguage &language)
{
    // The on-device recogniser's models come as packages of the system; nothing downloads them
    // on its own, so the texts say what to install.
    const QString name = language.displayName();
    switch (state) {
    case SpeechAssetState::installed:
        return name + u" is ready."_s;
    case SpeechAssetState::unsupported:
        return u"The recogniser on this computer can't dictate in "_s + name + u". "_s
            + u"Pick another language in Settings."_s;
    case SpeechAssetState::notInstalled:
    case SpeechAssetState::installing:
        return name + u" isn't on this computer yet. Try again once its speech model is "_s
            + u"installed."_s;
    case SpeechAssetState::stalled:
        break;
    }
    return name + u" needs a speech model that isn't installed. Install its package "_s
        + u"(pocketsphinx-en-us for English) and try again."_s;
}

QString notice(SpeechAssetState state, const SpokenLanguage &language)
{
    const QString name = language.displayName();
    switch (state) {
    case SpeechAssetState::installed:
        return name + u" is ready."_s;
    case SpeechAssetState::unsupported:
        return name + u" isn't available."_s;
    case SpeechAssetState::notInstalled:
    case SpeechAssetState::installing:
        return u"Waiting for "_s + name + u"\u2026"_s;
    case SpeechAssetState::stalled:
        break;
    }
    return name + u" isn't installed."_s;
}

} // namespace SpeechAssetTexts

SpeechAssetCatalog::SpeechAssetCatalog(std::shared_ptr<SpeechModelSource> source,
                                       std::shared_ptr<Clock> clock)
    : m_source(std::move(source))
    , m_clock(std::move(clock))
{
}

// An installed tag is cached for the life of the catalog, and the source is not asked about it
// again. Otherwise the age of the request decides: asked for at uptime 100, a model still absent
// reads installing at 279 and stalled from 280 on, as requestPeriod is 180.
SpeechAssetState SpeechAssetCatalog::state(const SpokenLanguage &language)
{
    const QString tag = language.identifier();
    {
        std::lock_guard guard(m_lock);
        if (m_installed.contains(tag))
            return SpeechAssetState::installed;
    }
    if (!m_source->hasRecognizer(tag))
        return SpeechAssetState::unsupported;
    if (m_source->supportsOnDevice(tag)) {
        std::lock_guard guard(m_lock);
        m_installed.insert(tag);
        m_requestedAt.erase(tag);
        return SpeechAssetState::installed;
    }
    double requested = 0;
    {
        std::lock_guard guard(m_lock);
        const auto found = m_requestedAt.find(tag);
        if (found == m_requestedAt.end())
            return SpeechAssetState::notInstalled;
        requested = found->second;
    }
    return m_clock->uptime() - requested < requestPeriod ? SpeechAssetState::installing
                                                         : SpeechAssetState::stalled;
}

void SpeechAssetCatalog::requestInstall(const SpokenLanguage &language)
{
    const QString tag = language.identifier();
    {
        // The age check and the new time share one lock, so of two threads asking together just
        // one goes on to the source. At exactly 180 seconds a new request is allowed, the same
        // moment state() begins to say stalled.
        std::lock_guard guard(m_lock);
        const double now = m_clock->uptime();
        const auto found = m_requestedAt.find(tag);
        if (found != m_requestedAt.end() && now - found->second < requestPeriod)
            return;
        m_requestedAt[tag] = now;
    }
    m_source->requestDownload(tag);
}

SpeechAssetState SpeechAssetCatalog::prepare(const SpokenLanguage &language)
{
    const SpeechAssetState current = state(language);
    if (current == SpeechAssetState::notInstalled || current == SpeechAssetState::stalled) {
        requestInstall(language);
        // This holds even if another thread asked first: requestInstall() then does nothing, but a
        // request is under way.
        return SpeechAssetState::installing;
    }
    return current;
}

} // namespace Quillora
