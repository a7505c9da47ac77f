/*
 * Checks where dictated words land in a note and how that becomes an edit. DocumentCapture::site
 * picks the destination block, the offset in it, the text with any joining space, and the caret
 * and selection to leave behind. From that site, edit works out one replacement in offsets over
 * the whole document, while apply returns the changed document. Positions in a site count within a
 * block, but those in an edit run across the blocks with one character between neighbours, so the
 * tests check both kinds. Some tests build the site by hand to try edit and apply alone.
 */
#include "Editor/DocumentCapture.h"

#include "EditorDocuments.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

using Tests::documentOf;

Block runParagraph(const QString &text, InlineStyle style = InlineStyle::none)
{
    return Block(BlockKind::paragraph(), { InlineRun(text, style) });
}

// A block that takes no dictated text. Its spelling "|a|" still counts as three characters in
// document offsets.
Block table()
{
    return Block(BlockKind::verbatim(VerbatimKind::table), { InlineRun(u"|a|"_s) });
}

TEST(DocumentCapture, UnfocusedDictationAppendsToTheLastParagraph)
{
    const NoteDocument document
        = documentOf({ runParagraph(u"Title"_s), runParagraph(u"Buy milk"_s) });
    const auto site
        = DocumentCapture::site(document, std::nullopt, std::nullopt, false, u"and eggs"_s);
    ASSERT_TRUE(site);
    EXPECT_EQ(site->destination, document.blocks[1].id());
    EXPECT_EQ(site->offset, 8);
    // "Buy milk" ends without a space, so one is put in front of the words.
    EXPECT_EQ(site->inserted, u" and eggs"_s);
    EXPECT_FALSE(site->startsNewParagraph);
    // Without focus the caret is left at the old end of the text, in front of the new words.
    EXPECT_EQ(site->caretAfter, DocumentPosition(document.blocks[1].id(), 8));

    // The paragraph already ends in a space, so no second one is added.
    const NoteDocument spaced = documentOf({ runParagraph(u"Buy milk "_s) });
    EXPECT_EQ(DocumentCapture::site(spaced, std::nullopt, std::nullopt, false, u"x"_s)->inserted,
              u"x"_s);

    const auto edit = DocumentCapture::edit(*site, document);
    ASSERT_TRUE(edit);
    // "Title" takes 5 characters, the break 1 and "Buy milk" 8, so the end is at 14; equal bounds
    // mean a pure insertion.
    EXPECT_EQ(edit->replacedRange, (CharacterRange { 14, 14 }));
    EXPECT_EQ(edit->inserted, u" and eggs"_s);
}

TEST(DocumentCapture, FocusedCaretTakesTheWordsToTheEndOfItsParagraph)
{
    const NoteDocument document
        = documentOf({ runParagraph(u"Hello world"_s), runParagraph(u"Next"_s) });
    const BlockID id = document.blocks[0].id();
    // The caret is inside "Hello", yet the words go to offset 11, the paragraph's end, and do not
    // split the word.
    const auto site
        = DocumentCapture::site(document, DocumentPosition(id, 3), std::nullopt, true, u"again"_s);
    ASSERT_TRUE(site);
    EXPECT_EQ(site->destination, id);
    EXPECT_EQ(site->offset, 11);
    // The focused caret follows the words: 11 plus the 6 characters of " again" is 17.
    EXPECT_EQ(site->caretAfter, DocumentPosition(id, 17));
    const auto edit = DocumentCapture::edit(*site, document);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->caretAfter, 17);
    EXPECT_EQ(DocumentCapture::apply(*site, document).blocks[0].text(), u"Hello world again"_s);
}

TEST(DocumentCapture, SelectionStaysAndWordsGoAfterIt)
{
    const NoteDocument document = documentOf({ runParagraph(u"Hello world"_s) });
    const BlockID id = document.blocks[0].id();
    const DocumentRange selection(DocumentPosition(id, 0), DocumentPosition(id, 5));
    // A selection changes what happens to the caret: it stays at 0 and the selection is carried
    // through, instead of the caret moving behind the new words.
    const auto site
        = DocumentCapture::site(document, DocumentPosition(id, 0), selection, true, u"x"_s);
    ASSERT_TRUE(site);
    EXPECT_EQ(site->offset, 11);
    EXPECT_EQ(site->caretAfter, DocumentPosition(id, 0));
    EXPECT_EQ(site->selectionAfter, selection);
    const auto edit = DocumentCapture::edit(*site, document);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->selectionAfter, (CharacterRange { 0, 5 }));
    EXPECT_EQ(edit->caretAfter, 0);
}

TEST(DocumentCapture, EmptyParagraphIsFilledWithoutASpace)
{
    const NoteDocument document = documentOf({ Block() });
    const BlockID id = document.blocks[0].id();
    const auto site = DocumentCapture::site(document, DocumentPosition(id, 0), std::nullopt, true,
                                            u"Hi there"_s);
    ASSERT_TRUE(site);
    EXPECT_EQ(site->inserted, u"Hi there"_s);
    // Nothing precedes the words, so no space is added and the caret lands after their 8
    // characters.
    EXPECT_EQ(site->caretAfter, DocumentPosition(id, 8));
}

TEST(DocumentCapture, BlocksThatTakeNoText)
{
    // Table then a paragraph: the words go to that paragraph.
    const NoteDocument withNext = documentOf({ table(), runParagraph(u"after"_s) });
    const auto next = DocumentCapture::site(withNext, DocumentPosition(withNext.blocks[0].id(), 1),
                                            std::nullopt, true, u"x"_s);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->destination, withNext.blocks[1].id());
    EXPECT_EQ(next->inserted, u" x"_s);
    // The caret leaves the table for the paragraph that got the words: the 5 characters of "after"
    // plus the 2 of " x" make 7.
    EXPECT_EQ(next->caretAfter, DocumentPosition(withNext.blocks[1].id(), 7));

    // Two tables: a new paragraph after the caret's table.
    const NoteDocument tables = documentOf({ table(), table() });
    const auto fresh = DocumentCapture::site(tables, DocumentPosition(tables.blocks[0].id(), 1),
                                             std::nullopt, true, u"x"_s);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->startsNewParagraph);
    // The destination is still the table, which takes no text itself; startsNewParagraph says the
    // words go into a new block behind it.
    EXPECT_EQ(fresh->destination, tables.blocks[0].id());
    const auto edit = DocumentCapture::edit(*fresh, tables);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->inserted, u"\nx"_s);
    // The first table ends at 3. Inserting the line break and "x" there puts the caret at 5.
    EXPECT_EQ(edit->replacedRange, (CharacterRange { 3, 3 }));
    EXPECT_EQ(edit->caretAfter, 5);
    const NoteDocument applied = DocumentCapture::apply(*fresh, tables);
    // The new paragraph sits between the two tables, not at the end of the page.
    ASSERT_EQ(applied.blocks.size(), 3);
    EXPECT_EQ(applied.blocks[1].text(), u"x"_s);
    EXPECT_FALSE(applied.blocks[1].spelling());

    // A page of one thematic break.
    const NoteDocument rule = documentOf({ Block(BlockKind::thematicBreak()) });
    // With no caret given and no paragraph to fall back on, the words still get a paragraph of
    // their own after the break.
    const auto afterRule = DocumentCapture::site(rule, std::nullopt, std::nullopt, false, u"x"_s);
    ASSERT_TRUE(afterRule);
    EXPECT_TRUE(afterRule->startsNewParagraph);
    EXPECT_EQ(DocumentCapture::apply(*afterRule, rule).blocks.size(), 2);
}

TEST(DocumentCapture, CaretElsewhereMovesOnlyWhenAfterTheInsertion)
{
    const NoteDocument document
        = documentOf({ runParagraph(u"ab"_s), runParagraph(u"cd"_s), runParagraph(u"ef"_s) });
    // Filled in by hand so that the caret can sit in a block other than the destination; the words
    // go to the end of "cd".
    DocumentCaptureSite site;
    site.destination = document.blocks[1].id();
    site.offset = 2;
    site.inserted = u" xy"_s;
    site.caretAfter = DocumentPosition(document.blocks[0].id(), 1);
    // The caret in "ab" comes before the insertion, so its offset does not change.
    EXPECT_EQ(DocumentCapture::edit(site, document)->caretAfter, 1);
    site.caretAfter = DocumentPosition(document.blocks[2].id(), 1);
    // "ef" starts at document offset 6, so the caret was at 7; the 3 characters of " xy" before it
    // push it to 10.
    EXPECT_EQ(DocumentCapture::edit(site, document)->caretAfter, 7 + 3);
}

TEST(DocumentCapture, InsertedTextIsPlainAndMerges)
{
    const NoteDocument document = documentOf({ Block(
        BlockKind::paragraph(), { InlineRun(u"a "_s), InlineRun(u"bold"_s, InlineStyle::bold) }) });
    const auto site = DocumentCapture::site(document, std::nullopt, std::nullopt, false, u"x"_s);
    ASSERT_TRUE(site);
    const Block block = DocumentCapture::apply(*site, document).blocks[0];
    // The words follow a bold run but do not take its style: they become a plain run of their own,
    // joining space included.
    EXPECT_EQ(block.content(),
              (InlineRuns { InlineRun(u"a "_s), InlineRun(u"bold"_s, InlineStyle::bold),
                            InlineRun(u" x"_s) }));
    EXPECT_TRUE(block.isEdited());
}

TEST(DocumentCapture, NothingWithoutBlocksOrDestination)
{
    EXPECT_FALSE(DocumentCapture::site(NoteDocument {}, std::nullopt, std::nullopt, false, u"x"_s));
    const NoteDocument document = documentOf({ runParagraph(u"a"_s) });
    // Left without a destination, this site matches no block: edit gives nothing and apply returns
    // the document unchanged.
    DocumentCaptureSite site;
    EXPECT_FALSE(DocumentCapture::edit(site, document));
    EXPECT_EQ(DocumentCapture::apply(site, document), document);
}

} // namespace
} // namespace Quillora
