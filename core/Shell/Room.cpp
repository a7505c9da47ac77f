/*
 * Keeps what is fixed about each room in two tables: one pairs rooms with stored names, the other
 * gives title, icon, layout and drawing values. The functions in Rooms are lookups into them.
 * SidebarModel marks the current room in the full list, then filters that list by isRailFooter, so
 * a room lands in exactly one of the primary and footer lists.
 */
#include "Shell/Room.h"

#include "Base/EnumNames.h"

#include <algorithm>

namespace Quillora {

namespace {

// These strings are the stored names, so changing one makes a name stored earlier come back as no
// room.
constexpr auto kRoomNames = enumNames<Room>({
    { Room::home, u"home" },
    { Room::notes, u"notes" },
    { Room::history, u"history" },
    { Room::dictionary, u"dictionary" },
    { Room::snippets, u"snippets" },
    { Room::style, u"style" },
    { Room::settings, u"settings" },
});
// rawValue and fromRawValue read the table in opposite directions, so a name has to lead back to
// its own room; the build stops otherwise.
static_assert(kRoomNames.isOneToOne());

// Views are enough here, as they point at literals that live as long as the program; title() and
// icon() copy them into a QString.
struct RoomTraits {
    QStringView title;
    QStringView icon;
    bool isRailFooter;
    RoomContentMode contentMode;
    FieldGrade fieldGrade;
    double signatureSeed;
};

RoomTraits traits(Room room)
{
    using M = RoomContentMode;
    switch (room) {
    case Room::home:
        return { u"Home", u"house", false, M::Surface, FieldGrade::Full, 0.0 };
    case Room::notes:
        return { u"Notes", u"note.text", false, M::Surface, FieldGrade::Band, 11.3 };
    case Room::history:
        return { u"History", u"clock.arrow.circlepath", false, M::Surface, FieldGrade::Band, 24.7 };
    case Room::dictionary:
        return {
            u"Dictionary", u"character.book.closed", false, M::Column, FieldGrade::Edge, 50.9
        };
    case Room::snippets:
        return { u"Snippets", u"text.append", false, M::Column, FieldGrade::Edge, 62.8 };
    case Room::style:
        return { u"Style", u"textformat", false, M::Column, FieldGrade::Edge, 76.6 };
    case Room::settings:
        return { u"Settings", u"gearshape", true, M::Column, FieldGrade::Edge, 37.1 };
    }
    // Reached only by a value outside the enumeration, which is treated as Home. Keep it in step
    // with the first case.
    return { u"Home", u"house", false, M::Surface, FieldGrade::Full, 0.0 };
}

} // namespace

namespace Rooms {

QString rawValue(Room room)
{
    return kRoomNames.name(room);
}

std::optional<Room> fromRawValue(QStringView rawValue)
{
    return kRoomNames.value(rawValue);
}

QString title(Room room)
{
    return traits(room).title.toString();
}

QString icon(Room room)
{
    return traits(room).icon.toString();
}

bool isRailFooter(Room room)
{
    return traits(room).isRailFooter;
}

RoomContentMode contentMode(Room room)
{
    return traits(room).contentMode;
}

FieldGrade fieldGrade(Room room)
{
    return traits(room).fieldGrade;
}

double signatureSeed(Room room)
{
    return traits(room).signatureSeed;
}

} // namespace Rooms

QList<SidebarItem> SidebarModel::items() const
{
    QList<SidebarItem> items;
    // One row is current at most, because allRooms names each room once.
    for (const Room room : allRooms)
        items.append({ room, room == m_current });
    return items;
}

QList<SidebarItem> SidebarModel::primaryItems() const
{
    // The local list hides the method of the same name, so the call needs this->.
    QList<SidebarItem> items = this->items();
    items.removeIf([](const SidebarItem &item) { return Rooms::isRailFooter(item.room); });
    return items;
}

QList<SidebarItem> SidebarModel::footerItems() const
{
    QList<SidebarItem> items = this->items();
    items.removeIf([](const SidebarItem &item) { return !Rooms::isRailFooter(item.room); });
    return items;
}

namespace NotesLayout {

// The window width is left unnamed because the result does not depend on it.
double measure(double)
{
    return 504;
}

double side(double pageWidth, double measure)
{
    // A page of 1120 with a measure of 504 gets 308 on each side; at 520 the half is only 8, so
    // the minimum of 32 applies. A page narrower than the measure gives a negative half and also
    // ends at 32.
    return std::max((pageWidth - measure) / 2, WindowGeometry::sideMinimum);
}

} // namespace NotesLayout

} // namespace Quillora
