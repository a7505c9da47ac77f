#pragma once

// The user's voice-command settings, the rule that decides per front application whether
// commands run, and their file "commands.json".

#include "Commands/CommandVocabulary.h"
#include "Storage/JsonFileStore.h"

#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

struct CommandScope {
    QSet<QString> blocked; // applications where commands never run

    const QSet<QString> &bundleIDs() const { return blocked; }
    bool allows(const QString &bundleID) const { return !blocked.contains(bundleID); }

    static CommandScope everywhere() { return {}; }
    static CommandScope everywhereExcept(QSet<QString> bundleIDs)
    {
        return { std::move(bundleIDs) };
    }

    bool operator==(const CommandScope &) const = default;
};

namespace CommandPolicy {
// Terminals, where a stray Return runs a command line, and password managers.
const QSet<QString> &defaultBlockedBundleIDs();
// Applications where plain Return sends the message, by their Linux desktop ids.
const QSet<QString> &defaultChatBundleIDs();
// A stored chat list as it reads now: identifiers an earlier version wrote for another desktop
// become the desktop ids of the same applications; every other identifier stays.
QSet<QString> readableChatBundleIDs(const QSet<QString> &stored);
} // namespace CommandPolicy

struct CommandSettings {
    bool isEnabled = false;
    CommandScope scope { CommandPolicy::defaultBlockedBundleIDs() };
    QSet<QString> chatAppBundleIDs = CommandPolicy::defaultChatBundleIDs();
    CommandVocabulary vocabulary = CommandVocabulary::defaultVocabulary();
    bool requiresMinimumContext = true;
    double settleDelay = 0.08; // seconds between typing the text and pressing the keys; 0…2

    static inline const QString filename = QStringLiteral("commands.json");
    static CommandSettings defaults() { return {}; }

    bool treatsReturnAsSend(const std::optional<QString> &bundleID) const
    {
        return bundleID && chatAppBundleIDs.contains(*bundleID);
    }

    bool operator==(const CommandSettings &) const = default;

    QJsonObject toJson() const;
    // Keys decode by their own rules: a missing or null key takes its default; a bad "scope" or
    // "vocabulary" falls back alone; any other bad key throws Json::DecodeError.
    static CommandSettings fromJson(const QJsonObject &object);
};

class CommandDecision {
public:
    enum class Kind {
        run,
        skippedDisabled,
        skippedUnknownApp,
        skippedOwnWindow,
        skippedAppNotAllowed
    };

    static CommandDecision run() { return CommandDecision(Kind::run); }
    static CommandDecision skippedDisabled() { return CommandDecision(Kind::skippedDisabled); }
    static CommandDecision skippedUnknownApp() { return CommandDecision(Kind::skippedUnknownApp); }
    static CommandDecision skippedOwnWindow() { return CommandDecision(Kind::skippedOwnWindow); }
    static CommandDecision skippedAppNotAllowed(QString bundleID)
    {
        return CommandDecision(Kind::skippedAppNotAllowed, std::move(bundleID));
    }

    Kind kind() const { return m_kind; }
    // The blocked application's bundle identifier, for `skippedAppNotAllowed`.
    const QString &bundleID() const { return m_bundleID; }

    // The sentence written to the diagnostics log when commands are skipped; none for `run`.
    std::optional<QString> reason(const std::optional<QString> &appName) const;

    bool operator==(const CommandDecision &) const = default;

private:
    explicit CommandDecision(Kind kind, QString bundleID = {})
        : m_kind(kind)
        , m_bundleID(std::move(bundleID))
    {
    }
    Kind m_kind;
    QString m_bundleID;
};

namespace CommandPolicy {
inline const QString ownBundleID = QStringLiteral("dev.brackwater.quillora");
CommandDecision decide(const CommandSettings &settings,
                       const std::optional<QString> &frontmostBundleID);
} // namespace CommandPolicy

class CommandSettingsStore {
public:
    // `directory` is the per-user data folder (a temporary one in tests).
    explicit CommandSettingsStore(QString directory)
        : m_file(std::move(directory), CommandSettings::filename)
    {
    }

    const QString &directory() const { return m_file.folder(); }
    QString filePath() const { return m_file.path(); }

    // Never fails: a missing, empty, unreadable or corrupt file gives the defaults.
    CommandSettings load() const;
    // Throws Files::FileError. A file that could not be decoded is kept aside first.
    void save(const CommandSettings &settings) const;

private:
    // Remembers what the last read found; reading and saving do not change the store's value.
    mutable JsonFileStore m_file;
};

} // namespace Quillora
