// The spoken languages joined into the application: the dictation listens in the language the
// settings resolve to, a delivered dictation is remembered for its application (and saved), the
// next one there starts in it, and the pill's chip and menu read and change the same settings.

#include "WiringFixture.h"

#include "app/Wiring/PillLanguagesAdapter.h"

#include "Language/LanguagesModel.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/PillViewModel.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

const SpokenLanguage german(u"de-DE"_s);
const SpokenLanguage french(u"fr-FR"_s);

void pin(LanguagesModel &model, const std::optional<SpokenLanguage> &language)
{
    LanguageSettings settings = model.settings();
    settings.setSelection(language ? LanguageSelection::fixed(*language)
                                   : LanguageSelection::automatic());
    model.setSettings(settings);
}

class LanguageWiring : public WiringFixture { };

} // namespace

TEST_F(LanguageWiring, TheDictationListensInTheResolvedLanguageAndRemembersIt)
{
    build();
    LanguagesModel &languages = context->parts().languages;
    LanguageSettings ticked = languages.settings();
    ticked.add(german);
    languages.setSettings(ticked);
    pin(languages, german);

    dictate();
    EXPECT_EQ(typed(), u"hello there"_s);
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests.back().language(), german);
    // The delivered dictation is remembered for the editor, on disk too.
    EXPECT_EQ(languages.settings().memory().language(editorID), german);
    const LanguageSettings saved = LanguageStore(folder.path()).load(SpokenLanguage::fallback());
    EXPECT_EQ(saved.memory().language(editorID), german);
    EXPECT_EQ(saved.memory().lastUsed(), german);

    // Back in Auto, the next dictation in the editor starts in the language used there.
    pin(languages, std::nullopt);
    dictate();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests.back().language(), german);

    // The output language reaches the polish context of the next session.
    LanguageSettings settings = languages.settings();
    settings.setOutput(french);
    languages.setSettings(settings);
    dictate();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests.back().context.writtenLanguage, french);
}

// A file that pins the empty tag keeps its pin: the dictation asks for no language in particular
// (the service then listens for any), and saving again does not turn the pin into Auto.
TEST_F(LanguageWiring, AnEmptyPinnedTagInTheFileStaysPinnedAndNamesNoLanguage)
{
    QFile file(folder.filePath(LanguageSettings::filename));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"candidates": ["fr-FR"],
                   "memory": {"recentApps": [{"bundleID": "org.example.editor",
                                              "language": "fr-FR"}]},
                   "selection": {"mode": "fixed", "language": ""}})");
    file.close();
    build();
    EXPECT_EQ(context->parts().languages.settings().selection(),
              LanguageSelection::fixed(SpokenLanguage(QString())));
    dictate();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_TRUE(requests.back().language().identifier().isEmpty());
    EXPECT_EQ(typed(), phrase);

    LanguageSettings settings = context->parts().languages.settings();
    settings.setOutput(french);
    context->parts().languages.setSettings(settings);
    EXPECT_EQ(LanguageStore(folder.path()).load(french).selection(),
              LanguageSelection::fixed(SpokenLanguage(QString())));
}

TEST_F(LanguageWiring, ThePillChipAndMenuFollowTheLanguagesModel)
{
    build([](AppContext::Options &options) { options.showsPill = true; });
    HUDPanelController *pill = context->parts().pill;
    ASSERT_NE(pill, nullptr);
    LanguagesModel &languages = context->parts().languages;
    LanguageSettings settings = languages.settings();
    settings.setCandidates({ SpokenLanguage(u"en-US"_s), german });
    languages.setSettings(settings);

    // Picking a language in the pill's menu pins it in the model, which saves it.
    QMenu *menu = pill->languageMenu();
    QAction *pickGerman = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->isCheckable() && !action->isChecked() && action->text() == german.displayName()
            && !pickGerman)
            pickGerman = action;
    }
    ASSERT_NE(pickGerman, nullptr);
    pickGerman->trigger();
    EXPECT_EQ(languages.settings().selection(), LanguageSelection::fixed(german));
    EXPECT_EQ(LanguageStore(folder.path()).load(SpokenLanguage::fallback()).selection(),
              LanguageSelection::fixed(german));
    EXPECT_EQ(pill->model()->languageChip, u"DE"_s);

    // A change made elsewhere shows in the menu the next time it opens.
    pin(languages, std::nullopt);
    menu = pill->languageMenu();
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_TRUE(menu->actions().first()->isChecked()) << "Auto is ticked";
    EXPECT_EQ(pill->model()->languageChip, u"AUTO"_s);
}

TEST(PillLanguagesAdapter, ReadsAndWritesTheModelsSettings)
{
    QTemporaryDir folder;
    LanguagesModelEnvironment environment;
    environment.directory = folder.path();
    environment.system = SpokenLanguage(u"en-US"_s);
    environment.supportedTags = [] { return QStringList(); };
    environment.clock = std::make_shared<ManualClock>();
    LanguagesModel model(environment);
    LanguageSettings settings = model.settings();
    settings.add(german);
    settings.setMemory(LanguageMemory({}, german));
    model.setSettings(settings);

    PillLanguagesAdapter adapter(model, SpokenLanguage(u"en-US"_s));
    PillLanguages seen = adapter.languages();
    EXPECT_EQ(seen.selection, std::nullopt);
    EXPECT_EQ(seen.candidates, (QList<SpokenLanguage> { SpokenLanguage(u"en-US"_s), german }));
    // Auto would pick the language used last.
    EXPECT_EQ(seen.autoLanguage, german);
    EXPECT_EQ(seen.pinnable, model.pinnable());
    EXPECT_EQ(seen.writable, model.writable());

    adapter.setSelection(french);
    EXPECT_EQ(model.settings().selection(), LanguageSelection::fixed(french));
    seen = adapter.languages();
    EXPECT_EQ(seen.selection, french);
    // A pinned language does not change what Auto would pick.
    EXPECT_EQ(seen.autoLanguage, german);
    adapter.setOutput(german);
    EXPECT_EQ(model.settings().output(), german);
    adapter.setOutput(std::nullopt);
    adapter.setSelection(std::nullopt);
    EXPECT_EQ(model.settings().output(), std::nullopt);
    EXPECT_TRUE(model.settings().selection().isAuto());
    EXPECT_EQ(LanguageStore(folder.path()).load(SpokenLanguage::fallback()), model.settings());
}

// The languages a back end over the network hears are ready: with the service transcribing, a
// German user ticks and pins German although this computer's recogniser hears English only, and
// a missing recogniser model stops nobody.
TEST_F(LanguageWiring, WithTheServiceTranscribingItsLanguagesAreReady)
{
    fake.speech->setLocales({ u"en-US"_s });
    fake.speech->setAvailability(Availability::no(u"No speech model is installed."_s));
    build([](AppContext::Options &options) {
        options.transcriberFactory = {};
        options.hasAccount = [] { return true; };
    });
    LanguagesModel &languages = context->parts().languages;
    ASSERT_FALSE(languages.isChecking());
    EXPECT_FALSE(context->parts().usesOnDeviceSpeech);
    EXPECT_EQ(languages.availability(german), LanguageAvailability::ready);
    languages.setChosen(german, true);
    EXPECT_TRUE(languages.settings().candidates().contains(german));
    pin(languages, german);
    EXPECT_TRUE(languages.pinnable().contains(german));

    runTask(context->parts().readiness.refresh(
        { Requirement::speechModel, Requirement::speechRecognition }));
    EXPECT_TRUE(context->parts().readiness.readiness()[Requirement::speechModel].isGranted());
    EXPECT_TRUE(context->parts().readiness.readiness()[Requirement::speechRecognition].isGranted());
}

TEST_F(LanguageWiring, WithTheOnDeviceRecogniserOnlyItsLanguagesAreReady)
{
    environment = Environment({ { u"QUILLORA_STT"_s, u"onDevice"_s } });
    build([](AppContext::Options &options) { options.transcriberFactory = {}; });
    LanguagesModel &languages = context->parts().languages;
    ASSERT_FALSE(languages.isChecking());
    EXPECT_EQ(languages.availability(SpokenLanguage(u"en-US"_s)), LanguageAvailability::ready);
    EXPECT_EQ(languages.availability(german), LanguageAvailability::unsupported);
    languages.setChosen(german, true);
    EXPECT_FALSE(languages.settings().candidates().contains(german));
}
