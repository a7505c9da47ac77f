/*
 * Pins the table of rooms, the sidebar built from it and the note page arithmetic to literal
 * values. The rooms are compared index by index with allRooms, so the order of that array is
 * itself under test, and the sidebar test then uses the same array as the expected order of its
 * items. The layout checks at the end need no room at all, only numbers.
 */
#include "Shell/Room.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(Room, EveryRoomHasItsTraitsAndRawValueRoundTrips)
{
    struct Case {
        Room room;
        const char16_t *raw;
        const char16_t *title;
        const char16_t *icon;
        bool footer;
        RoomContentMode mode;
        FieldGrade grade;
        double seed;
    };
    using M = RoomContentMode;
    const Case cases[] = {
        { Room::home, u"home", u"Home", u"house", false, M::Surface, FieldGrade::Full, 0.0 },
        { Room::notes, u"notes", u"Notes", u"note.text", false, M::Surface, FieldGrade::Band,
          11.3 },
        { Room::history, u"history", u"History", u"clock.arrow.circlepath", false, M::Surface,
          FieldGrade::Band, 24.7 },
        { Room::dictionary, u"dictionary", u"Dictionary", u"character.book.closed", false,
          M::Column, FieldGrade::Edge, 50.9 },
        { Room::snippets, u"snippets", u"Snippets", u"text.append", false, M::Column,
          FieldGrade::Edge, 62.8 },
        { Room::style, u"style", u"Style", u"textformat", false, M::Column, FieldGrade::Edge,
          76.6 },
        { Room::settings, u"settings", u"Settings", u"gearshape", true, M::Column, FieldGrade::Edge,
          37.1 },
    };
    // This must stop the test on failure, because the loop indexes allRooms by the row number and
    // would read past a shorter array. A room added to allRooms needs a row here as well.
    ASSERT_EQ(std::size(cases), allRooms.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(QString::fromUtf16(c.raw).toStdString());
        EXPECT_EQ(allRooms[i], c.room) << "rail order";
        EXPECT_EQ(Rooms::rawValue(c.room), QString::fromUtf16(c.raw));
        EXPECT_EQ(Rooms::fromRawValue(QString::fromUtf16(c.raw)), c.room);
        EXPECT_EQ(Rooms::title(c.room), QString::fromUtf16(c.title));
        EXPECT_EQ(Rooms::icon(c.room), QString::fromUtf16(c.icon));
        EXPECT_EQ(Rooms::isRailFooter(c.room), c.footer);
        EXPECT_EQ(Rooms::contentMode(c.room), c.mode);
        EXPECT_EQ(Rooms::fieldGrade(c.room), c.grade);
        EXPECT_DOUBLE_EQ(Rooms::signatureSeed(c.room), c.seed);
    }
}

TEST(Room, OnlyExactRawValuesNameARoom)
{
    // The lookup neither folds case nor trims, so " home" with its leading blank is refused
    // although "home" is a room.
    for (const QString &raw : { u"Notes"_s, u"inbox"_s, u""_s, u" home"_s, u"HOME"_s })
        EXPECT_EQ(Rooms::fromRawValue(raw), std::nullopt) << raw.toStdString();
}

TEST(Room, SidebarSplitsTheRailAtItsFooter)
{
    const SidebarModel atSettings(Room::settings);
    const QList<SidebarItem> primary = atSettings.primaryItems();
    ASSERT_EQ(primary.size(), 6);
    // The current room is in the footer here, so the mark must not show up on a primary item too.
    for (const SidebarItem &item : primary)
        EXPECT_FALSE(item.isCurrent) << item.id().toStdString();
    // Stops the test on an empty footer, since first() on the next line needs an element.
    ASSERT_EQ(atSettings.footerItems().size(), 1);
    EXPECT_EQ(atSettings.footerItems().first(), (SidebarItem { Room::settings, true }));

    const SidebarModel atNotes(Room::notes);
    const QList<SidebarItem> items = atNotes.items();
    ASSERT_EQ(items.size(), 7);
    // items() gives primary and footer items as one list in the order of allRooms.
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].room, allRooms[std::size_t(i)]);
        EXPECT_EQ(items[i].isCurrent, items[i].room == Room::notes);
    }
    EXPECT_FALSE(atNotes.footerItems().first().isCurrent);
}

TEST(Room, NotePageMarginsNeverFallBelowTheMinimum)
{
    EXPECT_DOUBLE_EQ(NotesLayout::measure(800), 504);
    EXPECT_DOUBLE_EQ(NotesLayout::measure(2400), 504);
    // The side margin is half of what the text leaves over: (600 - 504) / 2 = 48.
    EXPECT_DOUBLE_EQ(NotesLayout::side(600, 504), 48);
    // Half the rest would be (520 - 504) / 2 = 8, which is raised to the minimum of 32.
    EXPECT_DOUBLE_EQ(NotesLayout::side(520, 504), 32);
    // The page is narrower than the text, so half the difference is -52; the minimum holds here as
    // well.
    EXPECT_DOUBLE_EQ(NotesLayout::side(400, 504), 32);
    EXPECT_DOUBLE_EQ(WindowGeometry::railTotal, 256);
    EXPECT_DOUBLE_EQ(WindowGeometry::indexWidth, WindowGeometry::railWidth);
}
