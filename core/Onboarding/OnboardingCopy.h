#pragma once

#include "Onboarding/OnboardingFlow.h"

#include <QtCore/QStringList>

#include <optional>

namespace Quillora {

// The texts of one onboarding screen.
struct StepCopy {
    QString header;
    QString body;
    QString primary;
    std::optional<QString> secondary;
    std::optional<QString> footnote;

    friend bool operator==(const StepCopy &, const StepCopy &) = default;
};

// Where what the user says goes, as the providers chosen at launch decide it. The onboarding
// texts promise only what holds for these: audio heard by a service is not "never uploaded".
struct OnboardingProviders {
    enum class Hearing { onThisComputer, quillora, assemblyAI };
    enum class Polishing { quillora, onThisComputer, anthropic, off };
    Hearing hearing = Hearing::quillora;
    Polishing polishing = Polishing::quillora;
    // The model that polishes on this computer.
    QString polishModelName;

    friend bool operator==(const OnboardingProviders &, const OnboardingProviders &) = default;
};

// Every onboarding text that depends on the step, the readiness, the providers or the practice
// run, in fixed English.
namespace OnboardingCopy {
// `keyName` is used by `tryIt` only; `installFolder` by `blocked` only.
StepCopy copy(OnboardingStep step, const QString &keyName, const OnboardingProviders &providers,
              const QString &installFolder = {});
// What works, said at the end of onboarding. A requirement counts only when its status is
// exactly granted; the notes line shows only when the practice text was written to a note
// (`firstCaptureTime`), and the history line only while history is kept.
QStringList receipt(const Readiness &readiness, const QString &keyName,
                    const OnboardingProviders &providers,
                    const std::optional<QString> &firstCaptureTime, bool keepsHistory);
// The practice screen's hint about the key; none once a dictation's result came, whatever went
// wrong before it.
std::optional<QString> practiceHint(int attempts, double secondsWaited,
                                    const std::optional<QString> &diagnosis, bool hasResult);
} // namespace OnboardingCopy

} // namespace Quillora
