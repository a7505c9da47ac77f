#include "app/Pill/PillHostingView.h"

#include "app/Pill/PillView.h"
#include "app/Pill/PillViewModel.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

#include <cmath>

namespace Quillora {

namespace {

// A part of the pill as a screen reader meets it: a button the pill draws itself, over its part.
class PillPartButton final : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override { }
};

constexpr PillZone controlZones[]
    = { PillZone::microphone, PillZone::notebook, PillZone::language, PillZone::settings };

} // namespace

PillHostingView::PillHostingView(PillViewModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_view(new PillView(model, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    // The drawing never sees the pointer: this view decides what every event means.
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    for (const PillZone zone : controlZones) {
        auto *button = new PillPartButton(this);
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The pill never takes the focus: the dictation's target keeps it.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QAbstractButton::clicked, this, [this, zone] { tap(zone); });
        m_controls[size_t(zone)] = button;
    }
    connect(&m_model, &PillViewModel::changed, this, &PillHostingView::refreshControls);
    refreshControls();
}

QAbstractButton *PillHostingView::control(PillZone zone) const
{
    return zone == PillZone::none ? nullptr : m_controls[size_t(zone)];
}

void PillHostingView::refreshControls()
{
    namespace G = PillGeometry;
    const PillViewModel &m = m_model;
    const auto place = [&](PillZone zone, bool shown, const QRectF &rect) {
        QAbstractButton *button = m_controls[size_t(zone)];
        const QRectF r = m.isLifted ? G::lifted(rect, m.edge, G::liftScale) : rect;
        button->setGeometry(r.toAlignedRect());
        button->setVisible(shown);
        if (shown)
            button->raise();
    };
    place(PillZone::microphone, true, G::pillRect(m.state, m.edge));
    place(PillZone::notebook, m.showsNotebookEnd(), G::notebookEndRect(m.state, m.edge));
    place(PillZone::language, m.showsLanguageChip(), G::languageChipRect(m.state, m.edge));
    place(PillZone::settings, m.showsSettingsGear(), G::settingsGearRect(m.state, m.edge));
}

void PillHostingView::tap(PillZone zone)
{
    // What a tap on each zone says, in the zones' order.
    using Tap = void (PillHostingView::*)();
    constexpr Tap taps[] = { &PillHostingView::tapped, &PillHostingView::notebookTapped,
                             &PillHostingView::languageTapped, &PillHostingView::settingsTapped };
    if (zone != PillZone::none)
        Q_EMIT(this->*taps[size_t(zone)])();
}

PillZone PillHostingView::zoneAt(QPointF point) const
{
    const PillViewModel &m = m_model;
    return PillGeometry::hitZone(point, m.state, m.edge, m.showsNotebookEnd(),
                                 m.showsLanguageChip(), m.showsSettingsGear(), m.isLifted);
}

void PillHostingView::setHovered(PillZone zone)
{
    PillViewModel &m = m_model;
    const bool hovered = zone == PillZone::microphone;
    const bool notebook = zone == PillZone::notebook;
    const bool language = zone == PillZone::language;
    const bool settings = zone == PillZone::settings;
    const bool lifted = zone != PillZone::none;
    if (m.isHovered == hovered && m.isNotebookHovered == notebook && m.isLanguageHovered == language
        && m.isSettingsHovered == settings && m.isLifted == lifted)
        return;
    Q_EMIT hoverChanged(lifted);
    // A receiver may have changed the model (revealed the cluster): set the flags after it.
    m.isHovered = hovered;
    m.isNotebookHovered = notebook;
    m.isLanguageHovered = language;
    m.isSettingsHovered = settings;
    m.isLifted = lifted;
    if (lifted)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    Q_EMIT m.changed();
}

void PillHostingView::setPressed(bool pressed)
{
    if (m_model.isPressed == pressed)
        return;
    m_model.isPressed = pressed;
    Q_EMIT m_model.changed();
}

void PillHostingView::leaveEvent(QEvent *)
{
    if (!m_pressOrigin)
        setHovered(PillZone::none);
}

void PillHostingView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_pressOrigin) {
        setHovered(zoneAt(event->position()));
        return;
    }
    if (!m_didDrag) {
        const QPointF travel = event->position() - *m_pressOrigin;
        if (std::hypot(travel.x(), travel.y()) < dragThreshold)
            return;
        m_didDrag = true;
        setPressed(false);
        Q_EMIT dragBegan();
    }
    if (m_grabOffset)
        Q_EMIT dragged(event->globalPosition() - *m_grabOffset);
}

void PillHostingView::mousePressEvent(QMouseEvent *event)
{
    const PillZone zone = zoneAt(event->position());
    if (zone == PillZone::none) {
        // Nothing of the pill is here: let the press go on to whatever lies below.
        event->ignore();
        return;
    }
    if (event->button() == Qt::RightButton) {
        Q_EMIT contextMenuRequested(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    QWidget *active = QApplication::activeWindow();
    m_activeBeforePress = active && active != window() ? active : nullptr;
    m_pressOrigin = event->position();
    m_grabOffset = event->globalPosition() - QPointF(window()->geometry().topLeft());
    m_didDrag = false;
    setPressed(true);
}

void PillHostingView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (QWidget *previous = m_activeBeforePress) {
        // A press on the pill must not leave focus with it: give it back to the window that had it.
        m_activeBeforePress = nullptr;
        previous->activateWindow();
        previous->raise();
    }
    if (m_pressOrigin) {
        m_pressOrigin.reset();
        if (m_didDrag) {
            Q_EMIT dragEnded();
        } else {
            Q_EMIT pressCancelled();
            // The zone where the button comes up decides, not where it went down.
            tap(zoneAt(event->position()));
        }
    }
    m_grabOffset.reset();
    setPressed(false);
}

} // namespace Quillora

#include "moc_PillHostingView.cpp"
