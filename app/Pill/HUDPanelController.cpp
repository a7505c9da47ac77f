/*
 * Runs the pill on screen: it turns dictation states, clicks, hovers, drags and pointer movement
 * into changes of one view model and emits that model's change signal for the redraw. The state to
 * show is worked out by m_status and copied into the model by refreshState, which also starts the
 * drain, the dimming and the announcement that go with it. Clicks arrive from the hosting view and
 * leave as signals or open a menu. The pill can dim only after start, because the pointer is
 * watched from then on, by motion events where they are available and by a sampling timer
 * otherwise.
 */
#include "app/Pill/HUDPanelController.h"

#include "Diagnostics/DiagnosticsLog.h"
#include "Interface/Strings.h"
#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Pill/DropZoneOverlay.h"
#include "app/Pill/NoticeSlab.h"
#include "app/Pill/PillHostingView.h"
#include "app/Pill/PillPanel.h"
#include "app/Pill/PillView.h"
#include "app/Pill/PillViewModel.h"
#include "Pill/PreviewTokens.h"
#include "PointerMotion.h"
#include "WindowGround.h"
#include "WindowUnderPointer.h"

#include <QtWidgets/QAbstractButton>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace Quillora {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

double primaryHeight()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

} // namespace

std::optional<QPointF> ScreenPointer::position()
{
    const QPoint p = QCursor::pos();
    // Qt counts y downward and the pill's coordinates count it upward, so y is flipped at the
    // primary screen's height: on a screen 1080 high, a cursor at y 1000 becomes 80.
    return QPointF(p.x(), primaryHeight() - p.y());
}

ScreenPointer::ScreenPointer(SharedNotNull<WindowUnderPointer> windows)
    : m_windows(std::move(windows))
{
}

bool ScreenPointer::isOverOurWindows(QPointF point)
{
    // The pill, its notice and the drop field are tool windows; the ones that count are the
    // application's ordinary windows.
    QList<QWidget *> ours;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() != Qt::Tool
            && window->windowType() != Qt::Popup)
            ours.append(window);
    }
    QList<quintptr> native;
    for (QWidget *window : ours) {
        // internalWinId reads the identifier without creating a native window, so a window that
        // has none yet is left out.
        if (window->testAttribute(Qt::WA_WState_Created))
            native.append(quintptr(window->internalWinId()));
    }
    // The windowing system's answer is taken when there is one. The geometry test below it is the
    // fallback, and it cannot tell whether another application's window lies on top.
    if (const std::optional<bool> on = m_windows->isOnAny(native))
        return *on;
    // Flips y back to Qt's direction before comparing with widget geometry.
    const QPoint qt(int(point.x()), int(primaryHeight() - point.y()));
    return std::any_of(ours.begin(), ours.end(),
                       [&](QWidget *window) { return window->frameGeometry().contains(qt); });
}

HUDPanelController::Parts
HUDPanelController::Parts::system(SharedNotNull<Clock> clock, QString dataFolder,
                                  NoticeBudgetStore &noticeBudgets, PillPointer &pointer,
                                  const Compositing &compositing, QMenu &contextMenu,
                                  PillLanguageSource &languages)
{
    // These values are matched by position, so their order has to follow the members of Parts.
    return { noticeBudgets,
             pointer,
             compositing,
             contextMenu,
             languages,
             std::move(clock),
             std::make_shared<SystemDockDesktop>(),
             createWindowGround(),
             std::move(dataFolder),
             createPointerMotion() };
}

HUDPanelController::HUDPanelController(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_model(new PillViewModel(this))
    , m_panel(std::make_unique<PillPanel>(*m_model, *m_parts.ground))
    , m_status([this] { return referenceNow(); }, m_model->ribbon)
{
    // Counts as a pointer that was just near, so a new pill waits the full delay before it first
    // dims.
    m_lastPointerNear = m_parts.clock->uptime();
    // The view reads the same clock that stamps the start of a phase and of a drain; with another
    // one their elapsed times would be wrong.
    m_panel->view()->setClock([this] { return referenceNow(); });
    m_drag = std::make_unique<PillDragController>(*m_panel, DockPlacementStore(m_parts.dataFolder),
                                                  *m_parts.desktop, m_parts.clock,
                                                  m_parts.compositing);
    connect(m_drag.get(), &PillDragController::edgeChanged, this, [this](PillEdge edge) {
        if (m_model->edge == edge)
            return;
        m_model->edge = edge;
        changed();
    });
    connect(&m_drag->overlay(), &DropZoneOverlayController::raised, this, [this] {
        // The drop field stands just below the pill.
        if (m_panel->isVisible())
            m_panel->raise();
    });
    m_slab = std::make_unique<NoticeSlab>(m_parts.clock, *m_parts.desktop, m_parts.compositing,
                                          *m_parts.ground);

    nameThePill();
    // The names are in the interface language, so they have to be set again when it changes.
    Look::onLanguageChange(m_panel->view(), [this] { nameThePill(); });

    PillHostingView *hosting = m_panel->hosting();
    connect(hosting, &PillHostingView::tapped, this, [this] { handleClick(); });
    // A press on one of the parts also wakes a dimmed pill before it is passed on.
    connect(hosting, &PillHostingView::notebookTapped, this, [this] {
        undim();
        Q_EMIT notebookClicked();
    });
    connect(hosting, &PillHostingView::languageTapped, this, [this] {
        undim();
        showLanguageMenu();
    });
    connect(hosting, &PillHostingView::settingsTapped, this, [this] {
        undim();
        Q_EMIT settingsClicked();
    });
    connect(hosting, &PillHostingView::contextMenuRequested, this,
            [this](QPoint position) { m_parts.contextMenu.popup(position); });
    connect(hosting, &PillHostingView::dragBegan, this, [this] {
        m_drag->beginDrag();
        setDragging(true);
    });
    connect(hosting, &PillHostingView::dragged, this,
            [this](QPointF topLeft) { m_drag->dragged(m_panel->dockOrigin(topLeft)); });
    connect(hosting, &PillHostingView::dragEnded, this, [this] {
        m_drag->endDrag();
        setDragging(false);
    });
    // A press taken away cancels the drag instead of ending it, but the model's dragging flag has
    // to fall in both cases.
    connect(hosting, &PillHostingView::pressCancelled, this, [this] {
        m_drag->cancelDrag();
        setDragging(false);
    });
    // Hovering holds the cluster open and the pill bright. Leaving starts both waits again, the
    // one to retract and the one to dim.
    connect(hosting, &PillHostingView::hoverChanged, this, [this](bool over) {
        if (over) {
            undim();
            reveal();
        } else {
            scheduleRetract();
            armDimming();
        }
    });

    // The displays change: the pill goes back to its place on the new arrangement.
    const auto watch = [this](QScreen *screen) {
        connect(screen, &QScreen::geometryChanged, this, &HUDPanelController::place);
        connect(screen, &QScreen::availableGeometryChanged, this, &HUDPanelController::place);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    // A new display needs its own geometry connections, since the loop above reached just those
    // present at construction.
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen *screen) {
        watch(screen);
        place();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { place(); });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { place(); });

    // The panel is shown and hidden from outside too (the wiring hides it between dictations when
    // the pill does not stay): its own show and hide events say when the pointer is worth asking.
    m_panel->installEventFilter(this);
}

HUDPanelController::~HUDPanelController()
{
    // The panel hides as it is destroyed, after the timers it would reach are gone.
    m_panel->removeEventFilter(this);
    // The callbacks of these timers use the model, the panel and the drag controller, so none may
    // fire once those are being taken apart.
    m_errorTimer.cancel();
    m_drainTimer.cancel();
    m_flash.cancel();
    m_retract.cancel();
    m_proximity.cancel();
    // The drag controller moves the panel: it goes first.
    m_drag.reset();
    // The menu is made without a parent, so nothing else deletes it.
    delete m_languageMenu;
}

double HUDPanelController::referenceNow() const
{
    // Wall-clock seconds with a fixed offset, not uptime. The starts of phases and drains are kept
    // on this scale, so they must not be compared with the uptime used for dimming.
    return double(m_parts.clock->now().toMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

void HUDPanelController::changed()
{
    // The accessible names are brought up to date first, so whoever reacts to the signal finds
    // them matching the model.
    nameThePill();
    Q_EMIT m_model->changed();
}

void HUDPanelController::start()
{
    // Has to come before the panel is shown: the show event turns sampling on only once watching
    // has begun.
    startProximityWatch();
    refreshChip();
    // Placed while still hidden, so the pill does not appear in one spot and then jump.
    place();
    if (m_isPersistent && m_isAllowedOnScreen)
        m_panel->show();
    const QRectF f = m_panel->dockFrame();
    DiagnosticsLog::diag(QStringLiteral("pill · persistent %1 · frame (%2, %3, %4, %5) · visible "
                                        "%6 · alpha %7 · ignoresMouse %8")
                             .arg(boolText(m_isPersistent))
                             .arg(f.x())
                             .arg(f.y())
                             .arg(f.width())
                             .arg(f.height())
                             .arg(boolText(m_panel->isVisible()))
                             .arg(m_panel->windowOpacity())
                             .arg(boolText(m_panel->inputRegion().isEmpty())));
}

void HUDPanelController::update(const DictationState &state)
{
    m_status.setDictation(state);
    // A failure that leaves dictation blocked (the microphone that failed to start) says what
    // went wrong for its own time, and the blocked look follows once it was read. A pill that
    // looked blocked already stays so.
    if (state.kind() != DictationState::Kind::error)
        m_status.blocked = m_blocked;
    // A timer left from an earlier error would otherwise cut the time of a newer one short.
    m_errorTimer.cancel();
    if (state.kind() == DictationState::Kind::error) {
        // After its time an error gives way to idle, and the blocked flag that was held back is
        // copied in. If setBlocked(true) arrived during the error, the pill turns blocked at this
        // point.
        m_errorTimer = m_parts.clock->schedule(errorSeconds, this, [this] {
            if (m_status.dictation().kind() != DictationState::Kind::error)
                return;
            m_status.setDictation(DictationState::idle());
            m_status.blocked = m_blocked;
            refreshState();
        });
    }
    refreshState();
}

void HUDPanelController::refreshState()
{
    // Works out the state from the dictation, the hands-free and blocked flags and the ribbon.
    // When nothing changed, no redraw or announcement follows.
    const PillStatus::Change change = m_status.refresh();
    if (!change.changed)
        return;
    // Comes before the change signal below, so the redraw already knows when the drain started.
    if (change.startedDrain)
        startDrain();
    m_model->phaseStart = m_status.phaseStart();
    // Compared before the model takes the new state. A change within one kind is redrawn but not
    // announced.
    const bool turned = m_model->state.kind() != m_status.state().kind();
    m_model->state = m_status.state();
    m_drag->pillState = m_status.state();
    // Any state but idle keeps the pill bright, and a return to idle starts the wait for dimming.
    if (m_status.state().kind() != PillState::Kind::idle)
        undim();
    else
        armDimming();
    changed();
    // The input mask follows the shapes showing, so it is refreshed once the new state is in the
    // model.
    refreshClickThrough();
    nameThePill();
    // A new state is said as it comes.
    if (turned)
        Accessibility::announce(m_panel->view(), announcement(m_model->state),
                                m_model->state.isError() ? Accessibility::Politeness::assertive
                                                         : Accessibility::Politeness::polite);
}

void HUDPanelController::nameThePill()
{
    // The pill never takes the focus: a screen reader meets its parts as buttons, in the
    // interface language, the body with the state it shows.
    PillHostingView *hosting = m_panel->hosting();
    const auto name = [](QWidget *widget, const QString &text, const QString &description) {
        // This runs with each change of the model, and Qt notifies assistive tools when a name or
        // description is set, so an equal text is skipped.
        if (widget->accessibleName() != text)
            widget->setAccessibleName(text);
        if (widget->accessibleDescription() != description)
            widget->setAccessibleDescription(description);
    };
    using Key = Strings::Key;
    name(hosting->control(PillZone::microphone), Strings::get(Key::hudMicrophone),
         m_model->state.accessibilityValue());
    name(hosting->control(PillZone::notebook), Strings::get(Key::hudNotebook),
         Strings::get(Key::hudNotebookHint));
    name(hosting->control(PillZone::language), Strings::get(Key::hudLanguage),
         m_model->languageChip + QStringLiteral(", ") + Strings::get(Key::hudLanguageHint));
    name(hosting->control(PillZone::settings), Strings::get(Key::hudSettings), QString());
}

QString HUDPanelController::announcement(const PillState &state)
{
    // The spoken line is the microphone's name, a comma and a word for the state. Idle leaves
    // early with an empty text.
    QString word;
    switch (state.kind()) {
    case PillState::Kind::idle:
        return {};
    case PillState::Kind::listening:
        word = Strings::get(Strings::Key::stateListening);
        break;
    case PillState::Kind::working:
        word = Strings::get(Strings::Key::statePolishing);
        break;
    case PillState::Kind::error:
        word = Strings::get(Strings::Key::stateFailed);
        break;
    // These three kinds bring their own words; the ones above take theirs from the interface
    // strings.
    case PillState::Kind::locked:
    case PillState::Kind::deaf:
    case PillState::Kind::blocked:
        word = state.spokenState();
        break;
    }
    return Strings::get(Strings::Key::hudMicrophone) + QStringLiteral(", ") + word;
}

void HUDPanelController::setHandsFree(bool handsFree)
{
    if (m_status.handsFree == handsFree)
        return;
    m_status.handsFree = handsFree;
    refreshState();
}

void HUDPanelController::setBlocked(bool blocked)
{
    // The wish is remembered even while an error shows. The look waits, and update copies the
    // remembered flag when the error's time is over or another state arrives.
    m_blocked = blocked;
    const bool shown = blocked && !m_status.state().isError();
    if (m_status.blocked == shown)
        return;
    m_status.blocked = shown;
    refreshState();
}

void HUDPanelController::setNoteTarget(bool isNoteTarget)
{
    if (m_model->isNoteTarget == isNoteTarget)
        return;
    // Besides its look, this flag decides in startDrain whether the notebook flashes.
    m_model->isNoteTarget = isNoteTarget;
    changed();
}

void HUDPanelController::setRawFallback(bool rawFallback)
{
    if (m_model->rawFallback == rawFallback)
        return;
    // Chooses the length of the next drain and is cleared when that drain ends, so it has to be
    // set before the drain starts.
    m_model->rawFallback = rawFallback;
    changed();
}

void HUDPanelController::pushLevel(double rms, double time)
{
    // m_status reads this same ribbon, so a change in its deafness can change the state shown.
    // Levels that leave it as it was skip the refresh.
    const bool wasDeaf = m_model->ribbon.isDeaf();
    m_model->ribbon.push(rms, time);
    if (m_model->ribbon.isDeaf() != wasDeaf)
        refreshState();
}

void HUDPanelController::setPreview(const PolishPreview &preview)
{
    // Kept for whoever reads the words; the pill itself does not draw them, so no repaint.
    m_model->previewTokens = PreviewDiff::tokens(preview);
}

void HUDPanelController::setAllowedOnScreen(bool allowed)
{
    m_isAllowedOnScreen = allowed;
    if (!allowed) {
        m_panel->hide();
        return;
    }
    // Only a persistent pill comes back by itself when it is allowed again; another one stays
    // hidden until orderFront.
    if (m_isPersistent) {
        place();
        m_panel->show();
    }
}

void HUDPanelController::showNotice(const QString &text, std::optional<NoticeAction> action)
{
    m_slab->show(text, m_panel->dockFrame(), m_model->edge, std::move(action));
}

bool HUDPanelController::showRationedNotice(const QString &key, const QString &text)
{
    // The budget is asked by key before anything shows, and the result tells the caller whether
    // the notice appeared.
    if (!m_parts.noticeBudgets.shouldShow(key))
        return false;
    showNotice(text);
    return true;
}

void HUDPanelController::hideNotice()
{
    m_slab->hideNow();
}

void HUDPanelController::place()
{
    // The drag controller can be done with a drag while the model still says dragging. Left alone,
    // that flag would keep the pill in its drag look and hold off the next start of a drag in
    // setDragging.
    if (m_model->isDragging && !m_drag->isDragging())
        setDragging(false);
    m_drag->restorePlacement();
}

void HUDPanelController::orderFront()
{
    if (!m_isAllowedOnScreen)
        return;
    place();
    m_panel->show();
    m_panel->raise();
}

void HUDPanelController::handleClick()
{
    const PillState &state = m_model->state;
    // A copy, taken before the signal: state refers into the model, which a listener may change by
    // calling update.
    const auto action = state.clickAction();
    if (!action)
        return; // polishing: the pill does not answer
    // Set before the signal as well, so a state that a listener sends back is worked out with
    // hands-free already on.
    if (state.kind() == PillState::Kind::idle || state.isError()
        || state.kind() == PillState::Kind::listening)
        m_status.handsFree = true;
    undim();
    Q_EMIT pillClicked(*action);
    // Picks up the hands-free flag even if no listener reported a new state.
    refreshState();
}

void HUDPanelController::startDrain()
{
    m_drainTimer.cancel();
    m_model->drainStart = referenceNow();
    // The flash waits for flashDelay and then lasts flashSeconds. Both steps use the same timer,
    // so a single cancel stops whichever is pending.
    if (m_model->isNoteTarget) {
        m_flash.cancel();
        m_flash = m_parts.clock->schedule(flashDelay, this, [this] {
            m_model->isNotebookFlashing = true;
            changed();
            m_flash = m_parts.clock->schedule(flashSeconds, this, [this] {
                m_model->isNotebookFlashing = false;
                changed();
            });
        });
    }
    const double seconds = m_model->rawFallback ? rawFallbackDrainSeconds : drainSeconds;
    m_drainTimer = m_parts.clock->schedule(seconds, this, [this] {
        // Clearing the start ends the drain in the model, and clearing the fallback flag limits it
        // to this one drain.
        m_model->drainStart.reset();
        m_model->rawFallback = false;
        changed();
    });
}

void HUDPanelController::reveal()
{
    // Comes before the early return: a pointer that is back before the delay ran out must keep an
    // open cluster open.
    m_retract.cancel();
    if (m_model->isClusterRevealed)
        return;
    // The language may have changed elsewhere since the chip was last shown.
    refreshChip();
    m_model->isClusterRevealed = true;
    changed();
}

void HUDPanelController::scheduleRetract()
{
    // A running timer is not started again. Each movement outside the radius comes here, and
    // restarting would keep the cluster open for as long as the pointer moves.
    if (!m_model->isClusterRevealed || m_retract.isActive())
        return;
    m_retract = m_parts.clock->schedule(retractDelay, this, [this] {
        // The hover flags go with the cluster, so a part that is no longer there does not stay
        // marked as hovered.
        m_model->isClusterRevealed = false;
        m_model->isNotebookHovered = false;
        m_model->isLanguageHovered = false;
        changed();
    });
}

void HUDPanelController::setDragging(bool dragging)
{
    if (m_model->isDragging == dragging)
        return;
    if (dragging)
        undim();
    m_model->isDragging = dragging;
    changed();
    // The mask shrinks from the whole panel back to the shapes, and the wait for dimming begins
    // again, as a dragged pill does not dim.
    if (!dragging) {
        refreshClickThrough();
        armDimming();
    }
}

bool HUDPanelController::eventFilter(QObject *watched, QEvent *event)
{
    // Just observes: the event goes on to the base class and the panel handles it as usual.
    if (watched == m_panel.get()) {
        if (event->type() == QEvent::Show)
            setSampling(true);
        else if (event->type() == QEvent::Hide)
            setSampling(false);
    }
    return QObject::eventFilter(watched, event);
}

void HUDPanelController::startProximityWatch()
{
    if (m_watching)
        return;
    m_watching = true;
    // If there is no motion source or it fails to start, m_followsMotion stays false and the
    // sampling timer does the work.
    if (m_parts.motion && m_parts.motion->start()) {
        m_followsMotion = true;
        connect(m_parts.motion.get(), &PointerMotion::moved, this, [this] {
            if (m_panel->isVisible())
                followPointer();
        });
    }
    // Covers a panel that was shown before watching began, whose show event had no effect.
    setSampling(m_panel->isVisible());
}

void HUDPanelController::setSampling(bool panelVisible)
{
    // Off screen the pill has nothing to dim, reveal or let through, so nobody asks the display
    // server where the pointer is: a hidden pill costs nothing at rest. Back on screen, the first
    // sample counts as a movement and brings the click-through and the cluster up to date.
    if (!m_watching || !panelVisible) {
        // The same timer serves both ways of watching: it carries the next sample, or the moment
        // when the pill may dim.
        m_proximity.cancel();
        return;
    }
    if (m_followsMotion) {
        m_lastPointer.reset();
        followPointer();
        return;
    }
    // The sampler is already running, and starting it again would reset its count towards the next
    // dimming check.
    if (m_proximity.isActive())
        return;
    m_lastPointer.reset();
    m_samplesSinceCheck = 0;
    samplePointer();
}

void HUDPanelController::samplePointer()
{
    // One repeating sampler: the pointer four times a second, the dimming check every second.
    // Each reading is a round trip to the display server, so the check uses the same one.
    const std::optional<QPointF> point = m_parts.pointer.position();
    if (point && point != m_lastPointer) {
        m_lastPointer = point;
        pointerMoved(*point);
    }
    // Counts samples to the next check: at 0.25 seconds a sample and one second a check, every
    // fourth sample makes it. A sample without a position counts too.
    if (++m_samplesSinceCheck >= int(dimmingCheckInterval / pointerSampleInterval)) {
        m_samplesSinceCheck = 0;
        considerDimming(point);
    }
    // Each sample schedules the next, so cancelling this timer ends the whole chain.
    m_proximity = m_parts.clock->schedule(pointerSampleInterval, this, [this] { samplePointer(); });
}

void HUDPanelController::followPointer()
{
    const std::optional<QPointF> point = m_parts.pointer.position();
    if (point && point != m_lastPointer) {
        m_lastPointer = point;
        pointerMoved(*point);
    }
    // Done even when the position is unchanged, so the timer matches the latest time the pointer
    // was near.
    armDimming();
}

void HUDPanelController::armDimming()
{
    // At rest nothing wakes: the one timer runs only until the pill dims, and is set again by
    // whatever could let it dim later (the pointer, the end of a dictation, a hover or a drag).
    if (!m_followsMotion)
        return;
    // Cancelled before the tests, so a hidden or dimmed pill is left with no timer at all.
    m_proximity.cancel();
    if (!m_watching || !m_panel->isVisible() || m_model->isDimmed)
        return;
    // With the pointer last near at 100, a delay of 5 and the time now 102, 3 seconds remain and
    // the timer is set for 3.01. An overdue wait counts as 0.
    const double due = m_lastPointerNear + PillGeometry::proximityDelay - m_parts.clock->uptime();
    // Just past the delay, which must have been exceeded.
    constexpr double margin = 0.01;
    m_proximity = m_parts.clock->schedule(std::max(0.0, due) + margin, this, [this] {
        if (m_parts.clock->uptime() - m_lastPointerNear <= PillGeometry::proximityDelay) {
            armDimming(); // woken early, or the pointer came near meanwhile
            return;
        }
        // considerDimming moves this time forward when the pointer is over one of the
        // application's windows, and the comparison below is how that is noticed.
        const double nearBefore = m_lastPointerNear;
        considerDimming(m_parts.pointer.position());
        // Over another window of ours counts as near: look again once that has run out.
        if (m_lastPointerNear != nearBefore)
            armDimming();
    });
}

void HUDPanelController::pointerMoved(QPointF point)
{
    refreshClickThrough();
    const double r = PillGeometry::proximityRadius;
    const QRectF near = m_panel->dockFrame().adjusted(-r, -r, r, r);
    // The left and top bounds belong to the area, the right and bottom ones do not: a frame from x
    // 100 to 300 with a radius of 50 takes 50 up to just under 350.
    const bool inside = near.left() <= point.x() && point.x() < near.right()
        && near.top() <= point.y() && point.y() < near.bottom();
    if (!inside) {
        // A movement outside the radius does not renew the time the pointer was last near, so the
        // wait for dimming runs on.
        scheduleRetract();
        return;
    }
    m_lastPointerNear = m_parts.clock->uptime();
    undim();
}

void HUDPanelController::considerDimming(const std::optional<QPointF> &point)
{
    // A pill that is dragged, hovered, busy or already dimmed is left as it is. The time last near
    // is not touched here, so it still counts once the obstacle is gone.
    if (!m_watching || m_drag->isDragging() || m_model->state.kind() != PillState::Kind::idle
        || m_model->isHovered || m_model->isDimmed)
        return;
    // When the position is unknown this test is skipped and the elapsed time alone decides.
    if (point && m_parts.pointer.isOverOurWindows(*point)) {
        m_lastPointerNear = m_parts.clock->uptime();
        return;
    }
    if (m_parts.clock->uptime() - m_lastPointerNear > PillGeometry::proximityDelay) {
        m_model->isDimmed = true;
        changed();
    }
}

void HUDPanelController::undim()
{
    // Any use of the pill counts as the pointer being near, so the full delay starts over even if
    // the pill was not dimmed.
    m_lastPointerNear = m_parts.clock->uptime();
    if (m_model->isDimmed) {
        m_model->isDimmed = false;
        changed();
    }
    // Has to follow the clearing of the flag, because armDimming sets no timer for a dimmed pill.
    armDimming();
}

void HUDPanelController::refreshClickThrough()
{
    // The window's input mask is the click-through: it follows the shapes showing, and covers
    // the whole panel while a press or drag runs.
    m_panel->refreshInputMask();
}

void HUDPanelController::refreshChip()
{
    const QString chip = LanguageMenu::chip(m_parts.languages.languages());
    // An unchanged chip causes no redraw, which lets callers refresh it freely.
    if (chip == m_model->languageChip)
        return;
    m_model->languageChip = chip;
    changed();
}

QMenu *HUDPanelController::languageMenu()
{
    // The menu is built anew each time, so its ticks and entries match the current languages. Its
    // actions and their connections go with the old one.
    delete m_languageMenu;
    m_languageMenu = new QMenu;
    const PillLanguages languages = m_parts.languages.languages();
    m_model->languageChip = LanguageMenu::chip(languages);
    changed();
    using Kind = LanguageMenuItem::Kind;
    for (const LanguageMenuItem &item : LanguageMenu::items(languages)) {
        if (item.kind == Kind::separator) {
            m_languageMenu->addSeparator();
            continue;
        }
        QAction *action = m_languageMenu->addAction(item.title);
        action->setEnabled(item.enabled);
        // A heading is plain text in the list: it gets no tick and no connection.
        if (item.kind == Kind::heading)
            continue;
        action->setCheckable(true);
        action->setChecked(item.checked);
        // The handlers run after this loop and its list are gone, so they keep their own copy of
        // the identifier.
        const QString identifier = item.identifier;
        switch (item.kind) {
        case Kind::pickAuto:
            connect(action, &QAction::triggered, this, [this] { select(std::nullopt); });
            break;
        case Kind::pickLanguage:
            connect(action, &QAction::triggered, this,
                    [this, identifier] { select(SpokenLanguage(identifier)); });
            break;
        case Kind::pickOutput:
            connect(action, &QAction::triggered, this,
                    [this, identifier] { selectOutput(identifier); });
            break;
        default:
            break;
        }
    }
    return m_languageMenu;
}

void HUDPanelController::showLanguageMenu()
{
    QMenu *menu = languageMenu();
    const QRectF chip = PillGeometry::languageChipRect(m_model->state, m_model->edge);
    // The chip's rectangle is in panel coordinates; the menu is placed in global ones.
    const QRect anchor(m_panel->mapToGlobal(chip.topLeft().toPoint()), chip.size().toSize());
    menu->popup(languageMenuPlace(*menu, anchor));
}

QPoint HUDPanelController::languageMenuPlace(QMenu &menu, const QRect &anchor)
{
    // The pill lives at a screen edge, often the bottom one: the menu opens on the side of the chip
    // that has room, and a list of languages taller than the screen scrolls instead of running off
    // it.
    QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen, an assumed area at the chip keeps the arithmetic below valid.
    const QRect area
        = screen ? screen->availableGeometry() : QRect(anchor.topLeft(), QSize(800, 600));
    menu.setMaximumHeight(area.height());
    if (menu.styleSheet().isEmpty())
        menu.setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
    // The menu's wished size is cut to the area, so the room is compared with what can really be
    // shown.
    const QSize size = menu.sizeHint().boundedTo(area.size());
    const int below = area.bottom() - anchor.bottom();
    const int above = anchor.top() - area.top();
    // Opens below when the menu fits there or there is at least as much room as above. In an area
    // from y 0 to 1079, a chip from 1040 to 1059 has 20 below and 1040 above, so a menu 300 high
    // opens above, at 740.
    int y = below >= size.height() || below >= above ? anchor.bottom() + 1
                                                     : anchor.top() - size.height();
    // QRect's bottom is its last row, hence the + 1: here the menu may start at 780 at the latest.
    // The inner maximum keeps the upper bound from falling under the lower one, which std::clamp
    // does not allow.
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    const int x = std::clamp(anchor.left(), area.left(),
                             std::max(area.left(), area.right() + 1 - size.width()));
    return QPoint(x, y);
}

void HUDPanelController::select(const std::optional<SpokenLanguage> &selection)
{
    // Picking the current choice again stores nothing and emits no signal.
    if (LanguageMenu::sameSelection(m_parts.languages.languages().selection, selection))
        return;
    // Stored before the chip is refreshed, because refreshChip reads the languages from this
    // source again.
    m_parts.languages.setSelection(selection);
    refreshChip();
    Q_EMIT languageSelected(selection);
}

void HUDPanelController::selectOutput(const QString &identifier)
{
    const PillLanguages languages = m_parts.languages.languages();
    // The identifier is resolved against the languages as they are now, not as they were when the
    // menu was built.
    const std::optional<SpokenLanguage> target = LanguageMenu::outputFor(identifier, languages);
    if (target == languages.output)
        return;
    m_parts.languages.setOutput(target);
    refreshChip();
}

} // namespace Quillora

#include "moc_HUDPanelController.cpp"
