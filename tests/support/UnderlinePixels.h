#pragma once

// The spelling underline as it reaches the screen: how many pixels of a picture of the page are
// its red, well apart from the page's grey text and ground in either appearance.

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>

namespace Quillora::Tests {

inline int underlineRedPixels(const QImage &picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            count += c.red() - std::max(c.green(), c.blue()) > 60;
        }
    }
    return count;
}

} // namespace Quillora::Tests
