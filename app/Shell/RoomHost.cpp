/*
 * Keeps one view per visited room in a map and a stack, and lets one of them be current.
 * showRoom() finds or makes the view, then moves activation, focus and signals over to it. The
 * close questions go through the map, so rooms in the background count as well as the current one.
 */
#include "app/Shell/RoomHost.h"

#include "Base/Assert.h"
#include "app/Shell/RoomView.h"

#include <QtWidgets/QStackedLayout>

namespace Quillora {

RoomHost::RoomHost(Maker maker, QWidget *parent)
    : QWidget(parent)
    , m_maker(std::move(maker))
    , m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
}

RoomView *RoomHost::view(Room room) const
{
    const auto found = m_views.find(room);
    return found == m_views.end() ? nullptr : found->second;
}

RoomView *RoomHost::currentView() const
{
    return m_current ? view(*m_current) : nullptr;
}

RoomView *RoomHost::make(Room room)
{
    RoomView *made = m_maker ? m_maker(room, this) : nullptr;
    QUILLORA_ASSERT(made, return nullptr);
    // Checked before the view is stored, since the map would otherwise file it under the wrong
    // room. The rejected view is deleted here because nothing else has taken it up.
    if (made->room() != room) {
        QUILLORA_ASSERT(!"the room maker gave a view of another room", {});
        delete made;
        return nullptr;
    }
    m_views.emplace(room, made);
    m_stack->addWidget(made);
    // A background room may change its title without the window hearing of it; the other two
    // signals pass on from whichever room sends them.
    connect(made, &RoomView::titleForWindowChanged, this, [this, made] {
        if (currentView() == made)
            Q_EMIT titleForWindowChanged();
    });
    connect(made, &RoomView::roomRequested, this, &RoomHost::roomRequested);
    connect(made, &RoomView::allowsCloseChanged, this, &RoomHost::allowsCloseChanged);
    return made;
}

void RoomHost::showRoom(Room room)
{
    if (m_current == room)
        return;
    RoomView *next = view(room);
    if (!next)
        next = make(room);
    // Left before anything is deactivated, so a failed make keeps the old room active and current.
    if (!next)
        return;
    if (RoomView *previous = currentView())
        previous->deactivate();
    // Set before activate(), so that a title change sent while the room activates already counts
    // as the current room's.
    m_current = room;
    m_stack->setCurrentWidget(next);
    next->activate();
    if (QWidget *focus = next->initialFocus())
        focus->setFocus(Qt::OtherFocusReason);
    Q_EMIT currentRoomChanged(room);
    Q_EMIT titleForWindowChanged();
}

QString RoomHost::titleForWindow() const
{
    const RoomView *current = currentView();
    return current ? current->titleForWindow() : QString();
}

bool RoomHost::allowsClose() const
{
    for (const auto &[room, view] : m_views) {
        if (!view->allowsClose())
            return false;
    }
    return true;
}

std::optional<RoomView::CloseTrouble> RoomHost::closeTrouble()
{
    // The map runs in the order of the Room values, not of visits. The first room that refuses
    // decides, even if it has no trouble to tell.
    for (const auto &[room, view] : m_views) {
        if (!view->allowsClose())
            return view->closeTrouble();
    }
    return std::nullopt;
}

void RoomHost::windowWillClose()
{
    for (const auto &[room, view] : m_views)
        view->windowWillClose();
}

} // namespace Quillora

#include "moc_RoomHost.cpp"
