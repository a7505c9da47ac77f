#pragma once

#include "app/Onboarding/OnboardingEnvironment.h"
#include "Onboarding/OnboardingFlow.h"

#include <QtWidgets/QWidget>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace Quillora {

class FaultNotice;
class ReadinessCard;
class TextButton;
class Ground;
class TokenLabel;

// One onboarding screen: the controls under the step's title. It reads the models at every
// refresh and calls the store; its primary button is what Return presses.
class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    OnboardingScreen(const OnboardingEnvironment &environment, OnboardingStep step,
                     QWidget *parent = nullptr);
    OnboardingStep step() const { return m_step; }
    TextButton *primaryButton() const { return m_primary; }
    // Whether Return may press the primary button now.
    virtual bool takesReturn() const;
    virtual void refresh() { }

protected:
    StepCopy copy() const;
    TextButton *makePrimary(const QString &label);
    // The idle pill on its stage at the top of `column`, then the primary button in the
    // controls column it returns (which the screen adds to `column` once filled).
    QVBoxLayout *stageAndPrimary(QVBoxLayout &column);
    TokenLabel *makeQuiet(const QString &text, bool wraps = true);

    const OnboardingEnvironment &m_env;
    OnboardingStep m_step;
    TextButton *m_primary = nullptr;
};

class SignInScreen final : public OnboardingScreen {
    Q_OBJECT
public:
    SignInScreen(const OnboardingEnvironment &environment, QWidget *parent = nullptr);
    void refresh() override;
    TextButton *cancelButton() const { return m_cancel; }
    QLabel *problemLabel() const;

private:
    TextButton *m_cancel;
    TokenLabel *m_problem;
};

class WelcomeScreen final : public OnboardingScreen {
    Q_OBJECT
public:
    WelcomeScreen(const OnboardingEnvironment &environment, QWidget *parent = nullptr);
};

// Hearing, Typing and Key access: the step's requirement rows and the one button that moves
// the first unmet one forward (or Continue once they are all met).
class PermissionScreen final : public OnboardingScreen {
    Q_OBJECT
public:
    PermissionScreen(const OnboardingEnvironment &environment, OnboardingStep step,
                     QWidget *parent = nullptr);
    void refresh() override;
    bool takesReturn() const override;

    // The rows shown: the step's requirements less speech recognition (no switch on Linux) and
    // less the speech model once it is there.
    std::vector<Requirement> visibleRows() const;
    // The requirements that decide the main button: the speech model never holds anyone back.
    std::vector<Requirement> drivingRequirements() const;
    QString primaryLabel() const;
    bool isPrimaryEnabled() const;
    bool needsRestart() const;
    void performPrimary();
    void perform(RequirementAction action, Requirement requirement);

    ReadinessCard *card() const { return m_card; }
    FaultNotice *restartNotice() const { return m_restartNotice; }
    QLabel *message() const;

private:
    std::optional<Requirement> firstUnmet() const;
    void showMessage(const QString &text);

    ReadinessCard *m_card;
    FaultNotice *m_restartNotice = nullptr;
    QWidget *m_restartSlot;
    TokenLabel *m_message;
};

class KeyScreen final : public OnboardingScreen {
    Q_OBJECT
public:
    KeyScreen(const OnboardingEnvironment &environment, QWidget *parent = nullptr);
    void refresh() override;
    bool takesReturn() const override;
    QWidget *recorder() const { return m_recorder; }
    bool isRecording() const;
    QLabel *recordingHint() const;
    // What the last repair the recorder asked for said ("Fix this", "Open Accessibility").
    QLabel *repairNote() const;

private:
    // Carries out the repair a requirement's row would offer, here on the key screen.
    void repair(Requirement requirement);

    QWidget *m_recorder;
    TokenLabel *m_repairNote;
    TokenLabel *m_diagnosis;
    TokenLabel *m_recordingHint;
};

class FinishScreen final : public OnboardingScreen {
    Q_OBJECT
public:
    FinishScreen(const OnboardingEnvironment &environment, QWidget *parent = nullptr);
    void refresh() override;
    QStringList receiptLines() const;
    QCheckBox *loginSwitch() const { return m_login; }
    QCheckBox *pillSwitch() const { return m_pill; }
    QLabel *loginReason() const;
    void finish();

private:
    void setLaunchAtLogin(bool on);

    QWidget *m_receipt;
    QStringList m_shownLines;
    QCheckBox *m_login;
    TokenLabel *m_loginReason;
    QCheckBox *m_pill;
};

class BlockedScreen final : public OnboardingScreen {
    Q_OBJECT
public:
    BlockedScreen(const OnboardingEnvironment &environment, QWidget *parent = nullptr);
    bool takesReturn() const override { return false; }
    TextButton *quitButton() const { return m_quit; }

private:
    TextButton *m_quit;
};

// The pill on its stage, or a plain recessed strip where no maker is given.
QWidget *makeStage(const OnboardingEnvironment &environment, int height, QWidget *parent);

} // namespace Quillora
