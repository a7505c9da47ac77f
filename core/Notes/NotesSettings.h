#pragma once

// The notes and capture settings ("notes.json"): whether finished dictations are recorded, which
// applications never are, how long the history keeps them, the chosen notes folder, formatting as
// you type, the dictation cues and the microphone; and the capture policy that judges every
// finished dictation of the system.

#include "Audio/CueSound.h"
#include "History/RetentionPolicy.h"
#include "Storage/JsonFileStore.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// How long history rows are kept, written as its raw value.
namespace RetentionPolicies {
QString rawValue(RetentionPolicy policy);
std::optional<RetentionPolicy> fromRawValue(const QString &raw);
} // namespace RetentionPolicies

// Loudness of the dictation cues; `gain` is relative to normal.
namespace CueLoudnesses {
QList<CueLoudness> allCases();
QString rawValue(CueLoudness loudness);
// Exact raw values only.
std::optional<CueLoudness> fromRawValue(const QString &raw);
QString title(CueLoudness loudness);
double gain(CueLoudness loudness);
} // namespace CueLoudnesses

struct NotesSettings final {
    bool capturesEveryDictation = true;
    QSet<QString> excludedBundleIDs; // see defaultSettings(): the eight password managers
    RetentionPolicy retention = RetentionPolicy::keepForever;
    // On Linux the "bookmark" of the chosen folder is its path in UTF-8; absent: default folder.
    std::optional<QByteArray> rootBookmark;
    std::optional<QString> rootPath; // shown on the settings page
    bool formatsAsYouType = true;
    bool playsDictationCues = true;
    CueLoudness cueLoudness = CueLoudness::normal;
    std::optional<QString> microphoneUID;

    static NotesSettings defaultSettings();
    static inline const QString filename = QStringLiteral("notes.json");

    // Throws Json::DecodeError when the object does not decode (see the key table in the .cpp:
    // a wrong type fails the whole file, an unknown retention or loudness falls back alone).
    static NotesSettings fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    friend bool operator==(const NotesSettings &, const NotesSettings &) = default;
};

// Whether a finished dictation may be recorded.
struct NoteCaptureDecision final {
    enum class Kind { capture, skippedSecureField, skippedExcludedApp, skippedCaptureOff };
    Kind kind = Kind::capture;
    QString bundleID; // the excluded application, for skippedExcludedApp

    // The one sentence that explains a skip; nothing for capture.
    std::optional<QString> reason(const std::optional<QString> &appName) const;

    friend bool operator==(const NoteCaptureDecision &, const NoteCaptureDecision &) = default;
};

namespace CapturePolicy {
inline const QString ownBundleID = QStringLiteral("dev.brackwater.quillora");
const QSet<QString> &defaultExclusions();
// Secure field first, then this application itself (always captured), then the switch, then the
// excluded list (exact, case-sensitive). Pure.
NoteCaptureDecision decide(const NotesSettings &settings,
                           const std::optional<QString> &frontmostBundleID, bool isSecureField);
} // namespace CapturePolicy

// "notes.json" in a folder. A file that exists but cannot be read or decoded loads as the
// defaults and is kept aside ("notes.json.unreadable") before the next save replaces it.
class NotesSettingsStore final {
public:
    explicit NotesSettingsStore(QString directory);

    const QString &directory() const { return m_file.folder(); }
    QString filePath() const { return m_file.path(); }

    NotesSettings load();
    // Creates the folder, then writes atomically. Throws Error on failure; the old file stays.
    void save(const NotesSettings &settings);

private:
    JsonFileStore m_file;
};

} // namespace Quillora
