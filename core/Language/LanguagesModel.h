#pragma once

// The one holder of the spoken-language settings while the application runs, and the authority
// on which languages this machine's recogniser can listen in without the network. Every change
// of the settings is saved; the supported and installed languages are probed on a worker
// thread; a missing model is asked for and polled until it arrives or the wait is given up.
//
// Main thread only.

#include "Base/Cancel.h"
#include "Base/NotNull.h"
#include "Base/Clock.h"
#include "Base/Coroutines.h"
#include "Language/LanguageSettings.h"
#include "Language/SpeechAssets.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

enum class LanguageAvailability { ready, needsDownload, downloading, downloadStalled, unsupported };

struct LanguagesModelEnvironment {
    // The folder of "language.json".
    QString directory;
    // The language of the user's locale: the candidate when none is ticked.
    SpokenLanguage system = SpokenLanguage::fallback();
    // Whether a tag can be recognised, and on the device; asked to fetch a missing model.
    std::shared_ptr<SpeechModelSource> speech;
    // Every tag the recogniser supports, in no particular order. Called on a worker thread.
    std::function<QStringList()> supportedTags;
    SharedNotNull<Clock> clock = Clock::system();
};

class LanguagesModel final : public QObject {
    Q_OBJECT

public:
    static constexpr double pollSeconds = 2.0;
    static constexpr int pollChecks = 90;

    // Loads the settings (without saving) and starts the first probe.
    explicit LanguagesModel(LanguagesModelEnvironment environment, QObject *parent = nullptr);
    ~LanguagesModel() override;

    const LanguageSettings &settings() const { return m_settings; }
    // Saved when it differs from the current value; an equal value writes nothing.
    void setSettings(const LanguageSettings &settings);
    const std::optional<QString> &lastWriteError() const { return m_lastWriteError; }
    // Every supported language, sorted by display name.
    const QList<SpokenLanguage> &supported() const { return m_supported; }
    // Until the first probe has been applied.
    bool isChecking() const { return m_isChecking; }

    // Remembers the language a dictation used, in the application it went to.
    void record(const SpokenLanguage &language, const std::optional<QString> &bundleID);
    // The ticked languages, and a pinned one that is not ticked after them.
    QList<SpokenLanguage> pinnable() const;
    // The ticked languages, then the common written ones not among them.
    QList<SpokenLanguage> writable() const;

    void refreshAvailability();
    LanguageAvailability availability(const SpokenLanguage &language) const;
    // An installed supported variant with the same language code, other than the language.
    std::optional<SpokenLanguage> workingSibling(const SpokenLanguage &language) const;
    // Asks for a missing or stalled model and polls for it.
    void download(const SpokenLanguage &language);
    // Ticks a ready language, or unticks one (unticking the pinned language returns to Auto).
    void setChosen(const SpokenLanguage &language, bool chosen);
    // The rows of the languages page: the ticked languages, then the installed ones (or, for a
    // search, every supported one) that match, each once.
    QList<SpokenLanguage> rows(const QString &query) const;

Q_SIGNALS:
    void settingsChanged();
    void lastWriteErrorChanged();
    void supportedChanged();
    void isCheckingChanged();
    // What availability() answers may have changed.
    void availabilityChanged();

private:
    struct Probe {
        QStringList supported;
        QStringList onDevice;
    };
    QCoro::Task<> probe();
    void applyProbe(const Probe &probe);
    void kick(const SpokenLanguage &language);
    QCoro::Task<> poll(SpokenLanguage language, quint64 id);
    void giveUp(const SpokenLanguage &language);

    LanguagesModelEnvironment m_env;
    LanguageStore m_store;
    LanguageSettings m_settings;
    std::optional<QString> m_lastWriteError;
    QList<SpokenLanguage> m_supported;
    bool m_isChecking = true;
    QSet<SpokenLanguage> m_installed;
    QSet<SpokenLanguage> m_supportedSet;
    QSet<SpokenLanguage> m_asked;
    QSet<SpokenLanguage> m_stalled;
    // The poll that currently speaks for each language: an older one still asleep ends quietly.
    QHash<SpokenLanguage, quint64> m_polls;
    quint64 m_nextPoll = 0;
    CancelSource m_sleeps;
    Lifetime m_lifetime;
};

} // namespace Quillora
