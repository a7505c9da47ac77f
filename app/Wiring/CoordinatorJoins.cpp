/*
 * Answers what a dictation asks from the application's models, and carries the coordinator's
 * signals back to those models, the entry points and the pill. The sources object keeps references
 * to its owners and asks them on each call, so a changed setting counts from the next question on.
 * The two free functions only make connections, apart from two pill values copied over at once;
 * after that, control runs from the coordinator's signals. The owners have to outlive the sources
 * object, and the entry points the coordinator's signals.
 */
#include "app/Wiring/CoordinatorJoins.h"

#include "Commands/CommandPreferences.h"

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
    // Only usedHere carries a detail: for the bundle "org.example.editor" the text is
    // "usedHere(org.example.editor)". firstCandidate leaves the switch for the final return, which
    // also answers for a value outside the enumerators.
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

// Copying Owners copies its references, not the models behind them. The system language is copied
// as a value, so a locale change after construction is not seen here.
OwnersDictationSources::OwnersDictationSources(Owners owners, const SpokenLanguage &system,
                                               bool preparesSpeechAssets,
                                               NotNullFunction<bool()> hasAccount)
    : m_owners(owners)
    , m_system(system)
    , m_preparesSpeechAssets(preparesSpeechAssets)
    , m_hasAccount(std::move(hasAccount))
{
}

WordList OwnersDictationSources::words() const
{
    return m_owners.words.list();
}

QList<Snippet> OwnersDictationSources::snippets() const
{
    return m_owners.words.snippets();
}

StyleSettings OwnersDictationSources::styleSettings() const
{
    return m_owners.style.settings();
}

NotesSettings OwnersDictationSources::notesSettings() const
{
    return m_owners.notes.settings();
}

// Handed out by reference, unlike the style and notes settings, so a caller that must keep the
// values as they were takes its own copy.
const CommandSettings &OwnersDictationSources::commandSettings() const
{
    return m_owners.commands.settings();
}

bool OwnersDictationSources::hasAccount() const
{
    // Asked afresh each time and not cached, so signing in or out between two dictations shows at
    // the next one.
    return m_hasAccount();
}

bool OwnersDictationSources::isInstallSane() const
{
    return m_owners.readiness.isBundleSane();
}

DictationSources::LanguageChoice
OwnersDictationSources::language(const std::optional<QString> &bundleID) const
{
    // The reason leaves as text only, so callers can log it but have no kind to branch on.
    const ResolvedLanguage resolved = m_owners.languages.settings().resolved(bundleID, m_system);
    return LanguageChoice { resolved.language, reasonName(resolved.reason) };
}

void OwnersDictationSources::recordLanguage(const SpokenLanguage &language,
                                            const std::optional<QString> &bundleID)
{
    m_owners.languages.record(language, bundleID);
}

SpeechAssetState OwnersDictationSources::prepareSpeechAsset(const SpokenLanguage &language)
{
    // Without a recogniser that needs models here, the catalog is not touched and every language
    // counts as installed, so nothing is left to wait for.
    if (!m_preparesSpeechAssets)
        return SpeechAssetState::installed;
    return m_owners.speechAssets.prepare(language);
}

std::optional<SpokenLanguage> OwnersDictationSources::outputLanguage() const
{
    return m_owners.languages.settings().output();
}

bool OwnersDictationSources::formatsStructure() const
{
    // This flag lives in the readiness store's progress, beside the onboarding state, not in one
    // of the settings models.
    return m_owners.readiness.progress().formatsStructure;
}

void followCoordinator(Coordinator &coordinator, ReadinessStore &readiness,
                       DictationKeyState &dictationKey, EntryPoints &entries)
{
    QObject::connect(&coordinator, &Coordinator::dictationKeyHeld, &dictationKey,
                     &DictationKeyState::setKeyDown);
    ReadinessStore *store = &readiness;
    QObject::connect(&coordinator, &Coordinator::requirementFailed, store,
                     [store](Requirement requirement) { store->recheck(requirement); });
    // The coordinator is both sender and context here, so these two connections do not end when
    // the entry points go.
    QObject::connect(&coordinator, &Coordinator::onboardingWanted, &coordinator,
                     [&entries] { entries.showOnboarding(); });
    QObject::connect(&coordinator, &Coordinator::noticeWanted, &coordinator,
                     [&entries](const QString &text) { entries.presentNotice(text); });
}

void showDictationOnPill(Coordinator &coordinator, HUDPanelController &pill)
{
    HUDPanelController *panel = &pill;
    // The status object is the sender and the panel the context, so each connection ends with
    // whichever goes first. The lambdas copy the panel pointer; a captured reference to this local
    // would dangle once the function returns.
    const DictationStatus &status = coordinator.status();
    QObject::connect(&status, &DictationStatus::stateChanged, panel,
                     [panel](const DictationState &state) { panel->update(state); });
    QObject::connect(&status, &DictationStatus::handsFreeChanged, panel,
                     [panel](bool handsFree) { panel->setHandsFree(handsFree); });
    QObject::connect(&status, &DictationStatus::targetsNoteChanged, panel,
                     [panel](bool isNote) { panel->setNoteTarget(isNote); });
    QObject::connect(&status, &DictationStatus::levelRead, panel,
                     [panel](float rms, double time) { panel->pushLevel(rms, time); });
    QObject::connect(&status, &DictationStatus::previewChanged, panel,
                     [panel](const PolishPreview &preview) { panel->setPreview(preview); });
    QObject::connect(&status, &DictationStatus::rawFallbackDelivered, panel,
                     [panel](bool rawFallback) { panel->setRawFallback(rawFallback); });
    // The signals tell of changes only, so the present values are copied once. If hands-free is
    // already on when the pill is joined, it would otherwise show as off until the next change.
    panel->setHandsFree(status.isHandsFree());
    panel->setNoteTarget(status.targetsNote());
    QObject::connect(&coordinator, &Coordinator::pillWanted, panel, [panel] {
        // A pill that is not allowed is left as it is, not hidden. Placing comes before raising,
        // so that it does not appear first at its former position.
        if (!panel->isAllowedOnScreen())
            return;
        panel->place();
        panel->orderFront();
    });
    // Resting hides the window alone: the controller keeps receiving status updates, and a
    // persistent pill stays on screen.
    QObject::connect(&coordinator, &Coordinator::pillRestWanted, panel, [panel] {
        if (!panel->isPersistent())
            panel->panel()->hide();
    });
    QObject::connect(&coordinator, &Coordinator::noticeWithdrawn, panel,
                     [panel] { panel->hideNotice(); });
}

} // namespace Quillora::Wiring
