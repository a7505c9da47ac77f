#pragma once

#include "Base/Environment.h"
#include "Onboarding/SettingsWords.h"
#include "Shell/InstalledApplications.h"

#include <QtCore/QString>

#include <functional>

namespace Quillora {

class AccountStore;
class CommandPreferences;
class DesktopActions;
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
    // What the desktop does when a view asks (login item, file manager, devices, chimes,
    // requirement steps, restart, the applications dictation types into).
    DesktopActions &desktop;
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
    // The desktop's own words for its settings (where each switch lives).
    SettingsWords settingsWords;
    // The per-user folder, where the usage file is read from.
    QString dataFolder;
    StyleModel *style = nullptr;
    StylePreviewEngine *stylePreviews = nullptr;
    // Switches the notebook to a newly recorded notes folder, moving the notes of `previous`
    // along when asked; none while no notebook exists (it opens the recorded folder when made).
    std::function<void(const QString &folder, const QString &previous, bool moving)>
        adoptNotesFolder;
    // The installed applications, by the identifiers the front-window detection reports.
    InstalledApplications applications;
    // The environment the process was launched with: which providers a dictation uses.
    Environment environment;
};

} // namespace Quillora
