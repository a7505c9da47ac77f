#include "app/KeyRecorder/ShortcutRecorderView.h"

#include "Hotkeys/ShortcutsModel.h"
#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Fade.h"
#include "app/Kit/KeyCaps.h"
#include "app/Kit/Rules.h"
#include "app/Kit/WindowShell.h"
#include "Shortcuts/ShortcutCopy.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QVariantAnimation>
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

bool isShieldedEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease
        || type == QEvent::ShortcutOverride || type == QEvent::Shortcut;
}

} // namespace

// --- ShortcutRecorderView ------------------------------------------------------------------------

ShortcutRecorderView::ShortcutRecorderView(ShortcutsModel &model, ShortcutAction action,
                                           bool showsProof, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_action(action)
    , m_showsProof(showsProof)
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

    m_proofTimer.setSingleShot(true);
    connect(&m_proofTimer, &QTimer::timeout, this, [this] {
        refreshProof();
        armProofTimer();
    });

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
    // Only the row's own state: the window around it may be half torn down, and the model may be
    // gone. The recording, destroyed with the row, hands the keys back by itself.
    setShieldingKeys(false);
}

void ShortcutRecorderView::toggle()
{
    if (!isCapturing()) {
        start();
        return;
    }
    m_recording->cancel();
}

void ShortcutRecorderView::start()
{
    std::unique_ptr<KeyRecording> recording = m_model.prepareRecording(m_action);
    if (!recording)
        return;
    adopt(std::move(recording));
    m_recording->start();
}

void ShortcutRecorderView::adopt(std::unique_ptr<KeyRecording> recording)
{
    dropRecording();
    m_recording = std::move(recording);
    connect(m_recording.get(), &KeyRecording::announced, this, &ShortcutRecorderView::announce);
    connect(m_recording.get(), &KeyRecording::stateChanged, this, &ShortcutRecorderView::settle);
}

void ShortcutRecorderView::dropRecording()
{
    m_state = {};
    setShieldingKeys(false);
    if (!m_recording)
        return;
    disconnect(m_recording.get(), nullptr, this, nullptr);
    m_recording->stop();
    std::unique_ptr<KeyRecording> dropped = std::move(m_recording);
    if (m_settling == 0)
        return;
    // It is what is signalling right now: it goes once control is back, or with the row.
    dropped->setParent(this);
    dropped.release()->deleteLater();
}

void ShortcutRecorderView::settle()
{
    if (!m_recording)
        return;
    ++m_settling;
    const auto settled = qScopeGuard([this] { --m_settling; });
    m_state = m_recording->state();
    setShieldingKeys(m_recording->isRouting());
    if (!m_recording->isRouting() && m_recording->isAbandoned()) {
        // Stopped mid-capture: the row shows the action's key as if nothing had been pressed.
        m_bindingsDirty = false;
        dropRecording();
        refresh();
        return;
    }
    if (std::exchange(m_bindingsDirty, false))
        bindingsChanged();
    else
        refresh();
}

void ShortcutRecorderView::tick()
{
    if (m_recording)
        m_recording->tick();
}

void ShortcutRecorderView::stop()
{
    if (m_recording)
        m_recording->stop();
    setShieldingKeys(false);
    refresh();
}

void ShortcutRecorderView::bindingsChanged()
{
    if (m_recording && m_recording->isActing()) {
        m_bindingsDirty = true;
        return;
    }
    if (isCapturing() || (m_recording && m_state.kind == RecorderState::Kind::blocked)) {
        refresh();
        return;
    }
    // A recording still routing (a judgement waiting for its confirmation) lets the keys go.
    dropRecording();
    refresh();
}

void ShortcutRecorderView::performRepair()
{
    if (!m_recording)
        return;
    const ShortcutRepair repair = m_recording->machine().repair();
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
        Q_EMIT settingsRequested(Requirement::accessibility);
        break;
    case ShortcutRepair::Kind::setAnyway:
        m_recording->overrideUnseen();
        break;
    case ShortcutRepair::Kind::pickAnotherKey:
        Q_EMIT settingsRequested(Requirement::inputMonitoring);
        break;
    case ShortcutRepair::Kind::none:
        break;
    }
}

void ShortcutRecorderView::choose(const ShortcutBinding &binding)
{
    if (!m_recording)
        adopt(m_model.prepareRecording(m_action));
    if (m_recording)
        m_recording->choose(binding);
}

void ShortcutRecorderView::swapWith(ShortcutAction other)
{
    if (!m_recording || m_state.kind != RecorderState::Kind::judged)
        return;
    m_recording->swapWith(other);
    // Both keys changed in one save: the row is at rest with its new key.
    m_bindingsDirty = false;
    dropRecording();
    refresh();
}

void ShortcutRecorderView::announce(const QString &text)
{
    m_lastAnnouncement = text;
    // The focus stays on the well while a key is recorded: the window's live region says each
    // step, the same words again when they come again.
    Accessibility::announce(this, text);
}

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
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ShortcutRecorderView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_wellStale, false))
        refreshWell();
    if (std::exchange(m_suggestionsStale, false))
        refreshSuggestions();
    refreshProof();
    armProofTimer();
}

void ShortcutRecorderView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_proofTimer.stop();
    // Leaving the page never leaves the live keys suspended behind a recording. The row is
    // hidden, perhaps with its window being torn down: its keys are drawn again when it shows.
    if (m_recording && (m_recording->isRouting() || m_recording->isTicking())) {
        m_hiding = true;
        const auto hidden = qScopeGuard([this] { m_hiding = false; });
        stop();
    }
}

bool ShortcutRecorderView::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The window's deactivation reaches every widget in it (its activation change only the
    // window itself).
    if (event->type() != QEvent::WindowDeactivate || !m_recording || !m_recording->isRouting())
        return handled;
    // The user went to another application: what they press there is theirs, so a recorder
    // still listening stops and a judgement still waiting lets go, both handing the live keys
    // back. With a key down the window may only seem to have lost the focus: a key another
    // client grabs takes the keyboard's focus away for as long as it is held, and the recorder
    // must keep such a key.
    using Kind = RecorderState::Kind;
    if (m_state.kind == Kind::listening || m_state.kind == Kind::judged)
        stop();
    return handled;
}

ShortcutBinding ShortcutRecorderView::shownBinding(bool *hasKeys) const
{
    using Kind = RecorderState::Kind;
    *hasKeys = true;
    if (!m_recording)
        return m_model.bindings()[m_action];
    switch (m_state.kind) {
    case Kind::building:
    case Kind::judged:
    case Kind::confirming:
    case Kind::armed:
        return m_state.binding;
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
    return m_wellLabel->isHidden() ? QString() : m_wellLabel->text();
}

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
    const std::optional<QString> pinnedBy = m_model.pinnedBy(m_action);
    const bool pinned = pinnedBy.has_value();
    m_pinned->setVisible(pinned);
    if (pinned)
        m_pinned->setText(ShortcutCopy::pinned(*pinnedBy));

    const std::optional<QString> line
        = m_recording && !pinned ? m_recording->machine().messageLine() : std::nullopt;
    m_messageRow->setVisible(line.has_value());
    if (line) {
        m_message->setText(*line);
        std::optional<QString> label;
        if (m_state.kind == RecorderState::Kind::blocked)
            label = ShortcutCopy::blockedRepair;
        else
            label = m_recording->machine().repair().label();
        m_repair->setVisible(label.has_value());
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

bool ShortcutRecorderView::canMakeWidgets() const
{
    if (m_hiding)
        return false;
    // A window being destroyed leaves its own focus chain before its children hide or go; a
    // widget added to it then would be threaded into a chain that is no longer there.
    const QWidget *top = window();
    if (top == this)
        return true;
    const QWidget *next = top->nextInFocusChain();
    return next && next != top;
}

void ShortcutRecorderView::refreshWell()
{
    if (!canMakeWidgets()) {
        m_wellStale = true;
        return;
    }
    const bool pinned = m_model.pinnedBy(m_action).has_value();
    m_well->setEnabled(!pinned);
    if (pinned && !m_well->graphicsEffect()) {
        auto *dim = new QGraphicsOpacityEffect(m_well);
        dim->setOpacity(0.5);
        m_well->setGraphicsEffect(dim);
    } else if (!pinned && m_well->graphicsEffect()) {
        m_well->setGraphicsEffect(nullptr);
    }
    m_well->setCapturing(isCapturing());

    bool hasKeys = false;
    const ShortcutBinding binding = shownBinding(&hasKeys);
    QStringList keys;
    if (hasKeys) {
        for (const KeyRef &key : binding.orderedKeys())
            keys.append(key.glyph());
    }
    if (keys != m_shownKeys) {
        m_shownKeys = keys;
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
            = m_recording ? m_recording->machine().wellText() : m_model.bindings().glyph(m_action);
        if (m_wellLabel->text() != text) {
            m_wellLabel->setText(text);
            // The well's row is laid out once; a longer text must widen its label there.
            m_wellLabel->setMinimumWidth(
                int(std::ceil(QFontMetricsF(m_wellLabel->font()).horizontalAdvance(text))) + 1);
        }
        m_wellLabel->setToken(isCapturing() ? style::surface().textPrimary
                                            : style::surface().textQuiet);
    }

    const bool confirming = m_recording && m_state.kind == RecorderState::Kind::confirming;
    m_ring->setVisible(confirming);
    m_ring->setProgress(confirming ? m_state.progress : 0);
    m_dot->setVisible(!confirming && isCapturing());

    QString name;
    if (m_recording) {
        name = m_recording->machine().accessibilityLabel();
    } else {
        const QString glyph = m_model.bindings().glyph(m_action);
        name = shortcutActionTitle(m_action)
            + (glyph == ShortcutCopy::placeholderRest ? u" shortcut, not set"_s
                                                      : u" shortcut, currently "_s + glyph);
    }
    if (m_well->accessibleName() != name)
        m_well->setAccessibleName(name);
    const QString hint = m_recording && shortcutActionGesture(m_action) == ShortcutGesture::hold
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

void ShortcutRecorderView::refreshSuggestions()
{
    if (!canMakeWidgets()) {
        m_suggestionsStale = true;
        return;
    }
    const bool pinned = m_model.pinnedBy(m_action).has_value();
    std::vector<ShortcutSuggestion> offers;
    if (!pinned && (!m_recording || m_state.kind == RecorderState::Kind::rest))
        offers = m_model.suggestions(m_action, 3);
    QStringList ids;
    for (const ShortcutSuggestion &offer : offers)
        ids.append(offer.id());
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
            button->setFixedSize(chip->sizeHint());
            button->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
            button->setAccessibleName(u"Use "_s + offer.label() + u" for "_s
                                      + shortcutActionTitle(m_action));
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
    const bool pinned = m_model.pinnedBy(m_action).has_value();
    const bool shows
        = m_showsProof && !pinned && !m_model.bindings()[m_action].isEmpty() && !isCapturing();
    m_proof->setVisible(shows);
    if (!shows)
        return;
    QString text = ShortcutCopy::notUsedYet;
    if (const std::optional<qint64> ms = m_model.millisecondsSinceFired(m_action))
        text = ShortcutCopy::lastUsed(*ms / 1000);
    if (m_proof->text() != text)
        m_proof->setText(text);
}

void ShortcutRecorderView::armProofTimer()
{
    // Once a second, on the second, while a "Last used" line is on screen; no timer otherwise.
    const std::optional<qint64> ms = m_model.millisecondsSinceFired(m_action);
    if (!ms || !isVisible() || m_proof->isHidden()) {
        m_proofTimer.stop();
        return;
    }
    m_proofTimer.start(int(1000 - *ms % 1000) + 5);
}

} // namespace Quillora

#include "moc_ShortcutRecorderView.cpp"
