/*
 * Decides who transcribes and who polishes, and hands the result out as factories. The choice is
 * made once from the resolved providers and the context's request, where a transcriber or polisher
 * given by the context wins over the provider's. The factories then run for each dictation and
 * read its language, words and style from the session request. The same provider choice also
 * decides which spoken languages are offered and what the launch line reports.
 */
#include "app/Wiring/DictationBackEnds.h"

#include "Language/LanguagesModel.h"
#include "Polish/QuilloraPolisher.h"
#include "Polish/RawCleanupPolisher.h"
#include "Service/QuilloraSession.h"
#include "app/Engines/Speech/BackEndLanguages.h"
#include "app/Engines/Speech/OnDeviceTranscriber.h"
#include "app/Engines/Speech/RecognizerModels.h"
#include "Style/StyleResolver.h"
#include "Transcription/AssemblyAITranscriber.h"
#include "Transcription/QuilloraTranscriber.h"
#include "Transcription/TranscriptionSocket.h"
#include "Words/WordList.h"

using namespace Qt::StringLiterals;

namespace Quillora::Wiring {

namespace {

// "QUILLORA_NO_STREAM" set to 1, true or yes (in any case, not trimmed) turns the socket off.
bool streamingDisabled(const Environment &environment)
{
    // An unset variable becomes an empty string, which matches none of the three words, so
    // streaming stays on. "TRUE" turns it off; "true " with a trailing space does not.
    const QString value = environment.value(u"QUILLORA_NO_STREAM"_s).value_or(QString()).toLower();
    return value == u"1"_s || value == u"true"_s || value == u"yes"_s;
}

// Polishing is off: the words go in as they were heard.
class NoPolishing final : public Polishers {
public:
    bool polishes() const override { return false; }
    std::shared_ptr<PolishService> forSession(const SessionRequest &) const override
    {
        // Null is the answer here, so callers ask polishes() or check the result before using it.
        return nullptr;
    }
};

// The polisher the context was given, whatever the style.
class GivenPolishing final : public Polishers {
public:
    explicit GivenPolishing(DictationController::PolisherFactory make)
        : m_make(std::move(make))
    {
    }
    bool polishes() const override { return true; }
    std::shared_ptr<PolishService> forSession(const SessionRequest &request) const override
    {
        return m_make(request);
    }

private:
    DictationController::PolisherFactory m_make;
};

// The service polishes; the register "off" asks for no model at all, only the raw clean-up.
class ServicePolishing final : public Polishers {
public:
    ServicePolishing(QuilloraSession &session, QNetworkAccessManager &network)
        : m_session(session)
        , m_network(network)
    {
    }
    bool polishes() const override { return true; }
    std::shared_ptr<PolishService> forSession(const SessionRequest &request) const override
    {
        // Checked for each request, so a changed style takes effect at the next dictation without
        // choosing the back ends again.
        if (!runsModel(request.style.style))
            return std::make_shared<RawCleanupPolisher>();
        return std::make_shared<QuilloraPolisher>(&m_session, m_session.baseURL(), &m_network);
    }

private:
    QuilloraSession &m_session;
    QNetworkAccessManager &m_network;
};

// Whether a provider's key is there, and whether the chosen provider uses it.
QString keyState(bool present, bool used)
{
    // A key that is absent but needed stands out in capitals: with AssemblyAI chosen and no key
    // the result is "MISSING", while with another provider chosen it is "absent (unused)".
    if (present)
        return used ? u"present"_s : u"present (unused)"_s;
    return used ? u"MISSING"_s : u"absent (unused)"_s;
}

// The language code of the dictation that is starting, for the service.
std::optional<QString> languageCode(const SessionRequest &request)
{
    const QString code = request.language().languageCode();
    // An empty code becomes none, so that the transcriber is told no language instead of an empty
    // one.
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

// The recogniser on this machine listens in the dictation's language and expects the snippet
// triggers first, then the vocabulary, and applies the corrections to what it hears.
std::shared_ptr<TranscriptionService> makeOnDeviceTranscriber(const BackEndOwners &owners,
                                                              const SessionRequest &request)
{
    OnDeviceTranscriber::Configuration configuration;
    configuration.language = request.language();
    // The list is capped at the transcriber's maximum, so the order matters: what comes first is
    // what survives the cap.
    configuration.contextualStrings = request.words.contextualStrings(
        request.snippetTriggers, OnDeviceTranscriber::maximumContextualStrings);
    configuration.corrections = request.words.corrections;
    const Platform &platform = owners.platform;
    return std::make_shared<OnDeviceTranscriber>(
        std::move(configuration),
        OnDeviceTranscriber::Parts { platform.speech, platform.permissions, owners.speechAssets,
                                     owners.clock });
}

// Returns a factory, not a transcriber. The lambdas copy `owners`, which shares the clock and the
// speech assets but only refers to the session, network, environment and platform; those four must
// outlive the returned factory.
DictationController::TranscriberFactory providerTranscriber(const BackEndOwners &owners,
                                                            TranscriptionProvider provider)
{
    switch (provider) {
    case TranscriptionProvider::onDevice:
        return [owners](const SessionRequest &request) {
            return makeOnDeviceTranscriber(owners, request);
        };
    case TranscriptionProvider::assemblyAI:
        // The key is read here, once, and captured; a later change of the environment does not
        // reach the factory. An unset variable is passed on as an empty key.
        return [key = owners.environment.value(u"ASSEMBLYAI_API_KEY"_s).value_or(QString())](
                   const SessionRequest &) -> std::shared_ptr<TranscriptionService> {
            return std::make_shared<AssemblyAITranscriber>(key);
        };
    case TranscriptionProvider::quillora:
        break;
    }
    // The quillora case breaks out of the switch to reach this, which also gives every path
    // through the function a factory to return.
    return [owners](const SessionRequest &request) -> std::shared_ptr<TranscriptionService> {
        QuilloraSession *session = &owners.session;
        // Address and language are fixed as the dictation starts, so a socket opened later uses
        // the same values as the transcriber itself.
        const QUrl base = session->baseURL();
        const std::optional<QString> language = languageCode(request);
        // Without streaming the whole recording is uploaded when the dictation ends.
        QuilloraTranscriber::SocketFactory socketFactory;
        // Asked at each dictation. When streaming is disabled the socket factory stays empty,
        // which is how the transcriber is told to do without one.
        if (!streamingDisabled(owners.environment)) {
            socketFactory = [session, base, language]() -> std::shared_ptr<TranscriptionSocket> {
                return std::make_shared<WebTranscriptionSocket>(session, base, language);
            };
        }
        return std::make_shared<QuilloraTranscriber>(session, base, language, &owners.network,
                                                     socketFactory, owners.clock);
    };
}

} // namespace

DictationBackEnds chooseDictationBackEnds(const BackEndOwners &owners,
                                          const ResolvedProviders &providers,
                                          BackEndRequest request)
{
    DictationBackEnds backEnds;
    // Must be taken before the next line moves the transcriber out, because a moved-from function
    // no longer tells whether one was given.
    const bool givenTranscriber = bool(request.transcriber);
    backEnds.transcriber = std::move(request.transcriber);
    backEnds.usesOnDeviceSpeech = hearsOnThisComputer(providers, givenTranscriber);
    if (!backEnds.transcriber)
        backEnds.transcriber = providerTranscriber(owners, providers.transcription);
    // A context that neither transcribes nor polishes through the service needs no account.
    // "none" asks for the raw words only: no polisher at all, as the launch line says.
    const bool polishesWithService
        = request.polishWithService && providers.polish != PolishProvider::none;
    // Either half is enough. Hearing on this machine with service polishing still gives true;
    // hearing on this machine with polishing set to none, or with the context's own polisher,
    // gives false.
    backEnds.usesService
        = (!givenTranscriber && providers.transcription == TranscriptionProvider::quillora)
        || (!request.polisher && polishesWithService);
    backEnds.onboardingProviders.hearing = backEnds.usesOnDeviceSpeech
        ? OnboardingProviders::Hearing::onThisComputer
        : providers.transcription == TranscriptionProvider::assemblyAI
        ? OnboardingProviders::Hearing::assemblyAI
        : OnboardingProviders::Hearing::quillora;
    backEnds.onboardingProviders.polishing = polishesWithService || request.polisher
        ? OnboardingProviders::Polishing::quillora
        : OnboardingProviders::Polishing::off;
    if (request.polisher) {
        // Copies the factory before the next line moves it; swapped, the polishers would be built
        // from a moved-from function.
        backEnds.polishers = std::make_shared<GivenPolishing>(*request.polisher);
        backEnds.polisher = std::move(request.polisher);
    } else if (polishesWithService) {
        backEnds.polishers = std::make_shared<ServicePolishing>(owners.session, owners.network);
        // The lambda shares ownership of the polishers, so it stays usable after this struct is
        // gone, and both fields answer from one object.
        backEnds.polisher = [polishers = backEnds.polishers](const SessionRequest &request) {
            return polishers->forSession(request);
        };
    } else {
        // The `polisher` field stays none, yet `polishers` is still set, so a reader can ask
        // polishes() without a null check.
        backEnds.polishers = std::make_shared<NoPolishing>();
    }
    return backEnds;
}

bool hearsOnThisComputer(const ResolvedProviders &providers, bool givenTranscriber)
{
    // A context's own transcriber makes this false even when onDevice was chosen.
    return !givenTranscriber && providers.transcription == TranscriptionProvider::onDevice;
}

void hearWithBackEnd(LanguagesModelEnvironment &languages, const ResolvedProviders &providers,
                     bool givenTranscriber)
{
    // Returning early leaves the environment's speech and tags exactly as the caller filled them.
    if (givenTranscriber || providers.transcription == TranscriptionProvider::onDevice)
        return;
    // Both fields below share this one list, and the closure keeps it alive as long as the tags
    // can be asked for.
    auto heard
        = std::make_shared<BackEndLanguages>(BackEndLanguages::heardBy(providers.transcription));
    languages.speech = heard;
    languages.supportedTags = [heard] { return heard->supportedTags(); };
}

QString launchLine(const ResolvedProviders &providers, const Environment &environment,
                   const QUrl &serviceURL)
{
    // Only whether a key is non-empty is kept, so its text never enters the line.
    const bool assemblyKey
        = !environment.value(u"ASSEMBLYAI_API_KEY"_s).value_or(QString()).isEmpty();
    const bool anthropicKey
        = !environment.value(u"ANTHROPIC_API_KEY"_s).value_or(QString()).isEmpty();
    QString line = u"launch · STT "_s + toString(providers.transcription) + u" · polish "_s
        + toString(providers.polish);
    if (providers.polish == PolishProvider::none)
        line += u" (raw insert only)"_s;
    line += u" · AssemblyAI key "_s
        + keyState(assemblyKey, providers.transcription == TranscriptionProvider::assemblyAI);
    line += u" · Anthropic key "_s
        + keyState(anthropicKey, providers.polish == PolishProvider::anthropic);
    if (providers.polish == PolishProvider::quillora)
        line += u" · Quillora "_s + serviceURL.toString();
    return line;
}

} // namespace Quillora::Wiring
