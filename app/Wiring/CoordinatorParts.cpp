#include "app/Wiring/CoordinatorParts.h"

#include "app/AppContext.h"
#include "app/Kit/KeyCaps.h"
#include "Language/LanguagesModel.h"
#include "Notes/NotesPreferences.h"
#include "Notes/NotesSettings.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/PillPanel.h"
#include "app/Engines/Speech/RecognizerModels.h"
#include "StyleRoom/StyleModel.h"
#include "Words/WordsModel.h"

using namespace Qt::StringLiterals;

namespace Quillora::Wiring {

namespace {

// The reason of a language choice as the diagnostics line writes it.
QString reasonName(const LanguageReason &reason)
{
    switch (reason.kind()) {
    case LanguageReason::Kind::usedHere:
        return u"usedHere("_s + reason.bundleID() + u")"_s;
    case LanguageReason::Kind::picked:
        return u"picked"_s;
    case LanguageReason::Kind::usedLast:
        return u"usedLast"_s;
    case LanguageReason::Kind::systemDefault:
        return u"systemDefault"_s;
    case LanguageReason::Kind::firstCandidate:
        break;
    }
    return u"firstCandidate"_s;
}

} // namespace

Coordinator::Parts coordinatorParts(AppContext &context, const SpokenLanguage &system)
{
    Coordinator::Parts parts;
    parts.practice = &context.practice();
    parts.clock = context.clock();
    parts.controller = &context.dictation();
    parts.keyPath = &context.keyPath();
    parts.platform = context.platform();
    parts.dataFolder = context.dataFolder();
    // A dictation reads what the owners hold, an edit whose file could not be written included.
    WordsModel *words = &context.wordsModel();
    parts.words = [words] { return words->list(); };
    parts.snippets = [words] { return words->snippets(); };
    StyleModel *styleModel = &context.styleModel();
    parts.styleSettings = [styleModel] { return styleModel->settings(); };
    NotesPreferences *notes = &context.notesPreferences();
    parts.notesSettings = [notes]() -> std::shared_ptr<const NotesSettings> {
        return std::make_shared<const NotesSettings>(notes->settings());
    };
    parts.commands = &context.commands();
    parts.history = context.history();
    parts.noticeBudgets = &context.noticeBudgets();
    LanguagesModel *languageModel = &context.languages();
    parts.resolveLanguage = [languageModel, system](const std::optional<QString> &bundleID) {
        const ResolvedLanguage resolved = languageModel->settings().resolved(bundleID, system);
        return Coordinator::LanguageChoice { resolved.language, reasonName(resolved.reason) };
    };
    parts.recordLanguage
        = [languageModel](const SpokenLanguage &language, const std::optional<QString> &bundleID) {
              languageModel->record(language, bundleID);
          };
    parts.outputLanguage = [languageModel] { return languageModel->settings().output(); };
    ReadinessStore *readiness = &context.readiness();
    parts.formatsStructure = [readiness] { return readiness->progress().formatsStructure; };
    parts.setDictationKeyDown
        = [key = &context.dictationKeyState()](bool down) { key->setKeyDown(down); };
    if (context.usesOnDeviceSpeech()) {
        parts.prepareSpeechAsset
            = [assets = context.speechAssets()](const SpokenLanguage &language) {
                  return assets->prepare(language);
              };
    }
    parts.isInstallSane = [readiness] { return readiness->isBundleSane(); };
    return parts;
}

void followCoordinator(AppContext &context)
{
    Coordinator *coordinator = &context.coordinator();
    ReadinessStore *readiness = &context.readiness();
    QObject::connect(coordinator, &Coordinator::requirementFailed, readiness,
                     [readiness](Requirement requirement) { readiness->recheck(requirement); });
    QObject::connect(coordinator, &Coordinator::onboardingWanted, coordinator, [&context] {
        if (context.windowEntries().showOnboarding)
            context.windowEntries().showOnboarding();
    });
    QObject::connect(coordinator, &Coordinator::noticeWanted, coordinator,
                     [&context](const QString &text) { context.presentNotice(text); });
}

void showDictationOnPill(Coordinator &coordinator, HUDPanelController &pill)
{
    HUDPanelController *panel = &pill;
    const DictationStatus &status = coordinator.status();
    QObject::connect(&status, &DictationStatus::stateChanged, panel,
                     [panel](const DictationState &state) { panel->update(state); });
    QObject::connect(&status, &DictationStatus::handsFreeChanged, panel,
                     [panel](bool handsFree) { panel->setHandsFree(handsFree); });
    QObject::connect(&status, &DictationStatus::targetsNoteChanged, panel,
                     [panel](bool isNote) { panel->setNoteTarget(isNote); });
    QObject::connect(&status, &DictationStatus::levelRead, panel,
                     [panel](float rms, double time) { panel->pushLevel(rms, time); });
    panel->setHandsFree(status.isHandsFree());
    panel->setNoteTarget(status.targetsNote());
    QObject::connect(&coordinator, &Coordinator::pillWanted, panel, [panel] {
        if (!panel->isAllowedOnScreen())
            return;
        panel->place();
        panel->orderFront();
    });
    QObject::connect(&coordinator, &Coordinator::pillRestWanted, panel, [panel] {
        if (!panel->isPersistent())
            panel->panel()->hide();
    });
    QObject::connect(&coordinator, &Coordinator::noticeWithdrawn, panel,
                     [panel] { panel->hideNotice(); });
}

} // namespace Quillora::Wiring
