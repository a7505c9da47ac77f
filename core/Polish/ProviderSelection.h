#pragma once

#include "Base/Environment.h"

#include <QtCore/QString>

#include <array>
#include <optional>

namespace Quillora {

// Where speech is turned into text: this computer's own recogniser, AssemblyAI or the service.
enum class TranscriptionProvider { onDevice, assemblyAI, quillora };
// Who polishes the transcript; `none` turns polishing off.
enum class PolishProvider { ollama, anthropic, quillora, none };

namespace TranscriptionProviders {
inline constexpr std::array<TranscriptionProvider, 3> allCases { TranscriptionProvider::onDevice,
                                                                 TranscriptionProvider::assemblyAI,
                                                                 TranscriptionProvider::quillora };
}
namespace PolishProviders {
inline constexpr std::array<PolishProvider, 4> allCases { PolishProvider::ollama,
                                                          PolishProvider::anthropic,
                                                          PolishProvider::quillora,
                                                          PolishProvider::none };
}

QString toString(TranscriptionProvider value);
QString toString(PolishProvider value);
// Exact, case-sensitive match of a raw value.
std::optional<TranscriptionProvider> transcriptionProviderFromString(const QString &raw);
std::optional<PolishProvider> polishProviderFromString(const QString &raw);

// True when speech or text stays on this machine.
bool isLocal(TranscriptionProvider value);
bool isLocal(PolishProvider value);
// The environment variable holding the provider's key, where it needs one.
std::optional<QString> apiKeyVariable(TranscriptionProvider value);
std::optional<QString> apiKeyVariable(PolishProvider value);

struct ResolvedProviders {
    TranscriptionProvider transcription;
    PolishProvider polish;
    bool operator==(const ResolvedProviders &) const = default;
};

namespace ProviderSelection {

inline const QString transcriptionVariable = QStringLiteral("QUILLORA_STT");
inline const QString polishVariable = QStringLiteral("QUILLORA_POLISH");
inline constexpr TranscriptionProvider defaultTranscription = TranscriptionProvider::quillora;
inline constexpr PolishProvider defaultPolish = PolishProvider::quillora;

// Both providers; a missing or unrecognised value gives the default. Values are matched whole,
// ignoring case and surrounding white space. Besides the raw values, "appleOnDevice" (the name
// earlier versions documented) still chooses the on-device recogniser; a polisher is named only
// by its raw value.
ResolvedProviders resolve(const Environment &environment);
// The polish provider, or nullopt when the variable is missing or not recognised.
std::optional<PolishProvider> resolvePolish(const Environment &environment);

} // namespace ProviderSelection

namespace PolishRouting {
// Release builds always polish with the service; development builds honour QUILLORA_POLISH.
PolishProvider effective(const Environment &environment, bool isDevelopmentBuild);
} // namespace PolishRouting

} // namespace Quillora
