/*
 * Converts the main window's frame to and from JSON and works out where windows go on the screens.
 * A saved value passes through decode() and then place(), which keeps it or falls back to a
 * centred default; fit() and minimumSize() adapt a client area to one screen. Rectangles come in
 * and go out as client areas, so the functions add the decorations, do the placing on the framed
 * rectangle, and take them off again.
 */
#include "Shell/WindowFrame.h"

#include "Shell/Room.h"

#include <QtCore/QJsonObject>

#include <cmath>

namespace Quillora::WindowFrame {

namespace {

// A whole number that a window coordinate can be; none for anything else.
std::optional<int> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bound of 100000 either way keeps the conversion to int below in range, and a fraction is
    // refused rather than rounded.
    if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > 100000)
        return std::nullopt;
    return int(number);
}

// How much of the title strip must be on a screen for the window to be reachable.
constexpr int reachableWidth = 120;
constexpr int titleStrip = 28;

// The most of `available` a client area can take with its decorations around it; never nothing.
QSize roomFor(const QRect &available, const QMargins &decorations)
{
    // Decorations wider or taller than the screen would give zero or a negative size; the floor of
    // 1 keeps the size valid.
    return QSize(std::max(available.width() - decorations.left() - decorations.right(), 1),
                 std::max(available.height() - decorations.top() - decorations.bottom(), 1));
}

} // namespace

QJsonValue encode(const QRect &frame)
{
    return QJsonObject { { QStringLiteral("x"), frame.x() },
                         { QStringLiteral("y"), frame.y() },
                         { QStringLiteral("width"), frame.width() },
                         { QStringLiteral("height"), frame.height() } };
}

std::optional<QRect> decode(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto x = wholeNumber(object.value(QStringLiteral("x")));
    const auto y = wholeNumber(object.value(QStringLiteral("y")));
    const auto width = wholeNumber(object.value(QStringLiteral("width")));
    const auto height = wholeNumber(object.value(QStringLiteral("height")));
    if (!x || !y || !width || !height)
        return std::nullopt;
    if (*width < WindowGeometry::minimumSize.width()
        || *height < WindowGeometry::minimumSize.height() || *width > 20000 || *height > 20000)
        return std::nullopt;
    return QRect(*x, *y, *width, *height);
}

QRect place(const std::optional<QRect> &saved, const QList<QRect> &screens,
            const QMargins &decorations)
{
    if (saved) {
        // The client area starts below the title bar, so the strip reaches 28 above its top edge
        // and 28 into it, 56 in all.
        const QRect strip(saved->x(), saved->y() - titleStrip, saved->width(), titleStrip * 2);
        for (const QRect &screen : screens) {
            const QRect shared = strip.intersected(screen);
            // A window narrower than 120 needs only its own width on the screen. With a screen
            // starting at y 0, a client top at -14 shares 14 rows and stands, while -15 shares 13
            // and is turned down. The overlap must be on one screen; parts on two are not added
            // up.
            if (shared.width() >= std::min(reachableWidth, saved->width())
                && shared.height() >= titleStrip / 2)
                return *saved;
        }
    }
    const QSize wanted = WindowGeometry::defaultSize.toSize();
    // Has to precede front(), which must not be called on an empty list.
    if (screens.isEmpty())
        return QRect(QPoint(0, 0), wanted);
    const QRect primary = screens.front();
    const QSize room = roomFor(primary, decorations);
    // The decorations are added before centring, so the framed window is centred rather than its
    // client area. With margins of 2, 30, 2 and 2 the frame is 4 wider and 32 taller than the
    // client.
    QRect frame(QPoint(0, 0), wanted.boundedTo(room).grownBy(decorations));
    frame.moveCenter(primary.center());
    return frame.marginsRemoved(decorations);
}

QSize minimumSize(const QRect &available, const QMargins &decorations)
{
    return WindowGeometry::minimumSize.toSize().boundedTo(roomFor(available, decorations));
}

QRect fit(const QRect &client, const QRect &available, const QMargins &decorations)
{
    QRect frame(client.topLeft(), client.size().boundedTo(roomFor(available, decorations)));
    frame = frame.marginsAdded(decorations);
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    if (frame.bottom() > available.bottom())
        frame.moveBottom(available.bottom());
    // Left and top are corrected after right and bottom, so they win when the frame is larger than
    // the screen, as it can be when the decorations alone fill it. The title bar's corner then
    // stays in view.
    if (frame.left() < available.left())
        frame.moveLeft(available.left());
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    return frame.marginsRemoved(decorations);
}

QRect guideCard(const QRect &screen, const QMargins &frameMargins)
{
    const QSize card(360, 230);
    const int frameWidth = card.width() + frameMargins.left() + frameMargins.right();
    // Uses x plus width because QRect::right() is one less. On a screen 1920 wide at the origin,
    // with margins 2, 30, 2 and 2, the frame is 364 wide and starts at 1536, which puts the card
    // at (1538, 50).
    const int frameLeft = screen.x() + screen.width() - 20 - frameWidth;
    const int frameTop = screen.y() + 20;
    return QRect(QPoint(frameLeft + frameMargins.left(), frameTop + frameMargins.top()), card);
}

} // namespace Quillora::WindowFrame
