#pragma once

// What the system remembers about spoken languages: Auto or one pinned language, the ticked
// languages Auto chooses among, the language last used overall and in each application, and the
// optional language the polisher is asked to write in; and the file "language.json" that holds
// them.

#include "Language/AutoLanguage.h"
#include "Language/SpokenLanguage.h"
#include "Storage/JsonFileStore.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// Auto, or one pinned language. A pin is kept as made, even a pin of the empty tag: a file that
// says "fixed" stays fixed (it is not quietly turned into Auto and rewritten as such on the next
// save), and the transcribers send no language for an empty tag, so the service then listens for
// any language.
class LanguageSelection final {
public:
    LanguageSelection() = default;
    static LanguageSelection automatic() { return {}; }
    static LanguageSelection fixed(const SpokenLanguage &language);

    bool isAuto() const { return !m_pinned.has_value(); }
    // The pinned language; nothing in Auto.
    const std::optional<SpokenLanguage> &pinned() const { return m_pinned; }

    bool operator==(const LanguageSelection &) const = default;

private:
    std::optional<SpokenLanguage> m_pinned;
};

inline size_t qHash(const LanguageSelection &selection, size_t seed = 0) noexcept
{
    return selection.pinned() ? qHash(*selection.pinned(), seed) : qHash(QString(), seed ^ 1u);
}

// What was spoken where: the applications last dictated into, newest first, and the language of
// the most recent dictation anywhere.
class LanguageMemory final {
public:
    struct AppUse {
        QString bundleID;
        SpokenLanguage language;
        bool operator==(const AppUse &) const = default;
    };

    static constexpr qsizetype appCapacity = 50;

    LanguageMemory() = default;
    // Drops entries without a bundle identifier and repeats of one (the first stays), and keeps
    // the first `appCapacity`.
    LanguageMemory(QList<AppUse> recentApps, std::optional<SpokenLanguage> lastUsed);
    static LanguageMemory empty() { return {}; }

    const QList<AppUse> &recentApps() const { return m_recentApps; }
    const std::optional<SpokenLanguage> &lastUsed() const { return m_lastUsed; }

    // The language last used in the application; nothing for no application or an unknown one.
    std::optional<SpokenLanguage> language(const std::optional<QString> &bundleID) const;
    // Remembers a dictation: always the last used language; the application (when there is one)
    // moves to the front with this language, and the oldest falls off past the capacity.
    void record(const SpokenLanguage &language, const std::optional<QString> &bundleID);

    bool operator==(const LanguageMemory &) const = default;

    QJsonObject toJson() const;
    // Lenient: a bad element of "recentApps" is dropped alone. Throws Json::DecodeError when
    // "recentApps" is not an array (the caller then uses the empty memory).
    static LanguageMemory fromJson(const QJsonObject &object);

private:
    QList<AppUse> m_recentApps;
    std::optional<SpokenLanguage> m_lastUsed;
};

class LanguageSettings final {
public:
    static inline const QString filename = QStringLiteral("language.json");

    LanguageSettings() = default;
    // Drops empty tags and repeats from the candidates, keeping the order of ticking.
    LanguageSettings(LanguageSelection selection, QList<SpokenLanguage> candidates,
                     LanguageMemory memory, std::optional<SpokenLanguage> output);

    // Auto, the system language as the only candidate (none when its tag is empty), nothing
    // remembered, no output language.
    static LanguageSettings defaults(const SpokenLanguage &system);

    const LanguageSelection &selection() const { return m_selection; }
    const QList<SpokenLanguage> &candidates() const { return m_candidates; }
    const LanguageMemory &memory() const { return m_memory; }
    // The language the polisher writes in; nothing: the language spoken.
    const std::optional<SpokenLanguage> &output() const { return m_output; }

    void setSelection(const LanguageSelection &selection) { m_selection = selection; }
    void setCandidates(QList<SpokenLanguage> candidates);
    void setMemory(LanguageMemory memory) { m_memory = std::move(memory); }
    // An empty tag is no output language.
    void setOutput(std::optional<SpokenLanguage> output);

    // Ticks a language at the end; nothing for an empty tag or one already ticked.
    void add(const SpokenLanguage &language);
    // Unticks a language; unticking the pinned language returns the selection to Auto.
    void remove(const SpokenLanguage &language);
    void record(const SpokenLanguage &language, const std::optional<QString> &bundleID)
    {
        m_memory.record(language, bundleID);
    }

    ResolvedLanguage resolved(const std::optional<QString> &frontmostBundleID,
                              const SpokenLanguage &system) const;
    // Labels that tell the ticked languages apart.
    QHash<SpokenLanguage, QString> chips() const;

    bool operator==(const LanguageSettings &) const = default;

    QJsonObject toJson() const;
    // Per key as the file's rules say; throws Json::DecodeError when the file as a whole is
    // unreadable (not an object, or "candidates" not an array).
    static LanguageSettings fromJson(const QJsonObject &object);

private:
    LanguageSelection m_selection;
    QList<SpokenLanguage> m_candidates;
    LanguageMemory m_memory;
    std::optional<SpokenLanguage> m_output;
};

// "language.json" in the per-user folder.
class LanguageStore final {
public:
    explicit LanguageStore(QString directory);

    const QString &directory() const { return m_file.folder(); }
    QString filePath() const { return m_file.path(); }

    // Never fails: a missing or unreadable file gives the defaults; a file that ticks no
    // language gets the system language as its only candidate, keeping the rest. Never writes.
    LanguageSettings load(const SpokenLanguage &system) const;
    // Atomic; an unreadable file is kept aside before it is replaced. Throws Files::FileError.
    void save(const LanguageSettings &settings) const;

    static LanguageSettings decode(const QByteArray &bytes);
    static QByteArray encode(const LanguageSettings &settings);

private:
    mutable JsonFileStore m_file;
};

} // namespace Quillora
