#pragma once

#include "Polish/PolishContext.h"

#include <QtCore/QString>

namespace Quillora {

// The system prompt and user message for the models called directly (local model, Anthropic).
// The style previews hash both into their cache key, so every character here matters.
namespace PromptAssembler {

QString systemPrompt(const PolishContext &context);
// The one rule line about the output language.
QString languageRule(const PolishContext &context);
QString userMessage(const QString &transcript);

// The locale languages are named in.
inline constexpr const char16_t *promptLocale = u"en_US";

} // namespace PromptAssembler

} // namespace Quillora
