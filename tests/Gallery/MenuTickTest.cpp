// A menu entry that is on (a format at the caret) shows a tick, not the dot of a radio: the entry
// is no choice among others.

#include "GalleryFixture.h"

#include <QtWidgets/QMenu>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

QImage shot(bool on)
{
    QMenu menu;
    QAction *bold = menu.addAction(u"Bold"_s);
    bold->setCheckable(true);
    bold->setChecked(on);
    menu.addAction(u"Italic"_s);
    menu.popup(QPoint(100, 100));
    QCoreApplication::processEvents();
    QImage image = menu.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    menu.hide();
    return image;
}

} // namespace

TEST_F(GalleryTest, AMenuEntryThatIsOnShowsATickNotARadioDot)
{
    for (const bool paper : { true, false }) {
        SCOPED_TRACE(paper ? "light" : "dark");
        setPaper(paper);
        const QImage off = shot(false);
        const QImage on = shot(true);
        save(on, u"menu-tick-%1"_s.arg(paper ? u"light"_s : u"dark"_s));
        ASSERT_EQ(off.size(), on.size());
        // The mark: the pixels that differ, left of the entry's title.
        QRect bounds;
        int marked = 0;
        for (int y = 0; y < on.height(); ++y) {
            for (int x = 0; x < on.width() / 3; ++x) {
                const QColor a = on.pixelColor(x, y);
                const QColor b = off.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                        + std::abs(a.blue() - b.blue())
                    > 90) {
                    ++marked;
                    bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        ASSERT_GT(marked, 0);
        const double ratio = on.devicePixelRatio();
        EXPECT_GE(bounds.width(), int(10 * ratio)) << "too small to read";
        // A tick's strokes cover well under half of its box; a dot fills most of it.
        EXPECT_LT(double(marked) / (bounds.width() * bounds.height()), 0.45)
            << marked << " of " << bounds.width() << "x" << bounds.height();
    }
}
