#pragma once

#include "Audio/CueSound.h"
#include "Audio/InputDevices.h"
#include "Base/Environment.h"
#include "Onboarding/Requirement.h"
#include "Onboarding/RequirementCopy.h"
#include "Onboarding/SettingsWords.h"
#include "app/Shell/InstalledApplications.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace Quillora {

class AccountStore;
class CommandPreferences;
class DictationKeyLabel;
class HistoryService;
class KeptRecordings;
class LanguagesModel;
class NotesPreferences;
class ReadinessStore;
class ShortcutsModel;
class StyleModel;
class StylePreviewEngine;
class ThemeStore;
class UpdateController;
class WordsModel;
class WordsRoute;

// The process-wide models, owned by the composition root and handed to the window controller
// and the registries. Only the registries read it: they give each room and page exactly the
// models its constructor lists, so no view sees this whole set (or the root behind it).
// A model the root does not make yet is none; a page whose value needs it then shows no value.
struct AppModels {
    ReadinessStore *readiness = nullptr;
    NotesPreferences *notesPreferences = nullptr;
    LanguagesModel *languages = nullptr;
    CommandPreferences *commands = nullptr;
    ThemeStore *themes = nullptr;
    WordsModel *words = nullptr;
    WordsRoute *wordsRoute = nullptr;
    HistoryService *history = nullptr;
    // The recordings of dictations heard but never transcribed, and what tries them again.
    KeptRecordings *keptRecordings = nullptr;
    std::function<void()> retryKeptRecordings;
    AccountStore *account = nullptr;
    DictationKeyLabel *dictationKey = nullptr;
    ShortcutsModel *shortcuts = nullptr;
    // None: this build has no updater.
    UpdateController *updates = nullptr;
    // Opening at login, read live from the desktop; both none where the desktop has no such item.
    std::function<bool()> loginItemEnabled;
    // Asks for on or off; true when the item is in that state afterwards.
    std::function<bool(bool on)> setLoginItem;
    // The desktop's own words for its settings (where each switch lives).
    SettingsWords settingsWords;
    // The per-user folder, where the usage file is read from.
    QString dataFolder;
    StyleModel *style = nullptr;
    StylePreviewEngine *stylePreviews = nullptr;
    // Shows a file in the desktop's file manager; none where there is no way to.
    std::function<void(const QString &path)> revealInFileManager;
    // Switches the notebook to a newly recorded notes folder, moving the notes of `previous`
    // along when asked; none while no notebook exists (it opens the recorded folder when made).
    std::function<void(const QString &folder, const QString &previous, bool moving)>
        adoptNotesFolder;
    // The installed applications, by the identifiers the front-window detection reports.
    InstalledApplications applications;
    // The environment the process was launched with: which providers a dictation uses.
    Environment environment;
    // The sound server's recording devices as they are now; none where there is no microphone.
    std::function<QList<AudioDeviceFacts>()> inputDevices;
    // Plays the two dictation chimes at a loudness, as a dictation plays them.
    std::function<void(CueLoudness loudness)> previewCue;
    // The desktop's own step for a requirement, as onboarding takes it: turning the
    // accessibility switch on, copying an install command, offering the inputs (a menu at
    // `anchor`), restarting Quillora. `said` takes the sentence to show under the rows: at once,
    // or later for a restart that did not happen. None where there is no desktop to act on.
    std::function<void(Requirement requirement, RequirementAction action, QWidget *anchor,
                       std::function<void(const QString &)> said)>
        requirementAction;
    // The application the last dictation of this run was typed into; none before the first.
    std::function<std::optional<QString>()> lastInsertionApp;
    // The applications with a window now, by identifier, with their names.
    std::function<QHash<QString, QString>()> runningApps;
    // Brings the application forward and types the text there once it is in front; nothing is
    // typed when it has gone or never comes forward.
    std::function<void(const QString &appID, const QString &text)> sendText;
};

} // namespace Quillora
