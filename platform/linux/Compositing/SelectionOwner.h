#pragma once

#include <memory>

class QSocketNotifier;
struct _XDisplay;

namespace Quillora {

// Has `display` report every change of `selection`'s owner (a new owner, its window destroyed,
// its client gone) through XFixes, and answers a notifier on the connection's socket that fires
// when there is something to read, with the XFixes event base in `fixesEvent`; null where the
// display has no XFixes.
std::unique_ptr<QSocketNotifier> followSelectionOwner(_XDisplay *display, unsigned long selection,
                                                      int *fixesEvent);

} // namespace Quillora
