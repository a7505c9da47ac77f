#pragma once

// The coordinator's joins to the application's owners: the sources a dictation reads from them,
// and the owners that follow what the coordinator asks for (readiness, the key caps, the window's
// entry points, the pill).

#include "Base/NotNullFunction.h"
#include "app/Engines/Coordinator/Coordinator.h"

#include <functional>
#include <memory>
#include <optional>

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

// What a dictation reads and tells, as the application's owners hold it: the words, snippets,
// style and notes settings as their models hold them, the languages, the readiness. `system` is
// the language of the user's locale.
class OwnersDictationSources final : public DictationSources {
public:
    struct Owners {
        WordsModel &words;
        StyleModel &style;
        NotesPreferences &notes;
        CommandPreferences &commands;
        UsageModel &usage;
        HistoryService &history;
        NoticeBudgetStore &noticeBudgets;
        LanguagesModel &languages;
        ReadinessStore &readiness;
        PracticeBridge &practice;
        // The speech models the recogniser on this machine prepares before it listens.
        SpeechAssetCatalog &speechAssets;
    };

    // `preparesSpeechAssets`: the recogniser on this machine hears (another back end needs no
    // model here). `hasAccount`: whether an account is signed in, asked at every begin.
    OwnersDictationSources(Owners owners, const SpokenLanguage &system, bool preparesSpeechAssets,
                           NotNullFunction<bool()> hasAccount);

    WordList words() const override;
    QList<Snippet> snippets() const override;
    StyleSettings styleSettings() const override;
    NotesSettings notesSettings() const override;
    const CommandSettings &commandSettings() const override;
    bool hasAccount() const override;
    bool isInstallSane() const override;
    LanguageChoice language(const std::optional<QString> &bundleID) const override;
    void recordLanguage(const SpokenLanguage &language,
                        const std::optional<QString> &bundleID) override;
    SpeechAssetState prepareSpeechAsset(const SpokenLanguage &language) override;
    std::optional<SpokenLanguage> outputLanguage() const override;
    bool formatsStructure() const override;
    UsageModel &usage() override { return m_owners.usage; }
    HistoryService &history() override { return m_owners.history; }
    NoticeBudgetStore &noticeBudgets() override { return m_owners.noticeBudgets; }
    PracticeBridge &practice() override { return m_owners.practice; }

private:
    Owners m_owners;
    SpokenLanguage m_system;
    bool m_preparesSpeechAssets;
    NotNullFunction<bool()> m_hasAccount;
};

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
