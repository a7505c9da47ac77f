#pragma once

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtCore/QRect>

#include <optional>

namespace Quillora {

// Where the main window opens: its saved frame when that is sound and still on a screen, else
// the default size centred on the primary screen. Frames are the window's client area in the
// desktop's coordinates (y down), as the toolkit places windows.
namespace WindowFrame {

inline constexpr QStringView key = u"dev.brackwater.quillora.windowFrame";

QJsonValue encode(const QRect &frame);
// An object of four whole numbers x, y, width and height; anything else (a wrong type, a
// fraction, a size below the minimum or absurdly large) is no frame.
std::optional<QRect> decode(const QJsonValue &value);
// What a window manager is taken to draw around the window until it says what it draws: a title
// bar and thin borders. Once the window is framed it is fitted again with the real ones.
inline constexpr QMargins expectedDecorations { 2, 30, 2, 2 };

// `screens` are the available areas of the screens there are now, the primary first. A saved
// frame stands when its top strip (where the title bar is grabbed) lies well on one of them;
// otherwise, and with nothing saved, the default size, shrunk so that the window with its
// `decorations` (left, title bar, right, bottom) fits, is centred on the primary, title bar and
// all.
QRect place(const std::optional<QRect> &saved, const QList<QRect> &screens,
            const QMargins &decorations = {});
// The least size of the window's client area on a screen whose available area is `available`:
// the design's, shrunk so that the window with its decorations still fits on the screen.
QSize minimumSize(const QRect &available, const QMargins &decorations);
// `client` moved, and shrunk where it must, so that the window with its decorations lies within
// `available`; unchanged when it already does.
QRect fit(const QRect &client, const QRect &available, const QMargins &decorations);
// The guide card: 360 × 230 with its frame's right edge 20 points inside the screen's right
// edge and its top 20 below the screen's top. `frameMargins` are the decorations' widths
// (left, top, right, bottom); the result is the client area.
QRect guideCard(const QRect &screen, const QMargins &frameMargins);

} // namespace WindowFrame
} // namespace Quillora
