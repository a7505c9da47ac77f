/*
 * Builds the onboarding screens, one class per kind of step, on a base that supplies the step's
 * texts, the main button and the quiet labels. The screens keep little of their own: a click goes
 * to the store, the account, the desktop or the host, and each refresh() derives labels,
 * visibility and enabled state from those again. Sentences the desktop says come back by signal,
 * and a screen shows them only after it has asked the desktop for something. Changes to the stored
 * progress are followed by save(), before any restart or closing of the window.
 */
#include "app/Onboarding/OnboardingScreens.h"

#include "Account/AccountStore.h"
#include "Hotkeys/ShortcutsModel.h"
#include "app/KeyRecorder/ShortcutRecorderView.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/KeyCaps.h"
#include "app/Kit/Rules.h"
#include "app/Onboarding/FaultNotice.h"
#include "Onboarding/PracticeBridge.h"
#include "app/Onboarding/ReadinessCard.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Onboarding/RequirementRowView.h"
#include "app/Shell/DesktopActions.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsOpacityEffect>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// The widest a line of running text may get, shared by the quiet labels, the sign-in problem and
// the receipt lines.
constexpr int kMeasure = 520;

} // namespace

// The maker may be missing or may return null; an empty well of the same height then stands in, so
// the screen keeps its layout. The width limits apply to both, while the height is fixed here for
// the well alone and is otherwise the maker's to apply.
QWidget *makeStage(const OnboardingEnvironment &environment, int height, QWidget *parent)
{
    QWidget *stage = nullptr;
    if (environment.pillStage.make)
        stage = environment.pillStage.make(height, parent);
    if (!stage) {
        auto *well = new Ground(Ground::Kind::Well, 12, parent);
        well->setFixedHeight(height);
        stage = well;
    }
    stage->setMaximumWidth(600);
    stage->setMinimumWidth(360);
    return stage;
}

// --- OnboardingScreen ----------------------------------------------------------------------------

OnboardingScreen::OnboardingScreen(const OnboardingEnvironment &environment, OnboardingStep step,
                                   QWidget *parent)
    : QWidget(parent)
    , m_env(environment)
    , m_step(step)
{
}

// Whether the Return key may press the main button. isHidden() tells whether the button itself was
// hidden, so the answer does not depend on the window being on screen. Before makePrimary() has
// run there is no button and the answer is no.
bool OnboardingScreen::takesReturn() const
{
    return m_primary && m_primary->isEnabled() && !m_primary->isHidden();
}

// Composed anew on each call, so a caller that asks again after the dictation key changed gets the
// new key's name.
StepCopy OnboardingScreen::copy() const
{
    return OnboardingCopy::copy(m_step, m_env.host.keyName(), m_env.providers, m_env.installFolder);
}

// Makes the button but neither places nor connects it: the calling screen does both. It is meant
// to be called once per screen, because a second call would replace the pointer and leave the
// first button on the screen.
TextButton *OnboardingScreen::makePrimary(const QString &label)
{
    m_primary = new TextButton(label, TextButton::primary(), this);
    m_primary->setAccessibleName(label);
    return m_primary;
}

TokenLabel *OnboardingScreen::makeQuiet(const QString &text, bool wraps)
{
    auto *label
        = new TokenLabel(text, style::TypeStyle::Secondary, style::surface().textQuiet, this);
    label->setWordWrap(wraps);
    label->setMaximumWidth(kMeasure);
    return label;
}

// Returns the controls layout before it belongs to anything: the caller appends its own widgets
// and must then add it to the column, or the main button is never laid out.
QVBoxLayout *OnboardingScreen::stageAndPrimary(QVBoxLayout &column)
{
    column.setContentsMargins(0, 0, 0, 0);
    column.setSpacing(32);
    QWidget *stage = makeStage(m_env, 180, this);
    // The pill is shown at rest, with no sound level.
    if (m_env.pillStage.show)
        m_env.pillStage.show(stage, PillState::idle(), std::nullopt);
    column.addWidget(stage);
    auto *controls = new QVBoxLayout;
    controls->setSpacing(12);
    makePrimary(copy().primary);
    controls->addWidget(m_primary, 0, Qt::AlignLeft);
    return controls;
}

// --- SignInScreen --------------------------------------------------------------------------------

SignInScreen::SignInScreen(const OnboardingEnvironment &environment, QWidget *parent)
    : OnboardingScreen(environment, OnboardingStep::signIn, parent)
{
    auto *column = new QVBoxLayout(this);
    QVBoxLayout *controls = stageAndPrimary(*column);
    m_cancel = new TextButton(u"Cancel"_s, TextButton::quiet(style::TypeStyle::Secondary), this);
    m_cancel->setAccessibleName(u"Cancel"_s);
    controls->addWidget(m_cancel, 0, Qt::AlignLeft);
    m_problem
        = new TokenLabel(QString(), style::TypeStyle::Caption, style::surface().textQuiet, this);
    m_problem->setWordWrap(true);
    m_problem->setMaximumWidth(kMeasure);
    controls->addWidget(m_problem);
    // Not each step has a footnote; without one no label is made, so no gap is left.
    if (const auto footnote = copy().footnote)
        controls->addWidget(makeQuiet(*footnote, false));
    column->addLayout(controls);
    column->addStretch(1);

    connect(m_primary, &QAbstractButton::clicked, this, [this] { m_env.account.beginSignIn(); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_env.account.cancelSignIn(); });
    AccountStore *account = &m_env.account;
    connect(account, &AccountStore::isWorkingChanged, this, &SignInScreen::refresh);
    connect(account, &AccountStore::problemChanged, this, &SignInScreen::refresh);
    // Signing out also emits this signal, with false, and must not send the window on.
    connect(account, &AccountStore::isSignedInChanged, this, [this](bool signedIn) {
        // Signed in: the window's gate records it and moves on from sign-in.
        if (signedIn)
            m_env.host.reevaluateAccountGate();
    });
    // The account may already be working or have a problem when the screen is made, so the first
    // state is read here and not awaited from a signal.
    refresh();
}

QLabel *SignInScreen::problemLabel() const
{
    return m_problem;
}

// While the sign-in runs the main button is disabled, which keeps a click from beginning a second
// one and, through takesReturn(), keeps Return from doing so too. Cancel shows during that time
// alone. The button's text and accessible name are set together so that a screen reader hears the
// waiting text.
void SignInScreen::refresh()
{
    const bool working = m_env.account.isWorking();
    const QString label = working ? u"Waiting for your browser…"_s : copy().primary;
    m_primary->setText(label);
    m_primary->setAccessibleName(label);
    m_primary->setEnabled(!working);
    m_cancel->setVisible(working);
    const std::optional<QString> problem = m_env.account.problem();
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
}

// --- WelcomeScreen -------------------------------------------------------------------------------

WelcomeScreen::WelcomeScreen(const OnboardingEnvironment &environment, QWidget *parent)
    : OnboardingScreen(environment, OnboardingStep::welcome, parent)
{
    auto *column = new QVBoxLayout(this);
    QVBoxLayout *controls = stageAndPrimary(*column);
    if (const auto footnote = copy().footnote)
        controls->addWidget(makeQuiet(*footnote, false));
    column->addLayout(controls);
    column->addStretch(1);
    connect(m_primary, &QAbstractButton::clicked, this, [this] { m_env.store.advance(); });
}

// --- PermissionScreen ----------------------------------------------------------------------------

PermissionScreen::PermissionScreen(const OnboardingEnvironment &environment, OnboardingStep step,
                                   QWidget *parent)
    : OnboardingScreen(environment, step, parent)
{
    // The desktop's sentences reach every listener, so the flag drops those that come before this
    // screen has asked for anything, such as answers to a request made elsewhere.
    connect(&m_env.desktop, &DesktopActions::said, this, [this](const QString &sentence) {
        if (m_askedTheDesktop)
            showMessage(sentence);
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    ReadinessStore *store = &m_env.store;
    // The card is given a function and not a copy of the statuses, so each call reads what the
    // store holds at that moment. Its rows report their actions to perform(), the same method the
    // main button ends in.
    m_card = new ReadinessCard(
        visibleRows(), [store](Requirement r) { return store->readiness()[r]; }, std::nullopt,
        m_env.words,
        [this](Requirement requirement, RequirementAction action) { perform(action, requirement); },
        this);
    column->addWidget(m_card);
    m_message = makeQuiet(QString());
    m_message->setVisible(false);
    column->addWidget(m_message);
    // An empty place between the message and the main button: refresh() can add the restart notice
    // to it and delete it again without touching the order of the column.
    m_restartSlot = new QWidget(this);
    auto *slot = new QVBoxLayout(m_restartSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_restartSlot);
    makePrimary(copy().primary);
    column->addWidget(m_primary, 0, Qt::AlignLeft);
    column->addStretch(1);
    connect(m_primary, &QAbstractButton::clicked, this, &PermissionScreen::performPrimary);
    // The constructor makes no connection to the store, so this is the first reading of the
    // statuses; later ones need another call of refresh().
    refresh();
}

QLabel *PermissionScreen::message() const
{
    return m_message;
}

// Speech recognition never gets a row, and the speech model gets one only until it is granted. The
// result therefore depends on the statuses and can shrink between two calls, which is why
// refresh() hands it to the card again.
std::vector<Requirement> PermissionScreen::visibleRows() const
{
    std::vector<Requirement> rows;
    for (const Requirement requirement : OnboardingFlow::requirements(m_step)) {
        if (requirement == Requirement::speechRecognition)
            continue;
        if (requirement == Requirement::speechModel
            && m_env.store.readiness()[requirement].isGranted())
            continue;
        rows.push_back(requirement);
    }
    return rows;
}

// The requirements that decide what the main button does. The speech model is left out, so a
// missing model can have a row on the card without keeping the user on the step.
std::vector<Requirement> PermissionScreen::drivingRequirements() const
{
    std::vector<Requirement> driving;
    for (const Requirement requirement : OnboardingFlow::requirements(m_step))
        if (requirement != Requirement::speechModel
            && requirement != Requirement::speechRecognition)
            driving.push_back(requirement);
    return driving;
}

// Follows the order the flow lists them in, so the main button takes the user through them one at
// a time. A requirement whose status is not known yet can be the result as well; callers check for
// that.
std::optional<Requirement> PermissionScreen::firstUnmet() const
{
    for (const Requirement requirement : drivingRequirements())
        if (!m_env.store.readiness()[requirement].isGranted())
            return requirement;
    return std::nullopt;
}

// Names what performPrimary() will do, so the two must branch alike. With all requirements granted
// it is "Continue"; with the first unmet one still unknown, the step's own label; with an action
// at hand, that action's label, even if the action is disabled for now.
QString PermissionScreen::primaryLabel() const
{
    const std::optional<Requirement> unmet = firstUnmet();
    if (!unmet)
        return u"Continue"_s;
    const RequirementStatus status = m_env.store.readiness()[*unmet];
    if (!status.isKnown())
        return copy().primary;
    const RequirementPresentation shown
        = RequirementCopy::rowPresentation(*unmet, status, m_env.words);
    // Nothing on this computer moves it forward (a Wayland session): the step can only be left.
    if (!shown.action)
        return u"Continue"_s;
    return requirementActionLabel(*shown.action, m_env.words);
}

// Waits until each driving requirement is known, not just the first unmet one. If the first is
// refused and has an action but the second is still unknown, the button already names the action
// and stays disabled.
bool PermissionScreen::isPrimaryEnabled() const
{
    for (const Requirement requirement : drivingRequirements())
        if (!m_env.store.readiness()[requirement].isKnown())
            return false;
    const std::optional<Requirement> unmet = firstUnmet();
    if (!unmet)
        return true;
    const RequirementPresentation shown
        = RequirementCopy::rowPresentation(*unmet, m_env.store.readiness()[*unmet], m_env.words);
    // Without an action the button means "Continue", and that must be possible; otherwise it
    // follows the action's own state.
    return !shown.action || shown.isActionEnabled;
}

// Granted but broken means a restart on the key step alone; the same status on another step brings
// no notice.
bool PermissionScreen::needsRestart() const
{
    return m_step == OnboardingStep::feelYourKey
        && m_env.store.readiness()[Requirement::inputMonitoring].kind()
        == RequirementStatus::Kind::grantedButBroken;
}

bool PermissionScreen::takesReturn() const
{
    return OnboardingScreen::takesReturn();
}

// Reads the statuses again at the click instead of keeping the action found by refresh(), so a
// status that changed in between is acted on as it is now.
void PermissionScreen::performPrimary()
{
    const std::optional<Requirement> unmet = firstUnmet();
    if (!unmet) {
        m_env.store.advance();
        return;
    }
    const RequirementPresentation shown
        = RequirementCopy::rowPresentation(*unmet, m_env.store.readiness()[*unmet], m_env.words);
    if (!shown.action) {
        m_env.store.advance();
        return;
    }
    perform(*shown.action, *unmet);
}

// An empty text hides the label, so that it takes no height or spacing in the column.
void PermissionScreen::showMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

// Serves both the rows of the card and the main button. Actions the user completes elsewhere enter
// the guide for that requirement; the others are handed to the desktop.
void PermissionScreen::perform(RequirementAction action, Requirement requirement)
{
    ReadinessStore *store = &m_env.store;
    switch (action) {
    case RequirementAction::advance:
        store->advance();
        return;
    case RequirementAction::openSystemSettings:
    case RequirementAction::openDictationSettings:
    case RequirementAction::fixStaleGrant:
        store->enterGuideMode(requirement);
        return;
    case RequirementAction::restartApplication:
        // The step to come back to is stored and saved before the restart, because the new process
        // knows only what was saved.
        store->progress().resumeStep = OnboardingFlow::resumeStepAfterRelaunch(m_step);
        store->save();
        // Set before the call: a sentence emitted while restart() is still running would be
        // dropped otherwise.
        m_askedTheDesktop = true;
        m_env.desktop.restart();
        return;
    case RequirementAction::copyInstallCommand:
    case RequirementAction::chooseMicrophone:
    case RequirementAction::turnOn:
    case RequirementAction::allow:
    case RequirementAction::copyDetails: {
        // The step's sentence, when it has one, replaces the last one.
        showMessage(QString());
        // Set after the old message is cleared and before the desktop is asked, so an answer given
        // during the call is let through and is not wiped again.
        m_askedTheDesktop = true;
        m_env.desktop.requirementAction(requirement, action, m_card->row(requirement));
        // The package is installed away from Quillora: the guide card waits for it.
        if (action == RequirementAction::copyInstallCommand)
            store->enterGuideMode(requirement);
        else
            store->refreshAll();
        return;
    }
    // Has no effect on these steps. It is listed, with no default branch, so that a compiler that
    // checks switches can point here when an action is added.
    case RequirementAction::setUpPolish:
        return;
    }
}

// Brings rows, main button and restart notice in line with the store. It may be called repeatedly:
// the notice is made or deleted only when the need for it changes, so calls with the same statuses
// do not stack up notices.
void PermissionScreen::refresh()
{
    m_card->setRequirements(visibleRows());
    const QString label = primaryLabel();
    m_primary->setText(label);
    m_primary->setAccessibleName(label);
    m_primary->setEnabled(isPrimaryEnabled());
    const bool restart = needsRestart();
    if (restart && !m_restartNotice) {
        // The row and the main button both offer the restart; the notice says why.
        m_restartNotice = new FaultNotice(
            u"The key tap is available in this session, but Quillora must restart before it "
            "can feel the key."_s,
            QString(), {}, m_restartSlot);
        m_restartSlot->layout()->addWidget(m_restartNotice);
    } else if (!restart && m_restartNotice) {
        // Deleting the widget also takes it out of the slot's layout. The pointer is cleared
        // because it is the test for whether a notice exists, and a later need must build a new
        // one.
        delete m_restartNotice;
        m_restartNotice = nullptr;
    }
}

// --- KeyScreen -----------------------------------------------------------------------------------

KeyScreen::KeyScreen(const OnboardingEnvironment &environment, QWidget *parent)
    : OnboardingScreen(environment, OnboardingStep::yourKey, parent)
{
    // The repair note does not exist yet at this point, but the handler returns early until
    // repair() has set the flag, which needs the finished recorder.
    connect(&m_env.desktop, &DesktopActions::said, this, [this](const QString &sentence) {
        if (!m_askedTheDesktop)
            return;
        m_repairNote->setText(sentence);
        m_repairNote->setVisible(!sentence.isEmpty());
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    ShortcutsModel *model = &m_env.shortcuts;
    auto *recorder = new ShortcutRecorderView(*model, ShortcutAction::pushToTalk, false, this);
    // The recorder does not fix a missing requirement itself; it names it and repair() decides
    // what can be done.
    connect(recorder, &ShortcutRecorderView::settingsRequested, this,
            [this](Requirement requirement) { repair(requirement); });
    m_recorder = recorder;
    connect(model, &ShortcutsModel::recordingActionChanged, this, &KeyScreen::refresh);
    connect(model, &ShortcutsModel::diagnosisChanged, this, &KeyScreen::refresh);
    column->addWidget(m_recorder, 0, Qt::AlignLeft);
    m_repairNote = makeQuiet(QString());
    m_repairNote->setVisible(false);
    column->addWidget(m_repairNote);
    m_diagnosis = makeQuiet(QString());
    column->addWidget(m_diagnosis);
    m_recordingHint
        = makeQuiet(u"Hold it once more to confirm — that is what proves Quillora can see it."_s);
    column->addWidget(m_recordingHint);
    makePrimary(copy().primary);
    column->addWidget(m_primary, 0, Qt::AlignLeft);
    column->addStretch(1);
    connect(m_primary, &QAbstractButton::clicked, this, [this] { m_env.store.advance(); });
    refresh();
}

// Recording a key for another action does not count, so it neither disables this screen's main
// button nor shows the hint.
bool KeyScreen::isRecording() const
{
    return m_env.shortcuts.recordingAction() == ShortcutAction::pushToTalk;
}

QLabel *KeyScreen::recordingHint() const
{
    return m_recordingHint;
}

QLabel *KeyScreen::repairNote() const
{
    return m_repairNote;
}

// Takes the same presentation that a requirement's row would have and either explains or acts.
// With no enabled action it shows the note alone, and the desktop is not asked; without a note the
// label is hidden.
void KeyScreen::repair(Requirement requirement)
{
    const RequirementPresentation shown = RequirementCopy::rowPresentation(
        requirement, m_env.store.readiness()[requirement], m_env.words);
    // Holds the label weakly, so calling it after the label is gone does nothing.
    const auto say = [note = QPointer<TokenLabel>(m_repairNote)](const QString &sentence) {
        if (!note)
            return;
        note->setText(sentence);
        note->setVisible(!sentence.isEmpty());
    };
    if (!shown.action || !shown.isActionEnabled) {
        // Nothing Quillora can do from here: say what the user can.
        say(shown.note.value_or(QString()));
        return;
    }
    m_askedTheDesktop = true;
    if (*shown.action == RequirementAction::restartApplication) {
        m_env.desktop.restart();
        return;
    }
    // The row's note stands until the step says a sentence of its own.
    say(shown.note.value_or(QString()));
    // Called after the note is shown, so that a sentence said during the call replaces the note
    // and not the other way round.
    m_env.desktop.requirementAction(requirement, *shown.action, m_repairNote);
}

bool KeyScreen::takesReturn() const
{
    // Return belongs to the recorder while it records.
    if (isRecording())
        return false;
    // Reached when nothing is being recorded; the recording test above asks the model directly and
    // so holds even before refresh() has disabled the button.
    return OnboardingScreen::takesReturn();
}

// Runs when recording starts or ends and when the diagnosis changes. The main button is disabled
// during recording, so the step cannot be left halfway through choosing a key.
void KeyScreen::refresh()
{
    const std::optional<QString> diagnosis = m_env.shortcuts.diagnosis();
    m_diagnosis->setText(diagnosis.value_or(QString()));
    m_diagnosis->setVisible(diagnosis.has_value());
    const bool recording = isRecording();
    m_recordingHint->setVisible(recording);
    m_primary->setEnabled(!recording);
}

// --- FinishScreen --------------------------------------------------------------------------------

FinishScreen::FinishScreen(const OnboardingEnvironment &environment, QWidget *parent)
    : OnboardingScreen(environment, OnboardingStep::allSet, parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    // Stays empty here; refresh() fills it, since the lines can still change while the screen is
    // up.
    m_receipt = new QWidget(this);
    auto *receipt = new QVBoxLayout(m_receipt);
    receipt->setContentsMargins(0, 0, 0, 0);
    receipt->setSpacing(12);
    column->addWidget(m_receipt);

    auto *switches = new QVBoxLayout;
    switches->setSpacing(12);
    m_login = new QCheckBox(u"Launch Quillora at login"_s, this);
    m_login->setAccessibleName(m_login->text());
    switches->addWidget(m_login);
    m_loginReason = makeQuiet(QString());
    m_loginReason->setVisible(false);
    switches->addWidget(m_loginReason);
    m_pill = new QCheckBox(u"Show the pill on screen"_s, this);
    m_pill->setAccessibleName(m_pill->text());
    switches->addWidget(m_pill);
    column->addLayout(switches);

    makePrimary(copy().primary);
    column->addWidget(m_primary, 0, Qt::AlignLeft);
    column->addStretch(1);

    // `toggled`, not `clicked`: a screen reader or the keyboard's accessibility toggles the switch
    // without a click, and the switch must never show a state that was not applied.
    connect(m_login, &QCheckBox::toggled, this, &FinishScreen::setLaunchAtLogin);
    connect(m_pill, &QCheckBox::toggled, this, [this](bool on) {
        // Nothing is written when the progress already has this value, which spares a save without
        // a change.
        if (m_env.store.progress().showsDock == on)
            return;
        ReadinessStore *store = &m_env.store;
        store->progress().showsDock = on;
        // The pill follows the saved progress.
        store->save();
    });
    connect(m_primary, &QAbstractButton::clicked, this, &FinishScreen::finish);
    // The first note's capture time comes from the bridge, so the receipt is composed again when
    // the bridge reports a change.
    connect(&m_env.bridge, &PracticeBridge::changed, this, &FinishScreen::refresh);
    refresh();
}

QLabel *FinishScreen::loginReason() const
{
    return m_loginReason;
}

QStringList FinishScreen::receiptLines() const
{
    const std::optional<QString> captured = m_env.bridge.firstNoteCaptureTime();
    return OnboardingCopy::receipt(m_env.store.readiness(), m_env.host.keyName(), m_env.providers,
                                   captured, m_env.host.keepsHistory());
}

void FinishScreen::refresh()
{
    const QStringList lines = receiptLines();
    // The rows are rebuilt only if the text differs; a bridge change that leaves the receipt as it
    // was does not destroy and remake the labels.
    if (lines != m_shownLines) {
        m_shownLines = lines;
        QLayout *layout = m_receipt->layout();
        // As each line is a nested row, its widgets are deleted one by one before the row: they
        // belong to the receipt widget and would outlive the layout.
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (QLayout *inner = item->layout()) {
                while (QLayoutItem *child = inner->takeAt(0)) {
                    delete child->widget();
                    delete child;
                }
            }
            delete item->widget();
            delete item;
        }
        for (const QString &line : lines) {
            auto *row = new QHBoxLayout;
            row->setSpacing(12);
            auto *glyph = new StatusGlyph(StatusGlyph::Shape::Granted, 10, m_receipt);
            auto *fade = new QGraphicsOpacityEffect(glyph);
            fade->setOpacity(0.62);
            // The glyph takes ownership of the effect, which goes with it when the rows are
            // rebuilt.
            glyph->setGraphicsEffect(fade);
            row->addWidget(glyph, 0, Qt::AlignVCenter);
            auto *text = new TokenLabel(line, style::TypeStyle::Body, style::surface().textBody,
                                        m_receipt);
            text->setWordWrap(true);
            text->setMaximumWidth(kMeasure);
            row->addWidget(text, 1);
            // Room the text cannot take stays after it, not between the mark and its line.
            row->addStretch(1);
            static_cast<QVBoxLayout *>(layout)->addLayout(row);
        }
    }
    // Without a login item the switch shows off and is disabled, and its state is not asked for.
    const bool enabled = m_env.desktop.hasLoginItem() && m_env.desktop.loginItemEnabled();
    // Showing the state is not a change the user asked for.
    const QSignalBlocker loginBlocker(m_login);
    // Without the blockers setChecked() would emit toggled, and merely showing the state would
    // change the login item or save the progress. They last to the end of the method.
    const QSignalBlocker pillBlocker(m_pill);
    m_login->setChecked(enabled);
    m_login->setEnabled(m_env.desktop.hasLoginItem());
    m_pill->setChecked(m_env.store.progress().showsDock);
}

// Tries the change, then asks the desktop for the result. If the user turns it on and the desktop
// refuses, done and now are both false: the progress stores off, the switch springs back to off
// and the reason appears. A later success hides the reason.
void FinishScreen::setLaunchAtLogin(bool on)
{
    ReadinessStore *store = &m_env.store;
    const bool done = m_env.desktop.hasLoginItem() && m_env.desktop.setLoginItem(on);
    // The switch shows what the desktop really has, whatever was asked.
    const bool now = m_env.desktop.hasLoginItem() && m_env.desktop.loginItemEnabled();
    store->progress().launchAtLogin = done ? on : now;
    store->save();
    // Putting the switch back would otherwise emit toggled and call this method again with the
    // opposite value.
    const QSignalBlocker blocker(m_login);
    m_login->setChecked(now);
    if (!done) {
        m_loginReason->setText(
            u"Quillora could not change its entry in ~/.config/autostart; the folder may not "
            "be writable."_s);
        m_loginReason->setVisible(true);
    } else {
        m_loginReason->setVisible(false);
    }
}

// The completion is saved before the window is closed, so the record does not depend on what
// closing sets off.
void FinishScreen::finish()
{
    ReadinessStore *store = &m_env.store;
    store->progress().hasCompletedOnboarding = true;
    store->save();
    m_env.host.closeWindow();
}

// --- BlockedScreen -------------------------------------------------------------------------------

BlockedScreen::BlockedScreen(const OnboardingEnvironment &environment, QWidget *parent)
    : OnboardingScreen(environment, OnboardingStep::blocked, parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    column->addLayout(row);
    column->addStretch(1);
    makePrimary(copy().primary);
    row->addWidget(m_primary, 0, Qt::AlignVCenter);
    m_quit = new TextButton(u"Quit"_s, TextButton::secondary(), this);
    m_quit->setAccessibleName(u"Quit"_s);
    row->addWidget(m_quit, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Without a known installation folder there is nothing to show, so the button is disabled;
    // takesReturn() then refuses Return as well.
    m_primary->setEnabled(!m_env.installFolder.isEmpty());
    // The folder is tested again at the click, so that reveal() is never given an empty path.
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        if (!m_env.installFolder.isEmpty())
            m_env.desktop.reveal(m_env.installFolder);
    });
    connect(m_quit, &QAbstractButton::clicked, this, [this] { m_env.host.quit(); });
}

} // namespace Quillora

#include "moc_OnboardingScreens.cpp"
