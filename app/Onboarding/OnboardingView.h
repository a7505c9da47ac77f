#pragma once

#include "app/Onboarding/OnboardingEnvironment.h"
#include "Onboarding/OnboardingFlow.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QVariantAnimation;

namespace Quillora {

class FaultNotice;
class OnboardingScreen;
class TextButton;
class WindowShell;
struct RailItem;

// The onboarding window: the rail of steps with Skip and Back beneath it, and the screen of the
// store's step under its title. It never decides which step comes next: it renders the store's
// step and hands the user's navigation to the store.
class OnboardingView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double stepSeconds = 0.22;
    static constexpr double slidePoints = 8;

    explicit OnboardingView(OnboardingEnvironment environment, QWidget *parent = nullptr);
    ~OnboardingView() override;

    static QList<RailItem> railItems(OnboardingStep step);
    OnboardingStep shownStep() const { return m_shown; }
    OnboardingScreen *screen() const { return m_screen; }
    WindowShell *shell() const { return m_shell; }
    TextButton *skipButton() const { return m_skip; }
    TextButton *backButton() const { return m_back; }
    // The last step change: its length in milliseconds and whether it slid.
    int lastTransitionMs() const { return m_lastMs; }
    bool lastTransitionSlid() const { return m_lastSlid; }
    QVariantAnimation *transition() const { return m_transition; }

    // Return: the current screen's primary button, when it takes it now.
    bool pressPrimary();
    void goBack();
    void skip();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fitScreen();
    void showStep(bool animated);
    void refreshScreen();
    void alignPolling(bool onScreen);

    OnboardingEnvironment m_env;
    WindowShell *m_shell;
    QWidget *m_column;
    QWidget *m_host;
    QWidget *m_layout = nullptr;
    // Screens left behind by a step change, until the click that changed it has returned; they
    // read this view's environment, so they never outlive it.
    QList<QPointer<QWidget>> m_retiring;
    OnboardingScreen *m_screen = nullptr;
    TextButton *m_skip;
    TextButton *m_back;
    OnboardingStep m_shown = OnboardingStep::welcome;
    QVariantAnimation *m_transition;
    int m_lastMs = 0;
    bool m_lastSlid = false;
};

} // namespace Quillora
