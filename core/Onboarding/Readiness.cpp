/*
 * Answers questions about a snapshot of requirement statuses and fills such a snapshot from a
 * probe. The lists of problems all come from one filtered and sorted pass, so they share their
 * order, and the headline speaks for the first entry. A snapshot is changed by copying: the caller
 * gets a new one and the old stays as it was. Gathering starts one coroutine per listed
 * requirement, lets them write into a shared map, and builds the snapshot once the last has
 * finished.
 */
#include "Onboarding/Readiness.h"

#include "Onboarding/RequirementCopy.h"

#include <algorithm>
#include <memory>

namespace Quillora {

Readiness Readiness::unknown()
{
    std::map<Requirement, RequirementStatus> all;
    for (Requirement r : allRequirements)
        all[r] = RequirementStatus::unknown();
    return Readiness(std::move(all));
}

RequirementStatus Readiness::operator[](Requirement requirement) const
{
    const auto it = m_statuses.find(requirement);
    return it == m_statuses.end() ? RequirementStatus::unknown() : it->second;
}

bool Readiness::isFullyReady() const
{
    return std::all_of(customerFacingRequirements.begin(), customerFacingRequirements.end(),
                       [&](Requirement r) { return (*this)[r].isGranted(); });
}

// Accessibility and input monitoring do not count here: with both denied and these three granted,
// the answer is still true, while degraded() may list the two.
bool Readiness::canDictateAtAll() const
{
    return (*this)[Requirement::microphone].isGranted()
        && (*this)[Requirement::speechRecognition].isGranted()
        && (*this)[Requirement::speechModel].isGranted();
}

std::vector<Requirement> Readiness::issues(Severity threshold) const
{
    std::vector<Requirement> kept;
    for (Requirement r : customerFacingRequirements) {
        if (requirementSeverity(r) < threshold)
            continue;
        // Looked up directly rather than through operator[], so a requirement without an entry is
        // passed over instead of being read as unknown.
        const auto it = m_statuses.find(r);
        if (it != m_statuses.end() && it->second.needsAttention())
            kept.push_back(r);
    }
    // Stable, so requirements of equal severity keep their order in customerFacingRequirements;
    // that order decides which of them mostUrgent() returns.
    std::stable_sort(kept.begin(), kept.end(), [](Requirement a, Requirement b) {
        return requirementSeverity(a) > requirementSeverity(b);
    });
    return kept;
}

std::vector<Requirement> Readiness::problems() const
{
    return issues(Severity::optional);
}
std::vector<Requirement> Readiness::blocking() const
{
    return issues(Severity::required);
}

std::vector<Requirement> Readiness::degraded() const
{
    std::vector<Requirement> out;
    for (Requirement r : issues(Severity::degrades)) {
        if (r == Requirement::accessibility || r == Requirement::inputMonitoring)
            out.push_back(r);
    }
    return out;
}

std::optional<Requirement> Readiness::mostUrgent() const
{
    const auto list = problems();
    if (list.empty())
        return std::nullopt;
    return list.front();
}

std::optional<QString> Readiness::headline() const
{
    const auto urgent = mostUrgent();
    if (!urgent)
        return std::nullopt;
    return RequirementCopy::headline(*urgent, (*this)[*urgent]);
}

Readiness Readiness::setting(Requirement requirement, RequirementStatus status) const
{
    Readiness copy = *this;
    copy.m_statuses[requirement] = std::move(status);
    return copy;
}

// A requirement missing from `other` keeps our status, which lets the store apply a probe of only
// a few requirements.
Readiness Readiness::merging(const Readiness &other) const
{
    Readiness copy = *this;
    for (const auto &[r, s] : other.m_statuses)
        copy.m_statuses[r] = s;
    return copy;
}

ReadinessProbe::~ReadinessProbe() = default;

namespace {

struct Gathering {
    std::map<Requirement, RequirementStatus> statuses;
};

// Shares ownership of the map, but holds the probe by plain pointer: the caller must keep the
// probe alive until the task ends.
QCoro::Task<> askOne(ReadinessProbe *probe, Requirement requirement,
                     std::shared_ptr<Gathering> gathering)
{
    RequirementStatus status = co_await probe->status(requirement);
    // Written on completion, so a requirement asked twice keeps its last answer.
    gathering->statuses[requirement] = std::move(status);
}

} // namespace

QCoro::Task<Readiness> ReadinessProbe::readiness(QList<Requirement> requirements)
{
    auto gathering = std::make_shared<Gathering>();
    std::vector<QCoro::Task<>> children;
    children.reserve(requirements.size());
    // A QCoro task starts when it is called, so every question is under way before the first await
    // below.
    for (Requirement r : requirements)
        children.push_back(askOne(this, r, gathering));
    for (auto &child : children)
        co_await std::move(child);
    co_return Readiness(gathering->statuses);
}

std::unique_ptr<FakeReadinessProbe> FakeReadinessProbe::allGranted()
{
    std::map<Requirement, RequirementStatus> all;
    for (Requirement r : allRequirements)
        all[r] = RequirementStatus::granted();
    return std::make_unique<FakeReadinessProbe>(std::move(all));
}

// Each call is recorded, repeats included.
QCoro::Task<RequirementStatus> FakeReadinessProbe::status(Requirement requirement)
{
    m_queries.append(requirement);
    const auto it = m_statuses.find(requirement);
    co_return it == m_statuses.end() ? RequirementStatus::notDetermined() : it->second;
}

} // namespace Quillora

#include "moc_Readiness.cpp"
