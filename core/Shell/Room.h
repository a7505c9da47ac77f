#pragma once

#include "Interface/ChromePalette.h"

#include <QtCore/QList>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <optional>

namespace Quillora {

// The rooms of the main window, in rail order. The enumeration is closed: the registry's one
// switch over it makes the compiler name a room that has no view.
enum class Room { home, notes, history, dictionary, snippets, style, settings };

inline constexpr std::array<Room, 7> allRooms
    = { Room::home,     Room::notes, Room::history, Room::dictionary,
        Room::snippets, Room::style, Room::settings };

// How the window chrome holds a room: a padded scrolling column, or the whole content area where
// the room does its own layout and scrolling.
enum class RoomContentMode { Column, Surface };

namespace Rooms {
// The stored name: the case name ("home", "notes", …).
QString rawValue(Room room);
// Exactly one of the seven raw values; anything else ("Notes", "inbox") is no room.
std::optional<Room> fromRawValue(QStringView rawValue);
QString title(Room room);
// The symbol name of the room's rail icon.
QString icon(Room room);
// Settings sits in the rail's footer, apart from the six rooms above it.
bool isRailFooter(Room room);
RoomContentMode contentMode(Room room);
FieldGrade fieldGrade(Room room);
// The seed of the hand-drawn rule in the room's header, so every room's rule has its own shape.
double signatureSeed(Room room);
} // namespace Rooms

// One row of the rail.
struct SidebarItem {
    Room room = Room::home;
    bool isCurrent = false;
    QString id() const { return Rooms::rawValue(room); }
    friend bool operator==(const SidebarItem &, const SidebarItem &) = default;
};

// The rail's rows for a current room, each list in room order.
class SidebarModel {
public:
    explicit SidebarModel(Room current)
        : m_current(current)
    {
    }
    Room current() const { return m_current; }
    QList<SidebarItem> items() const;
    // The rooms above the footer (six rows).
    QList<SidebarItem> primaryItems() const;
    // The footer's rooms (Settings).
    QList<SidebarItem> footerItems() const;

private:
    Room m_current;
};

// The main window's fixed measures, in points.
namespace WindowGeometry {
inline constexpr double railWidth = 232;
// The notes room's note-list column is as wide as the rail.
inline constexpr double indexWidth = railWidth;
// The width of the window chrome's rail.
inline constexpr double sidebarWidth = 208;
inline constexpr double railPadding = 24;
inline constexpr double railTotal = railWidth + railPadding;
inline constexpr double titlebarHeight = 28;
inline constexpr double sideFloor = 64;
inline constexpr double sideMinimum = 32;
// A new window's content size, and the zoomed width.
inline constexpr QSizeF defaultSize { 1240, 760 };
// The smallest content size of the window and of the shell.
inline constexpr QSizeF minimumSize { 1120, 640 };
} // namespace WindowGeometry

namespace NotesLayout {
// The text measure of the note page: the same at every window width.
double measure(double windowWidth);
// The side margin of a page around a text column: (page − measure) ÷ 2, never below 32.
double side(double pageWidth, double measure);
} // namespace NotesLayout

} // namespace Quillora
