#include "app/Shell/AppShell.h"

#include "Base/Assert.h"
#include "Hotkeys/ShortcutsModel.h"
#include "Interface/PreferenceStore.h"
#include "Interface/ThemeStore.h"
#include "Service/QuilloraTokenStore.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Shell/MainMenu.h"
#include "app/Shell/RoomView.h"
#include "app/Shell/ShellView.h"
#include "app/Shell/TextResponder.h"
#include "Shell/WindowFrame.h"
#include "WindowHints.h"
#include "WordsRoom/WordsRoute.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Style/Tokens.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>

#include <utility>

namespace Quillora {

namespace {

QList<QRect> availableScreens()
{
    QList<QRect> screens;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens.append(screen->availableGeometry());
    }
    return screens;
}

// The look the window manager is asked to draw the frame in; the desktop's own for the system's.
ThemeVariant themeVariant(AppTheme theme)
{
    if (theme == AppTheme::Light)
        return ThemeVariant::light;
    if (theme == AppTheme::Dark)
        return ThemeVariant::dark;
    return ThemeVariant::none;
}

} // namespace

AppShell::AppShell(Parts parts, WindowFaces &faces, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_faces(faces)
    , m_models(m_parts.preferences, m_parts.dialogs)
    , m_guideMotion(new QVariantAnimation(this))
{
    connect(m_guideMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &frame) {
        if (m_window)
            m_window->setGeometry(frame.toRect());
    });
    // Back in the window, its least size is the room's again once it has grown to its frame.
    connect(m_guideMotion, &QVariantAnimation::finished, this, [this] {
        if (m_window && !m_isGuideMode)
            m_window->setMinimumSize(minimumWindowSize());
    });
    QUILLORA_ASSERT(m_parts.makeRoom, return );
    ReadinessStore *readiness = &m_parts.readiness;
    connect(readiness, &ReadinessStore::stepChanged, this, &AppShell::refreshFace);
    connect(readiness, &ReadinessStore::hasAccountChanged, this, &AppShell::refreshFace);
    connect(readiness, &ReadinessStore::readinessChanged, this, &AppShell::refreshFace);
    // Finishing or resetting onboarding changes only the progress.
    connect(readiness, &ReadinessStore::progressChanged, this, &AppShell::refreshFace);
    connect(readiness, &ReadinessStore::guideRequirementChanged, this, [this] {
        refreshFace();
        if (m_parts.readiness.guideRequirement())
            enterGuideMode();
        else
            exitGuideMode();
    });
    connect(&m_models.shell(), &ShellModel::roomChanged, this, [this](Room room) {
        m_models.actions().setCurrentRoom(room);
        updateTitle();
    });
    m_models.actions().setCurrentRoom(m_models.shell().room());
    connect(&m_parts.wordsRoute, &WordsRoute::presentRequested, this, &AppShell::presentRoom);
    connect(&m_parts.themes, &ThemeStore::themeChanged, this, &AppShell::applyTheme);
    registerWindowActions();
}

AppShell::~AppShell()
{
    if (m_window && m_window->isVisible())
        saveFrame();
}

ShellView *AppShell::shellView() const
{
    return m_shellView.data();
}

bool AppShell::isShowingShell() const
{
    const ReadinessStore &readiness = m_parts.readiness;
    return readiness.progress().hasCompletedOnboarding && readiness.step() == OnboardingStep::allSet
        && readiness.hasAccount();
}

void AppShell::makeWindow()
{
    m_window = std::make_unique<MainWindow>();
    MainWindow *window = m_window.get();
    window->setMinimumSize(minimumWindowSize());
    std::optional<QRect> saved;
    if (const std::optional<QJsonValue> stored
        = m_parts.preferences.value(WindowFrame::key.toString()))
        saved = WindowFrame::decode(*stored);
    const QRect placed = WindowFrame::place(saved, availableScreens(), decorations());
    m_fitOnceFramed = !saved || placed != *saved;
    window->setGeometry(placed);
    window->shouldClose = [this] { return shouldClose(); };
    connect(window, &MainWindow::closed, this, &AppShell::windowClosed);
    connect(window, &MainWindow::becameActive, this, &AppShell::updateTitle);
    MainMenu::install(*window->menuBar(), m_models.actions());
    window->setFace(MainWindow::Face::onboarding, m_faces.makeOnboarding(*this, window));
    window->setFace(MainWindow::Face::guide, m_faces.makeGuideCard(window));
    refreshFace();
    applyTheme();
    Q_EMIT windowMade(window);
}

void AppShell::refreshFace()
{
    if (!m_window)
        return;
    MainWindow::Face face = MainWindow::Face::onboarding;
    if (m_parts.readiness.guideRequirement())
        face = MainWindow::Face::guide;
    else if (isShowingShell())
        face = MainWindow::Face::shell;
    if (face == MainWindow::Face::shell && !m_shellView) {
        // The rooms are made the first time they are shown, not with the window.
        RoomMaker maker = m_parts.makeRoom;
        auto *view = new ShellView(
            m_models.shell(),
            [this, maker](Room room, QWidget *parent) -> RoomView * {
                return maker(room, m_models, parent);
            },
            m_window.get());
        m_shellView = view;
        m_window->setFace(MainWindow::Face::shell, view);
        connect(&view->host(), &RoomHost::titleForWindowChanged, this, &AppShell::updateTitle);
        connect(&view->host(), &RoomHost::allowsCloseChanged, this, &AppShell::closeWhenAllowed);
    }
    m_window->showFace(face);
    updateTitle();
}

void AppShell::present()
{
    presentWindow();
}

void AppShell::presentWindow()
{
    m_parts.readiness.setHasAccount(hasAccount());
    if (!m_window)
        makeWindow();
    MainWindow *window = m_window.get();
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // A window this show maps is the window manager's to focus, by the time of the action that
    // showed it. Asked to activate it as well, the toolkit would ask only once the window is
    // mapped, with the time of that moment, and could take the focus back from a window the user
    // picked in between. Without a manager nobody else gives the window the focus.
    const bool mapping = !window->isVisible();
    const bool managerFocuses = m_parts.hints && m_parts.hints->managesFocus();
    window->show();
    if (!m_watchingFrame && window->windowHandle()) {
        // The window manager's decorations are known once it has framed the window, by the time
        // the window is first exposed; the least size follows the screen the window is on.
        m_watchingFrame = true;
        window->windowHandle()->installEventFilter(this);
        connect(window->windowHandle(), &QWindow::screenChanged, this, &AppShell::settleOnScreen);
    }
    window->raise();
    if (!mapping || !managerFocuses)
        window->activateWindow();
    // Activation is the desktop's to grant: a launch's startup id lends it the time of the
    // user's own action, without which a desktop such as GNOME leaves the window behind.
    if (!m_startupId.isEmpty() && m_parts.hints)
        m_parts.hints->activate(window->winId(), m_startupId);
    m_startupId.clear();
    m_parts.readiness.windowDidAppear();
    m_parts.shortcuts.refresh();
    // Signed out, the window shows the sign-in step and waits: the browser opens only when the
    // user asks for it there, never because the window was opened or closed.
}

void AppShell::presentIfReady()
{
    ReadinessStore &readiness = m_parts.readiness;
    if (!readiness.isBundleSane()) {
        showOnboarding();
        return;
    }
    // Before onboarding is complete the window shows it, at the step the store resumes at (the
    // sign-in while nobody is signed in, left to the user's press).
    presentWindow();
}

void AppShell::showOnboarding()
{
    ReadinessStore &readiness = m_parts.readiness;
    const bool account = hasAccount();
    readiness.setStep(OnboardingFlow::start(readiness.readiness(), std::nullopt, false,
                                            readiness.isBundleSane(), account));
    present();
}

void AppShell::showSettings(std::optional<Requirement> focusing)
{
    if (!hasAccount()) {
        showOnboarding();
        return;
    }
    ReadinessStore &readiness = m_parts.readiness;
    // A damaged install is put right before anything else: settings can't help with it.
    if (!readiness.isBundleSane()) {
        showOnboarding();
        return;
    }
    readiness.setStep(OnboardingStep::allSet);
    readiness.setFocusedRequirement(focusing);
    m_models.shell().setRoom(Room::settings);
    present();
}

void AppShell::openSettingsFromMenu()
{
    if (m_parts.readiness.progress().hasCompletedOnboarding && hasAccount())
        showSettings(std::nullopt);
    else
        showOnboarding();
}

void AppShell::reevaluateAccountGate()
{
    ReadinessStore &readiness = m_parts.readiness;
    const bool account = hasAccount();
    readiness.setHasAccount(account);
    if (!account) {
        readiness.setStep(OnboardingStep::signIn);
        m_models.shell().setRoom(Room::home);
        return;
    }
    if (readiness.step() == OnboardingStep::signIn)
        readiness.setStep(OnboardingFlow::start(readiness.readiness(), std::nullopt,
                                                readiness.progress().hasCompletedOnboarding,
                                                readiness.isBundleSane(), true));
}

void AppShell::openLastNoteForWriting()
{
    present();
    m_models.shell().go(Room::notes);
    updateTitle();
    // The notes room answers it by putting the caret at the end of the open page.
    m_models.actions().trigger(MenuCommand::openLastNoteForWriting);
}

void AppShell::newNote()
{
    routeToRoom(MenuCommand::newNote, Room::notes);
}

void AppShell::presentRoom(Room room)
{
    ReadinessStore &readiness = m_parts.readiness;
    if (!readiness.progress().hasCompletedOnboarding) {
        showOnboarding();
        return;
    }
    readiness.setStep(OnboardingStep::allSet);
    present();
    m_models.shell().go(room);
    updateTitle();
}

void AppShell::routeToRoom(MenuCommand action, Room room)
{
    present();
    m_models.shell().go(room);
    updateTitle();
    // Once the room is current its own answer to the action comes first; a room that does not
    // answer it (not built yet) leaves the window's, which must not come back here.
    if (m_routing)
        return;
    m_routing = true;
    m_models.actions().trigger(action);
    m_routing = false;
}

void AppShell::updateTitle()
{
    if (!m_window)
        return;
    QString title = QStringLiteral("Quillora");
    if (!m_parts.readiness.guideRequirement() && isShowingShell() && m_shellView
        && m_models.shell().room() == Room::notes) {
        if (RoomView *view = m_shellView->host().currentView()) {
            const QString roomTitle = view->titleForWindow();
            if (!roomTitle.isEmpty())
                title = roomTitle;
        }
    }
    if (m_window->windowTitle() != title)
        m_window->setWindowTitle(title);
}

bool AppShell::shouldClose()
{
    const bool quitting = std::exchange(m_quitting, false);
    const bool endingSession = std::exchange(m_endingSession, false);
    if (!m_shellView || m_shellView->host().allowsClose())
        return true;
    // A page whose save failed is never hidden without a word: the user hears why and chooses.
    const std::optional<RoomView::CloseTrouble> trouble = m_shellView->host().closeTrouble();
    if (!trouble) {
        m_parts.dialogs.beep();
        return false;
    }
    // The desktop waits a few seconds for the end, and then ends it without asking: a question
    // then would hold the logout up and lose the words anyway. Copied aside, they are safe.
    if (endingSession && trouble->keptAside) {
        m_pending = Pending::nothing;
        if (trouble->closeAnyway)
            trouble->closeAnyway();
        return true;
    }
    m_askingKeptAside = trouble->keptAside;
    const CloseAnswer answer = m_parts.dialogs.askToClose(*trouble, quitting, m_window.get());
    m_askingKeptAside.reset();
    switch (answer) {
    case CloseAnswer::tryAgain:
        m_pending = quitting ? Pending::quit : Pending::close;
        if (trouble->retry)
            trouble->retry();
        return false;
    case CloseAnswer::closeAnyway:
        m_pending = Pending::nothing;
        if (trouble->closeAnyway)
            trouble->closeAnyway();
        return true;
    case CloseAnswer::cancel:
        break;
    }
    m_pending = Pending::nothing;
    return false;
}

bool AppShell::hasAccount() const
{
    return m_parts.tokens.load().has_value();
}

void AppShell::quit()
{
    m_quitting = true;
    QCoreApplication::quit();
    // Asked of the windows at once or on the next turn, depending on the event loop; either way
    // the mark is only for this one quit.
    QMetaObject::invokeMethod(
        this, [this] { m_quitting = false; }, Qt::QueuedConnection);
}

void AppShell::endSession()
{
    if (m_askingKeptAside) {
        // The close question is on screen, its answer awaited under this call: answered for the
        // user when what it is about is safe, and the end follows once the question has gone.
        if (*m_askingKeptAside) {
            m_parts.dialogs.endCloseQuestion();
            QMetaObject::invokeMethod(this, &AppShell::endSession, Qt::QueuedConnection);
        }
        return;
    }
    m_endingSession = true;
    quit();
    QMetaObject::invokeMethod(
        this, [this] { m_endingSession = false; }, Qt::QueuedConnection);
}

void AppShell::closeWhenAllowed()
{
    if (m_pending == Pending::nothing || !m_shellView || !m_shellView->host().allowsClose())
        return;
    const Pending pending = std::exchange(m_pending, Pending::nothing);
    if (pending == Pending::quit)
        quit();
    else if (m_window)
        m_window->close();
}

void AppShell::windowClosed()
{
    if (m_shellView)
        m_shellView->host().windowWillClose();
    if (!m_isGuideMode)
        saveFrame();
    ReadinessStore &readiness = m_parts.readiness;
    readiness.setWindowVisible(false);
    readiness.exitGuideMode(false);
    readiness.restartTimer();
    if (!m_hasPulsed) {
        m_hasPulsed = true;
        Q_EMIT menuBarPulse();
    }
}

void AppShell::saveFrame()
{
    if (!m_window)
        return;
    const QRect frame
        = m_isGuideMode && m_frameBeforeGuide ? *m_frameBeforeGuide : m_window->normalGeometry();
    if (frame.isValid())
        m_parts.preferences.setValue(WindowFrame::key.toString(), WindowFrame::encode(frame));
}

QRect AppShell::availableArea() const
{
    const QScreen *screen
        = m_window && m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
}

QMargins AppShell::decorations() const
{
    const QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    const QMargins known = handle ? handle->frameMargins() : QMargins();
    return known.isNull() ? WindowFrame::expectedDecorations : known;
}

QSize AppShell::minimumWindowSize() const
{
    return WindowFrame::minimumSize(availableArea(), decorations());
}

void AppShell::settleOnScreen()
{
    if (!m_window || m_isGuideMode)
        return;
    m_window->setMinimumSize(minimumWindowSize());
    const QWindow *handle = m_window->windowHandle();
    if (!m_fitOnceFramed || !handle || handle->frameMargins().isNull())
        return;
    m_fitOnceFramed = false;
    const QRect fitted = WindowFrame::fit(m_window->geometry(), availableArea(), decorations());
    if (fitted != m_window->geometry())
        m_window->setGeometry(fitted);
}

bool AppShell::eventFilter(QObject *watched, QEvent *event)
{
    if (m_window && watched == m_window->windowHandle() && event->type() == QEvent::Expose
        && m_window->windowHandle()->isExposed())
        settleOnScreen();
    return QObject::eventFilter(watched, event);
}

void AppShell::enterGuideMode()
{
    if (!m_window || m_isGuideMode)
        return;
    MainWindow *window = m_window.get();
    m_isGuideMode = true;
    m_frameBeforeGuide = window->normalGeometry();
    const QRect available = availableArea();
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const bool visible = window->isVisible();
    window->setMinimumSize(360, 230);
    // Changing the flags of a shown window hides it; it is shown again at once.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const QRect from = window->geometry();
    if (visible)
        window->show();
    window->setGeometry(from);
    moveWindow(WindowFrame::guideCard(available, margins), true);
    if (m_parts.hints)
        m_parts.hints->setOnAllDesktops(window->winId(), true);
}

void AppShell::exitGuideMode()
{
    if (!m_window || !m_isGuideMode)
        return;
    MainWindow *window = m_window.get();
    m_isGuideMode = false;
    const bool visible = window->isVisible();
    const QRect from = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (m_parts.hints)
        m_parts.hints->setOnAllDesktops(window->winId(), false);
    if (visible)
        window->show();
    // The window grows back from the card to its frame; its least size follows once it is there.
    window->setGeometry(from);
    if (m_frameBeforeGuide)
        moveWindow(*m_frameBeforeGuide, false);
    else
        window->setMinimumSize(minimumWindowSize());
    m_frameBeforeGuide.reset();
    if (visible) {
        window->raise();
        window->activateWindow();
    }
}

void AppShell::moveWindow(const QRect &to, bool entering)
{
    m_guideMotion->stop();
    const int ms = style::Motion::scaledMs(guideSeconds, Look::options().reduceMotion);
    if (!Look::animationsEnabled() || !m_window->isVisible() || m_window->geometry() == to) {
        m_window->setGeometry(to);
        if (!entering)
            m_window->setMinimumSize(minimumWindowSize());
        return;
    }
    // Into guide mode the card settles quickly near its corner; back out it moves evenly.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    if (entering)
        curve.addCubicBezierSegment(QPointF(0.32, 0.72), QPointF(0, 1), QPointF(1, 1));
    else
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_guideMotion->setEasingCurve(curve);
    m_guideMotion->setStartValue(m_window->geometry());
    m_guideMotion->setEndValue(to);
    m_guideMotion->setDuration(ms);
    m_guideMotion->start();
}

void AppShell::zoom()
{
    if (!m_window)
        return;
    MainWindow *window = m_window.get();
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Zoomed, the window keeps its place across, takes the screen's height and the default width
    // (the screen's, where that is narrower).
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QRect available = screen->availableGeometry();
    const int titleAndBorders = frame.height() - client.height();
    const int width = std::min(int(WindowGeometry::defaultSize.width()),
                               available.width() - (frame.width() - client.width()));
    const QRect zoomed(client.x(), available.y() + (client.y() - frame.y()), width,
                       available.height() - titleAndBorders);
    if (client == zoomed && m_frameBeforeZoom) {
        window->setGeometry(*m_frameBeforeZoom);
        m_frameBeforeZoom.reset();
        return;
    }
    m_frameBeforeZoom = client;
    window->setGeometry(zoomed);
}

void AppShell::applyTheme()
{
    if (!m_window || !m_parts.hints)
        return;
    m_parts.hints->setThemeVariant(m_window->winId(), themeVariant(m_parts.themes.theme()));
}

void AppShell::registerWindowActions()
{
    WindowActions &actions = m_models.actions();
    actions.setFocusResponder(&TextResponder::answer);
    const auto always = [](std::function<void()> run) {
        return WindowActions::Handler { std::move(run), {}, {} };
    };
    actions.addWindowAction(MenuCommand::openSettingsFromMenu,
                            always([this] { openSettingsFromMenu(); }));
    actions.addWindowAction(MenuCommand::bringWindowForward, always([this] { present(); }));
    actions.addWindowAction(MenuCommand::newNote, always([this] { newNote(); }));
    // Commands the notes room answers, from any other room: the window opens that room first.
    for (const MenuCommand action : { MenuCommand::openNoteQuickly, MenuCommand::searchAllNotes }) {
        actions.addWindowAction(action,
                                always([this, action] { routeToRoom(action, Room::notes); }));
    }
    const std::pair<MenuCommand, Room> rooms[] = {
        { MenuCommand::goHome, Room::home },
        { MenuCommand::goNotes, Room::notes },
        { MenuCommand::goHistory, Room::history },
        { MenuCommand::goDictionary, Room::dictionary },
        { MenuCommand::goSnippets, Room::snippets },
        { MenuCommand::goStyle, Room::style },
    };
    for (const auto &[action, room] : rooms) {
        actions.addWindowAction(action, always([this, room = room] {
                                    present();
                                    m_models.shell().go(room);
                                    updateTitle();
                                }));
    }
    actions.addWindowAction(MenuCommand::performClose, always([this] {
                                if (m_window)
                                    m_window->close();
                            }));
    actions.addWindowAction(MenuCommand::performMiniaturize, always([this] {
                                if (m_window)
                                    m_window->showMinimized();
                            }));
    actions.addWindowAction(MenuCommand::performZoom, always([this] { zoom(); }));
    actions.addWindowAction(MenuCommand::toggleFullScreen, always([this] {
                                if (!m_window)
                                    return;
                                if (m_window->isFullScreen())
                                    m_window->showNormal();
                                else
                                    m_window->showFullScreen();
                            }));
    actions.addWindowAction(MenuCommand::arrangeInFront, always([this] { present(); }));
    actions.addWindowAction(MenuCommand::terminate, always([this] { quit(); }));
    actions.addWindowAction(
        MenuCommand::orderFrontStandardAboutPanel, always([this] {
            const QString version = QCoreApplication::applicationVersion();
            QMessageBox::about(m_window.get(), QStringLiteral("About Quillora"),
                               QStringLiteral("Quillora %1")
                                   .arg(version.isEmpty() ? QStringLiteral("1.0.0") : version));
        }));
}

} // namespace Quillora

#include "moc_AppShell.cpp"
