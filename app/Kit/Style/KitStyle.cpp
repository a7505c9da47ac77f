/*
 * Draws the application's Qt controls in the kit's own look, with Fusion beneath for whatever is
 * not handled here. Qt calls in for sizes, part rectangles and painting; the size answers reserve
 * room for a focus ring, and the painting takes that room off again before drawing a control's
 * body. For combo boxes, spin boxes and scroll bars, painting asks subControlRect() where the
 * parts lie, and scroll bar hit testing asks the same method, so what is seen and what is clicked
 * agree. polish() must have run on a widget for its hover repaints and for a line edit's focus
 * fade. Colours are looked up from the surface tokens while painting.
 */
#include "app/Kit/Style/KitStyle.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Fade.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Style/Tokens.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>

#include <algorithm>

namespace Quillora {

namespace {

// The dynamic property that marks a check box as a switch. makeSwitch() writes it and isSwitch()
// reads it, so a plain QCheckBox can change its look without a subclass.
constexpr char switchProperty[] = "quilloraSwitch";
constexpr double fieldRadius = 8;
constexpr double checkRadius = 4;

const style::SurfaceTokens &tokens()
{
    return style::surface();
}

bool enabled(const QStyleOption *option)
{
    return option->state.testFlag(QStyle::State_Enabled);
}

// A disabled control never counts as hovered, so callers can choose a hover colour without testing
// for that themselves.
bool hovered(const QStyleOption *option)
{
    return option->state.testFlag(QStyle::State_MouseOver) && enabled(option);
}

// True only when the focus was last moved by keyboard, so clicking a check box or switch does not
// put a ring round it. Fields, combo boxes and sliders test State_HasFocus alone and show focus
// after a click too.
bool focused(const QStyleOption *option)
{
    return option->state.testFlag(QStyle::State_HasFocus)
        && option->state.testFlag(QStyle::State_KeyboardFocusChange);
}

// The focus ring just outside a control's body, kept inside the widget's room for it.
void ring(QPainter &p, const QRectF &body, double radius)
{
    // The body grows by gap + 1.5, which is exactly ringRoom, on each side, and the 1.5 wide
    // stroke lies inside that outline. With a ringRoom of 4 the gap would be 2.5 clear pixels and
    // the stroke would end 4 pixels out. The radius grows by the same amount to keep the corners
    // concentric.
    const double gap = KitStyle::ringRoom - 1.5;
    Paint::strokeInside(p, body.adjusted(-gap - 1.5, -gap - 1.5, gap + 1.5, gap + 1.5),
                        radius + gap + 1.5, 1.5, Look::color(tokens().focusRing));
}

// The ground of a field: the kit's recessed well, its edge marked while it has focus.
void field(QPainter &p, const QRectF &rect, double focus, bool isEnabled)
{
    // setOpacity() replaces the painter's opacity, so the save and restore are what give the
    // caller its own value back.
    p.save();
    if (!isEnabled)
        p.setOpacity(0.5);
    // The well is painted in two layers. Only the upper one takes the focus amount, which runs
    // from 0 to 1 and may lie between them while a line edit fades.
    Paint::recessedWellBehind(p, rect, fieldRadius);
    Paint::recessedWellOver(p, rect, fieldRadius, focus);
    p.restore();
}

// A raised control's ground (combo box): the card colour with a quiet stroke.
void raised(QPainter &p, const QRectF &rect, bool isHovered, bool hasFocus, bool isEnabled)
{
    const auto &s = tokens();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled)
        p.setOpacity(0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Look::color(s.card));
    p.drawPath(Paint::rounded(rect, fieldRadius));
    // Focus outranks hover: a focused control keeps the 1.5 wide focus colour whether or not the
    // pointer is over it.
    Paint::strokeInside(
        p, rect, fieldRadius, hasFocus ? 1.5 : 1,
        Look::color(hasFocus ? s.focusRing : (isHovered ? s.strokeHover : s.strokeQuiet)));
    p.restore();
}

// A chevron pointing down (or up) in the middle of `box`.
void chevron(QPainter &p, const QRectF &box, bool up, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    const double w = 3.5;
    // y grows downwards, so the sign of h turns the mark over. Pointing down, the ends lie 2 above
    // the centre and the tip 2 below; pointing up, h is -2 and both swap. Either way it is 7 wide
    // and 4 high.
    const double h = up ? -2 : 2;
    QPainterPath path;
    path.moveTo(c.x() - w, c.y() - h);
    path.lineTo(c.x(), c.y() + h);
    path.lineTo(c.x() + w, c.y() - h);
    p.drawPath(path);
    p.restore();
}

QColor quietInk(const QStyleOption *option)
{
    return Look::color(enabled(option) ? tokens().textQuiet : tokens().textDisabled);
}

// The tick of a menu entry that is on: the mark alone in the entry's ink. The box of a check box
// shrunk into a menu's narrow column reads as a radio's dot, a choice among others that is not.
void drawMenuTick(QPainter &p, const QStyleOption *option)
{
    // An entry that is off draws nothing, not even an empty box.
    if (!option->state.testFlag(QStyle::State_On))
        return;
    const QPalette::ColorGroup group = enabled(option) ? QPalette::Active : QPalette::Disabled;
    // The selected entry lies on the highlight colour, so its tick takes the text colour that goes
    // with it.
    const QPalette::ColorRole role = option->state.testFlag(QStyle::State_Selected)
        ? QPalette::HighlightedText
        : QPalette::ButtonText;
    // The mark is laid out in shares of the largest centred square, so it follows the column's
    // size. In a square of 10 it runs from (1.5, 5.5) through (4, 8) to (8.8, 2.2).
    const double side = std::min(option->rect.width(), option->rect.height());
    const QRectF box(QRectF(option->rect).center() - QPointF(side / 2, side / 2),
                     QSizeF(side, side));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(
        QPen(option->palette.color(group, role), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath mark;
    mark.moveTo(box.left() + 0.15 * side, box.top() + 0.55 * side);
    mark.lineTo(box.left() + 0.4 * side, box.top() + 0.8 * side);
    mark.lineTo(box.left() + 0.88 * side, box.top() + 0.22 * side);
    p.drawPath(mark);
    p.restore();
}

void drawCheck(QPainter &p, const QStyleOption *option)
{
    const auto &s = tokens();
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool on = option->state.testFlag(QStyle::State_On);
    // Qt sets State_NoChange for a partly checked box. It fills the box just as State_On does, but
    // gets a dash instead of a tick.
    const bool partly = option->state.testFlag(QStyle::State_NoChange);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!enabled(option))
        p.setOpacity(0.45);
    if (on || partly) {
        p.setPen(Qt::NoPen);
        p.setBrush(Look::color(hovered(option) ? s.markInkHover : s.markInk));
        p.drawPath(Paint::rounded(box, checkRadius));
        p.setPen(QPen(Look::color(s.markGround), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath mark;
        if (partly) {
            mark.moveTo(box.left() + 4, box.center().y());
            mark.lineTo(box.right() - 4, box.center().y());
        } else {
            // These offsets are fixed pixels from the box's edges, unlike the shares used in
            // drawMenuTick(), so they depend on the box size that checkSide gives.
            mark.moveTo(box.left() + 3.8, box.center().y() + 0.2);
            mark.lineTo(box.left() + 6.6, box.bottom() - 4.2);
            mark.lineTo(box.right() - 3.6, box.top() + 4.4);
        }
        p.drawPath(mark);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Look::color(s.card));
        p.drawPath(Paint::rounded(box, checkRadius));
        Paint::strokeInside(p, box, checkRadius, 1,
                            Look::color(hovered(option) ? s.strokeHover : s.strokeQuiet));
    }
    p.restore();
    // Drawn after restore(), so the ring does not inherit the pen, brush or opacity set for the
    // box.
    if (focused(option))
        ring(p, box, checkRadius);
}

void drawSwitch(QPainter &p, const QStyleOption *option)
{
    const auto &s = tokens();
    const QRectF track = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool on = option->state.testFlag(QStyle::State_On);
    const double radius = track.height() / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!enabled(option))
        p.setOpacity(0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? Look::color(hovered(option) ? s.markInkHover : s.markInk)
                  : Look::color(hovered(option) ? s.fillPressed : s.fillHover));
    p.drawPath(Paint::rounded(track, radius));
    // The knob keeps 2 pixels clear of the track on its top, bottom and resting end. A track 17
    // high gets a knob of 13; when on, its left edge is 15 before the track's right edge. These
    // are QRectF edges, where right() is left plus width.
    const double knob = track.height() - 4;
    const double x = on ? track.right() - 2 - knob : track.left() + 2;
    const QRectF knobRect(x, track.top() + 2, knob, knob);
    p.setBrush(on ? Look::color(s.markGround) : Look::color(s.card));
    p.drawEllipse(knobRect);
    // Off, the knob has the card colour and gets a thin edge to set it apart from the track.
    if (!on)
        Paint::strokeInside(p, knobRect, knob / 2, 1, Look::color(s.strokeQuiet));
    p.restore();
    if (focused(option))
        ring(p, track, radius);
}

} // namespace

// QProxyStyle takes ownership of the Fusion style passed to it.
KitStyle::KitStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

// Can be called on a box already laid out and on screen. The property changes what pixelMetric()
// answers, but Qt does not ask again by itself: updateGeometry() makes the layout take the new
// size and update() repaints.
void KitStyle::makeSwitch(QCheckBox &box)
{
    box.setProperty(switchProperty, true);
    box.updateGeometry();
    box.update();
}

// Qt may pass no widget to a style, and a box never marked has no such property; both count as an
// ordinary check box.
bool KitStyle::isSwitch(const QWidget *widget)
{
    return widget && widget->property(switchProperty).toBool();
}

void KitStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // WA_Hover makes Qt repaint the widget when the pointer enters or leaves. Without it the hover
    // colours could appear late or stay behind.
    if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QComboBox *>(widget)
        || qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QSlider *>(widget)
        || qobject_cast<QScrollBar *>(widget))
        widget->setAttribute(Qt::WA_Hover);
    // The fade attached here is what drawPrimitive() reads for PE_PanelLineEdit. A line edit
    // without one jumps between 0 and 1.
    if (qobject_cast<QLineEdit *>(widget))
        FocusFade::attach(widget);
}

void KitStyle::unpolish(QWidget *widget)
{
    QProxyStyle::unpolish(widget);
}

int KitStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    switch (hint) {
    // Scroll bars keep their own space beside the content instead of floating over it and fading
    // away.
    case SH_ScrollBar_Transient:
        return 0;
    // The combo box opens a plain drop-down list rather than a menu-like popup laid over the
    // field.
    case SH_ComboBox_Popup:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                          const QWidget *widget) const
{
    switch (metric) {
    // The indicator is its body plus ringRoom on both sides. drawPrimitive() trims the same
    // ringRoom before drawing and ring() paints in it, so the three must change together; with
    // less room here the ring would be cut off.
    case PM_IndicatorWidth:
        return (isSwitch(widget) ? switchWidth : checkSide) + 2 * ringRoom;
    case PM_IndicatorHeight:
        return (isSwitch(widget) ? switchHeight : checkSide) + 2 * ringRoom;
    case PM_CheckBoxLabelSpacing:
        return 6;
    case PM_ScrollBarExtent:
        return scrollBarExtent;
    // The shortest thumb; subControlRect() reads it back when it sizes the thumb for a long
    // document.
    case PM_ScrollBarSliderMin:
        return 28;
    case PM_SliderThickness:
        return 22;
    case PM_SliderLength:
        return 16;
    case PM_SliderControlThickness:
        return 16;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect KitStyle::subElementRect(SubElement element, const QStyleOption *option,
                               const QWidget *widget) const
{
    switch (element) {
    // Empty because the focus ring goes round the box or switch itself, not round its label.
    case SE_CheckBoxFocusRect:
        return {};
    default:
        return QProxyStyle::subElementRect(element, option, widget);
    }
}

QSize KitStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                 const QWidget *widget) const
{
    // The base's size is kept and only its height raised to fieldHeight where it is lower, so a
    // large font can still make a field taller.
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    switch (type) {
    case CT_LineEdit:
    case CT_ComboBox:
    case CT_SpinBox:
        result.setHeight(std::max(result.height(), fieldHeight));
        break;
    default:
        break;
    }
    return result;
}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                             QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox: {
        // A menu asks for its ticks through this same element. It is handled before the trimming
        // below, because a menu's column does not reserve ringRoom.
        if (qobject_cast<const QMenu *>(widget)) {
            drawMenuTick(*painter, option);
            return;
        }
        // The copy drops the button-specific fields of the option. That is enough, since
        // drawSwitch() and drawCheck() read only its state and rectangle.
        QStyleOption inner(*option);
        inner.rect = option->rect.adjusted(ringRoom, ringRoom, -ringRoom, -ringRoom);
        if (isSwitch(widget))
            drawSwitch(*painter, &inner);
        else
            drawCheck(*painter, &inner);
        return;
    }
    case PE_FrameFocusRect:
        // Each control draws its own focus: a ring round a box, a marked edge round a field.
        return;
    case PE_PanelLineEdit: {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        // The editor inside a spin box or an editable combo box has no frame of its own.
        // A line edit's edge eases with its focus; a field without a fade shows its state.
        if (frame && frame->lineWidth > 0)
            field(*painter, QRectF(option->rect),
                  FocusFade::find(widget) ? FocusFade::of(widget)
                                          : double(option->state.testFlag(State_HasFocus)),
                  enabled(option));
        return;
    }
    // PE_PanelLineEdit has already drawn the edge along with the ground, so a frame here would be
    // a second edge.
    case PE_FrameLineEdit:
    case PE_PanelScrollAreaCorner:
        // The corner between two scroll bars shows the ground behind them.
        return;
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowUp:
        chevron(*painter, QRectF(option->rect), element == PE_IndicatorArrowUp, quietInk(option));
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void KitStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    switch (element) {
    // The bar has no step buttons and shows no track, so these parts paint nothing.
    case CE_ScrollBarAddLine:
    case CE_ScrollBarSubLine:
    case CE_ScrollBarAddPage:
    case CE_ScrollBarSubPage:
        return;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                  QPainter *painter, const QWidget *widget) const
{
    const auto &s = tokens();
    switch (control) {
    case CC_ComboBox: {
        const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        const QRectF body = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool hasFocus = option->state.testFlag(State_HasFocus);
        // A combo box that can be typed into looks like a field, any other like a raised button.
        // The focus is passed as a bool, thus 0 or 1 without easing.
        if (combo && combo->editable)
            field(*painter, body, hasFocus, enabled(option));
        else
            raised(*painter, body, hovered(option), hasFocus, enabled(option));
        const QRect arrow = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
        chevron(*painter, QRectF(arrow), false, quietInk(option));
        return;
    }
    case CC_SpinBox: {
        const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
        field(*painter, QRectF(option->rect), option->state.testFlag(State_HasFocus),
              enabled(option));
        if (spin && spin->buttonSymbols != QAbstractSpinBox::NoButtons) {
            const QRect up = subControlRect(CC_SpinBox, option, SC_SpinBoxUp, widget);
            const QRect down = subControlRect(CC_SpinBox, option, SC_SpinBoxDown, widget);
            // An arrow is greyed when the whole box is disabled or when stepping that way is not
            // possible, as at the maximum for the up arrow. Only the arrow under the pointer gets
            // the strong ink. It reads spin unchecked, so it belongs inside this branch.
            const auto ink = [&](QAbstractSpinBox::StepEnabledFlag flag, SubControl sub) {
                if (!enabled(option) || !spin->stepEnabled.testFlag(flag))
                    return Look::color(s.textDisabled);
                return Look::color(spin->activeSubControls == sub && hovered(option) ? s.textPrimary
                                                                                     : s.textQuiet);
            };
            // Trimming 2 off the top here moves the centre down by 1, and trimming the bottom of
            // the lower half moves that one up by 1, so the two chevrons sit closer together.
            chevron(*painter, QRectF(up).adjusted(0, 2, 0, 0), true,
                    ink(QAbstractSpinBox::StepUpEnabled, SC_SpinBoxUp));
            chevron(*painter, QRectF(down).adjusted(0, 0, 0, -2), false,
                    ink(QAbstractSpinBox::StepDownEnabled, SC_SpinBoxDown));
        }
        return;
    }
    case CC_Slider: {
        const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
        // Without slider data there is no orientation to draw by; the break leads to the base
        // style at the end.
        if (!slider)
            break;
        const bool horizontal = slider->orientation == Qt::Horizontal;
        const QRectF groove(subControlRect(CC_Slider, option, SC_SliderGroove, widget));
        const QRectF handle(subControlRect(CC_Slider, option, SC_SliderHandle, widget));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (!enabled(option))
            painter->setOpacity(0.45);
        const double t = 4;
        // The track is 4 thick, centred across the groove and 2 short of it at both ends: a
        // horizontal groove 100 long starting at 0 gives a track from 2 to 98.
        const QRectF track = horizontal
            ? QRectF(groove.left() + 2, groove.center().y() - t / 2, groove.width() - 4, t)
            : QRectF(groove.center().x() - t / 2, groove.top() + 2, t, groove.height() - 4);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Look::color(s.ruleIdle));
        painter->drawPath(Paint::rounded(track, t / 2));
        // The filled part runs from the minimum to the handle.
        QRectF filled = track;
        if (horizontal) {
            // With direction LeftToRight, upsideDown false takes the second branch and fills from
            // the left end to the handle; upsideDown true fills from the handle to the right end.
            if (slider->upsideDown == (slider->direction == Qt::LeftToRight))
                filled.setLeft(handle.center().x());
            else
                filled.setRight(handle.center().x());
        } else {
            if (slider->upsideDown)
                filled.setBottom(handle.center().y());
            else
                filled.setTop(handle.center().y());
        }
        painter->setBrush(Look::color(s.markInk));
        painter->drawPath(Paint::rounded(filled, t / 2));
        // The knob is round even if the handle's rectangle is not, because it takes the shorter
        // side: 16 by 22 gives a knob 14 across. The pixel left on each side holds the focus
        // stroke.
        const double side = std::min(handle.width(), handle.height()) - 2;
        const QRectF knob(handle.center().x() - side / 2, handle.center().y() - side / 2, side,
                          side);
        painter->setBrush(Look::color(s.card));
        painter->drawEllipse(knob);
        Paint::strokeInside(*painter, knob, side / 2, 1,
                            Look::color(hovered(option) ? s.strokeHover : s.strokeQuiet));
        painter->restore();
        // Follows restore() so that it is drawn at the caller's opacity, and hugs the knob rather
        // than the whole slider.
        if (option->state.testFlag(State_HasFocus))
            Paint::strokeInside(*painter, knob.adjusted(-1, -1, 1, 1), side / 2 + 1, 1.5,
                                Look::color(s.focusRing));
        return;
    }
    case CC_ScrollBar: {
        const QRectF handle(subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget));
        if (handle.isEmpty())
            return;
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        const bool horizontal = bar && bar->orientation == Qt::Horizontal;
        const bool active = option->activeSubControls.testFlag(SC_ScrollBarSlider);
        // The thumb is inset by 2 along the bar and 2.5 across it. In a bar 11 wide it is 6 wide,
        // and half of that, 3, as the radius gives round ends. The area it can be grabbed by stays
        // the full handle.
        const QRectF thumb
            = horizontal ? handle.adjusted(2, 2.5, -2, -2.5) : handle.adjusted(2.5, 2, -2.5, -2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        QColor ink = Look::color(s.markInk);
        // Pressed comes first, whichever part is held. The middle strength needs the pointer on
        // the thumb itself; elsewhere on the bar the thumb stays at its faintest.
        ink.setAlphaF(option->state.testFlag(State_Sunken)
                          ? 0.55f
                          : (active && hovered(option) ? 0.42f : 0.28f));
        painter->setBrush(ink);
        const double radius = (horizontal ? thumb.height() : thumb.width()) / 2;
        painter->drawPath(Paint::rounded(thumb, radius));
        painter->restore();
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// The one source of scroll bar geometry for both drawComplexControl() and hitTestComplexControl().
// The part before the thumb, the thumb and the part after it fill the groove without gap or
// overlap.
QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                               SubControl sub, const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (!bar)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        // No step buttons: the groove is the whole bar, the thumb is sized by the page.
        const QRect groove = option->rect;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const int length = horizontal ? groove.width() : groove.height();
        const int range = bar->maximum - bar->minimum;
        // The thumb's share of the bar is the page's share of the whole content. With a range of
        // 300, a page of 100 and a length of 200 it is 100 * 200 / 400 = 50. The product is taken
        // in 64 bits, as a large page times the length can overflow an int. With nothing to scroll
        // the thumb fills the bar.
        int thumb
            = range > 0 ? int(qint64(bar->pageStep) * length / (range + bar->pageStep)) : length;
        // A page of 100 in a range of 10000 would give a thumb of 1 on a bar of 200; it is raised
        // to 28. The lower bound is itself capped at the length, because std::clamp needs its
        // bounds in order and a bar may be shorter than 28.
        thumb = std::clamp(
            thumb, std::min(length, pixelMetric(PM_ScrollBarSliderMin, option, widget)), length);
        // The thumb can travel only length - thumb. In the example above that is 150, so position
        // 150 of 300 starts it at 75. upsideDown counts from the other end.
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                  length - thumb, bar->upsideDown);
        const QRect slider = horizontal
            ? QRect(groove.left() + start, groove.top(), thumb, groove.height())
            : QRect(groove.left(), groove.top() + start, groove.width(), thumb);
        switch (sub) {
        case SC_ScrollBarGroove:
            return groove;
        case SC_ScrollBarSlider:
            return slider;
        case SC_ScrollBarSubPage:
            return horizontal ? QRect(groove.left(), groove.top(), start, groove.height())
                              : QRect(groove.left(), groove.top(), groove.width(), start);
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. With the groove
        // on 0 to 199 and the thumb on 75 to 124, this part starts at 125 and is 199 - 124 = 75
        // wide.
        case SC_ScrollBarAddPage:
            return horizontal ? QRect(slider.right() + 1, groove.top(),
                                      groove.right() - slider.right(), groove.height())
                              : QRect(groove.left(), slider.bottom() + 1, groove.width(),
                                      groove.bottom() - slider.bottom());
        // The step buttons and the jumps to either end have no area, so they cannot be hit.
        default:
            return {};
        }
    }
    if (control == CC_ComboBox && sub == SC_ComboBoxArrow) {
        const QRect r = option->rect;
        // This and the edit field below must not overlap. In a combo box 120 wide at 0 the arrow
        // covers 91 to 114 and the text 10 to 89.
        return QRect(r.right() - 28, r.top(), 24, r.height());
    }
    if (control == CC_ComboBox && sub == SC_ComboBoxEditField) {
        const QRect r = option->rect;
        return QRect(r.left() + 10, r.top() + 2, r.width() - 10 - 30, r.height() - 4);
    }
    if (control == CC_SpinBox) {
        const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
        const QRect r = option->rect;
        const bool buttons = spin && spin->buttonSymbols != QAbstractSpinBox::NoButtons;
        // Without buttons the column is 0 and the text gets its room. In a box 100 wide at 0 with
        // buttons, they cover 77 to 98 and the text 8 to 75; without them the text reaches 97.
        const int column = buttons ? 22 : 0;
        const int half = r.height() / 2;
        switch (sub) {
        case SC_SpinBoxUp:
            return buttons ? QRect(r.right() - column, r.top(), column, half) : QRect();
        case SC_SpinBoxDown:
            // The lower button takes what is left of the height, so an odd height loses no row: 31
            // splits into 15 and 16.
            return buttons ? QRect(r.right() - column, r.top() + half, column, r.height() - half)
                           : QRect();
        case SC_SpinBoxEditField:
            return QRect(r.left() + 8, r.top() + 2, r.width() - 8 - column - 2, r.height() - 4);
        case SC_SpinBoxFrame:
            return r;
        default:
            break;
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QStyle::SubControl KitStyle::hitTestComplexControl(ComplexControl control,
                                                   const QStyleOptionComplex *option,
                                                   const QPoint &pos, const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        // The first match wins, so the groove must come last: it contains the other three, and
        // tested earlier it would swallow clicks meant for the thumb or for paging.
        for (const SubControl sub :
             { SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage, SC_ScrollBarGroove }) {
            if (subControlRect(control, option, sub, widget).contains(pos))
                return sub;
        }
        return SC_None;
    }
    return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
}

} // namespace Quillora

#include "moc_KitStyle.cpp"
