/*
 * Tracks whether a selection has an owner and signals when that answer changes. The constructor
 * subscribes and takes the first answer; later, socket activity leads to draining the event queue
 * and asking again. Without a display the state stays true.
 */
#include "X11Compositing.h"

#include "SelectionOwner.h"

#include <QtCore/QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace Quillora {

X11Compositing::X11Compositing(QByteArray displayName, QObject *parent)
    : Compositing(parent)
{
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!m_display)
        return; // no X display: Wayland, where every desktop composites
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(m_display));
    m_selection = XInternAtom(m_display, name.constData(), False);
    // Subscribing comes before the first query, so a change after that query still produces an
    // event.
    m_notifier = followSelectionOwner(m_display, m_selection, &m_fixesEvent);
    if (m_notifier)
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    m_active = ownerRuns();
}

X11Compositing::~X11Compositing()
{
    // The notifier watches the connection's socket, so it goes before the connection closes.
    m_notifier.reset();
    if (m_display)
        XCloseDisplay(m_display);
}

bool X11Compositing::ownerRuns() const
{
    return XGetSelectionOwner(m_display, m_selection) != None;
}

void X11Compositing::readEvents()
{
    bool moved = false;
    // Everything that arrived is read now: the notifier only fires again for new data.
    while (m_display && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == m_fixesEvent + XFixesSelectionNotify)
            moved = true;
    }
    if (!moved)
        return;
    // The owner is asked afresh, so several events from one handover emit at most one change.
    const bool active = ownerRuns();
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT changed(active);
}

} // namespace Quillora

#include "moc_X11Compositing.cpp"
