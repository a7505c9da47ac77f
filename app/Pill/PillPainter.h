#pragma once

#include "app/Kit/DesktopSettings.h"
#include "Pill/PillMotion.h"
#include "Pill/PillPalette.h"

#include <QtGui/QColor>
#include <QtGui/QPainterPath>

#include <array>

class QPainter;

namespace Quillora {

class PillViewModel;
class PillState;
class RibbonModel;

// The notebook mark at the pill's notebook end: three short rules, white at 0.62 at rest. Hovering
// lights the top rule, a flash lights all three; a change eases along the quick curve over 0.12 s
// (hover) or 0.18 s (flash), 60 % of that with reduced motion. The view that draws the pill keeps
// one and tells it every change of the model; it answers the alphas to draw at any instant.
class NotebookMark {
public:
    static constexpr double restAlpha = 0.62;
    static constexpr double litAlpha = 1.0;
    static constexpr double hoverSeconds = 0.12;
    static constexpr double flashSeconds = 0.18;
    static constexpr double cornerRadius = 0.75;
    using Alphas = std::array<double, 3>;

    // The alphas a state settles at, top rule first.
    static Alphas targets(bool hovered, bool flashing);

    // Follows the model at `now`; the first call takes the state without easing.
    void follow(bool hovered, bool flashing, bool reduceMotion, double now);
    Alphas alphas(double now) const;
    bool isRunning(double now) const;
    // The duration of the last change, in seconds (0 before the first).
    double lastDuration() const { return m_lastDuration; }

private:
    bool m_known = false;
    bool m_hovered = false;
    bool m_flashing = false;
    double m_lastDuration = 0;
    std::array<PillMotion::Ramp, 3> m_rules { PillMotion::Ramp::still(restAlpha),
                                              PillMotion::Ramp::still(restAlpha),
                                              PillMotion::Ramp::still(restAlpha) };
};

// What moves between two looks of the pill, as drawn at one instant: the view eases each value
// towards the model's on Qt's animation timer; settled() is the model's look at rest.
struct PillFrame {
    // The body's own length (57 short, 157 long).
    double length { 57 };
    // How far the notebook end, and the chip with the gear, are in: 0 out, 1 in. The body's drawn
    // length grows with them and they fade with it.
    double notebookEnd { 0 };
    double cluster { 0 };
    // The body's opacity: 1, or 0.62 dimmed.
    double bodyOpacity { 1 };
    // The language chip's hover, 0 to 1.
    double chipHover { 0 };
    // The key glyph's opacity.
    double glyphAlpha { 0.62 };
    // The hands-free ring's opacity (drawn only while locked).
    double ringOpacity { 0.95 };
    // How far the pill is raised under the pointer (its scale, halo and contact shadow), 0 to 1.
    double lift { 0 };
    // The key's hover and press, 0 to 1: its scale, face and rim.
    double keyHover { 0 };
    double press { 0 };
    // The gear's hover, 0 to 1.
    double gearHover { 0 };
    // How far the halo has spread for a drag, 0 to 1.
    double drag { 0 };

    static PillFrame settled(const PillViewModel &model, const DisplayOptions &access);
    // The body's drawn length: its own length and the companions as far as they are in.
    double drawnLength() const;
    friend bool operator==(const PillFrame &, const PillFrame &) = default;
};

// Draws the pill in the panel's own coordinates (origin top-left, y downward). Pure drawing:
// everything comes from the model, the display options and the time `now` (seconds since
// 2001-01-01 UTC), so the gallery renders exactly what the panel shows.
namespace PillPainter {

QColor color(const InkColor &ink, double alpha = 1.0);

// The body's veil as one colour, the middle of its fall from the wall, at `bodyOpacity`: what
// stands in for the body where it is not painted yet.
QColor veilColor(const DisplayOptions &access, double bodyOpacity = 1.0);

QPainterPath micGlyph(const QRectF &r);
QPainterPath micSlash(const QRectF &r);

// The body's drawn length: its own length plus the companions that are shown.
double drawnLength(const PillViewModel &model);

// `mark` eases the notebook mark and `frame` the rest; without them the pill is drawn settled
// in the model's state.
void paint(QPainter &p, const PillViewModel &model, const DisplayOptions &access, double now,
           const NotebookMark *mark = nullptr, const PillFrame *frame = nullptr);

// The body's outline as drawn in `frame`, in the panel's coordinates (the lift included): the
// companions stand on the body, so this is all the pill covers.
QPainterPath outline(const PillViewModel &model, const PillFrame &frame);

// The notebook mark's rules in `rect` (the notebook end), centred as one stack, each a rounded
// rectangle in white at its alpha.
void paintNotebookEnd(QPainter &p, const QRectF &rect, const NotebookMark::Alphas &alphas);

// The film grain laid over the body: 256 × 256 grey pixels from a 64-bit linear congruential
// generator, made once.
const QImage &grainTile();

// The meter's bars, in the canvas's own coordinates (w × h).
void paintMeter(QPainter &p, const RibbonModel &ribbon, const PillState &state,
                const DisplayOptions &access, double phaseStart, bool isDragging, double w,
                double h, double now);

} // namespace PillPainter

} // namespace Quillora
