#include "Onboarding/ReadinessStore.h"

#include "Base/ChangeSetter.h"

namespace Quillora {

ReadinessStore::ReadinessStore(std::shared_ptr<ReadinessProbe> probe, OnboardingProgressFile file,
                               bool isBundleSane, std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_probe(std::move(probe))
    , m_file(std::move(file))
    , m_clock(std::move(clock))
    , m_isBundleSane(isBundleSane)
{
    m_progress = m_file.load();
    // An announced change is asked about at once. Whether the requirement still needs polling
    // may have changed with it; a schedule at the same tick keeps its cadence.
    connect(m_probe.get(), &ReadinessProbe::statusMayHaveChanged, this,
            [this](Requirement requirement) {
                refresh({ requirement });
                if (PollPolicy::tickInterval(pollContext()) != m_tickInterval)
                    restartTimer();
            });
    // The account is taken as present here; the window's account gate moves the step to the
    // sign-in when nobody is signed in.
    m_step = OnboardingFlow::start(Readiness::unknown(), m_progress.resumeStep,
                                   m_progress.hasCompletedOnboarding, m_isBundleSane, true);
    // A resume step serves one launch only.
    if (m_progress.resumeStep) {
        m_progress.resumeStep.reset();
        save();
    }
}

void ReadinessStore::save()
{
    m_file.save(m_progress);
    Q_EMIT progressChanged();
}

void ReadinessStore::resetOnboarding()
{
    m_progress = m_progress.reset();
    save();
    setStep(OnboardingStep::welcome);
}

QCoro::Task<> ReadinessStore::refreshAll()
{
    return refresh(QList<Requirement>(allRequirements.begin(), allRequirements.end()));
}

QCoro::Task<> ReadinessStore::refresh(QList<Requirement> requirements)
{
    if (!m_isBundleSane || requirements.isEmpty())
        co_return;
    const std::uint64_t sequence = ++m_nextSequence;
    QPointer<ReadinessStore> self(this);
    auto probe = m_probe;
    const Readiness fresh = co_await probe->readiness(requirements);
    if (self)
        apply(sequence, fresh);
}

QCoro::Task<> ReadinessStore::checkNow()
{
    if (!m_isBundleSane || m_isChecking)
        co_return;
    m_isChecking = true;
    Q_EMIT checkingChanged();
    QPointer<ReadinessStore> self(this);
    auto clock = m_clock;
    const std::uint64_t sequence = ++m_nextSequence;
    auto probe = m_probe;
    auto pause = clock->sleep(minimumCheckSeconds);
    const QList<Requirement> all(allRequirements.begin(), allRequirements.end());
    const Readiness fresh = co_await probe->readiness(all);
    co_await std::move(pause);
    if (!self)
        co_return;
    apply(sequence, fresh);
    m_isChecking = false;
    Q_EMIT checkingChanged();
}

void ReadinessStore::apply(std::uint64_t sequence, const Readiness &fresh)
{
    std::map<Requirement, RequirementStatus> kept;
    for (const auto &[requirement, status] : fresh.statuses()) {
        auto &applied = m_appliedSequence[requirement];
        if (applied > sequence)
            continue; // a later probe already answered for it
        applied = sequence;
        kept[requirement] = status;
    }
    if (kept.empty())
        return;
    const Readiness merged = m_readiness.merging(Readiness(kept));
    const Readiness candidate = m_readsStaleGrants ? m_progress.adjusted(merged) : merged;
    const bool changed = !(candidate == m_readiness);
    const bool wasBlocked = !m_readiness.blocking().empty();
    m_readiness = candidate;
    if (m_progress.observe(candidate))
        save();
    // Polling starts or stops with the blocking problems.
    if (m_pollsWhileBlocked && wasBlocked != !m_readiness.blocking().empty())
        restartTimer();
    if (changed)
        Q_EMIT readinessChanged();
    if (m_guideRequirement && !m_guideConfirmed && m_readiness[*m_guideRequirement].isGranted()) {
        m_guideConfirmed = true;
        Q_EMIT guideConfirmedChanged();
    }
}

PollContext ReadinessStore::pollContext() const
{
    PollContext context;
    context.isWindowVisible = m_isWindowVisible;
    // The guide card waits on its requirement for as long as it shows, however long the user
    // takes: the guided requirement stays hot until guide mode ends, past any hot period.
    context.isHot = m_guideRequirement || (m_hotUntil && m_clock->uptime() < *m_hotUntil);
    context.hotRequirement = m_guideRequirement ? m_guideRequirement : m_hotRequirement;
    context.visibleRequirements = m_visibleRequirements;
    if (m_pollsWhileBlocked) {
        // The pill shows what blocks dictation, as a window's rows would; what the desktop
        // announces changes of is asked again when one comes, and wakes nothing until then.
        for (Requirement requirement : m_readiness.blocking()) {
            if (m_probe->announcesChanges(requirement))
                continue;
            context.isWindowVisible = true;
            context.visibleRequirements.insert(requirement);
        }
    }
    return context;
}

ReadinessStore::~ReadinessStore()
{
    // A view outliving the store must not reach it, and one destroyed with it (or the store
    // itself showing rows) must not call back into a store whose members are already gone.
    for (const auto &[view, shown] : m_shownBy)
        disconnect(shown.gone);
}

void ReadinessStore::showRequirements(const QObject *view, std::set<Requirement> requirements)
{
    if (!view)
        return;
    const auto known = m_shownBy.find(view);
    if (requirements.empty()) {
        if (known == m_shownBy.end())
            return;
        disconnect(known->second.gone);
        m_shownBy.erase(known);
    } else if (known != m_shownBy.end()) {
        known->second.requirements = std::move(requirements);
    } else {
        // A view that goes away while showing rows hides them.
        const QMetaObject::Connection gone = connect(view, &QObject::destroyed, this,
                                                     [this, view] { showRequirements(view, {}); });
        m_shownBy.emplace(view, Shown { std::move(requirements), gone });
    }
    std::set<Requirement> shown;
    for (const auto &[by, rows] : m_shownBy)
        shown.insert(rows.requirements.begin(), rows.requirements.end());
    if (shown == m_visibleRequirements)
        return;
    m_visibleRequirements = std::move(shown);
    restartTimer();
}

void ReadinessStore::startHotPeriod(Requirement requirement, double seconds)
{
    m_hotRequirement = requirement;
    m_hotUntil = m_clock->uptime() + seconds;
    restartTimer();
}

void ReadinessStore::restartTimer()
{
    m_timer.cancel();
    m_elapsed = 0;
    m_tickInterval.reset();
    const std::optional<double> interval = PollPolicy::tickInterval(pollContext());
    if (!interval || !(*interval > 0))
        return;
    m_tickInterval = interval;
    armTimer(*interval);
}

void ReadinessStore::armTimer(double interval)
{
    // Re-armed before each tick runs, so a tick that restarts the timer replaces the next one.
    m_timer = m_clock->schedule(interval, this, [this, interval] {
        armTimer(interval);
        tick(interval);
    });
}

void ReadinessStore::tick(double interval)
{
    // The nominal interval is added, not the measured time: the policy's rounding absorbs the
    // drift.
    m_elapsed += interval;
    if (m_hotUntil && m_clock->uptime() >= *m_hotUntil) {
        m_hotUntil.reset();
        restartTimer();
        return;
    }
    const std::set<Requirement> due = PollPolicy::due(m_elapsed, pollContext());
    if (due.empty())
        return;
    refresh(QList<Requirement>(due.begin(), due.end()));
}

void ReadinessStore::windowDidAppear()
{
    m_isWindowVisible = true;
    refreshAll();
    restartTimer();
}

void ReadinessStore::setPollsWhileBlocked(bool polls)
{
    if (m_pollsWhileBlocked == polls)
        return;
    m_pollsWhileBlocked = polls;
    restartTimer();
}

void ReadinessStore::recheck(Requirement requirement)
{
    startHotPeriod(requirement);
    refresh({ requirement });
}

void ReadinessStore::attachFunctionalChecks(FunctionalChecks checks)
{
    m_probe->setFunctionalChecks(std::move(checks));
    refreshAll();
}

void ReadinessStore::setHasAccount(bool hasAccount)
{
    assignIfChanged(m_hasAccount, hasAccount, this, &ReadinessStore::hasAccountChanged);
}

void ReadinessStore::setStep(OnboardingStep step)
{
    assignIfChanged(m_step, step, this, &ReadinessStore::stepChanged);
}

void ReadinessStore::setFocusedRequirement(std::optional<Requirement> requirement)
{
    assignIfChanged(m_focusedRequirement, requirement, this,
                    &ReadinessStore::focusedRequirementChanged);
}

void ReadinessStore::enterGuideMode(Requirement requirement)
{
    if (m_guideConfirmed) {
        m_guideConfirmed = false;
        Q_EMIT guideConfirmedChanged();
    }
    startHotPeriod(requirement);
    assignIfChanged(m_guideRequirement, std::optional(requirement), this,
                    &ReadinessStore::guideRequirementChanged);
}

void ReadinessStore::exitGuideMode(bool confirmed)
{
    if (!m_guideRequirement)
        return;
    m_guideRequirement.reset();
    if (m_guideConfirmed) {
        m_guideConfirmed = false;
        Q_EMIT guideConfirmedChanged();
    }
    if (!confirmed)
        m_hotUntil = m_clock->uptime() + PollPolicy::hotWindow;
    restartTimer();
    Q_EMIT guideRequirementChanged();
}

void ReadinessStore::advance()
{
    setStep(OnboardingFlow::next(m_step, m_readiness));
}

void ReadinessStore::goBack()
{
    if (const std::optional<OnboardingStep> before = OnboardingFlow::previous(m_step))
        setStep(*before);
}

SkipOutcome ReadinessStore::skip()
{
    const SkipOutcome outcome = OnboardingFlow::skipOutcome(m_step, m_readiness);
    if (outcome.kind == SkipOutcome::Kind::advance)
        setStep(outcome.step);
    return outcome;
}

} // namespace Quillora

#include "moc_ReadinessStore.cpp"
