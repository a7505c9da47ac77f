#pragma once

#include "Base/Cancel.h"
#include "Base/NotNull.h"
#include "Base/Clock.h"
#include "Base/Environment.h"
#include "Language/SpokenLanguage.h"
#include "Polish/OllamaPolisher.h"
#include "Polish/ProviderSelection.h"
#include "Style/StyleRegister.h"
#include "StyleRoom/StylePreview.h"
#include "StyleRoom/StylePreviewCache.h"
#include "StyleRoom/StylePreviewCacheStore.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>

#include <QCoro/QCoroTask>

#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace Quillora {

// What one preview is of.
struct StylePreviewSlot {
    StyleRegister style;
    QString transcript;
    SpokenLanguage language;

    bool operator==(const StylePreviewSlot &other) const = default;
    // Ordered by specimen, then language, then register, so one specimen's slots run in register
    // order wherever the engine walks its cells.
    bool operator<(const StylePreviewSlot &other) const;
};

// Why previews are not being made.
class StyleOutage final {
public:
    enum class Kind { notLocal, serverNotRunning, modelNotPulled };
    static StyleOutage notLocal(PolishProvider provider)
    {
        return { Kind::notLocal, provider, {} };
    }
    static StyleOutage serverNotRunning() { return { Kind::serverNotRunning, {}, {} }; }
    static StyleOutage modelNotPulled(QString model)
    {
        return { Kind::modelNotPulled, {}, std::move(model) };
    }

    Kind kind() const { return m_kind; }
    PolishProvider provider() const { return m_provider; }
    const QString &model() const { return m_model; }
    QString message() const;

    bool operator==(const StyleOutage &other) const = default;

private:
    StyleOutage(Kind kind, PolishProvider provider, QString model)
        : m_kind(kind)
        , m_provider(provider)
        , m_model(std::move(model))
    {
    }
    Kind m_kind;
    PolishProvider m_provider = PolishProvider::ollama;
    QString m_model;
};

// Why one generation failed.
struct StylePreviewFailure {
    enum class Kind { provider, tookTooLong };
    Kind kind;
    QString message; // for provider

    bool operator==(const StylePreviewFailure &other) const = default;
};

// What a register card shows for one slot.
class StylePreviewCell final {
public:
    enum class Kind { deterministic, waiting, running, done, offline, failed };

    static StylePreviewCell deterministic(QString text);
    static StylePreviewCell waiting(QString specimen);
    static StylePreviewCell running(QString specimen, QString partial);
    static StylePreviewCell done(StylePreviewResult result);
    static StylePreviewCell offline(QString specimen, StyleOutage outage);
    static StylePreviewCell failed(QString specimen, StylePreviewFailure failure);

    Kind kind() const { return m_kind; }
    const std::optional<StylePreviewResult> &result() const { return m_result; }
    const std::optional<StyleOutage> &outage() const { return m_outage; }
    const std::optional<StylePreviewFailure> &failure() const { return m_failure; }
    const QString &partial() const { return m_partial; }

    // What is shown, the text laid out invisibly to reserve space, and whether the text shown is
    // the words as spoken rather than a rewrite.
    QString text() const;
    QString reservation() const;
    bool isRaw() const;

    bool operator==(const StylePreviewCell &other) const = default;

private:
    explicit StylePreviewCell(Kind kind)
        : m_kind(kind)
    {
    }
    Kind m_kind;
    QString m_text;
    QString m_partial;
    std::optional<StylePreviewResult> m_result;
    std::optional<StyleOutage> m_outage;
    std::optional<StylePreviewFailure> m_failure;
};

// Makes each register's rewrite of the style room's sample sentence with the local model, one at
// a time from a first-in-first-out queue, streamed into its cell, cancelled when it stalls, vetted
// by the polish guard and cached by fingerprint. When the local model cannot be used, an outage
// says why and the cards show the words as spoken. Main thread only.
class StylePreviewEngine final : public QObject {
    Q_OBJECT

public:
    struct Configuration {
        Environment environment;
        QNetworkAccessManager *network = nullptr;
        QUrl baseURL = OllamaPolisher::defaultBaseURL();
        SharedNotNull<Clock> clock = Clock::system();
        QString cacheDirectory;
    };
    // Seconds without text after which a generation is cancelled, and how often that is checked.
    static constexpr double stallLimit = 4.0;
    static constexpr double watchdogInterval = 0.5;
    static constexpr std::chrono::seconds probeTimeout { 2 };
    // The most the local model server's version or model list may hold: a model entry is a few
    // hundred bytes, so even thousands of pulled models stay far below it.
    static constexpr qsizetype probeReplyCeiling = 1024 * 1024;

    explicit StylePreviewEngine(Configuration configuration, QObject *parent = nullptr);
    ~StylePreviewEngine() override;

    void prepare(const QString &specimen, const SpokenLanguage &language,
                 std::optional<StyleRegister> first = std::nullopt);
    void retry(StyleRegister style, const QString &specimen, const SpokenLanguage &language);

    const std::optional<StyleOutage> &outage() const { return m_outage; }
    bool isProbing() const { return m_isProbing; }
    const std::map<StylePreviewSlot, StylePreviewCell> &cells() const { return m_cells; }
    std::optional<StylePreviewCell> cell(const StylePreviewSlot &slot) const;
    const std::optional<StyleModelIdentity> &identity() const { return m_identity; }

Q_SIGNALS:
    void outageChanged();
    void isProbingChanged();
    void cellsChanged();

private:
    struct RunControl;
    void enqueue(const StylePreviewSlot &slot);
    void startEnsureIdentity();
    QCoro::Task<> ensureIdentity();
    QCoro::Task<std::optional<QByteArray>> fetch(QString path, bool *answered);
    void pump();
    QCoro::Task<> run(StylePreviewSlot slot);
    QCoro::Task<> watchdog(std::shared_ptr<RunControl> control, CancelToken stop);
    StylePreviewFailure classify(std::exception_ptr error);
    void drainIntoOutage();
    void retireOfflineCells();
    void setCell(const StylePreviewSlot &slot, const StylePreviewCell &cell);
    void removeCell(const StylePreviewSlot &slot);
    void setOutage(const std::optional<StyleOutage> &outage);
    void setProbing(bool probing);

    Configuration m_configuration;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    std::unique_ptr<OllamaPolisher> m_polisher;
    StylePreviewCacheStore m_cacheStore;
    StylePreviewCache m_cache;

    std::optional<StyleOutage> m_outage;
    bool m_isProbing = false;
    std::map<StylePreviewSlot, StylePreviewCell> m_cells;
    std::deque<StylePreviewSlot> m_queue;
    bool m_isRunning = false;
    // Monotonic seconds of the current generation's start or latest text.
    double m_lastDelta = 0;
    std::optional<StyleModelIdentity> m_identity;
    // The generation in flight, and the signal that the engine is going away (read by coroutines
    // that resume inside the destructor).
    std::weak_ptr<RunControl> m_current;
    CancelSource m_closing;
};

} // namespace Quillora
