/*
 * Shows where the pill can be dropped while it is dragged. The controller keeps one panel per
 * screen identifier, writes the field and the opacity ramps into each panel's model and emits the
 * model's change signal; the panel answers by running a frame timer while a ramp moves, and by
 * reshaping and repainting itself. The calls have an order: prepare makes the panels, begin fills
 * them and raises them after a delay, update moves the armed segment, and finish or cancel fades
 * them out and hides them later. A generation counter keeps a delayed step of one drag from acting
 * on the next.
 */
#include "app/Pill/DropZoneOverlay.h"

#include "Diagnostics/DiagnosticsLog.h"
#include "app/Pill/OverlayWindow.h"
#include "app/Pill/PillPanel.h"
#include "Compositing.h"

#include <QtGui/QPainter>
#include <QtGui/QRegion>

namespace Quillora {

namespace M = DropFieldMetrics;

DropFieldDisplayModel::DropFieldDisplayModel(QString id, QRectF frame, QObject *parent)
    : QObject(parent)
    , screenID(std::move(id))
    , screenFrame(frame)
{
}

// Flips the vertical axis against the top of the screen. On a frame from y 0 to 1080, a rectangle
// from y 0 to 40 gets the top 1080 - 40 = 1040, so it lies along the panel's lower edge.
QRectF DropFieldDisplayModel::local(const QRectF &r) const
{
    // y upward: bottom() is a rectangle's highest y.
    return { r.left() - screenFrame.left(), screenFrame.bottom() - r.bottom(), r.width(),
             r.height() };
}

bool DropFieldDisplayModel::isAnimating(double now) const
{
    // The frame timer stops as soon as this is false, so a ramp missing here would stay frozen
    // part way.
    return fieldOpacity.isRunning(now) || armedOpacity.isRunning(now) || crossFade.isRunning(now);
}

namespace {

QRect qtGeometry(const QRectF &dockFrame, double primaryHeight)
{
    // A window's geometry is in whole pixels, so a fractional frame is rounded to the nearest
    // ones.
    return fromDockRect(dockFrame, primaryHeight).toRect();
}

// The dark band of a seam, `depth` across, centred on its rule `rect`.
QRectF seamBand(const QRectF &rect, double depth, bool horizontal)
{
    // A horizontal rule from (0, 0), 600 wide and 2 high, has its centre at y 1; with a depth of
    // 10 its band runs from y -4 to 6 at the same width.
    const QPointF c = rect.center();
    const QSizeF bandSize = horizontal ? QSizeF(rect.width(), depth) : QSizeF(depth, rect.height());
    return QRectF(c.x() - bandSize.width() / 2, c.y() - bandSize.height() / 2, bandSize.width(),
                  bandSize.height());
}

// A dark band blurred by `blur` under a white rule, both centred on `rect`.
void seam(QPainter &p, const QRectF &rect, double ruleAlpha, double underlayAlpha, double depth,
          double blur, bool horizontal)
{
    const QRectF band = seamBand(rect, depth, horizontal);
    // The blur as nested layers spreading outward, each a share of the band's opacity, so the
    // middle stays near the full opacity and the edges fade over `blur` points.
    const int layers = std::max(1, int(std::ceil(blur)));
    // Painting n layers of opacity s over each other gives 1 - (1 - s)^n, and this solves that for
    // s with layers + 1 rectangles. For an underlay of 0.75 and one layer, s is 1 - 0.25^(1/2) =
    // 0.5, and two such rectangles let 0.25 through, which is 0.75 again.
    const double share = 1.0 - std::pow(1.0 - underlayAlpha, 1.0 / (layers + 1));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, float(share)));
    // Runs from the widest rectangle in to the band itself: a blur of 4 grows it by 4, 3, 2, 1 and
    // 0. The minimum of one layer keeps the division valid when the blur is 0.
    for (int i = layers; i >= 0; --i) {
        const double grow = blur * i / layers;
        p.drawRect(band.adjusted(-grow, -grow, grow, grow));
    }
    // The rule comes after the band, which would otherwise darken it.
    p.fillRect(rect, QColor::fromRgbF(1, 1, 1, float(ruleAlpha)));
}

bool isHorizontalSegment(PillEdge edge)
{
    return edge == PillEdge::bottom || edge == PillEdge::top;
}

// Whether an opaque drawing shows what `ramp` fades: from the moment it heads in, through a hold
// before it heads out, and no longer once it fades (it cannot fade part way).
bool showsOpaque(const PillMotion::Ramp &ramp, double now)
{
    // A ramp to 0 that starts at 10 with a delay of 0.5 still shows at 10.4 if its value is above
    // 0, and is gone from 10.5 on.
    return ramp.target() > 0 || (ramp.at(now) > 0 && now < ramp.start + ramp.delay);
}

} // namespace

DropFieldPanel::DropFieldPanel(const DockScreen &screen, double primaryHeight, Clock &clock,
                               const Compositing &compositing)
    : QWidget(nullptr, Internal::overlayWindowFlags())
    , m_model(new DropFieldDisplayModel(screen.id, screen.frame, this))
    , m_clock(clock)
    , m_compositing(compositing)
{
    Internal::makeOverlayWindow(*this);
    setWindowTitle(QStringLiteral("Quillora drop field"));
    setGeometry(qtGeometry(screen.frame, primaryHeight));
    // Frames run only while an opacity or a cross-fade moves.
    m_frames.setInterval(16);
    // The tick that finds the ramps at rest stops the timer but still reshapes and repaints, so
    // the end values get drawn. The reshape is needed on each tick because the opaque shape
    // depends on the time, not just on the model's content.
    connect(&m_frames, &QTimer::timeout, this, [this] {
        if (!m_model->isAnimating(m_clock.uptime()))
            m_frames.stop();
        reshape();
        QWidget::update();
    });
    // The controller writes straight into the model's fields, so this signal is how the panel
    // learns of new content.
    connect(m_model, &DropFieldDisplayModel::changed, this, &DropFieldPanel::modelChanged);
    // What shows now is drawn the other way at once: translucent with its scrim, or opaque and
    // shaped.
    connect(&m_compositing, &Compositing::changed, this, [this] {
        reshape();
        QWidget::update();
    });
}

void DropFieldPanel::setScreen(const DockScreen &screen, double primaryHeight)
{
    setGeometry(qtGeometry(screen.frame, primaryHeight));
    // Set before the signal, because the redraw converts rectangles through this frame.
    m_model->screenFrame = screen.frame;
    Q_EMIT m_model->changed();
}

void DropFieldPanel::modelChanged()
{
    // Starting a running QTimer begins its interval again. Updates that keep coming during a drag
    // would then hold back the next frame, so a running timer is left alone.
    if (m_model->isAnimating(m_clock.uptime()) && !m_frames.isActive())
        m_frames.start();
    reshape();
    QWidget::update();
}

void DropFieldPanel::reshape()
{
    // With a compositor the whole window is drawn translucent, so a mask left from a time without
    // one has to go, or it would cut off the scrim.
    if (m_compositing.isActive()) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    // An empty mask would mean no shape at all: a panel with nothing to show keeps one pixel.
    QRegion shape = opaqueShape(*m_model, m_clock.uptime());
    if (shape.isEmpty())
        shape = QRegion(0, 0, 1, 1);
    // The window's shape is changed only when it differs, since this runs on each frame.
    if (shape != mask())
        setMask(shape);
}

void DropFieldPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_compositing.isActive())
        paint(p, *m_model, m_clock.uptime());
    else
        paintOpaque(p, *m_model, m_clock.uptime());
}

// Gives an empty region when the model has no field or no part for this display; reshape then puts
// its single pixel in place of it.
QRegion DropFieldPanel::opaqueShape(const DropFieldDisplayModel &model, double now)
{
    QRegion shape;
    if (!model.field || !model.display)
        return shape;
    const DropField::Display &display = *model.display;
    if (showsOpaque(model.fieldOpacity, now)) {
        for (const DropField::Rail &rail : display.rails) {
            // Rounds outward to whole pixels exactly as paintOpaque does for the same band. With
            // another rounding the mask would cut the band's edge or leave a strip of window that
            // nothing painted.
            shape += seamBand(model.local(rail.rect), M::railUnderlayDepth,
                              isHorizontalSegment(rail.edge))
                         .toAlignedRect();
        }
    }
    if (showsOpaque(model.armedOpacity, now)) {
        // The segment the pointer left is gone at once; the one it reached stands.
        if (display.armed)
            shape += seamBand(model.local(display.armed->rect), M::armedUnderlayDepth,
                              isHorizontalSegment(display.armed->edge))
                         .toAlignedRect();
    }
    return shape;
}

void DropFieldPanel::paintOpaque(QPainter &p, const DropFieldDisplayModel &model, double now)
{
    if (!model.field || !model.display)
        return;
    const DropField &field = *model.field;
    const DropField::Display &display = *model.display;
    const auto drawSeam = [&](const QRectF &rule, double ruleAlpha, double depth, bool horizontal) {
        p.fillRect(seamBand(rule, depth, horizontal).toAlignedRect(), Qt::black);
        // White of alpha 0.6 over black looks like a grey of 0.6, so using the alpha as the grey
        // level keeps the brightness that the rule would have over solid black.
        p.fillRect(rule, QColor::fromRgbF(float(ruleAlpha), float(ruleAlpha), float(ruleAlpha)));
    };
    if (showsOpaque(model.fieldOpacity, now)) {
        for (const DropField::Rail &rail : display.rails) {
            drawSeam(model.local(rail.rect),
                     rail.isArmedHost ? field.railArmedHostAlpha : field.railRestAlpha,
                     M::railUnderlayDepth, isHorizontalSegment(rail.edge));
        }
    }
    if (showsOpaque(model.armedOpacity, now) && display.armed)
        drawSeam(model.local(display.armed->rect), field.armedRuleAlpha, M::armedUnderlayDepth,
                 isHorizontalSegment(display.armed->edge));
}

void DropFieldPanel::paint(QPainter &p, const DropFieldDisplayModel &model, double now)
{
    if (!model.field || !model.display)
        return;
    const DropField &field = *model.field;
    const DropField::Display &display = *model.display;
    // The opacity set below stays out of the caller's painter, as this is also callable from
    // outside the panel.
    p.save();
    const double fieldOpacity = model.fieldOpacity.at(now);
    if (fieldOpacity > 0) {
        // Scales the scrim and the rails together, on top of their own alphas.
        p.setOpacity(fieldOpacity);
        p.fillRect(QRectF(0, 0, model.screenFrame.width(), model.screenFrame.height()),
                   QColor::fromRgbF(0, 0, 0, float(field.scrimAlpha)));
        for (const DropField::Rail &rail : display.rails) {
            seam(p, model.local(rail.rect),
                 rail.isArmedHost ? field.railArmedHostAlpha : field.railRestAlpha, M::railUnderlay,
                 M::railUnderlayDepth, M::railUnderlayBlur, isHorizontalSegment(rail.edge));
        }
    }
    // Read apart from the field's opacity, so the armed segment can still be drawn after the scrim
    // and the rails have reached 0.
    const double armedOpacity = model.armedOpacity.at(now);
    const double crossFade = model.crossFade.at(now);
    const auto drawSegment = [&](const DropField::ArmedSegment &segment, double opacity) {
        if (opacity <= 0)
            return;
        p.setOpacity(opacity);
        seam(p, model.local(segment.rect), field.armedRuleAlpha, M::armedUnderlay,
             M::armedUnderlayDepth, M::armedUnderlayBlur, isHorizontalSegment(segment.edge));
    };
    // The two segments share the armed opacity: at full opacity and a cross-fade of 0.25, the old
    // one is drawn at 0.75 and the new one at 0.25. A panel may have just one of them when the
    // segment moves between displays.
    if (model.outgoing)
        drawSegment(*model.outgoing, armedOpacity * (1 - crossFade));
    if (display.armed)
        drawSegment(*display.armed, armedOpacity * crossFade);
    p.restore();
}

DropZoneOverlayController::DropZoneOverlayController(SharedNotNull<Clock> clock,
                                                     const Compositing &compositing,
                                                     const DockDesktop &desktop, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_compositing(compositing)
    , m_desktop(desktop)
{
}

DropZoneOverlayController::~DropZoneOverlayController()
{
    // The timers go first because their callbacks walk the panels. The panels have no parent
    // widget, so they are deleted here by hand.
    m_pending.cancel();
    m_teardown.cancel();
    qDeleteAll(m_panels);
}

QList<DropFieldPanel *> DropZoneOverlayController::panels() const
{
    return m_panels.values();
}

double DropZoneOverlayController::duration(double seconds) const
{
    return PillMotion::duration(seconds, m_desktop.options().reduceMotion);
}

void DropZoneOverlayController::prepare(const QList<DockScreen> &screens)
{
    DiagnosticsLog::diag(QStringLiteral("field · prepare %1 screen(s)").arg(screens.size()));
    // Stays 0 when no screen is marked as primary; if several are, the last one counts.
    double primaryHeight = 0;
    for (const DockScreen &screen : screens) {
        if (screen.isPrimary)
            primaryHeight = screen.frame.height();
    }
    // Removes the panels of displays that are gone. erase returns the next entry, so the iterator
    // is advanced by hand only for a panel that stays.
    for (auto it = m_panels.begin(); it != m_panels.end();) {
        const bool attached = std::any_of(screens.cbegin(), screens.cend(),
                                          [&](const auto &s) { return s.id == it.key(); });
        if (attached) {
            ++it;
            continue;
        }
        it.value()->hide();
        delete it.value();
        it = m_panels.erase(it);
    }
    // Two displays reporting one identifier share a panel; the later frame wins.
    for (const DockScreen &screen : screens) {
        // A panel that exists is moved, not replaced, so it keeps its model and a drag under way
        // keeps its field and ramps.
        if (DropFieldPanel *panel = m_panels.value(screen.id))
            panel->setScreen(screen, primaryHeight);
        else
            m_panels.insert(screen.id,
                            new DropFieldPanel(screen, primaryHeight, *m_clock, m_compositing));
    }
    // Panels made just now are still hidden. Raising the whole set again also emits the signal
    // that lets the pill return to the top.
    if (m_isRaised)
        raisePanels();
}

void DropZoneOverlayController::begin(const DropField &field)
{
    // A teardown left from the drag before would hide the panels and clear the field that is
    // filled in below.
    m_teardown.cancel();
    // A second call while the field is up or about to come up just replaces the content; it does
    // not start the delay again.
    if (m_isRaised || m_pending.isActive()) {
        apply(field, false);
        return;
    }
    // The models are filled before the delay runs, so the panels have their content when they are
    // raised.
    apply(field, false);
    const int generation = ++m_generation;
    // cancel and finish both advance the generation, so a callback from a drag that ended within
    // the delay raises nothing.
    m_pending = m_clock->schedule(M::appearDelay, this, [this, generation] {
        if (generation == m_generation)
            raise();
    });
}

void DropZoneOverlayController::apply(const DropField &field, bool animated)
{
    const double now = m_clock->uptime();
    bool segmentMoved = false;
    // Holds pointers into the caller's field, valid for this call alone. When two entries name the
    // same screen the first one stays, unless a later one is armed: an unarmed entry followed by
    // an armed one gives the armed one.
    QHash<QString, const DropField::Display *> byScreen;
    for (const DropField::Display &display : field.displays) {
        if (!byScreen.contains(display.screenID) || display.armed)
            byScreen.insert(display.screenID, &display);
    }
    // Two empty segments count as the same spot, and two set ones are compared by screen and edge.
    // A segment whose rectangle alone changes is therefore redrawn in place without a cross-fade.
    const auto sameSpot = [](const std::optional<DropField::ArmedSegment> &a,
                             const std::optional<DropField::ArmedSegment> &b) {
        if (a.has_value() != b.has_value())
            return false;
        return !a || (a->screenID == b->screenID && a->edge == b->edge);
    };
    // Without animation segmentMoved stays false, so the loop below takes its other branch and
    // shows the segment at full strength.
    if (animated) {
        for (DropFieldPanel *panel : std::as_const(m_panels)) {
            const DropFieldDisplayModel &m = *panel->model();
            const DropField::Display *next = byScreen.value(m.screenID);
            const auto before = m.display ? m.display->armed : std::nullopt;
            const auto after = next ? next->armed : std::nullopt;
            if (!sameSpot(before, after))
                segmentMoved = true;
        }
    }
    // An animated update that leaves a panel's segment on its spot takes neither branch, so a
    // cross-fade already running there goes on undisturbed.
    for (DropFieldPanel *panel : std::as_const(m_panels)) {
        DropFieldDisplayModel &m = *panel->model();
        const DropField::Display *next = byScreen.value(m.screenID);
        const auto before = m.display ? m.display->armed : std::nullopt;
        const auto after = next ? next->armed : std::nullopt;
        if (segmentMoved && !sameSpot(before, after)) {
            // The segment jumps to another edge or display: cross-fade instead of sliding.
            m.outgoing = before;
            // When the segment goes from display A to display B, A gets an outgoing segment and no
            // armed one, while B gets an armed one and nothing outgoing. Both ramps start at the
            // same time, so one fades out as the other fades in.
            m.crossFade = PillMotion::Ramp { 0, 1, now, 0, duration(M::armedCrossFade) };
        } else if (!animated) {
            m.outgoing.reset();
            m.crossFade = PillMotion::Ramp::still(1);
        }
        m.field = field;
        // A display that the field does not mention gets no part, and its panel then draws
        // nothing.
        m.display = next ? std::optional(*next) : std::nullopt;
        Q_EMIT m.changed();
    }
}

void DropZoneOverlayController::raisePanels()
{
    for (DropFieldPanel *panel : std::as_const(m_panels)) {
        panel->show();
        panel->raise();
    }
    // Emitted after the last panel was raised; the pill would otherwise end up beneath those
    // raised after it.
    Q_EMIT raised();
}

void DropZoneOverlayController::raise()
{
    // Set before the panels come up, so a listener to the signal already finds the field raised.
    m_isRaised = true;
    raisePanels();
    QStringList descriptions;
    for (DropFieldPanel *panel : std::as_const(m_panels)) {
        const QRectF f = panel->model()->screenFrame;
        const auto &display = panel->model()->display;
        const QString armed = display && display->armed ? pillEdgeName(display->armed->edge)
                                                        : QStringLiteral("none");
        descriptions.append(
            QStringLiteral("(%1, %2, %3, %4) visible %5 armed %6")
                .arg(f.x())
                .arg(f.y())
                .arg(f.width())
                .arg(f.height())
                .arg(panel->isVisible() ? QStringLiteral("true") : QStringLiteral("false"), armed));
    }
    DiagnosticsLog::diag(QStringLiteral("field · raised %1 panel(s) · %2")
                             .arg(m_panels.size())
                             .arg(descriptions.join(QStringLiteral(" | "))));
    // One clock reading serves all the ramps, so the scrim, rails and armed segment come up in
    // step on each panel.
    const double now = m_clock->uptime();
    for (DropFieldPanel *panel : std::as_const(m_panels)) {
        DropFieldDisplayModel &m = *panel->model();
        m.fieldOpacity = m.fieldOpacity.toward(1, now, duration(M::appearDuration));
        m.armedOpacity = m.armedOpacity.toward(1, now, duration(M::appearDuration));
        Q_EMIT m.changed();
    }
}

// Fades out whatever shows without taking a new field. A drag cancelled within the delay leaves
// nothing to fade.
void DropZoneOverlayController::cancel()
{
    m_pending.cancel();
    ++m_generation;
    if (m_isRaised)
        finishRaised();
}

void DropZoneOverlayController::finish(const DropField &field)
{
    m_pending.cancel();
    ++m_generation;
    if (!m_isRaised)
        return;
    // The drop's own field goes in before the fade begins, so the segment that lingers is the one
    // where the pill landed.
    apply(field, true);
    finishRaised();
}

void DropZoneOverlayController::finishRaised()
{
    // Cleared at the start of the fade, so a drag that begins during it goes through the delay and
    // is raised again.
    m_isRaised = false;
    const double now = m_clock->uptime();
    for (DropFieldPanel *panel : std::as_const(m_panels)) {
        DropFieldDisplayModel &m = *panel->model();
        m.fieldOpacity = m.fieldOpacity.toward(0, now, duration(M::disappearDuration));
        // The armed segment holds where the pill landed, then fades.
        m.armedOpacity
            = m.armedOpacity.toward(0, now, duration(M::armedReleaseFade), M::armedReleaseHold);
        Q_EMIT m.changed();
    }
    const int generation = m_generation;
    // Waits for the hold and the fade plus a small margin: a hold of 0.3 and a fade of 0.2 would
    // give 0.52 seconds. The lengths are the full ones, not those adjusted for reduced motion.
    m_teardown = m_clock->schedule(M::armedReleaseHold + M::armedReleaseFade + 0.02, this,
                                   [this, generation] {
                                       // A new drag, or another finish or cancel, has advanced the
                                       // generation by then, and the panels belong to it.
                                       if (generation != m_generation || m_isRaised)
                                           return;
                                       for (DropFieldPanel *panel : std::as_const(m_panels)) {
                                           panel->hide();
                                           panel->model()->field.reset();
                                           panel->model()->display.reset();
                                           panel->model()->outgoing.reset();
                                           // With the model emptied, this lets a panel without a
                                           // compositor shrink its shape to the one pixel, and no
                                           // old segment is left for the next time it is shown.
                                           Q_EMIT panel->model()->changed();
                                       }
                                   });
}

} // namespace Quillora

#include "moc_DropZoneOverlay.cpp"
