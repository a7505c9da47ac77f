/*
 * Runs editor commands on small hand-built documents and compares the resulting blocks, range and
 * reported state with expected values. Most tests follow one path: `documentOf` makes a document,
 * `across` or an explicit `DocumentRange` selects part of it, `EditorCommands::state` reports what
 * is on there, and `EditorCommands::apply` returns a new document to compare with the untouched
 * one. Toggles depend on that reported state, so several tests apply a command to the result of an
 * earlier one. The list test near the end goes further and checks the Markdown text written from
 * the changed document.
 */
#include "Editor/EditorCommands.h"
#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"

#include "EditorDocuments.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

using Case = EditorCommand::Case;
using Tests::documentOf;

// The spelling is a fixed "x" whatever the runs hold, so these blocks suit comparisons of content
// and structure, not of written text. It gives a block source text to start from, as a block read
// from a note has.
Block paragraph(InlineRuns runs, ListPath path = {}, int quote = 0,
                std::optional<bool> checkbox = std::nullopt)
{
    return Block(BlockKind::paragraph(), std::move(runs), std::move(path), quote, checkbox,
                 SourceSpelling { {}, u"x"_s, {} });
}

// Selects from the first block to the last. The default upper offset, 1 << 20, lies far past the
// end of the short texts here, so the tests that use it also rely on commands accepting an offset
// beyond the text. The document must hold at least one block, since `first()` and `last()` need
// one.
DocumentRange across(const NoteDocument &document, std::int64_t lower = 0,
                     std::int64_t upper = 1 << 20)
{
    return { DocumentPosition(document.blocks.first().id(), lower),
             DocumentPosition(document.blocks.last().id(), upper) };
}

TEST(EditorCommands, SelectorsMapToCommands)
{
    EXPECT_EQ(EditorCommands::command(MenuCommand::toggleBoldface),
              EditorCommand::make(Case::toggleBold));
    EXPECT_EQ(EditorCommands::command(MenuCommand::setBlockLevelSection),
              EditorCommand::setLevelTo(BlockLevel::section));
    EXPECT_EQ(EditorCommands::command(MenuCommand::removeLink),
              EditorCommand::setLinkTo(std::nullopt));
    // `addLink` maps to no command, while `removeLink` maps to a link command with an empty
    // address. Callers must handle the empty result.
    EXPECT_EQ(EditorCommands::command(MenuCommand::addLink), std::nullopt);
    // A command is known by its exact name only.
    EXPECT_EQ(MenuCommands::names.value(u"toggleBoldface:"), MenuCommand::toggleBoldface);
    // The trailing colon is part of the name, so leaving it out finds nothing, and neither does a
    // change of letter case.
    EXPECT_EQ(MenuCommands::names.value(u"toggleBoldface"), std::nullopt);
    EXPECT_EQ(MenuCommands::names.value(u"TOGGLEBOLDFACE:"), std::nullopt);
}

TEST(EditorCommands, CollapsedRangeReportsTheRunBeforeTheCaret)
{
    const NoteDocument document
        = documentOf({ paragraph({ InlineRun(u"ab"_s, InlineStyle::bold), InlineRun(u"cd"_s) }) });
    const BlockID id = document.blocks[0].id();
    // Offset 2 is the border between bold "ab" and plain "cd": the run before the caret wins, so
    // it reads as bold. Offset 3 follows "c" and is plain. Offset 0 has no run before it, so the
    // first run answers.
    EXPECT_TRUE(EditorCommands::state(document, DocumentRange::collapsedAt({ id, 2 })).isBold);
    EXPECT_FALSE(EditorCommands::state(document, DocumentRange::collapsedAt({ id, 3 })).isBold);
    EXPECT_TRUE(EditorCommands::state(document, DocumentRange::collapsedAt({ id, 0 })).isBold);

    // A caret covers no characters, so an inline toggle has nothing to restyle and must hand back
    // the same document and the same range.
    const DocumentRange caret = DocumentRange::collapsedAt({ id, 3 });
    const EditOutcome outcome
        = EditorCommands::apply(EditorCommand::make(Case::toggleItalic), document, caret);
    EXPECT_EQ(outcome.document, document);
    EXPECT_EQ(outcome.range, caret);
}

TEST(EditorCommands, ToggleStateMatchesTheTrimmedSpanSoTogglingTwiceRestores)
{
    // «hello » with a bold word and a plain trailing space.
    const NoteDocument document = documentOf(
        { paragraph({ InlineRun(u"hello"_s, InlineStyle::bold), InlineRun(u" "_s) }) });
    // Offsets 0 to 6 take in the plain trailing space too. The state still says bold because the
    // space at the edge is left out and only "hello" is judged.
    const DocumentRange range = across(document, 0, 6);
    EXPECT_TRUE(EditorCommands::state(document, range).isBold);

    // Switching off leaves both parts plain, and they join into one run, "hello ". Switching on
    // again styles just the trimmed "hello", offsets 0 to 5, which brings back the two original
    // runs. If state and apply trimmed differently, the second toggle would not restore the first.
    const EditOutcome off
        = EditorCommands::apply(EditorCommand::make(Case::toggleBold), document, range);
    EXPECT_EQ(off.document.blocks[0].content(), InlineRuns { InlineRun(u"hello "_s) });
    EXPECT_TRUE(off.document.blocks[0].isEdited());
    const EditOutcome on
        = EditorCommands::apply(EditorCommand::make(Case::toggleBold), off.document, range);
    EXPECT_EQ(on.document.blocks[0].content(), document.blocks[0].content());
}

TEST(EditorCommands, InlineTogglesSkipCodeAndVerbatimBlocks)
{
    const NoteDocument document
        = documentOf({ Block(BlockKind::codeBlock(), { InlineRun(u"code"_s) }),
                       paragraph({ InlineRun(u"text"_s) }),
                       Block(BlockKind::verbatim(VerbatimKind::table), { InlineRun(u"|a|"_s) }) });
    // One paragraph between a code block and a table is not enough to make the selection
    // formattable, yet the toggle below still styles that paragraph. `isFormattable` therefore
    // describes the whole selection and does not predict that `apply` will do nothing.
    const CommandState state = EditorCommands::state(document, across(document));
    EXPECT_FALSE(state.isFormattable);
    EXPECT_FALSE(state.isCode);
    const EditOutcome outcome
        = EditorCommands::apply(EditorCommand::make(Case::toggleBold), document, across(document));
    EXPECT_EQ(outcome.document.blocks[0], document.blocks[0]);
    EXPECT_EQ(outcome.document.blocks[1].content(),
              InlineRuns { InlineRun(u"text"_s, InlineStyle::bold) });
    EXPECT_EQ(outcome.document.blocks[2], document.blocks[2]);

    // The selection is not wholly code, so the toggle switches code on: the paragraph turns into a
    // code block, the first block stays one, and the table is passed over.
    const EditOutcome code = EditorCommands::apply(EditorCommand::make(Case::toggleCodeBlock),
                                                   document, across(document));
    EXPECT_EQ(code.document.blocks[0].kind(), BlockKind::codeBlock());
    EXPECT_EQ(code.document.blocks[1].kind(), BlockKind::codeBlock());
    EXPECT_EQ(code.document.blocks[2], document.blocks[2]);
}

TEST(EditorCommands, OnlyVerbatimBlocksAreNeverChanged)
{
    const NoteDocument document
        = documentOf({ Block(BlockKind::verbatim(VerbatimKind::html), { InlineRun(u"<b>"_s) }),
                       Block(BlockKind::thematicBreak()) });
    // Neither block can take a style or count as code, so both flags are false even though no
    // ordinary paragraph is present.
    const CommandState state = EditorCommands::state(document, across(document));
    EXPECT_FALSE(state.isFormattable);
    EXPECT_FALSE(state.isCode);
    // Inline, level, list, quote, code and link commands are tried in turn on the same document.
    // Comparing whole documents also catches a change that leaves the text alone.
    for (const EditorCommand &command :
         { EditorCommand::make(Case::toggleBold), EditorCommand::setLevelTo(BlockLevel::title),
           EditorCommand::make(Case::toggleBulletedList), EditorCommand::make(Case::toggleQuote),
           EditorCommand::make(Case::toggleCodeBlock),
           EditorCommand::setLinkTo(u"https://x.y"_s) }) {
        SCOPED_TRACE(int(command.command));
        EXPECT_EQ(EditorCommands::apply(command, document, across(document)).document, document);
    }
}

TEST(EditorCommands, LevelsToggleOff)
{
    const NoteDocument titles = documentOf({ Block(BlockKind::heading(1), { InlineRun(u"a"_s) }),
                                             Block(BlockKind::heading(1), { InlineRun(u"b"_s) }) });
    // Both blocks are already titles, so setting the title level acts as a toggle and turns them
    // into paragraphs. The structure then no longer counts as original.
    const EditOutcome off = EditorCommands::apply(EditorCommand::setLevelTo(BlockLevel::title),
                                                  titles, across(titles));
    EXPECT_TRUE(off.document.blocks[0].kind().is(BlockKind::Case::paragraph));
    EXPECT_TRUE(off.document.blocks[1].kind().is(BlockKind::Case::paragraph));
    EXPECT_FALSE(off.document.blocks[0].structureIsOriginal());

    const NoteDocument mixed = documentOf(
        { Block(BlockKind::heading(1), { InlineRun(u"a"_s) }), paragraph({ InlineRun(u"b"_s) }) });
    // One block of the two is not yet a title, so the command switches on for the selection
    // instead of off. Only the second block has to change.
    const EditOutcome on
        = EditorCommands::apply(EditorCommand::setLevelTo(BlockLevel::title), mixed, across(mixed));
    EXPECT_EQ(on.document.blocks[0],
              mixed.blocks[0]); // already the target: untouched, flags included
    EXPECT_EQ(on.document.blocks[1].kind(), BlockKind::heading(1));

    // A level 5 heading is reported as a subsection. Setting subsection on it therefore counts as
    // "already on" and gives a paragraph, not a heading of another depth.
    const NoteDocument deep = documentOf({ Block(BlockKind::heading(5), { InlineRun(u"a"_s) }) });
    EXPECT_EQ(EditorCommands::state(deep, across(deep)).level, BlockLevel::subsection);
    EXPECT_TRUE(
        EditorCommands::apply(EditorCommand::setLevelTo(BlockLevel::subsection), deep, across(deep))
            .document.blocks[0]
            .kind()
            .is(BlockKind::Case::paragraph));
}

TEST(EditorCommands, NumberedListRenumbersTheSelection)
{
    const ListLevel bullet(ListKind::bulleted, 1);
    const NoteDocument document = documentOf(
        { paragraph({ InlineRun(u"a"_s) }, { bullet }, 0, true),
          paragraph({ InlineRun(u"b"_s) }, { bullet }), paragraph({ InlineRun(u"c"_s) }) });
    // Two bullets and a plain paragraph become items 1, 2 and 3, so numbers follow the position in
    // the selection. The first item's ticked checkbox survives the change of list kind.
    const EditOutcome on = EditorCommands::apply(EditorCommand::make(Case::toggleNumberedList),
                                                 document, across(document));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(on.document.blocks[i].listPath(),
                  (ListPath { ListLevel(ListKind::ordered, i + 1) }));
    EXPECT_EQ(on.document.blocks[0].checkbox(), true);

    // Now every selected block is numbered, so the same command removes the list, and the checkbox
    // goes with it. The range is built from the old document, which works because blocks keep
    // their ids through `apply`.
    const EditOutcome off = EditorCommands::apply(EditorCommand::make(Case::toggleNumberedList),
                                                  on.document, across(document));
    for (const Block &block : off.document.blocks) {
        EXPECT_TRUE(block.listPath().isEmpty());
        EXPECT_EQ(block.checkbox(), std::nullopt);
    }

    const NoteDocument numbered
        = documentOf({ paragraph({ InlineRun(u"a"_s) }, { ListLevel(ListKind::ordered, 1) }),
                       paragraph({ InlineRun(u"b"_s) }, { ListLevel(ListKind::ordered, 2) }),
                       paragraph({ InlineRun(u"c"_s) }) });
    // Items 1 and 2 already hold the right numbers, so they must compare equal to the originals.
    // The paragraph after them joins as item 3.
    const EditOutcome kept = EditorCommands::apply(EditorCommand::make(Case::toggleNumberedList),
                                                   numbered, across(numbered));
    EXPECT_EQ(kept.document.blocks[0], numbered.blocks[0]);
    EXPECT_EQ(kept.document.blocks[1], numbered.blocks[1]);
    EXPECT_EQ(kept.document.blocks[2].listPath(), (ListPath { ListLevel(ListKind::ordered, 3) }));
}

TEST(EditorCommands, CheckboxCyclesAndQuotesToggle)
{
    NoteDocument document = documentOf(
        { paragraph({ InlineRun(u"a"_s) }, { ListLevel() }), paragraph({ InlineRun(u"b"_s) }) });
    // The document is fed back in each round, so the list item goes from no checkbox to unticked,
    // ticked and none again. The second block is in no list and never gains a checkbox.
    const std::optional<bool> expected[] = { false, true, std::nullopt };
    for (const std::optional<bool> &value : expected) {
        document = EditorCommands::apply(EditorCommand::make(Case::toggleCheckbox), document,
                                         across(document))
                       .document;
        EXPECT_EQ(document.blocks[0].checkbox(), value);
        EXPECT_EQ(document.blocks[1].checkbox(), std::nullopt);
    }

    // Switching a quote off clears its whole depth: 2 becomes 0, not 1.
    const NoteDocument deep = documentOf({ paragraph({ InlineRun(u"q"_s) }, {}, 2) });
    EXPECT_EQ(EditorCommands::apply(EditorCommand::make(Case::toggleQuote), deep, across(deep))
                  .document.blocks[0]
                  .quoteDepth(),
              0);
    const NoteDocument mixed
        = documentOf({ paragraph({ InlineRun(u"q"_s) }, {}, 2), paragraph({ InlineRun(u"p"_s) }) });
    // With depths 2 and 0 the selection is only partly quoted, so the toggle switches on. It sets
    // both blocks to depth 1, which flattens the deeper one.
    const EditOutcome on
        = EditorCommands::apply(EditorCommand::make(Case::toggleQuote), mixed, across(mixed));
    EXPECT_EQ(on.document.blocks[0].quoteDepth(), 1);
    EXPECT_EQ(on.document.blocks[1].quoteDepth(), 1);
}

TEST(EditorCommands, LinksAreSetAndReported)
{
    const NoteDocument document = documentOf({ paragraph({ InlineRun(u"see site"_s) }) });
    const BlockID id = document.blocks[0].id();
    // The upper offset is exclusive: 4 to 8 covers "site" and leaves "see " in a run of its own.
    const DocumentRange word({ id, 4 }, { id, 8 });
    const EditOutcome linked
        = EditorCommands::apply(EditorCommand::setLinkTo(u"https://x.y"_s), document, word);
    EXPECT_EQ(linked.document.blocks[0].content(),
              (InlineRuns { InlineRun(u"see "_s),
                            InlineRun(u"site"_s, InlineStyle::none, u"https://x.y"_s) }));
    const CommandState state = EditorCommands::state(linked.document, word);
    EXPECT_EQ(state.link, u"https://x.y"_s);
    // The command that removes a link counts as on while the selection has a link.
    EXPECT_TRUE(EditorCommands::isOn(EditorCommand::setLinkTo(std::nullopt), state));
    // The wider range also takes in "see ", which has no link, so no single address is reported.
    EXPECT_EQ(EditorCommands::state(linked.document, across(linked.document)).link, std::nullopt);
}

// A list made or unmade by a command reaches the file, in every way of writing the note.
TEST(EditorCommands, ListCommandsReachTheWrittenNote)
{
    // `block` is the index of the block the command acts on, and `written` is the full text
    // expected afterwards.
    const struct {
        const char *source;
        Case command;
        qsizetype block;
        const char *written;
    } cases[] = {
        // A list started after a block sits a blank line below it, as a list is written anew.
        { "# Alpha\nBuy milk\n", Case::toggleBulletedList, 1, "# Alpha\n\n- Buy milk\n" },
        { "# Alpha\nBuy milk\n", Case::toggleNumberedList, 1, "# Alpha\n\n1. Buy milk\n" },
        { "# Alpha\n\n- Buy milk\n", Case::toggleBulletedList, 1, "# Alpha\n\nBuy milk\n" },
        { "# Alpha\n\n- Buy milk\n", Case::toggleNumberedList, 1, "# Alpha\n\n1. Buy milk\n" },
        { "Milk\n\nEggs\n", Case::toggleBulletedList, 0, "- Milk\n\nEggs\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        const NoteDocument read = MarkdownReader::read(QString::fromUtf8(c.source));
        MarkdownWriter::WrittenNote written;
        // This first write must reproduce the source exactly. It also gives `written` the earlier
        // text that the later partial update starts from, so a failure here stops the test.
        ASSERT_EQ(written.write(read), QString::fromUtf8(c.source));
        const Block &block = read.blocks.at(c.block);
        // Both ends sit at offset 0 of one block. A list command acts on the whole block around a
        // caret, unlike the inline toggles, which need selected text.
        const DocumentRange range { DocumentPosition(block.id(), 0),
                                    DocumentPosition(block.id(), 0) };
        const EditOutcome outcome
            = EditorCommands::apply(EditorCommand::make(c.command), read, range);
        EXPECT_EQ(MarkdownWriter::write(outcome.document), QString::fromUtf8(c.written));
        // Tells the kept text that one block at this index was replaced by one block. It has to
        // come before the next write, whose result must match the writing from scratch above.
        written.replaced(c.block, 1, 1);
        EXPECT_EQ(written.write(outcome.document), QString::fromUtf8(c.written));
    }
}

TEST(EditorCommands, MissingBlocksChangeNothing)
{
    const NoteDocument document = documentOf({ paragraph({ InlineRun(u"a"_s) }) });
    // The lower end names a block that is not in the document, while the upper end is valid. One
    // unknown end is enough to get the default state and an unchanged document.
    const DocumentRange stray(DocumentPosition(BlockID {}, 0),
                              DocumentPosition(document.blocks[0].id(), 1));
    EXPECT_EQ(EditorCommands::state(document, stray), CommandState());
    EXPECT_EQ(
        EditorCommands::apply(EditorCommand::make(Case::toggleBold), document, stray).document,
        document);
}

} // namespace
} // namespace Quillora
