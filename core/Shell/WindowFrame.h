#pragma once

#include <QtCore/QJsonValue>
#include <QtCore/QList>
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
// `screens` are the available areas of the screens there are now, the primary first. A saved
// frame stands when its top strip (where the title bar is grabbed) lies well on one of them;
// otherwise, and with nothing saved, the default size (shrunk to fit) is centred on the primary.
QRect place(const std::optional<QRect> &saved, const QList<QRect> &screens);
// The guide card: 360 × 230 with its frame's right edge 20 points inside the screen's right
// edge and its top 20 below the screen's top. `frameMargins` are the decorations' widths
// (left, top, right, bottom); the result is the client area.
QRect guideCard(const QRect &screen, const QMargins &frameMargins);

} // namespace WindowFrame
} // namespace Quillora
