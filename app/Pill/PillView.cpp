#include "app/Pill/PillView.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Pill/PillPainter.h"
#include "app/Pill/PillViewModel.h"
#include "Pill/LevelRibbon.h"
#include "Pill/PillGeometry.h"

#include <QtCore/QDateTime>
#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>

#include <algorithm>

namespace Quillora {

namespace {

// The curve of each swing of the hands-free ring: ease in and out.
QEasingCurve swingCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1, 1));
    return curve;
}

} // namespace

double pillNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

PillView::PillView(PillViewModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_now(pillNow)
    , m_options([] { return Look::options(); })
    , m_swing(swingCurve())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&model, &PillViewModel::changed, this, &PillView::modelChanged);
    // Reduced motion is the desktop's to switch at any time: a running breath stops at once.
    Look::onChange(this, [this] { modelChanged(); });
    modelChanged();
}

PillView::~PillView()
{
    // The animations are children; stopping them first keeps their last steps off a half-gone
    // view.
    for (QVariantAnimation *animation : m_eases) {
        if (animation)
            animation->stop();
    }
    if (m_breath)
        m_breath->stop();
}

void PillView::setClock(std::function<double()> now)
{
    m_now = std::move(now);
}

void PillView::setDisplayOptions(std::function<DisplayOptions()> options)
{
    m_options = std::move(options);
    modelChanged();
}

QSize PillView::sizeHint() const
{
    const QSizeF size = PillGeometry::panelSize(m_model.edge);
    return size.toSize();
}

bool PillView::isEasing() const
{
    return std::any_of(m_eases.begin(), m_eases.end(), [](const QVariantAnimation *animation) {
        return animation && animation->state() == QAbstractAnimation::Running;
    });
}

bool PillView::isBreathing() const
{
    return m_breath && m_breath->state() == QAbstractAnimation::Running;
}

double &PillView::field(Value which)
{
    switch (which) {
    case length:
        return m_frame.length;
    case notebookEnd:
        return m_frame.notebookEnd;
    case cluster:
        return m_frame.cluster;
    case bodyOpacity:
        return m_frame.bodyOpacity;
    case chipHover:
        return m_frame.chipHover;
    case lift:
        return m_frame.lift;
    case keyHover:
        return m_frame.keyHover;
    case press:
        return m_frame.press;
    case gearHover:
        return m_frame.gearHover;
    case drag:
        return m_frame.drag;
    case glyphAlpha:
    case valueCount:
        break;
    }
    return m_frame.glyphAlpha;
}

namespace {

// `curve` held still for the first `fraction` of the time, then run over the rest.
QEasingCurve afterPause(const QEasingCurve &curve, double fraction)
{
    if (fraction <= 0)
        return curve;
    const QList<QPointF> points = curve.toCubicSpline();
    if (points.size() != 3)
        return curve;
    const auto along
        = [fraction](QPointF p) { return QPointF(fraction + p.x() * (1 - fraction), p.y()); };
    QEasingCurve paused(QEasingCurve::BezierSpline);
    paused.addCubicBezierSegment(QPointF(fraction / 3, 0), QPointF(2 * fraction / 3, 0),
                                 QPointF(fraction, 0));
    paused.addCubicBezierSegment(along(points[0]), along(points[1]), along(points[2]));
    return paused;
}

} // namespace

void PillView::easeTo(Value which, double target, double seconds, const QEasingCurve &curve,
                      bool reduceMotion, double delay)
{
    double &value = field(which);
    QVariantAnimation *&animation = m_eases[which];
    const bool running = animation && animation->state() == QAbstractAnimation::Running;
    if (running ? animation->endValue().toDouble() == target : value == target)
        return;
    if (animation)
        animation->stop();
    const int moving = style::Motion::scaledMs(seconds, reduceMotion);
    const int paused = moving > 0 ? style::Motion::scaledMs(delay, reduceMotion) : 0;
    const int ms = moving + paused;
    const bool shapes
        = which == length || which == notebookEnd || which == cluster || which == lift;
    // The first look is taken as it is; so is every change while the kit's animations are off.
    if (!m_followed || ms <= 0 || !Look::animationsEnabled()) {
        value = target;
        if (shapes)
            Q_EMIT outlineChanged();
        return;
    }
    if (!animation) {
        animation = new QVariantAnimation(this);
        connect(animation, &QVariantAnimation::valueChanged, this,
                [this, which, shapes](const QVariant &v) {
                    field(which) = v.toDouble();
                    update();
                    if (shapes)
                        Q_EMIT outlineChanged();
                });
    }
    animation->setEasingCurve(afterPause(curve, ms > 0 ? double(paused) / ms : 0));
    animation->setStartValue(value);
    animation->setEndValue(target);
    animation->setDuration(ms);
    animation->start();
}

void PillView::follow(const DisplayOptions &options)
{
    const PillViewModel &m = m_model;
    const PillFrame target = PillFrame::settled(m, options);
    const bool reduce = options.reduceMotion;
    const QEasingCurve settle = style::Motion::settle();
    const QEasingCurve quick = style::Motion::quick();
    easeTo(length, target.length, 0.2, settle, reduce);
    easeTo(notebookEnd, target.notebookEnd, 0.16, settle, reduce);
    easeTo(cluster, target.cluster, 0.16, settle, reduce);
    // Dimming is slow, so it is not noticed; brightening is quick, so the pill answers at once.
    easeTo(bodyOpacity, target.bodyOpacity, target.bodyOpacity < 1 ? 0.6 : 0.14, quick, reduce);
    // The glyph is the key's own look: it answers quickly, whether a state or a hover changed it,
    // rather than trailing the body's slower growth.
    easeTo(glyphAlpha, target.glyphAlpha, 0.12, quick, reduce);
    // The pointer coming onto the pill or moving between its parts answers at once; leaving it
    // lingers a moment before it eases out, so a pointer passing over does not flicker it.
    const bool entering = m.isLifted;
    const double hoverSeconds = entering ? style::Motion::hoverIn : style::Motion::hoverOut;
    const double hoverDelay = entering ? 0 : hoverLeaveDelay;
    easeTo(lift, target.lift, hoverSeconds, quick, reduce, hoverDelay);
    easeTo(keyHover, target.keyHover, hoverSeconds, quick, reduce, hoverDelay);
    easeTo(gearHover, target.gearHover, hoverSeconds, quick, reduce, hoverDelay);
    easeTo(chipHover, target.chipHover, hoverSeconds, quick, reduce, hoverDelay);
    // A press sinks the key quickly and lets it up a little slower.
    easeTo(press, target.press, target.press > 0 ? pressIn : pressOut, quick, reduce);
    // The halo spreads as a drag begins and settles back as it ends.
    easeTo(drag, target.drag, target.drag > 0 ? style::Motion::hoverIn : style::Motion::hoverOut,
           quick, reduce);
    m_followed = true;
    refreshBreath(options);
}

void PillView::refreshBreath(const DisplayOptions &options)
{
    const bool breathe = m_model.state.kind() == PillState::Kind::locked && !options.reduceMotion
        && isVisible() && Look::animationsEnabled();
    if (!breathe) {
        if (m_breath)
            m_breath->stop();
        m_frame.ringOpacity = PillPalette::Alpha::ringHigh;
        return;
    }
    if (isBreathing())
        return;
    if (!m_breath) {
        m_breath = new QVariantAnimation(this);
        // One loop is a breath out and back in; the swing's own curve eases each half.
        m_breath->setStartValue(0.0);
        m_breath->setEndValue(1.0);
        m_breath->setDuration(2 * ringSwingMs);
        m_breath->setLoopCount(-1);
        connect(m_breath, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            const double progress = v.toDouble();
            const double half = progress <= 0.5 ? progress * 2 : (1 - progress) * 2;
            namespace A = PillPalette::Alpha;
            m_frame.ringOpacity
                = A::ringHigh - (A::ringHigh - A::ringLow) * m_swing.valueForProgress(half);
            update();
        });
    }
    m_frame.ringOpacity = PillPalette::Alpha::ringHigh;
    m_breath->start();
}

void PillView::modelChanged()
{
    const DisplayOptions options = m_options();
    const double now = m_now();
    m_mark.follow(m_model.isNotebookHovered, m_model.isNotebookFlashing, options.reduceMotion, now);
    follow(options);
    // Frozen states, dragging and reduced motion draw one still frame; the notebook mark eases
    // on its own frames until it settles.
    const bool moving = meterMoves(options, now) || m_mark.isRunning(now);
    if (moving && !m_frames.isActive())
        m_frames.start();
    else if (!moving)
        m_frames.stop();
    update();
}

void PillView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshBreath(m_options());
}

void PillView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Off screen nothing breathes: no timer runs for a pill nobody sees.
    if (m_breath)
        m_breath->stop();
}

void PillView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double now = m_now();
    PillPainter::paint(p, m_model, m_options(), now, &m_mark, &m_frame);
    // Frames that ran for the notebook mark or an idle history stop once they have settled.
    if (m_frames.isActive() && !meterMoves(m_options(), now) && !m_mark.isRunning(now))
        m_frames.stop();
}

bool PillView::meterMoves(const DisplayOptions &options, double now) const
{
    if (!m_model.state.isAnimated() || m_model.isDragging || options.reduceMotion)
        return false;
    if (m_model.state.kind() != PillState::Kind::idle)
        return true;
    // Idle shows the history of the dictation that just ended scrolling on until every bar holds
    // its last level, rather than stopping on the frame of the moment the dictation ended. The
    // widest meter bounds it: the channel shrinks from it with the body.
    return m_model.ribbon.isScrolling(now, PillGeometry::liveChannelWidth,
                                      RibbonGeometry::scrollSpeed);
}

} // namespace Quillora

#include "moc_PillView.cpp"
