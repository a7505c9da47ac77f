#include "GalleryFixture.h"
#include "ViewChecks.h"

#include "Base/Clock.h"
#include "app/Kit/Heatmap.h"
#include "Usage/UsageHeatmap.h"

#include <QtGui/QAccessible>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

// A Wednesday, with Monday as the first weekday.
const QDateTime today(QDate(2025, 3, 12), QTime(15, 30));

LocalCalendar calendar(const QLocale &locale)
{
    return LocalCalendar(QTimeZone::systemTimeZone(), locale, Qt::Monday);
}

void hoverAt(Heatmap &map, QPointF point)
{
    QMouseEvent move(QEvent::MouseMove, point, map.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&map, &move);
}

} // namespace

TEST_F(GalleryTest, HeatmapEmptyAndFilled)
{
    const auto &s = style::surface();
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        const QLocale region = locale == InterfaceLocale::German
            ? QLocale(QLocale::German, QLocale::Germany)
            : QLocale(QLocale::English, QLocale::UnitedStates);
        for (const bool filled : { false, true }) {
            SCOPED_TRACE(std::string(lookName(paper)) + (filled ? " filled" : " empty"));
            auto *map = new Heatmap;
            map->setClock(std::make_shared<ManualClock>(1000.0, today), calendar(region));
            QList<UsageDay> days;
            std::optional<QDateTime> first;
            qint64 busiest = 0;
            if (filled) {
                for (int i = 0; i < 200; i += (i % 3 == 0 ? 2 : 1)) {
                    const QDateTime day = QDateTime(today.date().addDays(-i), QTime(0, 0));
                    const qint64 words = (i * 37) % 400 + (i == 0 ? 400 : 0);
                    days.append(UsageDay { day, 3, words, words * 0.4 });
                    busiest = std::max(busiest, words);
                    first = day;
                }
            }
            map->setDays(days, busiest, first);
            Stage stage(map, 16);
            stage.show();
            const QImage rest = render(&stage);
            // 12 weeks without history, 26 once the first day lies far enough back.
            const int weeks = filled ? 26 : 12;
            ASSERT_EQ(map->weeks(), weeks);
            EXPECT_EQ(map->gridRect().size(), QSizeF(filled ? 438 : 200, 115));
            EXPECT_EQ(map->accessibleName(), UsageHeatmap::accessibleLabel(weeks));
            // Row 0 is the calendar's first weekday; the last column holds today.
            EXPECT_EQ(map->columns().first().first().day.date().dayOfWeek(), Qt::Monday);
            EXPECT_EQ(map->columns().last().at(2).day.date(), today.date());

            // Today's square: a full shade when it is the busiest day, a hairline outline
            // of 7 points when there is nothing.
            const QPoint centre
                = map->mapTo(&stage, QPoint(int((weeks - 1) * 17 + 6), int(2 * 17 + 6)));
            if (filled) {
                QColor ink = Look::color(s.markInk);
                ink.setAlphaF(ink.alphaF() * 0.68f);
                EXPECT_TRUE(near(rest.pixelColor(centre), over(ink, ground()), 4));
            } else {
                EXPECT_TRUE(near(rest.pixelColor(centre), ground(), 2));
                const QPoint edge
                    = map->mapTo(&stage, QPoint(int((weeks - 1) * 17 + 3), int(2 * 17 + 6)));
                EXPECT_FALSE(near(rest.pixelColor(edge), ground(), 2));
                // The ring of a day without words is seen in either look: a hairline-weak
                // ring vanishes on the light ground.
                double ring = 1;
                for (int x = 0; x < 17; ++x) {
                    const QPoint at
                        = map->mapTo(&stage, QPoint(int((weeks - 1) * 17 + x), int(2 * 17 + 6)));
                    ring = std::max(ring, contrastRatio(rest.pixelColor(at), ground()));
                }
                EXPECT_GE(ring, 1.6);
            }

            // Hovering today's square reads it out over the grid.
            hoverAt(*map, QPointF((weeks - 1) * 17 + 6, 2 * 17 + 6));
            ASSERT_TRUE(map->hovered());
            EXPECT_EQ(map->hovered()->day.date(), today.date());
            const QString expected = UsageHeatmap::readout(*map->hovered(), region);
            EXPECT_EQ(map->readoutText(), expected);
            EXPECT_TRUE(map->gridRect().contains(map->readoutRect()));
            EXPECT_TRUE(map->readoutText().endsWith(filled ? u" words"_s : u": nothing"_s));
            const QImage read = stage.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            keepShot(stage, read,
                     shotName(u"heatmap-"_s + QLatin1String(filled ? "filled" : "empty"), locale,
                              paper));
            // Off the grid the read-out goes.
            hoverAt(*map, QPointF(map->width() - 1, map->height() - 1));
            EXPECT_FALSE(map->hovered());
        }
    });
}

// A day's read-out is whole wherever the day sits: over the last column of a short history, a
// read-out wider than the grid runs on past its edge inside the map, never cut there.
TEST_F(GalleryTest, HeatmapReadoutOverTheLastColumnIsWhole)
{
    // A Tuesday: the Wednesday after it sits in the last column, as a day without words yet.
    const QDateTime tuesday(QDate(2026, 12, 15), QTime(10, 0));
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        const QLocale region = locale == InterfaceLocale::German
            ? QLocale(QLocale::German, QLocale::Germany)
            : QLocale(QLocale::English, QLocale::UnitedStates);
        auto *map = new Heatmap;
        map->setClock(std::make_shared<ManualClock>(1000.0, tuesday), calendar(region));
        const QDateTime day(tuesday.date(), QTime(0, 0));
        map->setDays({ UsageDay { day, 1, 40, 20 } }, 40, day);
        Stage stage(map, 16);
        stage.show();
        render(&stage);
        ASSERT_EQ(map->weeks(), 12);
        const int last = map->weeks() - 1;
        for (int row = 0; row < 7; ++row) {
            SCOPED_TRACE(row);
            hoverAt(*map, QPointF(last * 17 + 6, row * 17 + 6));
            ASSERT_TRUE(map->hovered());
            const QFontMetricsF caption(style::font(style::TypeStyle::Caption));
            const QRectF readout = map->readoutRect();
            EXPECT_GE(readout.width(), caption.horizontalAdvance(map->readoutText()) + 16);
            EXPECT_TRUE(QRectF(map->rect()).contains(readout))
                << map->readoutText().toStdString() << ": " << readout.left() << " to "
                << readout.right() << " in a map " << map->width() << " wide";
        }
        // Wednesday, the day after today.
        hoverAt(*map, QPointF(last * 17 + 6, 2 * 17 + 6));
        EXPECT_TRUE(map->readoutText().endsWith(u": nothing"_s));
        const QImage read = stage.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The pill's ink reaches its right end: the text's last letters are drawn.
        const QRect pill = map->readoutRect().toAlignedRect();
        const QPoint end = map->mapTo(&stage, QPoint(pill.right() - 4, pill.center().y()));
        EXPECT_FALSE(near(read.pixelColor(end), ground(), 8)) << "the read-out's end is drawn";
        keepShot(stage, read, shotName(u"heatmap-readout-last-column"_s, locale, paper));
    });
}

// Left on screen past midnight, the map moves on to the new day by itself.
TEST_F(GalleryTest, HeatmapMovesOnToTheNewDayAtMidnight)
{
    // A Sunday evening, with Monday as the first weekday: midnight begins a new week column.
    const QDateTime sunday(QDate(2026, 12, 20), QTime(23, 30));
    auto clock = std::make_shared<ManualClock>(1000.0, sunday);
    Heatmap map;
    map.setClock(clock, calendar(QLocale(QLocale::English, QLocale::UnitedStates)));
    const QDateTime day(sunday.date(), QTime(0, 0));
    map.setDays({ UsageDay { day, 1, 40, 20 } }, 40, day);
    QSignalSpy changes(&map, &Heatmap::todayChanged);
    EXPECT_EQ(map.columns().last().last().day.date(), sunday.date());
    EXPECT_EQ(map.columns().last().last().words, 40);
    clock->advance(20 * 60);
    EXPECT_EQ(changes.count(), 0) << "nothing moves before midnight";
    clock->advance(20 * 60);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(map.columns().last().first().day.date(), QDate(2026, 12, 21));
    EXPECT_EQ(map.columns().at(map.weeks() - 2).last().words, 40) << "Sunday's words stay";
    clock->advance(24 * 3600);
    EXPECT_EQ(changes.count(), 2);
}
