/*
 * Checks the stored theme choice, a fixed grain texture, the chrome colours with their text
 * contrast, the field grades and the placing of a readout label. The theme tests run on an
 * in-memory preference store that counts its writes, so they can show when nothing was saved. The
 * other tests call plain functions and compare results with fixed numbers, which makes a change in
 * the look show up as a failure.
 */
#include "Interface/ChromePalette.h"
#include "Interface/GrainTile.h"
#include "Interface/ThemeStore.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Quillora;

TEST(ThemeStore, ReadsOnlyExactRawValuesAndDefaultsToLight)
{
    const struct {
        std::optional<QJsonValue> stored;
        AppTheme expected;
    } rows[] = {
        { std::nullopt, AppTheme::Light },
        { QJsonValue(QStringLiteral("dark")), AppTheme::Dark },
        { QJsonValue(QStringLiteral("system")), AppTheme::System },
        { QJsonValue(QStringLiteral("Dark")), AppTheme::Light },
        { QJsonValue(QStringLiteral("night")), AppTheme::Light },
        { QJsonValue(QStringLiteral("auto")), AppTheme::Light },
        { QJsonValue(QString()), AppTheme::Light },
        { QJsonValue(true), AppTheme::Light },
    };
    for (const auto &row : rows) {
        MemoryPreferenceStore preferences;
        if (row.stored)
            preferences.setValue(ThemeStore::key.toString(), *row.stored);
        // Counted after the stored value is seeded, so that write is left out and the comparison
        // below sees only what the constructor does.
        const int writesBefore = preferences.writes();
        ThemeStore store(preferences);
        EXPECT_EQ(store.theme(), row.expected);
        EXPECT_EQ(preferences.writes(), writesBefore) << "creating the store writes nothing";
    }
}

TEST(ThemeStore, AChangeIsSavedAndAnnouncedOnce)
{
    MemoryPreferenceStore preferences;
    ThemeStore store(preferences);
    QSignalSpy spy(&store, &ThemeStore::themeChanged);
    // Light is already the default, so setting it is no change: it neither signals nor writes.
    store.setTheme(AppTheme::Light);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(preferences.writes(), 0);
    store.setTheme(AppTheme::Dark);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(preferences.value(ThemeStore::key.toString()), QJsonValue(QStringLiteral("dark")));

    // A second store on the same preferences plays the part of the next launch and must read back
    // what the first one saved.
    ThemeStore relaunched(preferences);
    EXPECT_EQ(relaunched.theme(), AppTheme::Dark);
}

TEST(GrainTile, IsTheFixedSequence)
{
    const QByteArray &tile = GrainTile::bytes();
    // Stops the test on a wrong size, because the checks below read up to index 65535.
    ASSERT_EQ(tile.size(), 65536);
    const int first[] = { 188, 83, 210, 80, 131, 149, 59, 153 };
    // The cast matters where char is signed: the byte 188 would otherwise read as -68 and never
    // equal the expected value.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(static_cast<unsigned char>(tile[i]), first[i]) << i;
    const int last[] = { 183, 33, 204, 239 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<unsigned char>(tile[65532 + i]), last[i]) << i;
}

TEST(ChromePalette, GroundsRampsAndTextContrast)
{
    using namespace ChromePalette;
    const auto grounds = textGrounds(Mode::Glass);
    ASSERT_EQ(grounds.size(), 6);
    EXPECT_EQ(grounds[2].name, QStringLiteral("well"));
    EXPECT_EQ(grounds[2].color, grey(0));
    EXPECT_EQ(grounds[5].name, QStringLiteral("railGround"));
    EXPECT_EQ(grounds[5].color, grey(10));
    const double paperLevels[] = { 247, 255, 237, 224, 243, 232 };
    const auto paperGrounds = textGrounds(Mode::Paper);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(paperGrounds[i].color, grey(int(paperLevels[i])));
    EXPECT_TRUE(isOnAxis(grey(26), Mode::Paper));
    EXPECT_TRUE(isOnAxis(grey(26), Mode::Glass));
    EXPECT_FALSE(isOnAxis(accent(Mode::Paper), Mode::Paper));
    EXPECT_EQ(paper(250), grey(255));
    EXPECT_EQ(inkTone(10), grey(14));
    // Values above 255 are not clamped here: 300 gives about 1.18, beyond the usual top of 1.
    EXPECT_EQ(glass(300).red, 300 / 255.0);

    // Every text token meets its floor on every ground it is set on, in both looks.
    for (const Mode mode : { Mode::Paper, Mode::Glass }) {
        for (const auto &token : textTokens(mode)) {
            for (const auto &ground : textGrounds(mode)) {
                // A token is the ink at partial opacity, so it is first blended over the ground
                // and the result is measured against that same ground. Lowering a token's alpha
                // moves the blend towards the ground and reduces the ratio.
                const double ratio
                    = contrastRatio(composite(ink(mode), token.alpha, ground.color), ground.color);
                EXPECT_GE(ratio, token.floor)
                    << token.name.toStdString() << " on " << ground.name.toStdString();
            }
        }
    }
}

TEST(FieldGrade, RawValuesAndFades)
{
    EXPECT_EQ(FieldGrades::fromRawValue(QStringLiteral("Full")), std::nullopt);
    EXPECT_EQ(FieldGrades::fromRawValue(QStringLiteral("band")), FieldGrade::Band);
    EXPECT_EQ(FieldGrades::fadesBy(FieldGrade::Full), std::nullopt);
    EXPECT_EQ(FieldGrades::fadesBy(FieldGrade::Edge), 210.0);
    EXPECT_EQ(FieldGrades::ceiling(FieldGrade::Edge), 0.5);
    EXPECT_TRUE(FieldGrades::isReadable(FieldGrade::Full));
    EXPECT_FALSE(FieldGrades::isReadable(FieldGrade::Band));
}

TEST(ReadoutPlacement, StaysBesideThePointerAndInsideTheContainer)
{
    using namespace ReadoutPlacement;
    // The label goes 8 left of the pointer and 8 above it: 50 - 8 = 42 and 50 - 20 - 8 = 22.
    // Without room above, it flips to 8 below, as in 10 + 8 = 18. Both axes are then held inside
    // the container: x stops at 200 - 40 = 160, and in the fourth row y = 23 is pulled back to 30
    // - 20 = 10. A label wider than its container starts at 0, not at 200 - 300 = -100.
    const struct {
        Point pointer;
        Size label;
        Size container;
        Point expected;
    } rows[] = {
        { { 50, 50 }, { 40, 20 }, { 200, 100 }, { 42, 22 } },
        { { 3, 10 }, { 40, 20 }, { 200, 100 }, { 0, 18 } },
        { { 195, 95 }, { 40, 20 }, { 200, 100 }, { 160, 67 } },
        { { 100, 15 }, { 40, 20 }, { 200, 30 }, { 92, 10 } },
        { { 100, 15 }, { 300, 20 }, { 200, 30 }, { 0, 10 } },
    };
    for (const auto &row : rows) {
        const Point p = origin(row.pointer, row.label, row.container);
        EXPECT_EQ(p.x, row.expected.x);
        EXPECT_EQ(p.y, row.expected.y);
    }
}
