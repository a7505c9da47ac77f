#pragma once

#include "Onboarding/OnboardingProgress.h"
#include "Onboarding/Readiness.h"

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <map>
#include <memory>

namespace Quillora {

class Clock;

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

    void save();

Q_SIGNALS:
    void readinessChanged();
    void checkingChanged();

private:
    void apply(std::uint64_t sequence, const Readiness &fresh);

    std::shared_ptr<ReadinessProbe> m_probe;
    OnboardingProgressFile m_file;
    std::shared_ptr<Clock> m_clock;
    Readiness m_readiness = Readiness::unknown();
    OnboardingProgress m_progress;
    bool m_isBundleSane;
    bool m_isChecking = false;
    std::uint64_t m_nextSequence = 0;
    std::map<Requirement, std::uint64_t> m_appliedSequence;
};

} // namespace Quillora
