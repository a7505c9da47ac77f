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
class PracticeBridge;
class ReadinessStore;
class ShortcutsModel;

// The pill standing on its stage, made by whoever owns the pill's widgets: onboarding only
// places it and tells it what to show.
struct PillStageMaker {
    std::function<QWidget *(int height, QWidget *parent)> make;
    std::function<void(QWidget *stage, const PillState &state, std::optional<float> level)> show;
};

// What the onboarding window is given: the models it reads and writes, and the few things the
// desktop does for it. Every hook may be empty; the screens then offer less, never crash.
struct OnboardingEnvironment {
    ReadinessStore *store = nullptr;
    AccountStore *account = nullptr;
    PracticeBridge *bridge = nullptr;
    SettingsWords words;
    OnboardingProviders providers;
    // The display text of the dictation key, read afresh for every text that names it.
    std::function<QString()> keyName;
    // Where the installation lives, for the blocked screen.
    QString installFolder;
    // Carries out what a Linux desktop offers for a requirement (turn the accessibility switch
    // on, pick an input, copy an install command). Answers a sentence to show under the card
    // when there is one (what to do next, or why it failed).
    std::function<std::optional<QString>(Requirement, RequirementAction, QWidget *anchor)> act;
    // Starts Quillora again so the key tap starts listening; `failed` receives the sentence
    // when the new copy does not confirm, and this copy keeps running.
    std::function<void(std::function<void(const QString &)> failed)> restart;
    std::function<void()> closeWindow;
    std::function<void()> reevaluateAccountGate;
    std::function<bool()> loginItemEnabled;
    std::function<bool(bool on)> setLoginItem;
    std::function<void()> revealInstallFolder;
    std::function<void()> quit;
    // The dictation key's bindings: the key screen records the push-to-talk key into it and
    // shows its diagnosis. None: the screen names the key and points to Settings.
    ShortcutsModel *shortcuts = nullptr;
    std::function<bool()> keepsHistory;
    PillStageMaker pillStage;
};

} // namespace Quillora
