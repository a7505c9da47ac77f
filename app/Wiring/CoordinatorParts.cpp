/*
 * Turns the application's owners into the parts a coordinator is built from, then joins the
 * finished coordinator to those that react to it. Plain owners are passed as pointers, while
 * settings and languages are passed as closures that ask the model when called, so an edit takes
 * effect without rebuilding the parts. The parts come first, since the two joining functions need
 * an existing coordinator. Nothing here takes ownership of the referenced models, which must
 * outlive the coordinator using them.
 */
#include "app/Wiring/CoordinatorParts.h"

#include "app/Kit/KeyCaps.h"
#include "app/Wiring/EntryPoints.h"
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
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a new kind; until it has a case, it would be written as firstCandidate.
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

// The owners struct itself may be a temporary: the closures below capture pointers to the models,
// or copies, and never the struct.
Coordinator::Parts coordinatorParts(const CoordinatorOwners &owners, const SpokenLanguage &system)
{
    Coordinator::Parts parts;
    parts.practice = &owners.practice;
    parts.clock = owners.clock;
    parts.controller = &owners.dictation;
    parts.keyPath = &owners.keyPath;
    parts.platform = owners.platform;
    parts.usage = &owners.usage;
    // A dictation reads what the owners hold, an edit whose file could not be written included.
    WordsModel *words = &owners.words;
    parts.words = [words] { return words->list(); };
    parts.snippets = [words] { return words->snippets(); };
    StyleModel *styleModel = &owners.style;
    parts.styleSettings = [styleModel] { return styleModel->settings(); };
    NotesPreferences *notes = &owners.notes;
    // Each call copies the settings into a new shared object, so whoever holds one keeps a steady
    // snapshot while the user edits; the next call brings the edited values.
    parts.notesSettings = [notes]() -> std::shared_ptr<const NotesSettings> {
        return std::make_shared<const NotesSettings>(notes->settings());
    };
    parts.commands = &owners.commands;
    parts.history = &owners.history;
    parts.noticeBudgets = &owners.noticeBudgets;
    LanguagesModel *languageModel = &owners.languages;
    // The system language is captured by value because the closure outlives this call and the
    // caller's reference may not. With a reason of kind picked, the choice holds the resolved
    // language and the text "picked".
    parts.resolveLanguage = [languageModel, system](const std::optional<QString> &bundleID) {
        const ResolvedLanguage resolved = languageModel->settings().resolved(bundleID, system);
        return Coordinator::LanguageChoice { resolved.language, reasonName(resolved.reason) };
    };
    parts.recordLanguage
        = [languageModel](const SpokenLanguage &language, const std::optional<QString> &bundleID) {
              // Recording goes to the same model that resolveLanguage reads, so a recorded
              // language can bear on later choices. The argument order differs: resolving takes
              // the bundle first, recording the language.
              languageModel->record(language, bundleID);
          };
    parts.outputLanguage = [languageModel] { return languageModel->settings().output(); };
    ReadinessStore *readiness = &owners.readiness;
    parts.formatsStructure = [readiness] { return readiness->progress().formatsStructure; };
    // With no catalog, prepareSpeechAsset stays as Parts initialises it. The pointer gets its own
    // name in the capture because a member of owners cannot be captured directly.
    if (owners.speechAssets) {
        parts.prepareSpeechAsset = [assets = owners.speechAssets](const SpokenLanguage &language) {
            return assets->prepare(language);
        };
    }
    parts.isInstallSane = [readiness] { return readiness->isBundleSane(); };
    return parts;
}

void followCoordinator(Coordinator &coordinator, ReadinessStore &readiness,
                       DictationKeyState &dictationKey, EntryPoints &entries)
{
    // Connected straight to the slot, so the signal's held value becomes the key's down state, and
    // the connection ends when either object is destroyed.
    QObject::connect(&coordinator, &Coordinator::dictationKeyHeld, &dictationKey,
                     &DictationKeyState::setKeyDown);
    ReadinessStore *store = &readiness;
    // The store is the context object, so no recheck can reach it after its destruction. Only the
    // requirement that failed is looked at again, not the whole readiness.
    QObject::connect(&coordinator, &Coordinator::requirementFailed, store,
                     [store](Requirement requirement) { store->recheck(requirement); });
    // The entry points are captured by reference and are not the context, so they must last as
    // long as the coordinator can emit these signals.
    QObject::connect(&coordinator, &Coordinator::onboardingWanted, &coordinator,
                     [&entries] { entries.showOnboarding(); });
    QObject::connect(&coordinator, &Coordinator::noticeWanted, &coordinator,
                     [&entries](const QString &text) { entries.presentNotice(text); });
}

void showDictationOnPill(Coordinator &coordinator, HUDPanelController &pill)
{
    HUDPanelController *panel = &pill;
    // The connections are made to the coordinator's own status object, held by reference, so the
    // pill follows that one object and is not joined again for each dictation.
    const DictationStatus &status = coordinator.status();
    QObject::connect(&status, &DictationStatus::stateChanged, panel,
                     [panel](const DictationState &state) { panel->update(state); });
    QObject::connect(&status, &DictationStatus::handsFreeChanged, panel,
                     [panel](bool handsFree) { panel->setHandsFree(handsFree); });
    QObject::connect(&status, &DictationStatus::targetsNoteChanged, panel,
                     [panel](bool isNote) { panel->setNoteTarget(isNote); });
    QObject::connect(&status, &DictationStatus::levelRead, panel,
                     [panel](float rms, double time) { panel->pushLevel(rms, time); });
    // Brings the pill level with a status that may have changed before the connections existed;
    // from here on the signals above keep both values current.
    panel->setHandsFree(status.isHandsFree());
    panel->setNoteTarget(status.targetsNote());
    QObject::connect(&coordinator, &Coordinator::pillWanted, panel, [panel] {
        // Permission is asked at each request, so a change in it counts the next time the pill is
        // wanted. Position is settled before the panel is raised.
        if (!panel->isAllowedOnScreen())
            return;
        panel->place();
        panel->orderFront();
    });
    // Persistence is also read when the signal arrives: a pill made persistent during a dictation
    // stays up at its end.
    QObject::connect(&coordinator, &Coordinator::pillRestWanted, panel, [panel] {
        if (!panel->isPersistent())
            panel->panel()->hide();
    });
    // The notice text goes to the entry points in followCoordinator; only its withdrawal is sent
    // to the pill directly.
    QObject::connect(&coordinator, &Coordinator::noticeWithdrawn, panel,
                     [panel] { panel->hideNotice(); });
}

} // namespace Quillora::Wiring
