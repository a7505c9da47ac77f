/*
 * Shows onboarding one step at a time inside a window shell, with a progress rail and a footer for
 * skipping and going back. The store owns the current step: clicks and shortcuts only ask it to
 * move, and its stepChanged signal brings control back to showStep, which builds the new screen
 * and retires the old one. Readiness and practice changes refresh the screen in place and then
 * measure its height again. Showing or hiding the view, like changing step, also tells the store
 * which requirements to poll.
 */
#include "app/Onboarding/OnboardingView.h"

#include "Account/AccountStore.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/WindowShell.h"
#include "app/Onboarding/OnboardingScreens.h"
#include "Onboarding/PracticeBridge.h"
#include "app/Onboarding/PracticeView.h"
#include "app/Kit/Style/Tokens.h"
#include "Onboarding/ReadinessStore.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QScrollArea>
#include <QtGui/QShortcut>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// With no default label, a compiler that checks enum switches can point out a new step that has no
// case here. At run time such a value falls through to the welcome screen, so the result is never
// null.
OnboardingScreen *makeScreen(const OnboardingEnvironment &env, OnboardingStep step, QWidget *parent)
{
    switch (step) {
    case OnboardingStep::signIn:
        return new SignInScreen(env, parent);
    case OnboardingStep::welcome:
        return new WelcomeScreen(env, parent);
    case OnboardingStep::hearYou:
    // One class serves these three steps, so it is handed the step to know which requirements to
    // show.
    case OnboardingStep::typeForYou:
    case OnboardingStep::feelYourKey:
        return new PermissionScreen(env, step, parent);
    case OnboardingStep::yourKey:
        return new KeyScreen(env, parent);
    case OnboardingStep::tryIt:
        return new PracticeView(env, parent);
    case OnboardingStep::allSet:
        return new FinishScreen(env, parent);
    case OnboardingStep::blocked:
        return new BlockedScreen(env, parent);
    }
    return new WelcomeScreen(env, parent);
}

} // namespace

// Builds the footer and the column before the shell, which takes both, and calls showStep last
// because it uses the shell, the host, the footer buttons and the animation. The first step
// appears without a transition.
OnboardingView::OnboardingView(OnboardingEnvironment environment, QWidget *parent)
    : QWidget(parent)
    , m_env(std::move(environment))
{
    setMinimumSize(880, 600);
    ReadinessStore *store = &m_env.store;
    auto *footer = new QWidget(this);
    auto *footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->setSpacing(8);
    m_skip = new TextButton(QString(), TextButton::quiet(style::TypeStyle::Secondary), footer);
    m_back = new TextButton(u"Back"_s, TextButton::quiet(style::TypeStyle::Secondary), footer);
    m_back->setAccessibleName(u"Back"_s);
    footerColumn->addWidget(m_skip, 0, Qt::AlignLeft);
    footerColumn->addWidget(m_back, 0, Qt::AlignLeft);
    connect(m_skip, &QAbstractButton::clicked, this, &OnboardingView::skip);
    connect(m_back, &QAbstractButton::clicked, this, &OnboardingView::goBack);

    m_column = new QWidget;
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(32);
    m_host = new QWidget(m_column);
    auto *hostLayout = new QVBoxLayout(m_host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_host, 1);
    // The host's width decides how titles wrap, so each resize of it has to lead to a new height
    // for the screen.
    m_host->installEventFilter(this);

    WindowShell::Options options;
    options.items = railItems(store->step());
    options.railFooter = footer;
    options.contentMode = RoomContentMode::Column;
    m_shell = new WindowShell(options, m_column, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_shell);
    // The column scrolls when a screen is taller than the window; assistive technology names it
    // after the window.
    for (QScrollArea *scroll : m_shell->findChildren<QScrollArea *>())
        scroll->setAccessibleName(u"Onboarding"_s);

    m_transition = new QVariantAnimation(this);
    m_transition->setEasingCurve(style::Motion::settle());
    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
    // Runs from 0 to 1. The screen fades in by that value while its top margin shrinks: at 0.25
    // the opacity is 0.25 and three quarters of slidePoints remain. With reduced motion only the
    // fade runs.
    connect(m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        if (!m_layout)
            return;
        const double t = v.toDouble();
        if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_layout->graphicsEffect()))
            fade->setOpacity(t);
        if (m_lastSlid)
            m_layout->setContentsMargins(0, int(std::lround(slidePoints * (1 - t))), 0, 0);
    });
    // Reached when the animation runs to its end, not when showStep stops it early. Dropping the
    // effect lets the screen paint directly again, and the margin ends at exactly zero.
    connect(m_transition, &QVariantAnimation::finished, this, [this] {
        if (m_layout) {
            m_layout->setGraphicsEffect(nullptr);
            m_layout->setContentsMargins(0, 0, 0, 0);
        }
    });

    // Return presses the screen's main button from anywhere in the window, but never a
    // disabled one, and never while the key recorder is listening for a key.
    for (const QKeySequence &key : { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) }) {
        auto *press = new QShortcut(key, this);
        press->setContext(Qt::WindowShortcut);
        connect(press, &QShortcut::activated, this, &OnboardingView::pressPrimary);
    }
    for (const QKeySequence &key :
         { QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), QKeySequence(Qt::ALT | Qt::Key_Left) }) {
        auto *back = new QShortcut(key, this);
        back->setContext(Qt::WindowShortcut);
        connect(back, &QShortcut::activated, this, &OnboardingView::goBack);
    }

    connect(store, &ReadinessStore::stepChanged, this, [this] { showStep(true); });
    connect(store, &ReadinessStore::readinessChanged, this, &OnboardingView::refreshScreen);
    connect(&m_env.bridge, &PracticeBridge::changed, this, &OnboardingView::refreshScreen);
    showStep(false);
}

// A retired layout has no parent, so the widget tree would not delete it if the view goes before
// its deferred deletion has run. Those already deleted read as null here, and deleting null does
// nothing.
OnboardingView::~OnboardingView()
{
    for (const QPointer<QWidget> &screen : std::as_const(m_retiring))
        delete screen.data();
}

// Steps before the current one are Completed and later ones Pending: at index 2, items 0 and 1 are
// Completed and item 2 is Current. A step with no place on the rail leaves every item Pending, and
// sign-in shows no items at all.
QList<RailItem> OnboardingView::railItems(OnboardingStep step)
{
    QList<RailItem> items;
    if (step == OnboardingStep::signIn)
        return items;
    const std::optional<int> current = OnboardingFlow::railIndex(step);
    const std::vector<OnboardingStep> &rail = OnboardingFlow::rail();
    for (int i = 0; i < int(rail.size()); ++i) {
        RailItem::Progress progress = RailItem::Progress::Pending;
        if (current) {
            if (i == *current)
                progress = RailItem::Progress::Current;
            else if (i < *current)
                progress = RailItem::Progress::Completed;
        }
        items.append(
            { onboardingStepName(rail[i]), WindowCopy::railTitle(rail[i]), QString(), progress });
    }
    return items;
}

void OnboardingView::showStep(bool animated)
{
    const OnboardingStep step = m_env.store.step();
    // A repeated signal for the step already shown must not rebuild the screen, which would lose
    // its state and replay the transition. The first call passes because there is no screen yet.
    if (m_screen && step == m_shown)
        return;
    m_shown = step;
    m_shell->setItems(railItems(step), {});
    const StepCopy copy
        = OnboardingCopy::copy(step, m_env.host.keyName(), m_env.providers, m_env.installFolder);
    m_skip->setText(copy.secondary.value_or(QString()));
    m_skip->setAccessibleName(m_skip->text());
    // The step must allow skipping and also have wording for it, otherwise the button would appear
    // blank.
    m_skip->setVisible(OnboardingFlow::showsSkip(step) && copy.secondary.has_value());
    m_back->setVisible(OnboardingFlow::previous(step).has_value());

    // Stopped before the swap, so that a running transition cannot apply its progress to the new
    // layout.
    m_transition->stop();
    // The step usually changes from inside a click on the old screen's own button: it goes once
    // that click has returned.
    if (m_layout) {
        m_layout->hide();
        m_layout->setParent(nullptr);
        m_layout->deleteLater();
        m_retiring.removeAll(nullptr);
        m_retiring.append(m_layout);
    }
    // The screen keeps a reference to the environment it is given, so it gets the member and not a
    // temporary copy.
    m_screen = makeScreen(m_env, step, nullptr);
    m_layout = new ScreenLayout(copy.header, copy.body, m_screen, m_host);
    m_host->layout()->addWidget(m_layout);
    fitScreen();
    // Must follow the update of m_shown, from which the requirements are read. During construction
    // the view is not visible, so nothing is requested until showEvent.
    alignPolling(isVisible());

    const bool reduceMotion = Look::options().reduceMotion;
    m_lastSlid = !reduceMotion;
    m_lastMs = style::Motion::scaledMs(stepSeconds, reduceMotion);
    if (animated && Look::animationsEnabled()) {
        auto *fade = new QGraphicsOpacityEffect(m_layout);
        // The starting opacity and margin are set before the animation starts, so the screen is
        // not painted once in its final place first.
        fade->setOpacity(0);
        m_layout->setGraphicsEffect(fade);
        if (m_lastSlid)
            m_layout->setContentsMargins(0, int(slidePoints), 0, 0);
        m_transition->setDuration(m_lastMs);
        m_transition->start();
    }
    if (m_screen->primaryButton() && isVisible())
        m_screen->primaryButton()->setFocus(Qt::OtherFocusReason);
}

bool OnboardingView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        fitScreen();
    return QWidget::eventFilter(watched, event);
}

// Measures at the host's width up to 520: a host 700 wide is measured at 520, one 400 wide at 400.
// Setting the minimum only when it differs keeps a resize caused by this call from setting it
// again and again.
void OnboardingView::fitScreen()
{
    // The scrolling column sizes its content by its hint, which counts wrapped titles at fewer
    // lines than they take: the screen asks for what it needs.
    if (!m_layout || !m_layout->layout())
        return;
    // Asked at the titles' measure: the layout hands its own width to labels narrower than it.
    const int needed = m_layout->layout()->totalHeightForWidth(std::min(m_host->width(), 520));
    if (needed > 0 && needed != m_layout->minimumHeight())
        m_layout->setMinimumHeight(needed);
}

// Measures after the refresh, since rows or messages that come and go change the height needed.
void OnboardingView::refreshScreen()
{
    if (m_screen)
        m_screen->refresh();
    fitScreen();
}

void OnboardingView::alignPolling(bool onScreen)
{
    // The step's requirements are polled while its screen is on screen; hidden (the window
    // closed, or the rooms shown in its place) it shows nothing. Only a real change of what is
    // shown restarts the timer, so the cadence of the rows on screen holds.
    std::set<Requirement> wanted;
    // When hidden, the set stays empty and is still sent, which withdraws what this view asked for
    // earlier.
    if (onScreen) {
        for (const Requirement requirement : OnboardingFlow::requirements(m_shown))
            wanted.insert(requirement);
    }
    m_env.store.showRequirements(this, std::move(wanted));
}

void OnboardingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    alignPolling(true);
}

void OnboardingView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    alignPolling(false);
}

// Returns whether the press was passed on. The button is used without a null check, so a screen
// that has no primary button must answer false from takesReturn().
bool OnboardingView::pressPrimary()
{
    if (!m_screen || !m_screen->takesReturn())
        return false;
    m_screen->primaryButton()->click();
    return true;
}

void OnboardingView::goBack()
{
    // The shortcuts work even while the Back button is hidden, so the step is checked here too.
    if (OnboardingFlow::previous(m_env.store.step()))
        m_env.store.goBack();
}

void OnboardingView::skip()
{
    if (!OnboardingFlow::showsSkip(m_env.store.step()))
        return;
    // Other outcomes need nothing here, because a change of step arrives through stepChanged.
    const SkipOutcome outcome = m_env.store.skip();
    // Dictation cannot work at all: onboarding is left, unfinished, for the tray.
    if (outcome.kind == SkipOutcome::Kind::exitToMenuBar)
        m_env.host.closeWindow();
}

} // namespace Quillora

#include "moc_OnboardingView.cpp"
