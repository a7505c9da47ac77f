#pragma once

#include "Onboarding/OnboardingFlow.h"
#include "Storage/JsonFileStore.h"

#include <QtCore/QByteArray>

#include <set>

namespace Quillora {

// What onboarding has achieved and a few settings flags, kept in "onboarding.json".
struct OnboardingProgress {
    static inline const QString fileName = QStringLiteral("onboarding.json");

    bool hasCompletedOnboarding = false;
    std::optional<OnboardingStep> resumeStep;
    std::set<Requirement> grantedOnce;
    std::set<Requirement> brokenGrants;
    std::int64_t staleGrantCount = 0;
    QString dictateKeyName = QStringLiteral("rightOption");
    QString editKeyName = QStringLiteral("rightControl");
    bool launchAtLogin = false;
    bool showsDock = true;
    bool formatsStructure = true;

    // Missing, empty or undecodable bytes give the default progress; never fails.
    static OnboardingProgress decoded(const std::optional<QByteArray> &data);
    // Like decoded(), but nullopt when present bytes do not decode.
    static std::optional<OnboardingProgress> decodedStrictly(const QByteArray &data);
    // Pretty-printed, keys sorted; "resumeStep" left out when none.
    QByteArray encoded() const;

    // A once-granted requirement that now reads denied is a stale grant.
    Readiness adjusted(const Readiness &readiness) const;
    RequirementStatus adjusted(const RequirementStatus &status, Requirement requirement) const;
    // Onboarding from the start: everything back to its default but the two key names.
    OnboardingProgress reset() const;
    // Records grants and stale grants; true when anything changed.
    bool observe(const Readiness &readiness);

    friend bool operator==(const OnboardingProgress &, const OnboardingProgress &) = default;
};

// Reads and writes "onboarding.json" in the per-user data folder. A file that exists but does not
// decode is not overwritten silently: the next save keeps it aside as "onboarding.json.unreadable".
class OnboardingProgressFile {
public:
    // `folder` is the per-user data folder (a temporary one in tests).
    explicit OnboardingProgressFile(QString folder);

    QString path() const { return m_file.path(); }
    // The stored progress, or the default one; remembers whether the file was unreadable.
    OnboardingProgress load();
    // Never fails to the caller: a failed write leaves the previous file in place. True when
    // written.
    bool save(const OnboardingProgress &progress);

private:
    JsonFileStore m_file;
};

} // namespace Quillora
