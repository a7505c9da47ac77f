#pragma once

#include "app/Engines/Coordinator/Coordinator.h"

#include <memory>

namespace Quillora {

class CommandPreferences;
class DictationKeyState;
class HistoryService;
class HUDPanelController;
class KeyPath;
class LanguagesModel;
class NoticeBudgetStore;
class NotesPreferences;
class PracticeBridge;
class ReadinessStore;
class SpeechAssetCatalog;
class SpokenLanguage;
class StyleModel;
class UsageModel;
class WordsModel;

namespace Wiring {

class EntryPoints;

// The owners a dictation reads and tells.
struct CoordinatorOwners {
    std::shared_ptr<Clock> clock;
    const Platform &platform;
    DictationController &dictation;
    KeyPath &keyPath;
    UsageModel &usage;
    WordsModel &words;
    StyleModel &style;
    NotesPreferences &notes;
    CommandPreferences &commands;
    HistoryService &history;
    NoticeBudgetStore &noticeBudgets;
    LanguagesModel &languages;
    ReadinessStore &readiness;
    PracticeBridge &practice;
    // The speech models the recogniser on this machine prepares before it listens; none when
    // another back end hears.
    std::shared_ptr<SpeechAssetCatalog> speechAssets;
};

// What the coordinator reads at each dictation and whom it tells: the words, snippets, style and
// notes settings as their models hold them, the languages, the readiness, the dictation key's
// state. `system` is the language of the user's locale. The account check is the root's to add.
Coordinator::Parts coordinatorParts(const CoordinatorOwners &owners, const SpokenLanguage &system);

// What the coordinator asks for reaches its owners: readiness rechecks a failed requirement, the
// key caps sink while the dictation key is held, the window shows the onboarding, the notices are
// presented.
void followCoordinator(Coordinator &coordinator, ReadinessStore &readiness,
                       DictationKeyState &dictationKey, EntryPoints &entries);

// The pill shows the dictation the coordinator runs, comes and goes as it asks, and hides its
// notices.
void showDictationOnPill(Coordinator &coordinator, HUDPanelController &pill);

} // namespace Wiring
} // namespace Quillora
