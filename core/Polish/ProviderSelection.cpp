/*
 * Maps the transcription and polish providers to and from their names and chooses them from
 * environment variables. One name table per enum serves both directions, and the environment
 * readers compare against the same names through toString(), so a renamed entry changes what is
 * printed, parsed and accepted together. Readers report a missing or unknown value as nullopt, and
 * the fallback is applied one level up, in resolve() and effective().
 */
#include "Polish/ProviderSelection.h"

#include "Base/EnumNames.h"
#include "Base/Text.h"

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

constexpr auto kTranscriptionProviderNames = enumNames<TranscriptionProvider>({
    { TranscriptionProvider::onDevice, u"onDevice" },
    { TranscriptionProvider::assemblyAI, u"assemblyAI" },
    { TranscriptionProvider::quillora, u"quillora" },
});
// A name used twice would make the way back from text ambiguous, so a duplicate stops the build.
static_assert(kTranscriptionProviderNames.isOneToOne());

} // namespace

QString toString(TranscriptionProvider value)
{
    return kTranscriptionProviderNames.name(value);
}

namespace {

constexpr auto kPolishProviderNames = enumNames<PolishProvider>({
    { PolishProvider::ollama, u"ollama" },
    { PolishProvider::anthropic, u"anthropic" },
    { PolishProvider::quillora, u"quillora" },
    { PolishProvider::none, u"none" },
});
static_assert(kPolishProviderNames.isOneToOne());

} // namespace

QString toString(PolishProvider value)
{
    return kPolishProviderNames.name(value);
}

std::optional<TranscriptionProvider> transcriptionProviderFromString(const QString &raw)
{
    return kTranscriptionProviderNames.value(raw);
}

std::optional<PolishProvider> polishProviderFromString(const QString &raw)
{
    return kPolishProviderNames.value(raw);
}

bool isLocal(TranscriptionProvider value)
{
    return value == TranscriptionProvider::onDevice;
}

// `none` gives false as well: only the polisher that runs on this machine counts as local.
bool isLocal(PolishProvider value)
{
    return value == PolishProvider::ollama;
}

// The on-device recogniser and the service give nullopt, as neither is reached with a key from the
// environment.
std::optional<QString> apiKeyVariable(TranscriptionProvider value)
{
    if (value == TranscriptionProvider::assemblyAI)
        return u"ASSEMBLYAI_API_KEY"_s;
    return std::nullopt;
}

std::optional<QString> apiKeyVariable(PolishProvider value)
{
    if (value == PolishProvider::anthropic)
        return u"ANTHROPIC_API_KEY"_s;
    return std::nullopt;
}

namespace {

// Environment values are matched whole, ignoring case and surrounding white space; no prefix or
// abbreviation is accepted.
template<typename Provider, size_t N>
std::optional<Provider> readProvider(const Environment &environment, const QString &variable,
                                     const std::array<Provider, N> &cases,
                                     std::initializer_list<std::pair<QStringView, Provider>> others)
{
    const std::optional<QString> value = environment.value(variable);
    if (!value)
        return std::nullopt;
    // Both sides of the comparison are lowercased, so " Ollama " becomes "ollama" and matches.
    const QString wanted = Text::lowercased(Text::trimWhitespaceAndNewlines(*value));
    // A variable that is set but blank counts as not set.
    if (wanted.isEmpty())
        return std::nullopt;
    for (Provider provider : cases) {
        if (Text::lowercased(toString(provider)) == wanted)
            return provider;
    }
    // Extra spellings come after the raw names, so an alias can't override a provider's own name.
    for (const auto &[name, provider] : others) {
        if (Text::lowercased(name.toString()) == wanted)
            return provider;
    }
    return std::nullopt;
}

// "AppleOnDevice" is lowercased to "appleondevice", matches none of the raw names and is then
// found among the aliases, giving onDevice.
std::optional<TranscriptionProvider> readTranscription(const Environment &environment)
{
    return readProvider(environment, ProviderSelection::transcriptionVariable,
                        TranscriptionProviders::allCases,
                        { { u"appleOnDevice", TranscriptionProvider::onDevice } });
}

// A value of "none" is a recognised choice and comes back as PolishProvider::none, which differs
// from nullopt: the callers' fallbacks don't replace it.
std::optional<PolishProvider> readPolish(const Environment &environment)
{
    return readProvider(environment, ProviderSelection::polishVariable, PolishProviders::allCases,
                        {});
}

} // namespace

namespace ProviderSelection {

ResolvedProviders resolve(const Environment &environment)
{
    return ResolvedProviders {
        readTranscription(environment).value_or(defaultTranscription),
        readPolish(environment).value_or(defaultPolish),
    };
}

std::optional<PolishProvider> resolvePolish(const Environment &environment)
{
    return readPolish(environment);
}

} // namespace ProviderSelection

namespace PolishRouting {

// With QUILLORA_POLISH=ollama a development build gets ollama and a release build gets quillora,
// because the release path returns before the environment is read.
PolishProvider effective(const Environment &environment, bool isDevelopmentBuild)
{
    if (!isDevelopmentBuild)
        return PolishProvider::quillora;
    return ProviderSelection::resolvePolish(environment).value_or(PolishProvider::quillora);
}

} // namespace PolishRouting

} // namespace Quillora
