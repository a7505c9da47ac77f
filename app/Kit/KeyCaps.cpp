/*
 * Paints two small widgets, a key cap and a status mark, and holds the key state that a cap can
 * follow. For a cap, pressed() picks 1 or 0 as the target of m_sink, and paintEvent turns the
 * fade's current value into how far the face has sunk and how tight its shadow is. A change in
 * DictationKeyState reaches the cap through keyDownChanged and syncPressed. The status mark draws
 * one of four shapes in a single ink, whose opacity while Probing comes from m_breath, first
 * settled when the widget is shown.
 */
#include "app/Kit/KeyCaps.h"

#include "Base/ChangeSetter.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Fade.h"
#include "app/Kit/Paint.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>

#include <cmath>

namespace Quillora {

// --- DictationKeyState ---------------------------------------------------------------------------

void DictationKeyState::setKeyDown(bool down)
{
    assignIfChanged(m_down, down, this, &DictationKeyState::keyDownChanged);
}

// --- KeyChip -------------------------------------------------------------------------------------

namespace {
constexpr double legendPadX = 8;
constexpr double legendPadY = 5;
constexpr double minFaceWidth = 26;
constexpr double faceRadius = 6;
constexpr double skirtHeight = 27;
constexpr double travel = 3;
constexpr double outerPad = 4;
constexpr double shadowRoom = 5;

QFont legendFont()
{
    return style::font(style::TypeStyle::Mono);
}
} // namespace

KeyChip::KeyChip(const QString &glyph, bool emphasised, std::optional<bool> isPressed,
                 QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_emphasised(emphasised)
    , m_isPressed(isPressed)
    , m_sink(new Fade(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    // Decorative for assistive technology: the sentence around it names the key.
    setAccessibleName(QString());
    m_sink->setTarget(pressed() ? 1.0 : 0.0, 0);
}

KeyChip::KeyChip(const QString &glyph, bool emphasised, const DictationKeyState &keyState,
                 QWidget *parent)
    : KeyChip(glyph, emphasised, std::nullopt, parent)
{
    // The delegated constructor ran without a key state and so took the cap as up. The target is
    // set again below, or a cap made while the key is held would start in the wrong position.
    m_keyState = &keyState;
    connect(&keyState, &DictationKeyState::keyDownChanged, this, &KeyChip::syncPressed);
    m_sink->setTarget(pressed() ? 1.0 : 0.0, 0);
}

bool KeyChip::pressed() const
{
    // The cap's own flag wins, even when it is false. Without one the key state decides, and the
    // QPointer reads as null once that object is destroyed, which counts as up.
    return m_isPressed.value_or(m_keyState && m_keyState->isKeyDown());
}

void KeyChip::syncPressed()
{
    const bool reduce = Look::options().reduceMotion;
    // The 60 is dropped to 0 under reduced motion, the same value the constructors use for the
    // starting position.
    m_sink->setTarget(pressed() ? 1.0 : 0.0, reduce ? 0 : 60);
}

double KeyChip::sink() const
{
    return travel * m_sink->value();
}

QSizeF KeyChip::faceSize() const
{
    const QFontMetricsF fm(legendFont());
    // The advance is rounded up before padding: 20.3 gives 21 + 16 = 37 wide, while 9.2 gives 10 +
    // 16 = 26, exactly the minimum.
    const double w
        = std::max(minFaceWidth, std::ceil(fm.horizontalAdvance(m_glyph)) + legendPadX * 2);
    const double h = std::ceil(fm.height()) + legendPadY * 2;
    return { w, h };
}

QRectF KeyChip::faceRect() const
{
    const QSizeF face = faceSize();
    return QRectF(QPointF(outerPad, 1), face);
}

QSize KeyChip::sizeHint() const
{
    const QSizeF face = faceSize();
    // Must agree with faceRect() and the travel: 4 points on either side, 1 above the face, then 3
    // to sink and 5 for the shadow. A face 37 wide asks for 45.
    return QSize(int(std::ceil(face.width() + outerPad * 2)),
                 int(std::ceil(1 + face.height() + travel + shadowRoom)));
}

void KeyChip::paintEvent(QPaintEvent *)
{
    const auto &s = style::surface();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rest = faceRect();
    const double down = sink();
    // At full travel the face's bottom edge meets the skirt's, so the skirt no longer shows below
    // it.
    const QRectF face = rest.translated(0, down);

    // The skirt: as wide as the face, 27 high, its bottom 3 points below the resting face.
    const QRectF skirt(rest.left(), rest.bottom() + travel - skirtHeight, rest.width(),
                       skirtHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(Look::color(s.keySkirt));
    p.drawPath(Paint::rounded(skirt, faceRadius));

    // The face's shadow: blur 3 and 2 down at rest, blur 1 and 0.5 down when pressed.
    const double t = m_sink->value();
    m_shadow.paint(p, face, faceRadius, { Look::color(s.keyShadow), 3 - 2 * t, 2 - 1.5 * t });

    QLinearGradient faceGradient(face.topLeft(), face.bottomLeft());
    // An emphasised cap shifts the gradient by one step: its own colour at the top, and the plain
    // cap's top colour at the bottom.
    faceGradient.setColorAt(0, Look::color(m_emphasised ? s.keyFaceEmphasised : s.keyFaceTop));
    faceGradient.setColorAt(1, Look::color(m_emphasised ? s.keyFaceTop : s.keyFaceBottom));
    p.setBrush(faceGradient);
    p.drawPath(Paint::rounded(face, faceRadius));
    QLinearGradient rim(face.topLeft(), face.bottomLeft());
    rim.setColorAt(0, Look::color(s.keyRim));
    rim.setColorAt(1, Look::color(s.keySkirt));
    Paint::strokeInside(p, face, faceRadius, 1, rim);

    p.setFont(legendFont());
    p.setPen(Look::color(s.keyLegendRelief));
    // The relief goes first and half a point lower, so the legend drawn over it leaves just a thin
    // edge showing underneath.
    p.drawText(face.translated(0, 0.5), Qt::AlignCenter, m_glyph);
    p.setPen(Look::color(s.keyLegend));
    p.drawText(face, Qt::AlignCenter, m_glyph);
}

// --- StatusGlyph ---------------------------------------------------------------------------------

StatusGlyph::StatusGlyph(Shape shape, double size, QWidget *parent)
    : QWidget(parent)
    , m_shape(shape)
    , m_size(size)
{
    // Relies on m_size being set already, since sizeHint() rounds it up: a size of 12.5 fixes the
    // widget at 13 by 13.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize StatusGlyph::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void StatusGlyph::setShape(Shape shape)
{
    // The breath is set once, when the glyph comes on screen; a later shape keeps it.
    m_shape = shape;
    update();
}

QRectF StatusGlyph::drawingRect() const
{
    // The inset equals the pen width used in paintEvent. Half the pen lies outside the path, so
    // the stroke still fits in the widget; change the two together.
    const double inset = Look::options().increaseContrast ? 1.5 : 1.3;
    return QRectF(0, 0, m_size, m_size).adjusted(inset, inset, -inset, -inset);
}

void StatusGlyph::showEvent(QShowEvent *event)
{
    // A widget can be shown many times; the flag keeps a second show from starting another
    // animation.
    if (!m_shown) {
        m_shown = true;
        if (m_shape == Shape::Probing && !Look::options().reduceMotion
            && Look::animationsEnabled()) {
            m_breathing = new QVariantAnimation(this);
            m_breathing->setStartValue(0.3);
            // The value goes from 0.3 up to 0.55 at 1400 ms and back to 0.3 at 2800 ms, so the
            // endless loop has no jump at its seam.
            m_breathing->setKeyValueAt(0.5, 0.55);
            m_breathing->setEndValue(0.3);
            m_breathing->setDuration(2800);
            m_breathing->setEasingCurve(QEasingCurve::InOutSine);
            m_breathing->setLoopCount(-1);
            connect(m_breathing, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                m_breath = v.toDouble();
                update();
            });
            m_breathing->start();
        } else {
            // A still value between the two ends of the breath, used if the mark turns to Probing
            // later or motion is off.
            m_breath = 0.45;
        }
    }
    QWidget::showEvent(event);
}

void StatusGlyph::paintEvent(QPaintEvent *)
{
    const bool contrast = Look::options().increaseContrast;
    const QRectF r = drawingRect();
    const double w = r.width();
    const double h = r.height();
    QColor ink = Look::color(style::surface().textPrimary);
    const double opacity = contrast ? 1.0 : (m_shape == Shape::Probing ? m_breath : 0.9);
    // The opacity goes into the ink itself, so the pen and the filled dot of Broken fade alike.
    ink.setAlphaF(ink.alphaF() * float(opacity));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, contrast ? 1.5 : 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double midX = r.center().x();
    const double midY = r.center().y();
    switch (m_shape) {
    case Shape::Granted: {
        // With a size of 16 and no contrast, r runs from 1.3 to 14.7: the tick starts at (1.3,
        // 8.67), turns at about (6.93, 14.7) and ends at (14.7, 1.3).
        QPainterPath tick(QPointF(r.left(), midY + 0.05 * h));
        tick.lineTo(midX - 0.08 * w, r.bottom());
        tick.lineTo(r.right(), r.top());
        p.drawPath(tick);
        break;
    }
    case Shape::Probing:
        p.drawEllipse(r);
        break;
    case Shape::Off:
        p.drawEllipse(r);
        p.drawLine(QPointF(r.left() + 0.28 * w, midY), QPointF(r.right() - 0.28 * w, midY));
        break;
    case Shape::Broken: {
        p.drawEllipse(r);
        p.drawLine(QPointF(midX, r.top() + 0.22 * h), QPointF(midX, midY + 0.08 * h));
        // The dot is 1.4 times as wide as the pen in both modes, and is filled rather than
        // stroked.
        const double d = contrast ? 2.1 : 1.82;
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(midX, r.bottom() - 0.18 * h), d / 2, d / 2);
        break;
    }
    }
}

} // namespace Quillora

#include "moc_KeyCaps.cpp"
