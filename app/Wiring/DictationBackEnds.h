#pragma once

#include "Base/Environment.h"
#include "Onboarding/OnboardingCopy.h"
#include "Pipeline/DictationController.h"
#include "Polish/ProviderSelection.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace Quillora {

class AppContext;
struct LanguagesModelEnvironment;

namespace Wiring {

// Who transcribes and polishes each dictation, chosen once at start.
struct DictationBackEnds {
    DictationController::TranscriberFactory transcriber;
    // None when polishing is off.
    std::optional<DictationController::PolisherFactory> polisher;
    // The recogniser on this machine transcribes.
    bool usesOnDeviceSpeech = false;
    // A dictation talks to the service, so it needs an account.
    bool usesService = false;
    // Where what the user says goes, for the onboarding texts.
    OnboardingProviders onboardingProviders;
};

// What a context asks for beyond the environment's choice.
struct BackEndRequest {
    // The context's own transcriber; the chosen provider's when empty.
    DictationController::TranscriberFactory transcriber;
    // The context's own polisher; the service's when none and `polishWithService` holds.
    std::optional<DictationController::PolisherFactory> polisher;
    bool polishWithService = true;
};

// The back ends of `context`: each dictation's transcriber and polisher are made when it starts
// and read the context's coordinator and words then.
DictationBackEnds chooseDictationBackEnds(AppContext &context, const ResolvedProviders &providers,
                                          BackEndRequest request);

// The spoken languages offered are what the transcriber hears: a service's own list, or, for the
// recogniser on this machine (or a transcriber the context was given), what its models offer.
void hearWithBackEnd(LanguagesModelEnvironment &languages, const ResolvedProviders &providers,
                     bool givenTranscriber);

// The context a dictation polishes with: the coordinator's session, or a plain one without it.
PolishContext sessionContext(const AppContext &context);

// The first diagnostics line of a run: which back ends transcribe and polish, and their keys.
QString launchLine(const ResolvedProviders &providers, const Environment &environment,
                   const QUrl &serviceURL);

} // namespace Wiring
} // namespace Quillora
