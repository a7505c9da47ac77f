#pragma once

// Markdown shortcuts applied while typing: line-start markers followed by a space restructure
// the block, closing emphasis markers style the text they close. Dictated text has its own pass.

#include "Editor/NoteDocument.h"

#include <cstdint>
#include <optional>

namespace Quillora {

struct InputRule final {
    enum class Case {
        numberedList,
        heading,
        bulletedList,
        quote,
        codeBlock,
        thematicBreak,
        checkbox,
        bold,
        italic,
        inlineCode,
        strikethrough,
    };
    Case rule = Case::bulletedList;
    std::int64_t value = 0; // numberedList: the start; heading: the level

    friend bool operator==(const InputRule &, const InputRule &) = default;
};

struct InputRuleOutcome final {
    Block block;
    std::int64_t caret = 0;
    InputRule rule;
    std::optional<InlineStyle> carriedStyle;

    friend bool operator==(const InputRuleOutcome &, const InputRuleOutcome &) = default;
};

struct DictatedMarkup final {
    Block block;
    std::int64_t characters = 0;
};

namespace InputRules {

// `block` already holds the typed character; `caret` is right after it.
std::optional<InputRuleOutcome> consumeAfterTyping(const QString &typed, const Block &block,
                                                   std::int64_t caret, bool enabled);
// `block` does not hold the character yet; `caret` is where it would go.
std::optional<InputRuleOutcome> consume(const QString &typed, const Block &block,
                                        std::int64_t caret, bool enabled);
// Emphasis written into dictated text becomes run styles; anything else stays literal.
InlineRuns consumeDictated(const QString &text);
// The dictated-text pass on a span of a block; none when nothing changed.
std::optional<DictatedMarkup> consumingDictatedMarkup(const Block &block, std::int64_t from,
                                                      std::int64_t to);

} // namespace InputRules

} // namespace Quillora
