/*
 * Subscribes an X connection to ownership changes of one selection and wraps its socket in a Qt
 * notifier; reading the events is left to the caller.
 */
#include "SelectionOwner.h"

#include <QtCore/QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace Quillora {

std::unique_ptr<QSocketNotifier> followSelectionOwner(_XDisplay *display, unsigned long selection,
                                                      int *fixesEvent)
{
    int error = 0;
    if (!XFixesQueryExtension(display, fixesEvent, &error))
        return nullptr;
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), selection,
                               XFixesSetSelectionOwnerNotifyMask
                                   | XFixesSelectionWindowDestroyNotifyMask
                                   | XFixesSelectionClientCloseNotifyMask);
    // Xlib buffers requests, so without a flush the subscription could wait unsent while the
    // caller waits for events.
    XFlush(display);
    return std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
}

} // namespace Quillora
