#pragma once

#include "Onboarding/OnboardingCopy.h"
#include "Onboarding/RequirementCopy.h"
#include "Pill/PillState.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace Quillora {

class AccountStore;
class DesktopActions;
class PracticeBridge;
class ReadinessStore;
class ShortcutsModel;

// The pill standing on its stage, made by whoever owns the pill's widgets: onboarding only
// places it and tells it what to show.
struct PillStageMaker {
    std::function<QWidget *(int height, QWidget *parent)> make;
    std::function<void(QWidget *stage, const PillState &state, std::optional<float> level)> show;
};

// What the onboarding window is given: the models it reads and writes and the desktop that acts
// for it, which the application always has, and the window's own few hooks, which may be empty
// (the screens then offer less).
struct OnboardingEnvironment {
    // Carries out what a Linux desktop offers for a requirement (turn the accessibility switch
    // on, pick an input, copy an install command), restarts Quillora so the key tap starts
    // listening, sets the login item and shows the installation folder. Its said() carries the
    // sentence to show (what to do next, or why it failed).
    DesktopActions &desktop;
    // The onboarding step, the progress and the requirements' statuses.
    ReadinessStore &store;
    // The sign-in the first screen starts and cancels.
    AccountStore &account;
    // What the practice run watches of every dictation.
    PracticeBridge &bridge;
    // The dictation key's bindings: the key screen records the push-to-talk key into it and
    // shows its diagnosis.
    ShortcutsModel &shortcuts;
    SettingsWords words {};
    OnboardingProviders providers {};
    // The display text of the dictation key, read afresh for every text that names it.
    std::function<QString()> keyName {};
    // Where the installation lives, for the blocked screen.
    QString installFolder {};
    std::function<void()> closeWindow {};
    std::function<void()> reevaluateAccountGate {};
    std::function<void()> quit {};
    std::function<bool()> keepsHistory {};
    PillStageMaker pillStage {};
};

} // namespace Quillora
