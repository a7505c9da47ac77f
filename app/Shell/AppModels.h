#pragma once

#include "Base/Environment.h"
#include "Base/NotNull.h"
#include "Onboarding/SettingsWords.h"
#include "app/Shell/InstalledApplications.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace Quillora {

class AccountStore;
class Clock;
class CommandPreferences;
class DesktopActions;
class DictationKeyLabel;
class HistoryService;
class KeptRecordings;
class KeptRecordingsRetry;
class LanguagesModel;
class NotesPreferences;
class ReadinessStore;
class ShortcutsModel;
class Speller;
class StyleModel;
class StylePreviewEngine;
class ThemeStore;
class UpdateController;
class UsageModel;
class WordsModel;
class WordsRoute;

// The process-wide models, owned by the composition root and handed to the window controller
// and the registries. Only the registries read it: they give each room and page exactly the
// models its constructor lists, so no view sees this whole set (or the root behind it). The
// application always has every owner, so each is a reference; a test builds them seeded.
struct AppModels {
    // What the desktop does when a view asks (login item, file manager, devices, chimes,
    // requirement steps, restart, the applications dictation types into).
    DesktopActions &desktop;
    ReadinessStore &readiness;
    NotesPreferences &notesPreferences;
    LanguagesModel &languages;
    CommandPreferences &commands;
    ThemeStore &themes;
    WordsModel &words;
    WordsRoute &wordsRoute;
    // Checks the spelling of the note page.
    Speller &speller;
    HistoryService &history;
    // The per-day counts of dictation the home room and the privacy page show.
    UsageModel &usage;
    // The recordings of dictations heard but never transcribed.
    KeptRecordings &keptRecordings;
    AccountStore &account;
    DictationKeyLabel &dictationKey;
    ShortcutsModel &shortcuts;
    StyleModel &style;
    StylePreviewEngine &stylePreviews;
    // The root's clock: what a page stamps and waits by.
    SharedNotNull<Clock> clock;
    // Tries every kept recording again.
    KeptRecordingsRetry &keptRecordingsRetry;
    // The updater; a build without an update feed still has one, which answers "current".
    UpdateController &updates;
    // The desktop's own words for its settings (where each switch lives).
    SettingsWords settingsWords;
    // The per-user folder.
    QString dataFolder;
    // The installed applications, by the identifiers the front-window detection reports.
    InstalledApplications applications;
    // The environment the process was launched with: which providers a dictation uses.
    Environment environment;
};

} // namespace Quillora
