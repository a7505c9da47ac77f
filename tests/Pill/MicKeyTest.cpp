// The pill's microphone key as drawn: pressed, it sinks under a dark ring inside its rim; at rest
// its face runs to the rim.

#include "app/Pill/PillPainter.h"
#include "app/Pill/PillViewModel.h"
#include "Pill/PillGeometry.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

using namespace Quillora;
namespace G = PillGeometry;

namespace {

constexpr double scale = 4;

// The pill drawn four times over on black, so a point a fraction inside the key's rim is a pixel
// of its own.
QImage paint(const PillViewModel &model)
{
    const QSize size = (G::panelSize(model.edge) * scale).toSize();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.scale(scale, scale);
    PillPainter::paint(p, model, {}, 1000);
    p.end();
    return image;
}

// The grey at `distance` from the key's centre, straight up or to the left.
int grey(const QImage &image, const PillViewModel &model, double distance, bool up)
{
    const QPointF centre = G::pillRect(model.state, model.edge).topLeft() + G::keyCenter;
    const QPointF at = up ? centre - QPointF(0, distance) : centre - QPointF(distance, 0);
    return qGray(image.pixel(int(at.x() * scale), int(at.y() * scale)));
}

} // namespace

TEST(MicKey, ThePressedKeySinksUnderADarkRingInsideItsRim)
{
    PillViewModel model;
    const double rim = G::keyDiameter / 2;

    // At rest the face (ink700) runs right up to the one-pixel rim.
    const QImage rest = paint(model);
    const int face = qGray(PillPainter::color(PillPalette::Ink::ink700).rgb());
    EXPECT_NEAR(grey(rest, model, rim - 2, false), face, 2) << "no ring at rest";

    // Pressed, the key is 0.96 as large: its lit top rim (white at 0.08 over the black face,
    // about 20) lies under the ring at 0.65 and shows darker.
    model.isPressed = true;
    const QImage pressed = paint(model);
    const double pressedRim = rim * G::keyScale(true, false);
    const int top = grey(pressed, model, pressedRim - 0.6, true);
    EXPECT_LT(top, 14) << "the rim is not shaded";
    EXPECT_GT(top, 0) << "the rim is still there, under the ring";
}
