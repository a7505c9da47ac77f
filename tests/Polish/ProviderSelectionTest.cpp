/*
 * Checks how environment variables choose the transcription and polish providers, and how provider
 * values turn into strings and back. Tables of variables go through ProviderSelection::resolve,
 * which fills in the quillora provider where no known name is given, while resolvePolish reports
 * that gap as nullopt. PolishRouting::effective is checked with its flag on and off, since the
 * flag decides whether the variable counts. The last test covers the exact raw strings, the local
 * flags and the API key variables.
 */
#include "Polish/ProviderSelection.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(ProviderSelection, ResolveFromEnvironment)
{
    // Each row gives the full environment and both expected providers, so a row that sets one
    // variable also shows that the other provider keeps its default. Values are trimmed and
    // compared without case: " assemblyAI\n" and "ASSEMBLYAI" both give assemblyAI. Variable names
    // are matched exactly, so "quillora_stt" sets nothing.
    const struct {
        const char *name;
        QHash<QString, QString> variables;
        ResolvedProviders expected;
    } cases[] = {
        { "nothing set", {}, { TranscriptionProvider::quillora, PolishProvider::quillora } },
        { "padded stt",
          { { u"QUILLORA_STT"_s, u" assemblyAI\n"_s } },
          { TranscriptionProvider::assemblyAI, PolishProvider::quillora } },
        { "stt in capitals",
          { { u"QUILLORA_STT"_s, u"ASSEMBLYAI"_s } },
          { TranscriptionProvider::assemblyAI, PolishProvider::quillora } },
        { "two words are not a name",
          { { u"QUILLORA_STT"_s, u"assembly ai"_s } },
          { TranscriptionProvider::quillora, PolishProvider::quillora } },
        { "no prefix match",
          { { u"QUILLORA_STT"_s, u"apple"_s } },
          { TranscriptionProvider::quillora, PolishProvider::quillora } },
        { "on-device",
          { { u"QUILLORA_STT"_s, u"onDevice"_s } },
          { TranscriptionProvider::onDevice, PolishProvider::quillora } },
        { "on-device by its earlier name",
          { { u"QUILLORA_STT"_s, u"appleondevice"_s } },
          { TranscriptionProvider::onDevice, PolishProvider::quillora } },
        // The polisher is named by its own names only: another spelling means the service.
        { "no other name for the local polisher",
          { { u"QUILLORA_POLISH"_s, u"onDevice"_s } },
          { TranscriptionProvider::quillora, PolishProvider::quillora } },
        { "nor a local-sounding one",
          { { u"QUILLORA_POLISH"_s, u"local"_s } },
          { TranscriptionProvider::quillora, PolishProvider::quillora } },
        { "on-device is no prefix either",
          { { u"QUILLORA_STT"_s, u"device"_s } },
          { TranscriptionProvider::quillora, PolishProvider::quillora } },
        { "polish none",
          { { u"QUILLORA_POLISH"_s, u"NONE"_s } },
          { TranscriptionProvider::quillora, PolishProvider::none } },
        { "polish off",
          { { u"QUILLORA_POLISH"_s, u"off"_s } },
          { TranscriptionProvider::quillora, PolishProvider::quillora } },
        { "polish empty",
          { { u"QUILLORA_POLISH"_s, u""_s } },
          { TranscriptionProvider::quillora, PolishProvider::quillora } },
        { "polish spaces",
          { { u"QUILLORA_POLISH"_s, u"   "_s } },
          { TranscriptionProvider::quillora, PolishProvider::quillora } },
        { "polish ollama",
          { { u"QUILLORA_POLISH"_s, u"Ollama"_s } },
          { TranscriptionProvider::quillora, PolishProvider::ollama } },
        { "names are exact",
          { { u"quillora_stt"_s, u"assemblyAI"_s }, { u"Quillora_Polish"_s, u"none"_s } },
          { TranscriptionProvider::quillora, PolishProvider::quillora } },
    };
    // The trace adds the row's name to a failure message. EXPECT_EQ lets the loop go on, so one
    // run reports every failing row.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ProviderSelection::resolve(Environment(row.variables)), row.expected);
    }
}

// A caller of resolvePolish can tell "no usable name" from a chosen provider, which resolve hides:
// for "off" resolve gives quillora, but resolvePolish gives nullopt.
TEST(ProviderSelection, ResolvePolishHasNoDefault)
{
    EXPECT_EQ(
        ProviderSelection::resolvePolish(Environment({ { u"QUILLORA_POLISH"_s, u"Ollama"_s } })),
        PolishProvider::ollama);
    EXPECT_EQ(ProviderSelection::resolvePolish(Environment({ { u"QUILLORA_POLISH"_s, u"off"_s } })),
              std::nullopt);
    // "onDevice" is a known name for transcription but not for polishing, so the two sets of names
    // must stay apart.
    EXPECT_EQ(
        ProviderSelection::resolvePolish(Environment({ { u"QUILLORA_POLISH"_s, u"onDevice"_s } })),
        std::nullopt);
    EXPECT_EQ(ProviderSelection::resolvePolish(Environment()), std::nullopt);
}

TEST(ProviderSelection, RoutingHonoursTheVariableOnlyInDevelopment)
{
    const Environment anthropic({ { u"QUILLORA_POLISH"_s, u"anthropic"_s } });
    // The same environment is used with both flags, so only the flag can explain the different
    // results.
    EXPECT_EQ(PolishRouting::effective(anthropic, true), PolishProvider::anthropic);
    EXPECT_EQ(PolishRouting::effective(anthropic, false), PolishProvider::quillora);
    // An unknown name in development ends at quillora, so effective never passes on the nullopt
    // that resolvePolish gives for such a name.
    EXPECT_EQ(PolishRouting::effective(Environment({ { u"QUILLORA_POLISH"_s, u"x"_s } }), true),
              PolishProvider::quillora);
}

TEST(ProviderSelection, RawValuesAndProperties)
{
    // The loop runs over allCases, so a provider added there must also be readable from its own
    // string.
    for (TranscriptionProvider provider : TranscriptionProviders::allCases)
        EXPECT_EQ(transcriptionProviderFromString(toString(provider)), provider);
    for (PolishProvider provider : PolishProviders::allCases)
        EXPECT_EQ(polishProviderFromString(toString(provider)), provider);
    // Decoding is exact, unlike the environment.
    EXPECT_EQ(transcriptionProviderFromString(u"AssemblyAI"_s), std::nullopt);
    // The same text "NONE" chooses PolishProvider::none when it comes from the environment,
    // because only that path ignores case.
    EXPECT_EQ(polishProviderFromString(u"NONE"_s), std::nullopt);
    // The round trip above would still pass if both directions changed their spelling together;
    // this line holds the string itself fixed.
    EXPECT_EQ(toString(TranscriptionProvider::onDevice), u"onDevice"_s);

    EXPECT_TRUE(isLocal(TranscriptionProvider::onDevice));
    EXPECT_FALSE(isLocal(TranscriptionProvider::assemblyAI));
    EXPECT_TRUE(isLocal(PolishProvider::ollama));
    // Not polishing at all does not count as local, so isLocal cannot stand for "no service is
    // used".
    EXPECT_FALSE(isLocal(PolishProvider::none));
    EXPECT_EQ(apiKeyVariable(TranscriptionProvider::assemblyAI), u"ASSEMBLYAI_API_KEY"_s);
    EXPECT_EQ(apiKeyVariable(PolishProvider::anthropic), u"ANTHROPIC_API_KEY"_s);
    // nullopt means that no key variable belongs to this provider, as opposed to a variable that
    // is named but unset.
    EXPECT_EQ(apiKeyVariable(PolishProvider::quillora), std::nullopt);
}
