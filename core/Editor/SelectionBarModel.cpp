#include "Editor/SelectionBarModel.h"

namespace Quillora {

bool SelectionBarModel::rule(double time) const
{
    // A tick exactly `dwell` after the gesture shows the bar however the sum rounds.
    return !selectionIsEmpty && gesture == Gesture::pointer && !isDismissedForThisSelection
        && !isScrolledOut && gestureEndedAt && time - *gestureEndedAt >= dwell - 1e-9;
}

void SelectionBarModel::selectionChanged(bool isEmpty, Gesture by)
{
    // From an empty to a non-empty selection a dismissal stays.
    if (isEmpty || !selectionIsEmpty)
        isDismissedForThisSelection = false;
    selectionIsEmpty = isEmpty;
    gesture = by;
    gestureEndedAt.reset();
    isScrolledOut = false;
    isVisible = false;
}

void SelectionBarModel::gestureEnded(double time)
{
    gestureEndedAt = time;
    lastKnownTime = time;
    isVisible = rule(time);
}

void SelectionBarModel::tick(double time)
{
    lastKnownTime = time;
    isVisible = rule(time);
}

void SelectionBarModel::keystroke()
{
    gestureEndedAt.reset();
    isVisible = false;
}

void SelectionBarModel::dismiss()
{
    isDismissedForThisSelection = true;
    isVisible = false;
}

void SelectionBarModel::scrolled(bool selectionIsOnScreen)
{
    isScrolledOut = !selectionIsOnScreen;
    isVisible = rule(lastKnownTime);
}

void SelectionBarModel::resignedKey()
{
    gestureEndedAt.reset();
    isVisible = false;
}

} // namespace Quillora
