/*
 * Guards a room's active flag, so the didActivate() and didDeactivate() hooks run only on a real
 * change.
 */
#include "app/Shell/RoomView.h"

namespace Quillora {

RoomView::RoomView(Room room, QWidget *parent)
    : QWidget(parent)
    , m_room(room)
{
    setObjectName(Rooms::rawValue(room));
}

void RoomView::activate()
{
    if (m_active)
        return;
    // Flag and count are updated before the hook, which can already read them.
    m_active = true;
    ++m_activations;
    didActivate(m_activations == 1);
}

void RoomView::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    didDeactivate();
}

} // namespace Quillora

#include "moc_RoomView.cpp"
