#pragma once

#include "Onboarding/Requirement.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <set>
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

// Answers one requirement at a time; trouble is a status, never an exception. Where the desktop
// tells when something behind a requirement changes (a microphone plugged in), the probe passes
// that on, so the requirement is asked again then instead of on a timer.
class ReadinessProbe : public QObject {
    Q_OBJECT

public:
    ~ReadinessProbe() override;
    virtual QCoro::Task<RequirementStatus> status(Requirement requirement) = 0;
    // Replaces the working checks; a probe that uses none ignores them.
    virtual void setFunctionalChecks(FunctionalChecks checks) { (void)checks; }
    // Whether a change of `requirement` is announced through statusMayHaveChanged right now. One
    // that is not must be asked again to be seen changing.
    virtual bool announcesChanges(Requirement requirement) const
    {
        (void)requirement;
        return false;
    }

    // Asks about every listed requirement at once and gathers the answers; a requirement listed
    // twice keeps the answer that completed last.
    QCoro::Task<Readiness> readiness(QList<Requirement> requirements);

Q_SIGNALS:
    // What `requirement` reads may have changed, or whether its changes are announced did.
    void statusMayHaveChanged(Quillora::Requirement requirement);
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

    bool announcesChanges(Requirement requirement) const override
    {
        return m_announced.count(requirement) > 0;
    }
    // From now on changes of `requirement` are announced (or no longer are); the store hears it.
    void setAnnounces(Requirement requirement, bool announces)
    {
        if (announces)
            m_announced.insert(requirement);
        else
            m_announced.erase(requirement);
        Q_EMIT statusMayHaveChanged(requirement);
    }
    // The desktop says `requirement` changed: its new status, announced.
    void announce(Requirement requirement, RequirementStatus status)
    {
        set(requirement, std::move(status));
        Q_EMIT statusMayHaveChanged(requirement);
    }

private:
    std::map<Requirement, RequirementStatus> m_statuses;
    QList<Requirement> m_queries;
    std::set<Requirement> m_announced;
};

} // namespace Quillora
