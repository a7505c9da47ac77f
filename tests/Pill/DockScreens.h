#pragma once

#include "Pill/DockPlacement.h"

namespace Quillora::PillTesting {

// A laptop display (dock of 70 below, a bar of 25 above) and a larger one to its right.
inline const DockScreen laptop { QStringLiteral("A"), QRectF(0, 0, 1440, 900),
                                 QRectF(0, 70, 1440, 805), true };
inline const DockScreen external { QStringLiteral("B"), QRectF(1440, 0, 1920, 1080),
                                   QRectF(1440, 0, 1920, 1050), false };

} // namespace Quillora::PillTesting
