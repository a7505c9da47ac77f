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

// What the onboarding asks of the window it stands in and of the application around it.
class OnboardingHost {
public:
    virtual ~OnboardingHost() = default;
    // The display text of the dictation key, read afresh for every text that names it.
    virtual QString keyName() const = 0;
    // Whether every dictation is kept in the history, for the finish screen's receipt.
    virtual bool keepsHistory() const = 0;
    // Closes the window: onboarding is done, or left for the tray.
    virtual void closeWindow() = 0;
    // The user just signed in: the window's gate records it and moves on from the sign-in.
    virtual void reevaluateAccountGate() = 0;
    // Ends the application (the blocked screen's "Quit").
    virtual void quit() = 0;
};

// What the onboarding window is given: the models it reads and writes, the desktop that acts for
// it and the window around it, which the application always has.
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
    // The window the screens stand in, and what they ask of the application.
    OnboardingHost &host;
    SettingsWords words {};
    OnboardingProviders providers {};
    // Where the installation lives, for the blocked screen.
    QString installFolder {};
    PillStageMaker pillStage {};
};

} // namespace Quillora
