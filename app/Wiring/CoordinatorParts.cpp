#include "CoordinatorParts.h"

#include "AppContext.h"
#include "Kit/KeyCaps.h"
#include "Language/LanguagesModel.h"
#include "Notes/NotesPreferences.h"
#include "Notes/NotesSettings.h"
#include "Onboarding/ReadinessStore.h"
#include "Pill/HUDPanelController.h"
#include "Pill/PillPanel.h"
#include "Speech/RecognizerModels.h"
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
    parts.requirementFailed
        = [readiness](Requirement requirement) { readiness->recheck(requirement); };
    parts.setDictationKeyDown
        = [key = &context.dictationKeyState()](bool down) { key->setKeyDown(down); };
    if (context.usesOnDeviceSpeech()) {
        parts.prepareSpeechAsset
            = [assets = context.speechAssets()](const SpokenLanguage &language) {
                  return assets->prepare(language);
              };
    }
    parts.isInstallSane = [readiness] { return readiness->isBundleSane(); };
    parts.showOnboarding = [&context] {
        if (context.windowEntries().showOnboarding)
            context.windowEntries().showOnboarding();
    };
    return parts;
}

void showDictationOnPill(Coordinator::Parts &parts, HUDPanelController &pill)
{
    HUDPanelController *panel = &pill;
    parts.pill.setDictation = [panel](const DictationState &state) { panel->update(state); };
    parts.pill.isHandsFree = [panel] { return panel->handsFree(); };
    parts.pill.setHandsFree = [panel](bool handsFree) { panel->setHandsFree(handsFree); };
    parts.pill.pushLevel = [panel](float rms, double time) { panel->pushLevel(rms, time); };
    parts.pill.show = [panel] {
        panel->place();
        panel->orderFront();
    };
    parts.pill.hide = [panel] { panel->panel()->hide(); };
    parts.pill.isAllowedOnScreen = [panel] { return panel->isAllowedOnScreen(); };
    parts.pill.isPersistent = [panel] { return panel->isPersistent(); };
    parts.pill.setNoteTarget = [panel](bool isNote) { panel->setNoteTarget(isNote); };
    parts.hideNotice = [panel] { panel->hideNotice(); };
}

} // namespace Quillora::Wiring
