/*
 * Builds a page from a card of requirement rows, a line for messages and two buttons, and redraws
 * it from the readiness store when that store signals a change. A press on a row comes back
 * through perform, which acts on the store, asks for another page, copies details or hands the
 * step to the desktop. Results return by two routes: the store's signals lead to refresh, and the
 * desktop's sentences lead to showMessage.
 */
#include "app/Settings/Pages/PermissionsSettingsPage.h"

#include "app/Shell/DesktopActions.h"

#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "Onboarding/OnboardingFlow.h"
#include "Onboarding/ReadinessStore.h"
#include "SettingsRoom/PermissionsRules.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

namespace Quillora {

using namespace Qt::StringLiterals;

PermissionsSettingsPage::PermissionsSettingsPage(Models models, QWidget *parent)
    : SettingsPageView(SettingsPage::permissions, parent)
    , m_models(std::move(models))
{
    // The lambda reaches m_message, which is created further down. The flag starts false and is
    // set only in perform, so no sentence is shown before this page has asked for a step.
    connect(&m_models.desktop, &DesktopActions::said, this, [this](const QString &sentence) {
        if (m_askedTheDesktop)
            showMessage(sentence);
    });
    setMaximumWidth(600);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(24);

    m_card = m_models.card([this](Requirement requirement, RequirementAction action) {
        perform(requirement, action);
    });
    if (m_card.view)
        page->addWidget(m_card.view);
    m_message = new TokenLabel(QString(), style::TypeStyle::Secondary, style::surface().textQuiet);
    m_message->setWordWrap(true);
    m_message->setVisible(false);
    page->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_check = new TextButton(u"Run a check now"_s, TextButton::secondary());
    m_check->setAccessibleName(m_check->text());
    // Nothing is redrawn here: the button's text and enabled state follow through checkingChanged
    // and refresh.
    connect(m_check, &QAbstractButton::clicked, this, [this] { m_models.readiness.checkNow(); });
    m_test = new TextButton(u"Test dictation"_s, TextButton::secondary());
    m_test->setAccessibleName(m_test->text());
    connect(m_test, &QAbstractButton::clicked, this, [this] {
        // The window leaves the rooms for the onboarding's practice step.
        if (m_models.readiness.readiness().canDictateAtAll())
            m_models.readiness.setStep(OnboardingStep::tryIt);
    });
    buttons->addWidget(m_check);
    buttons->addWidget(m_test);
    buttons->addStretch(1);
    page->addLayout(buttons);
    page->addStretch(1);

    ReadinessStore *store = &m_models.readiness;
    connect(store, &ReadinessStore::readinessChanged, this, [this] { refresh(); });
    connect(store, &ReadinessStore::checkingChanged, this, [this] { refresh(); });
    connect(store, &ReadinessStore::focusedRequirementChanged, this, [this] { refresh(); });
    refresh();
}

void PermissionsSettingsPage::refresh()
{
    ReadinessStore &store = m_models.readiness;
    const Readiness readiness = store.readiness();
    // Kept in a member so that shownRequirements() gives the same list the card is updated with.
    m_shown = PermissionsRules::shown(readiness);
    if (m_card.update)
        m_card.update(m_shown, store.focusedRequirement());
    const bool checking = store.isChecking();
    m_check->setText(checking ? u"Checking…"_s : u"Run a check now"_s);
    m_check->setAccessibleName(m_check->text());
    // Disabled while a check runs, so the button cannot start a second one on top of it.
    m_check->setEnabled(!checking);
    m_test->setEnabled(readiness.canDictateAtAll());
}

void PermissionsSettingsPage::perform(Requirement requirement, RequirementAction action)
{
    ReadinessStore &store = m_models.readiness;
    switch (action) {
    case RequirementAction::allow:
        // Nothing on this desktop asks the user; whatever changed is read again.
        store.refreshAll();
        return;
    case RequirementAction::openSystemSettings:
    case RequirementAction::openDictationSettings:
    case RequirementAction::fixStaleGrant:
        store.enterGuideMode(requirement);
        return;
    case RequirementAction::copyDetails:
        m_models.copyDiagnostics(requirement);
        return;
    case RequirementAction::setUpPolish:
        Q_EMIT openRequested(SettingsPage::privacy);
        return;
    case RequirementAction::chooseMicrophone:
        // The microphone is chosen where it always is.
        Q_EMIT openRequested(SettingsPage::sound);
        return;
    case RequirementAction::advance:
        return;
    case RequirementAction::turnOn:
    case RequirementAction::copyInstallCommand:
    case RequirementAction::restartApplication: {
        // The old sentence is cleared and the flag set before the desktop is called, because the
        // answer may come during that call. Clearing afterwards would wipe the new sentence, and a
        // late flag would let it go by unseen.
        showMessage(QString());
        // What the step says (at once, or later for a restart that did not happen) is shown
        // here only once this page has asked for one.
        m_askedTheDesktop = true;
        m_models.desktop.requirementAction(requirement, action, m_card.view);
        // The step may have changed what the requirements report, so they are read again without
        // waiting for a check.
        store.refreshAll();
        return;
    }
    }
}

void PermissionsSettingsPage::showMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setAccessibleName(text);
    // An empty text hides the label.
    m_message->setVisible(!text.isEmpty());
}

} // namespace Quillora

#include "moc_PermissionsSettingsPage.cpp"
