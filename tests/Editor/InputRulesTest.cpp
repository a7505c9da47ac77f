/*
 * Feeds typed and dictated text to the input rules and checks which rule fires, what is left of
 * the block and where the caret lands. For typing, `read` builds a block, `typeLast` treats its
 * last character as just typed, and `consumeAfterTyping` returns an outcome, or nothing when no
 * rule applies. Block rules swallow a marker at the start and change the block's structure, while
 * inline rules remove paired marks and restyle the text between them. Dictation takes a separate
 * path, which looks for inline marks anywhere in a piece of text.
 */
#include "Editor/InputRules.h"

#include "Base/Text.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

using Rule = InputRule::Case;

// The source spelling equals the text, so the block starts as if just read from a note. That lets
// tests tell a rule that changes the structure from one that only changes the text.
Block read(const QString &text, BlockKind kind = BlockKind::paragraph(), ListPath path = {},
           int quote = 0, std::optional<bool> checkbox = std::nullopt)
{
    return Block(kind, { InlineRun(text) }, std::move(path), quote, checkbox,
                 SourceSpelling { {}, text, {} });
}

// Types the last character of `line` as the page editor would report it.
std::optional<InputRuleOutcome> typeLast(const Block &block)
{
    // The block already contains the typed character, so the caret goes at the end, counted in
    // graphemes and not in UTF-16 units. For "- " that is 2.
    const QString text = block.text();
    const std::int64_t caret = Text::graphemeCount(text);
    return InputRules::consumeAfterTyping(Text::lastGrapheme(text), block, caret, true);
}

TEST(InputRules, BlockRulesAtTheStartOfALine)
{
    // `value` is the heading level or the first list number, and 0 for rules that carry no number.
    struct Case {
        const char16_t *typed;
        std::optional<Rule> rule;
        std::int64_t value;
    };
    // A marker must match in full: six hashes at most, so seven give nothing, and a number needs
    // exactly one "." or ")" before the space. The twenty-digit number is too large for a 64-bit
    // integer, so it is refused instead of wrapping round.
    const Case cases[] = {
        { u"- ", Rule::bulletedList, 0 },  { u"* ", Rule::bulletedList, 0 },
        { u"+ ", Rule::bulletedList, 0 },  { u"> ", Rule::quote, 0 },
        { u"``` ", Rule::codeBlock, 0 },   { u"~~~ ", Rule::codeBlock, 0 },
        { u"### ", Rule::heading, 3 },     { u"1. ", Rule::numberedList, 1 },
        { u"0) ", Rule::numberedList, 0 }, { u"12. ", Rule::numberedList, 12 },
        { u"7) ", Rule::numberedList, 7 }, { u"####### ", std::nullopt, 0 },
        { u"--- ", std::nullopt, 0 },      { u"*** ", std::nullopt, 0 },
        { u"1.x ", std::nullopt, 0 },      { u". ", std::nullopt, 0 },
        { u"1 ", std::nullopt, 0 },        { u"1.. ", std::nullopt, 0 },
        { u"a- ", std::nullopt, 0 },       { u"99999999999999999999. ", std::nullopt, 0 },
    };
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        const auto outcome = typeLast(read(typed));
        ASSERT_EQ(outcome.has_value(), c.rule.has_value());
        if (!outcome)
            continue;
        EXPECT_EQ(outcome->rule, (InputRule { *c.rule, c.value }));
        // The whole marker is removed, which leaves an empty block with the caret at 0. Block
        // rules carry no inline style onward.
        EXPECT_EQ(outcome->caret, 0);
        EXPECT_EQ(outcome->carriedStyle, std::nullopt);
        EXPECT_TRUE(outcome->block.isEmpty());
        EXPECT_TRUE(outcome->block.isEdited());
        EXPECT_FALSE(outcome->block.structureIsOriginal());
    }
}

TEST(InputRules, BlockRuleKeepsTheTextAfterTheCaret)
{
    const Block block = read(u"```  rest"_s);
    // Caret 4 stands after three backticks and the typed space. Only those four characters go, so
    // the second space stays at the front of " rest".
    const auto outcome = InputRules::consumeAfterTyping(u" "_s, block, 4, true);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->block.kind(), BlockKind::codeBlock());
    EXPECT_EQ(outcome->block.text(), u" rest"_s);
}

TEST(InputRules, HeadingsKeepOrChangeTheirLevel)
{
    const auto relevel = typeLast(read(u"# "_s, BlockKind::heading(3)));
    ASSERT_TRUE(relevel);
    EXPECT_EQ(relevel->block.kind(), BlockKind::heading(1));
    EXPECT_FALSE(relevel->block.structureIsOriginal());

    // Typing the level the heading already has still removes the marker, but the structure stays
    // original because nothing about it changed. In the case above, level 3 became 1 and the flag
    // was lost.
    const auto same = typeLast(read(u"### "_s, BlockKind::heading(3)));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->block.kind(), BlockKind::heading(3));
    EXPECT_TRUE(same->block.structureIsOriginal());
    EXPECT_TRUE(same->block.isEmpty());
}

TEST(InputRules, ListItemsOnlyTakeCheckboxes)
{
    const ListPath path { ListLevel() };
    struct Case {
        const char16_t *typed;
        std::optional<bool> existing;
        std::optional<bool> expected; // none: no rule fires
        bool fires;
    };
    // Either case of "x" ticks the box, and "[ ]" or "[]" leaves it unticked. An item that already
    // has a checkbox takes no second one, and a bullet marker inside a list item does nothing.
    const Case cases[] = {
        { u"[x] ", std::nullopt, true, true },   { u"[X] ", std::nullopt, true, true },
        { u"[ ] ", std::nullopt, false, true },  { u"[] ", std::nullopt, false, true },
        { u"[x] ", false, std::nullopt, false }, { u"- ", std::nullopt, std::nullopt, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        const auto outcome = typeLast(
            read(QString::fromUtf16(c.typed), BlockKind::paragraph(), path, 0, c.existing));
        ASSERT_EQ(outcome.has_value(), c.fires);
        if (outcome) {
            EXPECT_EQ(outcome->block.checkbox(), c.expected);
            EXPECT_EQ(outcome->rule.rule, Rule::checkbox);
        }
    }
    // The same text outside a list stays as typed.
    EXPECT_FALSE(typeLast(read(u"[x] "_s)));
}

TEST(InputRules, QuoteRuleOnlyOutsideQuotes)
{
    // At quote depth 1 the marker is plain text, so typing it does not nest a second quote.
    EXPECT_FALSE(typeLast(read(u"> "_s, BlockKind::paragraph(), {}, 1)));
}

TEST(InputRules, NoRulesInCodeOrVerbatimBlocks)
{
    // Each kind is tried with a block marker and with an inline pair, since both sorts of rule
    // have to stay off here.
    for (const BlockKind &kind : { BlockKind::codeBlock(), BlockKind::verbatim(VerbatimKind::html),
                                   BlockKind::thematicBreak() }) {
        EXPECT_FALSE(typeLast(read(u"- "_s, kind)));
        EXPECT_FALSE(typeLast(read(u"**a**"_s, kind)));
    }
}

TEST(InputRules, RefusedInputs)
{
    // Caret 2 after a typed space would normally start a list. Each call below spoils one thing:
    // the final flag is off, two characters arrive at once, the caret is at 0, it is past the end,
    // or the typed character is not a space.
    const Block block = read(u"- "_s);
    EXPECT_FALSE(InputRules::consumeAfterTyping(u" "_s, block, 2, false));
    EXPECT_FALSE(InputRules::consumeAfterTyping(u"  "_s, block, 2, true));
    EXPECT_FALSE(InputRules::consumeAfterTyping(u" "_s, block, 0, true));
    EXPECT_FALSE(InputRules::consumeAfterTyping(u" "_s, block, 5, true));
    EXPECT_FALSE(InputRules::consumeAfterTyping(u"x"_s, block, 2, true));
}

TEST(InputRules, InlineRules)
{
    struct Case {
        const char16_t *line;
        std::optional<Rule> rule;
        InlineRuns content;
        std::int64_t caret;
    };
    // The caret drops by the marks removed: "a **b**" has 7 characters, loses 4 asterisks and puts
    // the caret at 3. A single "~" is no mark, and a pair with only a space between does not fire.
    const Case cases[] = {
        { u"a **b**", Rule::bold, { InlineRun(u"a "_s), InlineRun(u"b"_s, InlineStyle::bold) }, 3 },
        { u"*it*", Rule::italic, { InlineRun(u"it"_s, InlineStyle::italic) }, 2 },
        { u"_a_", Rule::italic, { InlineRun(u"a"_s, InlineStyle::italic) }, 1 },
        { u"__a__", Rule::bold, { InlineRun(u"a"_s, InlineStyle::bold) }, 1 },
        { u"`x`", Rule::inlineCode, { InlineRun(u"x"_s, InlineStyle::code) }, 1 },
        { u"~~s~~", Rule::strikethrough, { InlineRun(u"s"_s, InlineStyle::strikethrough) }, 1 },
        { u"**bold**", Rule::bold, { InlineRun(u"bold"_s, InlineStyle::bold) }, 4 },
        { u"**bold*", std::nullopt, {}, 0 }, // a single "*" never pairs with half of "**"
        { u"~x~", std::nullopt, {}, 0 },
        { u"* *", std::nullopt, {}, 0 },
        { u"a * b*",
          Rule::italic,
          { InlineRun(u"a "_s), InlineRun(u" b"_s, InlineStyle::italic) },
          4 },
    };
    for (const Case &c : cases) {
        const QString line = QString::fromUtf16(c.line);
        SCOPED_TRACE(line.toStdString());
        const auto outcome = typeLast(read(line));
        ASSERT_EQ(outcome.has_value(), c.rule.has_value());
        if (!outcome)
            continue;
        EXPECT_EQ(outcome->rule.rule, *c.rule);
        EXPECT_EQ(outcome->block.content(), c.content);
        EXPECT_EQ(outcome->caret, c.caret);
        // Text typed next does not inherit the new style. The block's structure stays original,
        // since only its runs changed.
        EXPECT_EQ(outcome->carriedStyle, InlineStyle::none);
        EXPECT_TRUE(outcome->block.structureIsOriginal());
    }
}

TEST(InputRules, CarriedStyleIsTheStyleBeforeTheRule)
{
    const Block block(
        BlockKind::paragraph(),
        { InlineRun(u"*"_s), InlineRun(u"x"_s, InlineStyle::bold), InlineRun(u"*"_s) });
    // Removing both asterisks adds italic to the bold "x". The carried style is bold alone, what
    // "x" had before the rule added its own.
    const auto outcome = InputRules::consumeAfterTyping(u"*"_s, block, 3, true);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->block.content(),
              InlineRuns { InlineRun(u"x"_s, InlineStyle::bold.united(InlineStyle::italic)) });
    EXPECT_EQ(outcome->carriedStyle, InlineStyle::bold);
}

TEST(InputRules, ConsumeBeforeInsertion)
{
    // Here the space is not in the block yet: the text is "-" with the caret at 1. `consume` is
    // asked before insertion, `consumeAfterTyping` after it.
    const auto outcome = InputRules::consume(u" "_s, read(u"-"_s), 1, true);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->rule.rule, Rule::bulletedList);
    EXPECT_FALSE(InputRules::consume(u" "_s, read(u"-"_s), 1, false));
}

TEST(InputRules, DictatedMarkup)
{
    EXPECT_EQ(InputRules::consumeDictated(u"  please *send* it now  "_s),
              (InlineRuns { InlineRun(u"  please "_s), InlineRun(u"send"_s, InlineStyle::italic),
                            InlineRun(u" it now  "_s) }));
    // A lone asterisk, block markers and link syntax stay literal in dictation, and the text comes
    // back as one plain run.
    for (const QString &literal :
         { u"2 * 3 = 6"_s, u"# Title"_s, u"- item"_s, u"a [link](x)"_s, u"   "_s }) {
        SCOPED_TRACE(literal.toStdString());
        EXPECT_EQ(InputRules::consumeDictated(literal), InlineRuns { InlineRun(literal) });
    }
    // Empty text gives no runs at all, not one empty run.
    EXPECT_TRUE(InputRules::consumeDictated(QString()).isEmpty());

    const Block block(BlockKind::paragraph(),
                      { InlineRun(u"Note: "_s, InlineStyle::bold), InlineRun(u"a **b** c"_s) });
    // "Note: " is 6 characters and "a **b** c" is 9, so the dictated span is 6 to 15. Without the
    // four asterisks it is "a b c", hence 5 characters, not counting the bold text before it.
    const auto result = InputRules::consumingDictatedMarkup(block, 6, 15);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->characters, 5);
    EXPECT_EQ(result->block.content(),
              (InlineRuns { InlineRun(u"Note: "_s, InlineStyle::bold), InlineRun(u"a "_s),
                            InlineRun(u"b"_s, InlineStyle::bold), InlineRun(u" c"_s) }));
    // With no pair to convert there is no result, so the caller can tell "nothing changed" from a
    // rewritten block.
    EXPECT_FALSE(InputRules::consumingDictatedMarkup(
        Block(BlockKind::paragraph(), { InlineRun(u"2 * 3 = 6"_s) }), 0, 9));
}

} // namespace
} // namespace Quillora
