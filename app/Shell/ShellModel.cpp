/*
 * Holds the current room and keeps it in the preferences; setRoom() and go() share move() and
 * differ only in the animated flag.
 */
#include "app/Shell/ShellModel.h"

namespace Quillora {

ShellModel::ShellModel(PreferenceStore &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    const std::optional<QJsonValue> stored = m_preferences.value(key.toString());
    // A stored name that matches no room gives home.
    if (stored && stored->isString())
        m_room = Rooms::fromRawValue(stored->toString()).value_or(Room::home);
}

void ShellModel::setRoom(Room room)
{
    move(room, false);
}

void ShellModel::go(Room room)
{
    move(room, true);
}

void ShellModel::move(Room room, bool animated)
{
    if (room == m_room)
        return;
    // Stored before the signal, so its receivers already find the new room.
    m_room = room;
    m_preferences.setValue(key.toString(), Rooms::rawValue(room));
    Q_EMIT roomChanged(room, animated);
}

} // namespace Quillora

#include "moc_ShellModel.cpp"
