/*
 * Draws one action's shortcut row and drives the recording of new keys for it. A click on the well
 * runs start(), which takes a recorder from the monitor, routes raw keys to handleKey() and blocks
 * Qt's own key events. Presses, releases and ticks go to the recorder, and the effects it returns
 * pass through applyEffects(), which performs them, copies the recorder's state into m_state and
 * redraws through refresh(). What start() took is given back by applyEffects() on an ending state,
 * or by stop(). m_deferBindings holds back the reaction to changed bindings while the row itself
 * is changing them.
 */
#include "app/Kit/ShortcutRecorderView.h"

#include "Hotkeys/KeyPath.h"
#include "Hotkeys/ShortcutsModel.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Fade.h"
#include "app/Kit/KeyCaps.h"
#include "app/Kit/Rules.h"
#include "app/Kit/WindowShell.h"
#include "Shortcuts/ShortcutSuggestions.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

constexpr KeyCode escapeKey = 53;
constexpr KeyCode backspaceKey = 51;
constexpr KeyCode forwardDeleteKey = 117;
// Integer division gives 33 ms, so about 30 ticks a second while a recording runs.
constexpr int tickMs = 1000 / 30;

// The states in which the keys go back to the live bindings. judged is left out on purpose: a
// judgement may still wait for a confirmation, so the ticker and the key handler have to stay in
// place for it.
bool endsRecording(RecorderState::Kind kind)
{
    using Kind = RecorderState::Kind;
    return kind == Kind::rest || kind == Kind::armed || kind == Kind::timedOut
        || kind == Kind::cleared || kind == Kind::blocked;
}

// Shortcut and ShortcutOverride belong here beside the plain key events, because Qt offers a key
// to shortcuts before it delivers the press.
bool isShieldedEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease
        || type == QEvent::ShortcutOverride || type == QEvent::Shortcut;
}

} // namespace

// --- ShortcutRecorderView ------------------------------------------------------------------------

ShortcutRecorderView::ShortcutRecorderView(ShortcutsModel &model, ShortcutAction action,
                                           bool showsProof, Services services, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_action(action)
    , m_showsProof(showsProof)
    , m_services(std::move(services))
    , m_well(new RecorderWell)
    , m_keysBox(new QWidget)
    , m_keysLayout(new QHBoxLayout(m_keysBox))
    , m_wellLabel(new TokenLabel(QString(), style::TypeStyle::Mono, style::surface().textQuiet))
    , m_ring(new ConfirmRing)
    , m_dot(new BreathingDot)
    , m_messageRow(new QWidget)
    , m_message(new TokenLabel(QString(), style::TypeStyle::Secondary, style::surface().textQuiet))
    , m_repair(new TextButton(QString(), TextButton::quiet(style::TypeStyle::Secondary)))
    , m_suggestions(new QWidget)
    , m_suggestionsLayout(new QHBoxLayout(m_suggestions))
    // The quiet text colour rather than the disabled one: the line must stay readable on the card.
    , m_proof(new TokenLabel(QString(), style::TypeStyle::Secondary, style::surface().textQuiet))
    , m_pinned(new TokenLabel(QString(), style::TypeStyle::Secondary, style::surface().textQuiet))
    , m_drawnGlyph(model.bindings().glyph(action))
    , m_keyChange(new Fade(m_well, 1.0))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(new SectionHeading(shortcutActionTitle(action)));
    auto *subtitle = new TokenLabel(shortcutActionSubtitle(action), style::TypeStyle::Secondary,
                                    style::surface().textQuiet);
    heading->addWidget(subtitle);
    column->addLayout(heading);

    m_keysLayout->setContentsMargins(0, 0, 0, 0);
    m_keysLayout->setSpacing(4);
    // The chips and the label lie on top of the well; letting the mouse through them makes a click
    // anywhere on the well reach its clicked signal.
    m_keysBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_wellLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_well->content()->addWidget(m_keysBox, 0, Qt::AlignVCenter);
    m_well->content()->addWidget(m_wellLabel, 0, Qt::AlignVCenter);
    m_well->content()->addStretch(1);
    m_well->content()->addWidget(m_ring, 0, Qt::AlignVCenter);
    m_well->content()->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_ring->hide();
    m_dot->hide();
    connect(m_well, &QAbstractButton::clicked, this, &ShortcutRecorderView::toggle);
    column->addWidget(m_well, 0, Qt::AlignLeading);

    column->addWidget(m_pinned);

    auto *messageLayout = new QHBoxLayout(m_messageRow);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->setSpacing(12);
    m_message->setWordWrap(true);
    m_message->setMaximumWidth(400);
    // The line takes up to 400 points; the repair stands 12 points beside that measure.
    messageLayout->addWidget(m_message, 1, Qt::AlignTop);
    messageLayout->addWidget(m_repair, 0, Qt::AlignTop);
    messageLayout->addStretch(0);
    connect(m_repair, &QAbstractButton::clicked, this, &ShortcutRecorderView::performRepair);
    column->addWidget(m_messageRow);

    m_suggestionsLayout->setContentsMargins(0, 0, 0, 0);
    m_suggestionsLayout->setSpacing(4);
    column->addWidget(m_suggestions, 0, Qt::AlignLeading);

    column->addWidget(m_proof);
    // Height a wrapped message was measured with but does not need goes below the row.
    column->addStretch(1);

    m_ticker.setInterval(tickMs);
    // Coarse timers, Qt's default, may drift by some percent of the interval; the precise type
    // keeps the ticks even.
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &ShortcutRecorderView::tick);
    // Single shot, because each run has its own length: the callback arms the next one from the
    // time that has passed by then.
    m_proofTimer.setSingleShot(true);
    connect(&m_proofTimer, &QTimer::timeout, this, [this] {
        refreshProof();
        armProofTimer();
    });

    // The constructor seeds m_drawnGlyph with the current glyph, so the refresh() at its end sees
    // no change of key and starts no fade.
    connect(m_keyChange, &Fade::valueChanged, this, &ShortcutRecorderView::setKeysOpacity);
    connect(&m_model, &ShortcutsModel::bindingsChanged, this,
            &ShortcutRecorderView::bindingsChanged);
    connect(&m_model, &ShortcutsModel::monitorChanged, this, &ShortcutRecorderView::refresh);
    connect(&m_model, &ShortcutsModel::actionFired, this, [this](ShortcutAction fired) {
        if (fired != m_action)
            return;
        refreshProof();
        armProofTimer();
    });
    refresh();
}

ShortcutRecorderView::~ShortcutRecorderView()
{
    // A row that goes while it records hands the keys back to the live bindings.
    m_deferBindings = true;
    // With m_deferBindings set, stop() skips its closing refresh(), and a change of bindings
    // arriving meanwhile just sets a flag, so nothing is redrawn during destruction.
    stop();
}

bool ShortcutRecorderView::isCapturing() const
{
    // m_state is a copy taken at the last applyEffects(), so without a recorder behind it the
    // answer is false whatever it holds.
    return m_recorder && m_state.isCapturing();
}

double ShortcutRecorderView::uptime() const
{
    // The monitor is looked up anew on each call because the model can change it or have none;
    // without one the clock reads 0.
    KeyPath *monitor = m_model.monitor();
    return monitor ? monitor->uptime() : 0;
}

// One click starts a recording, the next one cancels it. The recorder's cancel effects have to be
// performed first, since stop() may drop the recorder.
void ShortcutRecorderView::toggle()
{
    if (!isCapturing()) {
        start();
        return;
    }
    if (m_recorder)
        applyEffects(m_recorder->cancel());
    stop();
}

// Does nothing without a monitor or for a pinned action. Otherwise the recorder exists and the key
// handler and the shield are in place before beginRecording() runs, so its effects already find a
// complete set-up, and applyEffects() can take it down again at once.
void ShortcutRecorderView::start()
{
    KeyPath *monitor = m_model.monitor();
    if (!monitor || monitor->pinned().count(m_action))
        return;
    m_recorder = monitor->recorder(m_action);
    // The model and the monitor keep these callbacks; through the QPointer a call that comes after
    // the row is destroyed does nothing.
    QPointer<ShortcutRecorderView> self(this);
    m_model.beginRecording(m_action, [self] {
        if (self)
            self->stop();
    });
    monitor->setRecorderKeyHandler(
        [self](const KeyRef &key, RawKeyEvent::Phase phase, double time) {
            if (self)
                self->handleKey(key, phase, time);
        });
    setShieldingKeys(true);
    // Keys already down at the click are handed to the recorder, so that it can tell them from
    // keys pressed for the new shortcut. Without a heldKeys service, the monitor's held modifiers
    // stand in.
    const KeySet held = m_services.heldKeys ? m_services.heldKeys() : monitor->heldModifiers();
    applyEffects(m_recorder->beginRecording(monitor->uptime(), held));
    // applyEffects() may have met an ending state such as blocked and undone the set-up already;
    // the ticker must not start for a recording that is over.
    if (m_recorder && !endsRecording(m_state.kind))
        m_ticker.start();
}

// Turns one raw key event into a call on the recorder. Events are dropped when the recorder is
// gone or the model's recording belongs to another action, so a late key cannot alter this row.
void ShortcutRecorderView::handleKey(const KeyRef &key, RawKeyEvent::Phase phase, double time)
{
    if (!m_recorder || m_model.recordingAction() != m_action)
        return;
    // A key that has just come through the key source has been seen, even when this is its
    // first press ever: judging it "never sent" would refuse the very key the user pressed.
    if (KeyPath *monitor = m_model.monitor()) {
        const std::vector<KeyCode> codes = key.keycodes();
        const KeyCodeSet &seen = m_recorder->context().seenKeycodes;
        if (std::any_of(codes.begin(), codes.end(), [&](KeyCode c) { return !seen.count(c); })) {
            // The context is copied and replaced just when a keycode is missing from it;
            // everything but seenKeycodes carries over as it was.
            LegalityContext context = m_recorder->context();
            context.seenKeycodes = monitor->seenKeys().allKeycodes();
            m_recorder->update(std::move(context), true);
        }
    }
    if (phase == RawKeyEvent::Phase::down) {
        // Escape is a command while the row captures and is not passed to keyDown(). When the row
        // is not capturing, it goes on to the recorder like other keys.
        if (isCapturing() && key == KeyRef::key(escapeKey)) {
            applyEffects(m_recorder->cancel());
            stop();
            return;
        }
        if (isCapturing()
            && (key == KeyRef::key(backspaceKey) || key == KeyRef::key(forwardDeleteKey))) {
            // No stop() is needed: if the recorder lands in cleared, applyEffects() ends the
            // recording itself.
            applyEffects(m_recorder->clear(time));
            return;
        }
        applyEffects(m_recorder->keyDown(key, time));
        return;
    }
    // Read before the release is passed on, because applyEffects() replaces m_state. In this state
    // the release of a left modifier is reported twice, first as left and then as either, so that
    // it also matches a key held since the start whose side was unknown.
    const bool waiting = m_state.kind == RecorderState::Kind::waitingForRelease;
    applyEffects(m_recorder->keyUp(key, time));
    // Held modifiers may have been reported without their side when the recording began.
    if (waiting && m_recorder && key.isModifier() && key.side() != KeySide::either)
        applyEffects(
            m_recorder->keyUp(KeyRef::modifier(key.modifierKind(), KeySide::either), time));
}

void ShortcutRecorderView::tick()
{
    // Ticks use the monitor's uptime, the same clock that start() passes to beginRecording(), so
    // the recorder can compare the two.
    if (m_recorder)
        applyEffects(m_recorder->tick(uptime()));
}

// The common path for what the recorder returns. The order matters: effects are performed,
// announcements spoken, m_state updated, an ended recording released, and the row redrawn last,
// when all of that has settled.
void ShortcutRecorderView::applyEffects(const RecorderEffects &effects)
{
    KeyPath *monitor = m_model.monitor();
    if (monitor && !effects.empty()) {
        // A commit republishes the bindings at once; the row looks at that change once its own
        // state has caught up with the machine.
        const bool outer = !m_deferBindings;
        // Calls can nest, as when swapWith() has deferred already; only the outermost one lifts
        // the deferral, so an inner call cannot end it too early.
        m_deferBindings = true;
        monitor->perform(effects, m_action);
        if (outer)
            m_deferBindings = false;
    }
    for (const RecorderEffect &effect : effects) {
        if (effect.kind == RecorderEffect::Kind::announce)
            announce(effect.text);
    }
    m_state = m_recorder ? m_recorder->state() : RecorderState {};
    if (endsRecording(m_state.kind)) {
        m_ticker.stop();
        // Another row may have begun recording by now; its handler and its claim on the model must
        // be left alone.
        if (m_model.recordingAction() == m_action) {
            if (monitor)
                monitor->setRecorderKeyHandler({});
            m_model.endRecording(m_action);
        }
        setShieldingKeys(false);
    }
    // The flag is cleared even if it is not acted on. While swapWith() still defers, that method
    // drops the recorder and refreshes the row itself.
    if (std::exchange(m_bindingsDirty, false) && !m_deferBindings)
        bindingsChanged();
    else
        refresh();
}

// Gives back all that start() took and can be called when nothing is recording: the model and the
// monitor are touched only if the recording is this action's, and removing the shield twice has no
// effect.
void ShortcutRecorderView::stop()
{
    m_ticker.stop();
    if (m_model.recordingAction() == m_action) {
        if (KeyPath *monitor = m_model.monitor()) {
            monitor->setRecorderKeyHandler({});
            monitor->arbiter().resume();
        }
        m_model.endRecording(m_action);
    }
    setShieldingKeys(false);
    // Only a capture is thrown away. In other states the recorder stays, so that its message
    // remains on show and performRepair() has something to work on.
    if (isCapturing()) {
        m_recorder.reset();
        m_state = {};
    }
    if (!m_deferBindings)
        refresh();
}

// Reacts to new bindings from any source. In the usual case the recorder is dropped, so the well
// goes back to showing what the model holds.
void ShortcutRecorderView::bindingsChanged()
{
    if (m_deferBindings) {
        m_bindingsDirty = true;
        return;
    }
    // A capture must outlast a change made elsewhere, and a blocked row must keep its message, so
    // both are redrawn with their recorder intact.
    if (isCapturing() || (m_recorder && m_state.kind == RecorderState::Kind::blocked)) {
        refresh();
        return;
    }
    // A row still routing (a judgement waiting for its confirmation) lets the keys go first.
    if (m_model.recordingAction() == m_action)
        stop();
    m_recorder.reset();
    m_state = {};
    refresh();
}

void ShortcutRecorderView::performRepair()
{
    if (!m_recorder)
        return;
    // Held by value, since choose() receives a reference into it while driving the recorder on to
    // its next state.
    const ShortcutRepair repair = m_recorder->repair();
    switch (repair.kind()) {
    case ShortcutRepair::Kind::useBinding:
        if (repair.binding())
            choose(*repair.binding());
        break;
    case ShortcutRepair::Kind::swap:
        if (repair.with())
            swapWith(*repair.with());
        break;
    case ShortcutRepair::Kind::openAccessibility:
        if (m_services.openSettings)
            m_services.openSettings(Requirement::accessibility);
        break;
    case ShortcutRepair::Kind::setAnyway:
        applyEffects(m_recorder->overrideUnseen(uptime()));
        break;
    case ShortcutRepair::Kind::pickAnotherKey:
        if (m_services.openSettings)
            m_services.openSettings(Requirement::inputMonitoring);
        break;
    case ShortcutRepair::Kind::none:
        break;
    }
}

// Serves both the suggestion buttons and a repair. A suggestion is clicked at rest, when there may
// be no recorder, so one is made without going through start(); the binding then takes the same
// path through the recorder and applyEffects() as recorded keys do.
void ShortcutRecorderView::choose(const ShortcutBinding &binding)
{
    KeyPath *monitor = m_model.monitor();
    if (!monitor)
        return;
    if (!m_recorder)
        m_recorder = monitor->recorder(m_action);
    applyEffects(m_recorder->chooseSuggestion(binding, uptime()));
    stop();
}

// Trades keys with another action after a judgement. If this action holds F5 and F6 was recorded,
// which the other one holds, this one ends with F6 and the other with F5. Only the keys move: each
// action keeps its own gesture.
void ShortcutRecorderView::swapWith(ShortcutAction other)
{
    if (!m_recorder || m_state.kind != RecorderState::Kind::judged)
        return;
    // Both bindings are copied first, because apply() changes the model's and cancel() changes
    // m_state.
    const ShortcutBinding recorded = m_state.binding;
    const ShortcutBinding mine = m_model.bindings()[m_action];
    // Without this, a change signalled during apply() would run bindingsChanged(), which resets
    // the m_recorder that cancel() is called on below.
    m_deferBindings = true;
    // One install, so one save: this action takes the recorded keys, the other this one's.
    m_model.apply({ { m_action, ShortcutBinding(recorded.keys(), shortcutActionGesture(m_action)) },
                    { other, ShortcutBinding(mine.keys(), shortcutActionGesture(other)) } });
    applyEffects(m_recorder->cancel());
    stop();
    m_deferBindings = false;
    // The change that set the flag is covered by the reset and refresh() that follow; left set, it
    // would make a later applyEffects() drop its recorder.
    m_bindingsDirty = false;
    m_recorder.reset();
    m_state = {};
    refresh();
}

void ShortcutRecorderView::announce(const QString &text)
{
    m_lastAnnouncement = text;
    // Qt has no announcement event: the well's description carries the message, and a changed
    // description is what screen readers speak for the focused control.
    if (m_well->accessibleDescription() != text) {
        m_well->setAccessibleDescription(text);
        return;
    }
    // The same message twice leaves the description as it is, so the change event is sent by hand.
    QAccessibleEvent event(m_well, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

// start(), stop() and applyEffects() all call this, often with the value already set; the early
// return keeps installing and removing the filter in pairs. Installed on qApp, the filter sees the
// events of all widgets, not just this row's.
void ShortcutRecorderView::setShieldingKeys(bool on)
{
    if (on == m_shielding)
        return;
    m_shielding = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool ShortcutRecorderView::eventFilter(QObject *watched, QEvent *event)
{
    // While this row records, keys are the recorder's alone: none may quit, close, press the
    // focused button or reach a shortcut of this application's windows.
    if (m_shielding && isShieldedEvent(event->type())) {
        // Accepting the override tells Qt that the key is taken and must not be matched against
        // shortcuts.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        // The recorder loses nothing here: its keys come from the handler that start() gave the
        // monitor, not from Qt events.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The proof timer does not run while the row is hidden, so the line is brought up to date before
// the timer is armed again.
void ShortcutRecorderView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshProof();
    armProofTimer();
}

void ShortcutRecorderView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_proofTimer.stop();
    // Leaving the page never leaves the live keys suspended behind a recording.
    if (m_model.recordingAction() == m_action || m_ticker.isActive())
        stop();
}

// A row that is still capturing is left running when the window loses activation.
void ShortcutRecorderView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Going to another application with a judgement still waiting hands the keys back.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()
        && m_model.recordingAction() == m_action && !isCapturing())
        stop();
}

// Picks what the well shows. hasKeys is set to false in states that show a text instead; an unset
// binding can still come back with hasKeys true, and refreshWell() then finds no keys in it and
// falls back to the text.
ShortcutBinding ShortcutRecorderView::shownBinding(bool *hasKeys) const
{
    using Kind = RecorderState::Kind;
    *hasKeys = true;
    if (!m_recorder)
        return m_model.bindings()[m_action];
    switch (m_state.kind) {
    case Kind::building:
    case Kind::judged:
    case Kind::confirming:
    case Kind::armed:
        return m_state.binding;
    // After a timeout nothing new was recorded, so the stored binding is shown again.
    case Kind::rest:
    case Kind::timedOut:
        return m_model.bindings()[m_action];
    case Kind::waitingForRelease:
    case Kind::listening:
    case Kind::cleared:
    case Kind::blocked:
        break;
    }
    *hasKeys = false;
    return {};
}

QStringList ShortcutRecorderView::wellKeys() const
{
    return m_shownKeys;
}

QString ShortcutRecorderView::wellText() const
{
    // isHidden() reports an explicit hide, whereas isVisible() would also be false while the whole
    // page is off screen; the text is therefore the same in both cases.
    return m_wellLabel->isHidden() ? QString() : m_wellLabel->text();
}

// Redraws the whole row from the model and m_state. The well's keys and text are noted before and
// after refreshWell(), which is what tells a change made elsewhere from keys the user has just
// recorded here.
void ShortcutRecorderView::refresh()
{
    const QString glyph = m_model.bindings().glyph(m_action);
    const bool keyChanged = glyph != m_drawnGlyph;
    m_drawnGlyph = glyph;
    const QStringList keysBefore = m_shownKeys;
    const QString textBefore = wellText();
    refreshWell();
    // A key the row itself just recorded is already on show: only a well that changes fades.
    if (keyChanged && (m_shownKeys != keysBefore || wellText() != textBefore))
        fadeKeysIn();
    KeyPath *monitor = m_model.monitor();
    const bool pinned = monitor && monitor->pinned().count(m_action);
    m_pinned->setVisible(pinned);
    if (pinned)
        m_pinned->setText(ShortcutCopy::pinned(monitor->pinned().at(m_action)));

    // The repair button sits in the message row, so it disappears with the line. A pinned action
    // shows its own line and no recorder message.
    const std::optional<QString> line
        = m_recorder && !pinned ? m_recorder->messageLine() : std::nullopt;
    m_messageRow->setVisible(line.has_value());
    if (line) {
        m_message->setText(*line);
        std::optional<QString> label;
        if (m_state.kind == RecorderState::Kind::blocked)
            label = ShortcutCopy::blockedRepair;
        else
            label = m_recorder->repair().label();
        m_repair->setVisible(label.has_value());
        // Runs on each tick of a recording, so the button is touched only when its label differs.
        if (label && m_repair->text() != *label) {
            m_repair->setText(*label);
            m_repair->setAccessibleName(*label);
            m_repair->updateGeometry();
        }
    }
    refreshSuggestions();
    refreshProof();
    armProofTimer();
}

void ShortcutRecorderView::refreshWell()
{
    KeyPath *monitor = m_model.monitor();
    const bool pinned = monitor && monitor->pinned().count(m_action);
    m_well->setEnabled(!pinned);
    // The effect is made once on becoming pinned and kept; passing nullptr later removes and
    // deletes it, as the widget owns it.
    if (pinned && !m_well->graphicsEffect()) {
        auto *dim = new QGraphicsOpacityEffect(m_well);
        dim->setOpacity(0.5);
        m_well->setGraphicsEffect(dim);
    } else if (!pinned && m_well->graphicsEffect()) {
        m_well->setGraphicsEffect(nullptr);
    }
    m_well->ground()->setFocused(isCapturing());

    bool hasKeys = false;
    const ShortcutBinding binding = shownBinding(&hasKeys);
    QStringList keys;
    if (hasKeys) {
        for (const KeyRef &key : binding.orderedKeys())
            keys.append(key.glyph());
    }
    // Ticks come here about 30 times a second; the chips are rebuilt only when the keys differ.
    if (keys != m_shownKeys) {
        m_shownKeys = keys;
        // takeAt() hands over the layout item, and deleting that does not delete its widget, so
        // both are deleted here.
        while (QLayoutItem *item = m_keysLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString &glyph : keys)
            m_keysLayout->addWidget(new KeyChip(glyph, true));
    }
    m_keysBox->setVisible(!keys.isEmpty());
    m_wellLabel->setVisible(keys.isEmpty());
    if (keys.isEmpty()) {
        const QString text
            = m_recorder ? m_recorder->wellText() : m_model.bindings().glyph(m_action);
        // An advance of 83.2 gives a minimum width of 84 + 1 = 85, so rounding cannot clip the
        // last letter.
        if (m_wellLabel->text() != text) {
            m_wellLabel->setText(text);
            // The well's row is laid out once; a longer text must widen its label there.
            m_wellLabel->setMinimumWidth(
                int(std::ceil(QFontMetricsF(m_wellLabel->font()).horizontalAdvance(text))) + 1);
        }
        m_wellLabel->setToken(isCapturing() ? style::surface().textPrimary
                                            : style::surface().textQuiet);
    }

    const bool confirming = m_recorder && m_state.kind == RecorderState::Kind::confirming;
    m_ring->setVisible(confirming);
    m_ring->setProgress(confirming ? m_state.progress : 0);
    // The dot and the ring exclude each other: while keys are being confirmed, the ring's progress
    // takes the dot's place.
    m_dot->setVisible(!confirming && isCapturing());

    QString name;
    if (m_recorder) {
        name = m_recorder->accessibilityLabel();
    } else {
        const QString glyph = m_model.bindings().glyph(m_action);
        name = shortcutActionTitle(m_action)
            + (glyph == ShortcutCopy::placeholderRest ? u" shortcut, not set"_s
                                                      : u" shortcut, currently "_s + glyph);
    }
    if (m_well->accessibleName() != name)
        m_well->setAccessibleName(name);
    const QString hint = m_recorder && shortcutActionGesture(m_action) == ShortcutGesture::hold
        ? u"Press Return, then press the keys you want and hold them for a moment."_s
        : u"Press Return, then press the keys you want."_s;
    // Assistive technology reads the "what's this" text as the control's help.
    if (m_well->whatsThis() != hint)
        m_well->setWhatsThis(hint);
}

void ShortcutRecorderView::fadeKeysIn()
{
    // The new keys come in on the quick curve; with animations off the fade jumps to the end.
    m_keyChange->setTarget(0, 0);
    m_keyChange->setTarget(1,
                           style::Motion::scaledMs(keyChangeSeconds, Look::options().reduceMotion));
}

// Chips and label both get the effect, because a change can turn one into the other. The effect is
// created at the first value below 1 and removed at 1.
void ShortcutRecorderView::setKeysOpacity(double opacity)
{
    // The effects exist only while the keys fade: at rest the well paints as it always does.
    for (QWidget *keys : { m_keysBox, static_cast<QWidget *>(m_wellLabel) }) {
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(keys->graphicsEffect());
        if (opacity >= 1) {
            if (effect)
                keys->setGraphicsEffect(nullptr);
            continue;
        }
        if (!effect) {
            effect = new QGraphicsOpacityEffect(keys);
            keys->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    }
}

// Suggestions are offered at rest, with a monitor and no pin. In other cases offers stays empty,
// which removes the buttons and hides the strip.
void ShortcutRecorderView::refreshSuggestions()
{
    KeyPath *monitor = m_model.monitor();
    const bool pinned = monitor && monitor->pinned().count(m_action);
    std::vector<ShortcutSuggestion> offers;
    if (monitor && !pinned && (!m_recorder || m_state.kind == RecorderState::Kind::rest)) {
        // A recorder made just for its context, so that offers are judged by the same facts as
        // recorded keys; it is dropped at the end of the block and m_recorder is untouched.
        const std::unique_ptr<RecorderMachine> probe = monitor->recorder(m_action);
        offers = ShortcutSuggestions::offers(probe->context(), m_model.bindings()[m_action], 3);
    }
    QStringList ids;
    for (const ShortcutSuggestion &offer : offers)
        ids.append(offer.id());
    // Each button carries its offer's id as object name. Equal lists, order included, leave the
    // buttons alone, so a refresh does not take away focus or interrupt a press.
    QStringList shown;
    for (QAbstractButton *button : m_suggestionButtons)
        shown.append(button->objectName());
    if (ids != shown) {
        // The clicked suggestion may be what changed them: the old buttons go once control is
        // back.
        for (QAbstractButton *button : std::as_const(m_suggestionButtons)) {
            m_suggestionsLayout->removeWidget(button);
            button->hide();
            button->deleteLater();
        }
        m_suggestionButtons.clear();
        for (const ShortcutSuggestion &offer : offers) {
            auto *button = new QPushButton;
            button->setObjectName(offer.id());
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            auto *chip = new KeyChip(offer.label(), false);
            auto *inner = new QHBoxLayout(button);
            inner->setContentsMargins(0, 0, 0, 0);
            inner->addWidget(chip);
            // A push button's size hint follows its text and icon, not a layout inside it, so the
            // chip's size is set by hand.
            button->setFixedSize(chip->sizeHint());
            button->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
            button->setAccessibleName(u"Use "_s + offer.label() + u" for "_s
                                      + shortcutActionTitle(m_action));
            // Copied into the lambda, since offers is gone by the time the button is clicked.
            const ShortcutBinding binding = offer.binding;
            connect(button, &QAbstractButton::clicked, this, [this, binding] { choose(binding); });
            m_suggestionsLayout->addWidget(button);
            m_suggestionButtons.append(button);
        }
    }
    m_suggestions->setVisible(!m_suggestionButtons.isEmpty());
}

void ShortcutRecorderView::refreshProof()
{
    KeyPath *monitor = m_model.monitor();
    const bool pinned = monitor && monitor->pinned().count(m_action);
    const bool shows
        = m_showsProof && !pinned && !m_model.bindings()[m_action].isEmpty() && !isCapturing();
    m_proof->setVisible(shows);
    if (!shows)
        return;
    QString text = ShortcutCopy::notUsedYet;
    if (monitor) {
        const auto &fired = monitor->lastFired();
        if (const auto it = fired.find(m_action); it != fired.end()) {
            // A time that lies ahead of now() counts as 0. The division drops the fraction: 61,900
            // ms reads as 61 seconds.
            const qint64 ms = it->second.msecsTo(monitor->now());
            text = ShortcutCopy::lastUsed(std::max<qint64>(ms, 0) / 1000);
        }
    }
    if (m_proof->text() != text)
        m_proof->setText(text);
}

void ShortcutRecorderView::armProofTimer()
{
    // Once a second, on the second, while a "Last used" line is on screen; no timer otherwise.
    KeyPath *monitor = m_model.monitor();
    // refreshProof() decides whether the line is hidden, so it has to run before this method.
    if (!monitor || !isVisible() || m_proof->isHidden()) {
        m_proofTimer.stop();
        return;
    }
    const auto &fired = monitor->lastFired();
    const auto it = fired.find(m_action);
    if (it == fired.end()) {
        m_proofTimer.stop();
        return;
    }
    const qint64 ms = std::max<qint64>(it->second.msecsTo(monitor->now()), 0);
    // Waits for the next full second plus 5 ms, so that the division in refreshProof() has moved
    // on. After 3,400 ms that is 1000 - 400 + 5 = 605, waking at 4,005. The wait lies between 6
    // and 1005 ms, and starting a running timer simply aims it anew.
    m_proofTimer.start(int(1000 - ms % 1000) + 5);
}

} // namespace Quillora
