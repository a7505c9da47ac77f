/*
 * Checks how Return and Backspace change a note, in two steps: onReturn or onBackspaceAtStart
 * chooses an Outcome from a block and the caret, then apply carries that Outcome out on a document
 * at a position. The outcome table tests the choice alone. Most other tests put one block in a
 * Page and call press with a fixed Outcome, then compare the new document and caret with what went
 * in. The source document is left as it was, so the block before and after can be compared.
 */
#include "Editor/ListReturn.h"

#include "EditorDocuments.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

using ListReturn::Outcome;

using Tests::ls;

// A one-block document and the Return/Backspace result at an offset.
struct Page {
    NoteDocument document;

    explicit Page(const Block &block) { document.blocks = { block }; }
    BlockID id() const { return document.blocks[0].id(); }
    // A missing result is recorded as a failure but does not end the test. The unchanged document
    // and a default caret are returned instead, so a caller can still read blocks[0] without
    // checking the result first. Callers that need a second block mostly assert the block count
    // themselves.
    ListReturn::Result press(Outcome outcome, std::int64_t offset) const
    {
        auto result = ListReturn::apply(outcome, document, DocumentPosition(id(), offset));
        EXPECT_TRUE(result);
        return result.value_or(ListReturn::Result { document, {} });
    }
};

TEST(ListReturn, OutcomeTable)
{
    // One default level is enough to make a paragraph a list item. The three item rows share this
    // path.
    const ListPath item { ListLevel() };
    struct Case {
        const char *name;
        Block block;
        std::int64_t caret;
        Outcome expected;
    };
    // The caret decides between rows with the same block. In code, "ab" plus a line separator has
    // length 3, so caret 3 stands on an empty last line and leaves the block, while caret 2 at the
    // end of "ab" only adds a line. In an item, the end continues the list and the middle splits.
    const Case cases[] = {
        { "empty code block", Block(BlockKind::codeBlock()), 0, Outcome::leaveBlock },
        { "inside code", Block(BlockKind::codeBlock(), { InlineRun(u"ab"_s) }), 1,
          Outcome::lineInBlock },
        { "end of code", Block(BlockKind::codeBlock(), { InlineRun(u"ab"_s) }), 2,
          Outcome::lineInBlock },
        { "after empty last code line", Block(BlockKind::codeBlock(), { InlineRun(u"ab"_s + ls) }),
          3, Outcome::leaveBlock },
        { "table", Block(BlockKind::verbatim(VerbatimKind::table), { InlineRun(u"|a|"_s) }), 1,
          Outcome::split },
        { "paragraph", Block(BlockKind::paragraph(), { InlineRun(u"ab"_s) }), 1, Outcome::split },
        { "empty item", Block(BlockKind::paragraph(), {}, item), 0, Outcome::endList },
        { "end of item", Block(BlockKind::paragraph(), { InlineRun(u"ab"_s) }, item), 2,
          Outcome::continueList },
        { "inside item", Block(BlockKind::paragraph(), { InlineRun(u"ab"_s) }, item), 1,
          Outcome::split },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListReturn::onReturn(c.block, c.caret), c.expected);
    }
}

// Backspace has something to take away when the paragraph is quoted or listed, or when the block
// is a heading. Otherwise the result is empty.
TEST(ListReturn, BackspaceAtStart)
{
    EXPECT_EQ(ListReturn::onBackspaceAtStart(Block(BlockKind::heading(2))), Outcome::endList);
    EXPECT_EQ(ListReturn::onBackspaceAtStart(Block(BlockKind::paragraph(), {}, {}, 2)),
              Outcome::endList);
    EXPECT_EQ(ListReturn::onBackspaceAtStart(Block(BlockKind::paragraph(), {}, { ListLevel() })),
              Outcome::endList);
    EXPECT_EQ(ListReturn::onBackspaceAtStart(Block()), std::nullopt);
    EXPECT_EQ(ListReturn::onBackspaceAtStart(Block(BlockKind::codeBlock())), std::nullopt);
    // The same kind of quoting gives endList for a paragraph, but a thematic break gives nothing
    // even at quote depth 1.
    EXPECT_EQ(ListReturn::onBackspaceAtStart(Block(BlockKind::thematicBreak(), {}, {}, 1)),
              std::nullopt);

    const Page heading(Block(BlockKind::heading(2), { InlineRun(u"T"_s) }));
    EXPECT_TRUE(heading.press(Outcome::endList, 0)
                    .document.blocks[0]
                    .kind()
                    .is(BlockKind::Case::paragraph));
    // One press takes off one quote level, so depth 2 becomes 1 and not 0.
    const Page quoted(Block(BlockKind::paragraph(), { InlineRun(u"q"_s) }, {}, 2));
    EXPECT_EQ(quoted.press(Outcome::endList, 0).document.blocks[0].quoteDepth(), 1);
}

TEST(ListReturn, ContinuingNumbersOnlyTheNewItem)
{
    // The caret offset 5 is the end of "three". Only the innermost level counts on, from 3 to 4;
    // the outer bulleted level is carried over as it is.
    const Page page(Block(BlockKind::paragraph(), { InlineRun(u"three"_s) },
                          { ListLevel(), ListLevel(ListKind::ordered, 3) }, 0, true));
    const auto result = page.press(Outcome::continueList, 5);
    ASSERT_EQ(result.document.blocks.size(), 2);
    // The whole block is compared, so continuing must not renumber or untick the item that was
    // left.
    EXPECT_EQ(result.document.blocks[0], page.document.blocks[0]);
    const Block &next = result.document.blocks[1];
    EXPECT_EQ(next.listPath(), (ListPath { ListLevel(), ListLevel(ListKind::ordered, 4) }));
    // False means an unticked box and differs from no box at all: a ticked item is followed by a
    // task that is still to do.
    EXPECT_EQ(next.checkbox(), false);
    EXPECT_TRUE(next.isEmpty());
    EXPECT_TRUE(next.isEdited());
    // The new item was never read from text, so it has no recorded source to be written back from.
    EXPECT_FALSE(next.spelling());
    EXPECT_EQ(result.caret, DocumentPosition(next.id(), 0));
}

TEST(ListReturn, LargestNumberIsKeptInsteadOfOverflowing)
{
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // Adding one to the largest 64-bit number would be signed overflow, which is undefined in C++,
    // so the path must come back with its number unchanged.
    const ListPath path { ListLevel(ListKind::ordered, largest) };
    EXPECT_EQ(ListReturn::renumbered(path), path);
    EXPECT_EQ(ListReturn::renumbered({ ListLevel(ListKind::ordered, 41) }),
              (ListPath { ListLevel(ListKind::ordered, 42) }));
}

TEST(ListReturn, SplitTrimsSpacesAtTheCut)
{
    // Cutting "a b" at 2 gives "a " and "b"; the space left at the end of the first part is
    // dropped.
    const Page item(Block(BlockKind::paragraph(), { InlineRun(u"a b"_s) }, { ListLevel() }));
    const auto result = item.press(Outcome::split, 2);
    ASSERT_EQ(result.document.blocks.size(), 2);
    EXPECT_EQ(result.document.blocks[0].text(), u"a"_s);
    EXPECT_EQ(result.document.blocks[1].text(), u"b"_s);
    EXPECT_EQ(result.document.blocks[1].checkbox(), std::nullopt);
    EXPECT_EQ(result.document.blocks[1].listPath(), (ListPath { ListLevel() }));

    // Return at the start of a heading leaves an empty heading above, and the text moves down into
    // a plain paragraph.
    const Page heading(Block(BlockKind::heading(1), { InlineRun(u"Title"_s) }));
    const auto atStart = heading.press(Outcome::split, 0);
    EXPECT_EQ(atStart.document.blocks[0].kind(), BlockKind::heading(1));
    EXPECT_TRUE(atStart.document.blocks[0].isEmpty());
    EXPECT_TRUE(atStart.document.blocks[1].kind().is(BlockKind::Case::paragraph));
    EXPECT_EQ(atStart.document.blocks[1].text(), u"Title"_s);

    // Spaces in a code run are content. Trimming stops there, so the space after x in the run
    // before it stays too.
    EXPECT_EQ(ListReturn::trimmingTrailingSpaces(
                  { InlineRun(u"x "_s), InlineRun(u"  "_s, InlineStyle::code) }),
              (InlineRuns { InlineRun(u"x "_s), InlineRun(u"  "_s, InlineStyle::code) }));
    // A styled run of only spaces and tabs disappears whole, and trimming goes on into the run
    // before it, turning "x " into "x".
    EXPECT_EQ(ListReturn::trimmingTrailingSpaces(
                  { InlineRun(u"x "_s), InlineRun(u" \t"_s, InlineStyle::bold) }),
              InlineRuns { InlineRun(u"x"_s) });
}

TEST(ListReturn, ReturnAfterAVerbatimBlockOpensAParagraphAndKeepsTheBlock)
{
    // Both blocks carry a recorded source, so the comparison below can show a block that was
    // rebuilt rather than kept. The thematic break has no content, which puts the caret offset 2
    // past its text.
    for (const Block &block : { Block(BlockKind::verbatim(VerbatimKind::table),
                                      { InlineRun(u"|a|b|"_s + ls + u"|-|-|"_s) }, {}, 0,
                                      std::nullopt, SourceSpelling { {}, u"|a|b|\n|-|-|"_s, {} }),
                                Block(BlockKind::thematicBreak(), {}, {}, 0, std::nullopt,
                                      SourceSpelling { {}, u"---"_s, {} }) }) {
        const Page page(block);
        // For the table the outcome is split, as in the outcome table, yet its text is not cut at
        // the caret: an empty paragraph opens after it.
        const auto result = page.press(ListReturn::onReturn(block, 2), 2);
        ASSERT_EQ(result.document.blocks.size(), 2);
        EXPECT_EQ(result.document.blocks[0], block);
        EXPECT_TRUE(result.document.blocks[1].kind().is(BlockKind::Case::paragraph));
        EXPECT_TRUE(result.document.blocks[1].isEmpty());
        EXPECT_EQ(result.caret, DocumentPosition(result.document.blocks[1].id(), 0));
    }
}

TEST(ListReturn, EndingLists)
{
    // Ending the list in a nested item removes the innermost level only. The item is still in a
    // list, so its tick stays.
    const Page nested(Block(BlockKind::paragraph(), {},
                            { ListLevel(), ListLevel(ListKind::ordered, 2) }, 0, true));
    const auto out = nested.press(Outcome::endList, 0);
    EXPECT_EQ(out.document.blocks[0].listPath(), (ListPath { ListLevel() }));
    EXPECT_EQ(out.document.blocks[0].checkbox(), true);
    EXPECT_FALSE(out.document.blocks[0].structureIsOriginal());

    // Leaving the last level makes a plain paragraph, which has no place for a checkbox. The block
    // keeps its id, so the caret still points at it.
    const Page top(Block(BlockKind::paragraph(), {}, { ListLevel() }, 0, true));
    const auto left = top.press(Outcome::endList, 0);
    EXPECT_TRUE(left.document.blocks[0].listPath().isEmpty());
    EXPECT_EQ(left.document.blocks[0].checkbox(), std::nullopt);
    EXPECT_EQ(left.caret, DocumentPosition(top.id(), 0));
}

TEST(ListReturn, CodeBlockLinesAndLeaving)
{
    // Return at the end of "x" adds a separator and moves the caret from 1 to 2, onto the empty
    // last line.
    const Page code(Block(BlockKind::codeBlock(), { InlineRun(u"x"_s) }, {}, 1));
    const auto line = code.press(Outcome::lineInBlock, 1);
    EXPECT_EQ(line.document.blocks[0].text(), u"x"_s + ls);
    EXPECT_EQ(line.caret, DocumentPosition(code.id(), 2));

    // The second Return works on the result of the first. It takes the empty line away again, so
    // the text is "x", and opens a block after the code.
    const auto left = ListReturn::apply(ListReturn::onReturn(line.document.blocks[0], 2),
                                        line.document, line.caret);
    ASSERT_TRUE(left);
    ASSERT_EQ(left->document.blocks.size(), 2);
    EXPECT_EQ(left->document.blocks[0].text(), u"x"_s);
    // The code block was at quote depth 1, but the block opened on leaving it is outside the
    // quote.
    EXPECT_EQ(left->document.blocks[1].quoteDepth(), 0);
    EXPECT_EQ(left->caret, DocumentPosition(left->document.blocks[1].id(), 0));
}

TEST(ListReturn, MissingBlockGivesNothing)
{
    // A default id names no block of the document, so apply returns an empty optional and makes no
    // change.
    EXPECT_EQ(
        ListReturn::apply(Outcome::split, NoteDocument::empty(), DocumentPosition(BlockID {}, 0))
            .has_value(),
        false);
}

} // namespace
} // namespace Quillora
