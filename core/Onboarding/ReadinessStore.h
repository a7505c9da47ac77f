#pragma once

#include "Base/Clock.h"
#include "Onboarding/OnboardingFlow.h"
#include "Onboarding/OnboardingProgress.h"
#include "Onboarding/PollPolicy.h"
#include "Onboarding/Readiness.h"

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace Quillora {

// The one owner of what is known about readiness: the statuses, already adjusted for stale
// grants, and the onboarding progress they feed. Probes may overlap; each answer carries the
// sequence number of the probe that produced it, and an answer for a requirement is dropped when
// an answer from a later probe was already applied, so a slow probe never overwrites a newer
// status nor counts a grant as broken that a newer probe saw intact.
class ReadinessStore final : public QObject {
    Q_OBJECT

public:
    static constexpr double minimumCheckSeconds = 0.45;

    ReadinessStore(std::shared_ptr<ReadinessProbe> probe, OnboardingProgressFile file,
                   bool isBundleSane, std::shared_ptr<Clock> clock, QObject *parent = nullptr);
    ~ReadinessStore() override;

    const Readiness &readiness() const { return m_readiness; }
    const OnboardingProgress &progress() const { return m_progress; }
    OnboardingProgress &progress() { return m_progress; }
    bool isBundleSane() const { return m_isBundleSane; }
    bool isChecking() const { return m_isChecking; }

    // Probe every requirement (or the given ones) and apply the answer.
    QCoro::Task<> refreshAll();
    QCoro::Task<> refresh(QList<Requirement> requirements);
    // A user-started check, shown for at least minimumCheckSeconds.
    QCoro::Task<> checkNow();

    // Writes the progress and tells whoever shows it (the window's face, the pill) that it may
    // have changed: every writer of the progress saves, so no change goes unannounced.
    void save();
    // Onboarding from the start: every choice back at its default but the two key names, saved,
    // and the step back at `welcome`. The login entry itself is left as it is.
    void resetOnboarding();

    // Whether a requirement once granted that now reads denied is a stale grant (a switch the
    // desktop applies to another copy of the program) rather than plainly off. Where "denied"
    // only says the capability is missing right now (the microphone pulled out, the
    // accessibility switch off), it is read as it comes.
    void setReadsStaleGrants(bool reads) { m_readsStaleGrants = reads; }
    bool readsStaleGrants() const { return m_readsStaleGrants; }

    // The poll timer. It runs only while the main window is visible and a view in it shows
    // readiness, at the tick the poll policy gives for the current context, and probes what the
    // policy says is due at each tick: a window on a room that shows no readiness polls nothing.
    bool isWindowVisible() const { return m_isWindowVisible; }
    // Takes effect at the next restartTimer().
    void setWindowVisible(bool visible) { m_isWindowVisible = visible; }
    // The requirements some view on screen shows: the union of what every view showed.
    const std::set<Requirement> &visibleRequirements() const { return m_visibleRequirements; }
    // What `view` shows of readiness from now on, replacing what it showed before; an empty set
    // when it hides (a view that goes away takes its rows with it). Each view says only what it
    // shows itself, so views appearing and hiding in any order leave the rows still on screen
    // polled. A change of the union restarts the timer; an unchanged one keeps its cadence.
    void showRequirements(const QObject *view, std::set<Requirement> requirements);
    // Polls `requirement` fast for `seconds`; the timer is restarted at the faster tick, and once
    // the period is over the next tick restarts it at the ordinary one.
    void startHotPeriod(Requirement requirement, double seconds = PollPolicy::hotWindow);
    // Rebuilds the poll timer from the current context; elapsed poll time starts again at zero.
    void restartTimer();
    bool isTimerRunning() const { return m_timer.isActive(); }
    PollContext pollContext() const;
    // The main window is on screen: probe everything now and poll from here on.
    void windowDidAppear();
    // Hands the probe its working checks and probes again.
    void attachFunctionalChecks(FunctionalChecks checks);
    // Without a main window the pill is where readiness shows: while something blocks dictation,
    // the store then polls as it would for a visible window, so a fix (a microphone plugged in)
    // is seen within a poll rather than at the next launch.
    void setPollsWhileBlocked(bool polls);
    bool pollsWhileBlocked() const { return m_pollsWhileBlocked; }
    // A dictation just failed for want of `requirement`: it is probed now, and fast for a while
    // whenever the store polls, since the user is likely putting it right.
    void recheck(Requirement requirement);

    // What the main window shows and where its views land. The window's account gate keeps
    // `hasAccount` and moves `step`; the permission views scroll to `focusedRequirement`; guide
    // mode is on exactly while `guideRequirement` is set. Each setter announces a change only.
    bool hasAccount() const { return m_hasAccount; }
    void setHasAccount(bool hasAccount);
    OnboardingStep step() const { return m_step; }
    void setStep(OnboardingStep step);
    std::optional<Requirement> focusedRequirement() const { return m_focusedRequirement; }
    void setFocusedRequirement(std::optional<Requirement> requirement);
    std::optional<Requirement> guideRequirement() const { return m_guideRequirement; }
    // Guides the user through one requirement: it is polled fast while the guide lasts.
    // Entering again while guiding starts over for the new requirement.
    void enterGuideMode(Requirement requirement);
    // Leaves guide mode (nothing when it is off). Unconfirmed, the requirement stays hot for
    // another hot window: the switch may still be flipped after the guide closed.
    void exitGuideMode(bool confirmed);
    // The guided requirement has been seen granted since guide mode began.
    bool guideConfirmed() const { return m_guideConfirmed; }

    // Onboarding navigation. Continue moves to the next step the flow allows (passing over steps
    // whose requirements are all granted); Back goes to the step before, never skipping; Skip
    // answers where it leads, and leaves the step where it is when it leads out of onboarding.
    void advance();
    void goBack();
    SkipOutcome skip();

Q_SIGNALS:
    void guideConfirmedChanged();
    void readinessChanged();
    void checkingChanged();
    void hasAccountChanged(bool hasAccount);
    void stepChanged(Quillora::OnboardingStep step);
    void focusedRequirementChanged();
    void guideRequirementChanged();
    void progressChanged();

private:
    void apply(std::uint64_t sequence, const Readiness &fresh);
    void armTimer(double interval);
    void tick(double interval);

    std::shared_ptr<ReadinessProbe> m_probe;
    OnboardingProgressFile m_file;
    std::shared_ptr<Clock> m_clock;
    Readiness m_readiness = Readiness::unknown();
    OnboardingProgress m_progress;
    bool m_isBundleSane;
    bool m_isChecking = false;
    bool m_readsStaleGrants = true;
    std::uint64_t m_nextSequence = 0;
    std::map<Requirement, std::uint64_t> m_appliedSequence;

    ClockTimer m_timer;
    // The tick the timer runs at, none while it is stopped.
    std::optional<double> m_tickInterval;
    double m_elapsed = 0;
    bool m_isWindowVisible = false;
    bool m_pollsWhileBlocked = false;
    struct Shown {
        std::set<Requirement> requirements;
        QMetaObject::Connection gone;
    };
    std::map<const QObject *, Shown> m_shownBy;
    std::set<Requirement> m_visibleRequirements;
    // The end of the hot period, in the clock's uptime, and what it polls fast.
    std::optional<double> m_hotUntil;
    std::optional<Requirement> m_hotRequirement;

    bool m_hasAccount = false;
    OnboardingStep m_step = OnboardingStep::welcome;
    std::optional<Requirement> m_focusedRequirement;
    std::optional<Requirement> m_guideRequirement;
    bool m_guideConfirmed = false;
};

} // namespace Quillora
