#pragma once

#include "Base/Clock.h"
#include "Base/Environment.h"
#include "Platform.h"
#include "app/Engines/Coordinator/Polishers.h"
#include "Onboarding/OnboardingCopy.h"
#include "Pipeline/DictationController.h"
#include "Polish/ProviderSelection.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace Quillora {

class QuilloraSession;
class SpeechAssetCatalog;
struct LanguagesModelEnvironment;

namespace Wiring {

// Who transcribes and polishes each dictation, chosen once at start.
struct DictationBackEnds {
    DictationController::TranscriberFactory transcriber;
    // Each dictation's polisher, for the style it asks for; none when polishing is off.
    std::optional<DictationController::PolisherFactory> polisher;
    // Who polishes, for a request made outside a dictation (a kept recording tried again), or
    // that nobody does.
    std::shared_ptr<const Polishers> polishers;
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

// What the back ends talk through. What a dictation asks of them (its language, style, context
// and words) comes with it, in its `SessionRequest`.
struct BackEndOwners {
    QuilloraSession &session;
    QNetworkAccessManager &network;
    const Environment &environment;
    std::shared_ptr<Clock> clock;
    const Platform &platform;
    std::shared_ptr<SpeechAssetCatalog> speechAssets;
};

// The back ends: each dictation's transcriber and polisher are made when it starts, for the
// request it was begun with.
DictationBackEnds chooseDictationBackEnds(const BackEndOwners &owners,
                                          const ResolvedProviders &providers,
                                          BackEndRequest request);

// Whether the recogniser on this machine hears: it was chosen, and the context was given no
// transcriber of its own.
bool hearsOnThisComputer(const ResolvedProviders &providers, bool givenTranscriber);

// The spoken languages offered are what the transcriber hears: a service's own list, or, for the
// recogniser on this machine (or a transcriber the context was given), what its models offer.
void hearWithBackEnd(LanguagesModelEnvironment &languages, const ResolvedProviders &providers,
                     bool givenTranscriber);

// The first diagnostics line of a run: which back ends transcribe and polish, and their keys.
QString launchLine(const ResolvedProviders &providers, const Environment &environment,
                   const QUrl &serviceURL);

} // namespace Wiring
} // namespace Quillora
