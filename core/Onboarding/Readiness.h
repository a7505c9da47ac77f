#pragma once

#include "Onboarding/Requirement.h"

#include <QtCore/QList>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <vector>

namespace Quillora {

// A snapshot of requirement statuses and the questions the rest of the system asks of it.
class Readiness {
public:
    Readiness() = default;
    explicit Readiness(std::map<Requirement, RequirementStatus> statuses)
        : m_statuses(std::move(statuses))
    {
    }
    // All six requirements, each unknown.
    static Readiness unknown();

    const std::map<Requirement, RequirementStatus> &statuses() const { return m_statuses; }
    // The entry, or unknown.
    RequirementStatus operator[](Requirement requirement) const;

    bool isFullyReady() const;
    bool canDictateAtAll() const;
    std::vector<Requirement> problems() const;
    std::vector<Requirement> blocking() const;
    std::vector<Requirement> degraded() const;
    std::optional<Requirement> mostUrgent() const;
    std::optional<QString> headline() const;

    Readiness setting(Requirement requirement, RequirementStatus status) const;
    // Entries of `other` laid over ours.
    Readiness merging(const Readiness &other) const;

    friend bool operator==(const Readiness &, const Readiness &) = default;

private:
    std::vector<Requirement> issues(Severity threshold) const;
    std::map<Requirement, RequirementStatus> m_statuses;
};

// Checks that a permission the desktop reports as on really takes effect. Either may be empty (not
// installed); both must be safe to call from any thread.
struct FunctionalChecks {
    // The keyboard event tap is alive; answers at once.
    std::function<bool()> isTapLive;
    // The microphone is delivering live audio.
    std::function<QCoro::Task<bool>()> hasLiveAudio;
};

// Answers one requirement at a time; trouble is a status, never an exception.
class ReadinessProbe {
public:
    virtual ~ReadinessProbe();
    virtual QCoro::Task<RequirementStatus> status(Requirement requirement) = 0;
    // Replaces the working checks; a probe that uses none ignores them.
    virtual void setFunctionalChecks(FunctionalChecks checks) { (void)checks; }

    // Asks about every listed requirement at once and gathers the answers; a requirement listed
    // twice keeps the answer that completed last.
    QCoro::Task<Readiness> readiness(QList<Requirement> requirements);
};

// Answers from a table; a requirement without an entry is notDetermined.
class FakeReadinessProbe final : public ReadinessProbe {
public:
    explicit FakeReadinessProbe(std::map<Requirement, RequirementStatus> statuses = {})
        : m_statuses(std::move(statuses))
    {
    }
    static std::unique_ptr<FakeReadinessProbe> allGranted();

    void set(Requirement requirement, RequirementStatus status)
    {
        m_statuses[requirement] = std::move(status);
    }
    QCoro::Task<RequirementStatus> status(Requirement requirement) override;
    const QList<Requirement> &queries() const { return m_queries; }

private:
    std::map<Requirement, RequirementStatus> m_statuses;
    QList<Requirement> m_queries;
};

} // namespace Quillora
