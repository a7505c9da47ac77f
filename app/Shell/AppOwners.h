#pragma once

// The owners are the ones the registries are handed (declared there).
#include "app/Shell/AppModels.h"

#include <memory>

namespace Quillora {

// The process-wide owners the rooms, pages and every dictation read, made in one place and in
// this order: the application's root makes them so, and the tests' seeded set makes them alike
// in a temporary folder. Every store is handed the data folder. The account and the desktop's
// actions are the maker's caller's: each is joined to what only the caller has.
class AppOwners final {
    // Declared in construction order.
    std::unique_ptr<ReadinessStore> m_readiness;
    std::unique_ptr<NotesPreferences> m_notes;
    std::unique_ptr<LanguagesModel> m_languages;
    std::unique_ptr<CommandPreferences> m_commands;
    std::unique_ptr<ThemeStore> m_themes;
    std::unique_ptr<WordsModel> m_words;
    std::unique_ptr<WordsRoute> m_wordsRoute;
    std::unique_ptr<HistoryService> m_history;
    std::unique_ptr<UsageModel> m_usage;
    std::unique_ptr<KeptRecordings> m_kept;
    std::unique_ptr<DictationKeyLabel> m_dictationKey;
    std::unique_ptr<ShortcutsModel> m_shortcuts;
    std::unique_ptr<StyleModel> m_style;
    std::unique_ptr<StylePreviewEngine> m_stylePreviews;

public:
    // What the owners are made of (see AppOwnersRecipe.h).
    struct Recipe;

    explicit AppOwners(Recipe recipe);
    ~AppOwners();
    AppOwners(const AppOwners &) = delete;
    AppOwners &operator=(const AppOwners &) = delete;

    ReadinessStore &readiness() const { return *m_readiness; }
    NotesPreferences &notes() const { return *m_notes; }
    LanguagesModel &languages() const { return *m_languages; }
    CommandPreferences &commands() const { return *m_commands; }
    ThemeStore &themes() const { return *m_themes; }
    WordsModel &words() const { return *m_words; }
    WordsRoute &wordsRoute() const { return *m_wordsRoute; }
    HistoryService &history() const { return *m_history; }
    UsageModel &usage() const { return *m_usage; }
    KeptRecordings &kept() const { return *m_kept; }
    DictationKeyLabel &dictationKey() const { return *m_dictationKey; }
    ShortcutsModel &shortcuts() const { return *m_shortcuts; }
    StyleModel &style() const { return *m_style; }
    StylePreviewEngine &stylePreviews() const { return *m_stylePreviews; }
};

} // namespace Quillora
