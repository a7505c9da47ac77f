/*
 * Keeps the language settings in step with their file and follows speech models as they arrive.
 * record() and setChosen() change a copy and hand it to setSettings(), which compares, announces
 * and saves. Availability is read from four sets: probe() gathers tags on a worker and
 * applyProbe() refills m_installed and m_supportedSet, while download(), poll() and giveUp() move
 * a language between m_asked and m_stalled. The coroutines can outlive the object, so after a wait
 * they look at their lifetime watch before touching a member.
 */
#include "Language/LanguagesModel.h"

#include "Base/ChangeSetter.h"
#include "Base/Error.h"
#include "Base/Text.h"
#include "Base/Worker.h"

#include <QtCore/QFuture>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace Quillora {

namespace {

// The query must already be lowercased: only the text is folded here, so a query with capitals
// would miss.
bool containsIgnoringCase(const QString &text, const QString &lowerQuery)
{
    return Text::lowercased(text).contains(lowerQuery);
}

} // namespace

LanguagesModel::LanguagesModel(LanguagesModelEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_store(m_env.directory)
{
    m_settings = m_store.load(m_env.system);
    probe();
}

LanguagesModel::~LanguagesModel()
{
    // The lifetime ends before the sleeps are cancelled, so a poll woken by the cancel finds its
    // watch dead and returns without reading members.
    m_lifetime.end();
    m_sleeps.cancel();
}

void LanguagesModel::setSettings(const LanguageSettings &settings)
{
    if (!assignIfChanged(m_settings, settings, this, &LanguagesModel::settingsChanged))
        return;
    std::optional<QString> error;
    try {
        // A failed save leaves the new settings in force in memory. The next save that succeeds
        // leaves the error empty, which clears the earlier one.
        m_store.save(m_settings);
    } catch (const Error &failure) {
        error = failure.description();
    }
    if (error != m_lastWriteError) {
        m_lastWriteError = std::move(error);
        Q_EMIT lastWriteErrorChanged();
    }
}

void LanguagesModel::record(const SpokenLanguage &language, const std::optional<QString> &bundleID)
{
    // The copy matters: changing m_settings in place would leave setSettings() with no difference
    // to see, and nothing would be saved.
    LanguageSettings changed = m_settings;
    changed.record(language, bundleID);
    setSettings(changed);
}

QList<SpokenLanguage> LanguagesModel::pinnable() const
{
    QList<SpokenLanguage> result = m_settings.candidates();
    if (const auto &pinned = m_settings.selection().pinned(); pinned && !result.contains(*pinned))
        result.append(*pinned);
    return result;
}

QList<SpokenLanguage> LanguagesModel::writable() const
{
    QList<SpokenLanguage> result = m_settings.candidates();
    for (const SpokenLanguage &language : SpokenLanguage::commonWritten()) {
        if (!result.contains(language))
            result.append(language);
    }
    return result;
}

void LanguagesModel::refreshAvailability()
{
    probe();
}

QCoro::Task<> LanguagesModel::probe()
{
    const Lifetime::Watch alive = m_lifetime.watch();
    const std::shared_ptr<SpeechModelSource> speech = m_env.speech;
    const std::function<QStringList()> supportedTags = m_env.supportedTags;
    Probe found;
    try {
        // The lambda captures the two sources by value and not the model, which may be destroyed
        // while the worker still runs.
        QFuture<Probe> future = onWorker<Probe>([speech, supportedTags] {
            Probe probe;
            if (!speech || !supportedTags)
                return probe;
            probe.supported = supportedTags();
            for (const QString &tag : std::as_const(probe.supported)) {
                if (speech->hasRecognizer(tag) && speech->supportsOnDevice(tag))
                    probe.onDevice.append(tag);
            }
            return probe;
        });
        found = co_await future;
    } catch (...) {
        // A probe always completes: a backend that failed supports nothing.
    }
    if (!alive)
        co_return;
    // After a failed probe this applies an empty result, which still ends the checking state.
    applyProbe(found);
}

void LanguagesModel::applyProbe(const Probe &probe)
{
    struct Named {
        SpokenLanguage language;
        QString name;
    };
    // Names are looked up once here, not in every comparison of the sort; languages with equal
    // names keep the order they were reported in.
    QList<Named> named;
    QSet<SpokenLanguage> supportedSet;
    for (const QString &tag : probe.supported) {
        SpokenLanguage language(tag);
        supportedSet.insert(language);
        named.append({ language, language.displayName() });
    }
    std::stable_sort(named.begin(), named.end(), [](const Named &a, const Named &b) {
        return Text::localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
    QList<SpokenLanguage> supported;
    for (const Named &entry : std::as_const(named))
        supported.append(entry.language);

    QSet<SpokenLanguage> installed;
    for (const QString &tag : probe.onDevice)
        installed.insert(SpokenLanguage(tag));

    m_supportedSet = supportedSet;
    m_installed = installed;
    // Dropping an arrived language from m_asked also ends its poll, which tests that set after
    // each sleep.
    for (const SpokenLanguage &language : std::as_const(m_installed)) {
        m_asked.remove(language);
        m_stalled.remove(language);
    }
    if (supported != m_supported) {
        m_supported = supported;
        Q_EMIT supportedChanged();
    }
    Q_EMIT availabilityChanged();
    if (m_isChecking) {
        m_isChecking = false;
        Q_EMIT isCheckingChanged();
    }
}

// The order of the tests decides the answer. A requested language is normally still in
// m_supportedSet, so testing that set earlier would report needsDownload during a download or
// after a stall.
LanguageAvailability LanguagesModel::availability(const SpokenLanguage &language) const
{
    if (m_installed.contains(language))
        return LanguageAvailability::ready;
    if (m_stalled.contains(language))
        return LanguageAvailability::downloadStalled;
    if (m_asked.contains(language))
        return LanguageAvailability::downloading;
    if (m_supportedSet.contains(language))
        return LanguageAvailability::needsDownload;
    return LanguageAvailability::unsupported;
}

std::optional<SpokenLanguage> LanguagesModel::workingSibling(const SpokenLanguage &language) const
{
    // m_supported is sorted by display name, so the first match by name wins. For pt-PT, with
    // pt-BR the one installed Portuguese variant, the answer is pt-BR.
    for (const SpokenLanguage &candidate : m_supported) {
        if (candidate != language && candidate.languageCode() == language.languageCode()
            && m_installed.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

void LanguagesModel::download(const SpokenLanguage &language)
{
    const LanguageAvailability now = availability(language);
    if (now != LanguageAvailability::needsDownload && now != LanguageAvailability::downloadStalled)
        return;
    m_stalled.remove(language);
    m_asked.insert(language);
    Q_EMIT availabilityChanged();
    kick(language);
}

void LanguagesModel::kick(const SpokenLanguage &language)
{
    const QString tag = language.identifier();
    if (!m_env.speech || !m_env.speech->hasRecognizer(tag)) {
        giveUp(language);
        return;
    }
    m_env.speech->requestDownload(tag);
    // Ids start at 1, so the 0 that m_polls.value() gives for a missing entry never matches a
    // running poll.
    const quint64 id = ++m_nextPoll;
    m_polls.insert(language, id);
    poll(language, id);
}

void LanguagesModel::giveUp(const SpokenLanguage &language)
{
    m_asked.remove(language);
    m_stalled.insert(language);
    Q_EMIT availabilityChanged();
}

// Takes the language by value because the coroutine runs on after the caller's reference may be
// gone. It sleeps before each check, so the first comes 2 seconds after the request and giveUp()
// follows 90 failed checks, about 180 seconds.
QCoro::Task<> LanguagesModel::poll(SpokenLanguage language, quint64 id)
{
    const Lifetime::Watch alive = m_lifetime.watch();
    const std::shared_ptr<Clock> clock = m_env.clock;
    const CancelToken cancel = m_sleeps.token();
    const QString tag = language.identifier();
    for (int check = 0; check < pollChecks; ++check) {
        co_await clock->sleep(pollSeconds, cancel);
        if (!alive || m_polls.value(language) != id || !m_asked.contains(language))
            co_return;
        if (m_env.speech->hasRecognizer(tag) && m_env.speech->supportsOnDevice(tag)) {
            m_installed.insert(language);
            m_asked.remove(language);
            m_polls.remove(language);
            Q_EMIT availabilityChanged();
            co_return;
        }
    }
    m_polls.remove(language);
    giveUp(language);
}

void LanguagesModel::setChosen(const SpokenLanguage &language, bool chosen)
{
    LanguageSettings changed = m_settings;
    if (chosen) {
        // Readiness is asked for ticking alone, so a language whose model is no longer here can
        // still be unticked.
        if (availability(language) != LanguageAvailability::ready)
            return;
        changed.add(language);
    } else {
        changed.remove(language);
    }
    setSettings(changed);
}

QList<SpokenLanguage> LanguagesModel::rows(const QString &query) const
{
    // A query of blanks counts as no search. For a search such as " PT ", trimming and lowercasing
    // give "pt", which matches pt-BR by its identifier.
    const QString trimmed = Text::trimSpacesAndTabs(query);
    QList<SpokenLanguage> base = m_settings.candidates();
    for (const SpokenLanguage &language : m_supported) {
        if (!trimmed.isEmpty() || m_installed.contains(language))
            base.append(language);
    }
    const QString lowerQuery = Text::lowercased(trimmed);
    QList<SpokenLanguage> result;
    QSet<SpokenLanguage> seen;
    // A ticked language is often in m_supported as well; the first occurrence stays, which keeps
    // the ticked ones on top.
    for (const SpokenLanguage &language : std::as_const(base)) {
        if (seen.contains(language))
            continue;
        seen.insert(language);
        if (trimmed.isEmpty() || containsIgnoringCase(language.displayName(), lowerQuery)
            || containsIgnoringCase(language.nativeName(), lowerQuery)
            || containsIgnoringCase(language.identifier(), lowerQuery))
            result.append(language);
    }
    return result;
}

} // namespace Quillora

#include "moc_LanguagesModel.cpp"
