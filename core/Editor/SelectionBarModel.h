#pragma once

// Whether the page's floating formatting bar shows over a selection: only for a non-empty
// selection made with the pointer, once the pointer has rested `dwell` seconds after the gesture
// ended; typing, dismissing, scrolling the selection out of view or leaving the window hide it.
// Times are plain seconds on one clock of the caller's; the model keeps no timers (the caller
// calls tick() when its one-shot dwell timer fires).

#include <optional>

namespace Quillora {

struct SelectionBarModel final {
    enum class Gesture { pointer, keyboard, none };

    static constexpr double dwell = 0.3;

    bool isVisible = false;
    bool selectionIsEmpty = true;
    Gesture gesture = Gesture::none;
    std::optional<double> gestureEndedAt;
    bool isDismissedForThisSelection = false;
    bool isScrolledOut = false;
    double lastKnownTime = 0;

    void selectionChanged(bool isEmpty, Gesture by);
    void gestureEnded(double time);
    void tick(double time);
    void keystroke();
    void dismiss();
    void scrolled(bool selectionIsOnScreen);
    void resignedKey();

    friend bool operator==(const SelectionBarModel &, const SelectionBarModel &) = default;

private:
    bool rule(double time) const;
};

} // namespace Quillora
