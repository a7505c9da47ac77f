#include "app/Shell/AppOwnersRecipe.h"

#include "Commands/CommandPreferences.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "Hotkeys/ShortcutsModel.h"
#include "Interface/InterfaceLanguage.h"
#include "Interface/ThemeStore.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/OnboardingProgress.h"
#include "Onboarding/ReadinessStore.h"
#include "Recordings/KeptRecordings.h"
#include "StyleRoom/StylePreviewEngine.h"
#include "Usage/UsageLedger.h"
#include "Usage/UsageModel.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"
#include "app/Shell/DictationKeyLabel.h"

namespace Quillora {

AppOwners::AppOwners(Recipe recipe)
{
    const QString &data = recipe.dataFolder;
    m_readiness = std::make_unique<ReadinessStore>(
        std::move(recipe.probe), OnboardingProgressFile(data), recipe.installIsSane, recipe.clock);
    // A Linux "denied" is a capability missing now, never a switch applied to another copy.
    m_readiness->setReadsStaleGrants(false);
    m_notes = std::make_unique<NotesPreferences>(NotesSettingsStore(data), recipe.homeFolder);
    LanguagesModelEnvironment languages = std::move(recipe.languages);
    languages.directory = data;
    languages.clock = recipe.clock;
    m_languages = std::make_unique<LanguagesModel>(std::move(languages));
    m_commands = std::make_unique<CommandPreferences>(CommandSettingsStore(data));
    m_themes = std::make_unique<ThemeStore>(recipe.preferences);
    // The words model writes the same files the stores read.
    m_words = std::make_unique<WordsModel>(data, recipe.clock);
    m_wordsRoute = std::make_unique<WordsRoute>(*m_words);
    // Opened at the first write; a database that cannot be opened costs only the history rows.
    m_history = std::make_unique<HistoryService>(data + u'/' + HistoryStore::filename());
    m_usage = std::make_unique<UsageModel>(data + u'/' + UsageLedger::filename());
    m_kept = std::make_unique<KeptRecordings>(data + u'/' + KeptRecordings::folderName(),
                                              recipe.clock);
    m_dictationKey = std::make_unique<DictationKeyLabel>();
    m_shortcuts = std::make_unique<ShortcutsModel>();
    m_style = std::make_unique<StyleModel>(StyleModel::Dependencies {
        StyleSettingsStore(data), m_history.get(), recipe.installedApps,
        [languages = m_languages.get()] { return languages->settings().candidates(); },
        InterfaceLocales::rawValue(recipe.interfaceLanguage.locale()) });
    // The room's sample sentence and the language its previews are polished in follow the
    // interface language at once: the account's at launch, then the user's choice.
    QObject::connect(&recipe.interfaceLanguage, &InterfaceLanguage::localeChanged, m_style.get(),
                     [style = m_style.get()](InterfaceLocale locale) {
                         style->setInterfaceLanguageCode(InterfaceLocales::rawValue(locale));
                     });
    m_stylePreviews = std::make_unique<StylePreviewEngine>(
        StylePreviewEngine::Configuration { recipe.environment, &recipe.network, recipe.previewsURL,
                                            recipe.clock, recipe.previewsFolder });
}

AppOwners::~AppOwners() = default;

} // namespace Quillora
