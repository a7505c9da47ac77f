/*
 * Checks the heatmap's static helpers by value alone: the grid's measures, the look of each step,
 * the cell under a point and the texts. A grid is a list of week columns holding day cells, so x
 * picks the column and y the day inside it.
 */
#include "Usage/UsageHeatmap.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(UsageHeatmap, MeasuresAndRamp)
{
    // Cells repeat every 17 units and the gap after the last one is left out: 12 * 17 - 4 = 200,
    // 26 * 17 - 4 = 438, and seven rows give 7 * 17 - 4 = 115.
    EXPECT_EQ(UsageHeatmap::gridWidth(12), 200);
    EXPECT_EQ(UsageHeatmap::gridWidth(26), 438);
    EXPECT_EQ(UsageHeatmap::gridHeight(), 115);
    // Drawn sizes 7, 9, 11, 13, 13; only the empty step has an edge.
    const double drawn[] = { 7, 9, 11, 13, 13 };
    for (int step = 0; step <= 4; ++step) {
        SCOPED_TRACE(step);
        const UsageHeatmap::Step look = UsageHeatmap::ramp(step);
        EXPECT_EQ(UsageHeatmap::cellSide - 2 * look.inset, drawn[step]);
        EXPECT_EQ(look.hairlineEdge, step == 0);
    }
    EXPECT_EQ(UsageHeatmap::ramp(4).fillOpacity, 0.68);
    EXPECT_EQ(UsageHeatmap::ramp(4).radius, 3);
    // A step past the ramp, here 7, takes the look of the empty step.
    EXPECT_EQ(UsageHeatmap::ramp(7), UsageHeatmap::ramp(0));
}

TEST(UsageHeatmap, TheCellUnderThePointer)
{
    QList<QList<UsageCell>> columns;
    const QDateTime start(QDate(2025, 3, 3), QTime(0, 0));
    for (int w = 0; w < 2; ++w) {
        QList<UsageCell> column;
        // The second week stops after three days. The word count encodes the place, week * 10 +
        // day, so 12 means column 1, row 2.
        for (int d = 0; d < (w == 1 ? 3 : 7); ++d)
            column.append(UsageCell { start.addDays(w * 7 + d), w * 10 + d, 0 });
        columns.append(column);
    }
    struct Case {
        QPointF point;
        std::optional<qint64> words;
    };
    // The gap belongs to the cell before it: 16.9 is still cell 0 and 17 starts the next. Row 3 of
    // the short column holds no cell, and -1 must not be truncated towards zero into column 0.
    const Case cases[] = {
        { { 0, 17 }, 1 },
        { { 16.9, 16.9 }, 0 },
        { { 17, 0 }, 10 },
        { { 17, 2 * 17 + 5 }, 12 },
        { { 17, 3 * 17 }, std::nullopt },
        { { -1, 3 }, std::nullopt },
        { { 2 * 17, 0 }, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.point.x());
        const std::optional<UsageCell> cell = UsageHeatmap::cellAt(c.point, columns);
        // Stops the test on a mismatch, so both optionals hold a value when they are dereferenced
        // below.
        ASSERT_EQ(cell.has_value(), c.words.has_value());
        if (cell) {
            EXPECT_EQ(cell->words, *c.words);
        }
    }
}

TEST(UsageHeatmap, ReadoutInTheUsersLocale)
{
    const UsageCell busy { QDateTime(QDate(2025, 3, 4), QTime(0, 0)), 1234, 4 };
    const UsageCell quiet { QDateTime(QDate(2025, 3, 4), QTime(0, 0)), 0, 0 };
    const UsageCell one { QDateTime(QDate(2025, 3, 4), QTime(0, 0)), 1, 4 };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(UsageHeatmap::readout(busy, us), u"Tuesday, March 4: 1,234 words"_s);
    EXPECT_EQ(UsageHeatmap::readout(quiet, us), u"Tuesday, March 4: nothing"_s);
    EXPECT_EQ(UsageHeatmap::readout(one, us), u"Tuesday, March 4: 1 words"_s);
    const QLocale german(QLocale::German, QLocale::Germany);
    // The locale decides the date's wording and the thousands separator, while the word "words"
    // stays as it is.
    EXPECT_EQ(UsageHeatmap::readout(busy, german), u"Dienstag, 4. März: 1.234 words"_s);
    EXPECT_EQ(UsageHeatmap::accessibleLabel(12), u"Activity over the last 12 weeks"_s);
}
