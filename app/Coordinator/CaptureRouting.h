#pragma once

// Where a finished dictation is recorded, in terms that do not depend on the two capture-decision
// types of the notes settings and of the history router (they share a name, so no source file may
// see both): the coordinator asks here, and the answer comes back as plain values.

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

struct NotesSettings;

namespace CaptureRouting {

enum class Decision { capture, skippedSecureField, skippedExcludedApp, skippedCaptureOff };

struct Choice {
    Decision decision = Decision::capture;
    QString bundleID; // the excluded application
    // The sentence that explains a skip; none for capture.
    std::optional<QString> reason;
};

// The notes and capture settings as they stand now.
using SettingsSource = std::function<std::shared_ptr<const NotesSettings>()>;
// Reads "notes.json" of `folder` at every call.
SettingsSource settingsFromFolder(const QString &folder);
// The settings of a user who never changed them.
std::shared_ptr<const NotesSettings> defaultSettings();

// What the microphone and the cues read of those settings.
struct Microphone {
    bool playsCues = true;
    // Half the loudness's gain: the cue players' volume.
    float cueVolume = 0.5F;
    std::optional<QString> deviceUID;
};
Microphone microphone(const NotesSettings &settings);

Choice decide(const NotesSettings &settings, const std::optional<QString> &frontmostBundleID,
              bool isSecureField, const std::optional<QString> &appName);

enum class Destination { appAndHistory, rescued, note, appOnly };
enum class Note { openNote, newNote };

struct Route {
    Destination destination = Destination::appOnly;
    std::optional<Note> note;
    std::optional<QString> bundleID;
    // "appAndHistory(…)", "rescued(…)", "note(openNote)", "appOnly(…)": for the diagnostics line.
    QString description;
};

Route route(bool insertionSucceeded, bool editorHasFocus, bool quilloraIsFrontmost,
            const Choice &choice, const std::optional<QString> &frontmostBundleID);

} // namespace CaptureRouting

} // namespace Quillora
