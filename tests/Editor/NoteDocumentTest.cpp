/*
 * Checks the note model: how a block settles its own state, how a document edits and searches its
 * list of blocks, and how both count characters. The setting calls hand back another block under
 * the same identifier, so the tests compare the two by identifier, equality and edit flags.
 * Identifiers come from a source shared by all threads, which is why the expectations look them up
 * instead of spelling them out. The excerpt test also runs the Markdown reader and writer, so it
 * depends on their block splitting and spelling too.
 */
#include "Editor/NoteDocument.h"

#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

// Only the checkbox varies. The item sits one bullet deep, unquoted, and carries a source
// spelling, so a test can watch its structure stop being original.
Block listItem(std::optional<bool> checkbox)
{
    return Block(BlockKind::paragraph(), { InlineRun(u"item"_s) },
                 { ListLevel(ListKind::bulleted, 1) }, 0, checkbox,
                 SourceSpelling { {}, u"- item"_s, {} });
}

TEST(NoteDocument, EmptyDocumentsGetDistinctIdentifiers)
{
    const NoteDocument a = NoteDocument::empty();
    const NoteDocument b = NoteDocument::empty();
    ASSERT_EQ(a.blocks.size(), 1);
    ASSERT_EQ(b.blocks.size(), 1);
    EXPECT_NE(a.blocks[0].id(), b.blocks[0].id());
    EXPECT_TRUE(a.blocks[0].kind().is(BlockKind::Case::paragraph));
    EXPECT_TRUE(a.blocks[0].structureIsOriginal());
    EXPECT_FALSE(a.blocks[0].isEdited());
    EXPECT_EQ(a.lineEnding, LineEnding::lf);
}

TEST(NoteDocument, IdentifiersAreUniqueAcrossThreads)
{
    constexpr int threads = 4;
    constexpr int perThread = 2000;
    // Sized before a worker starts: each thread then appends to its own inner vector and the outer
    // one never moves, so no lock is needed here.
    std::vector<std::vector<std::uint64_t>> ids(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&ids, t] {
            for (int i = 0; i < perThread; ++i)
                ids[std::size_t(t)].push_back(Block().id().value);
        });
    }
    // The lists may be read only after every worker has been joined.
    for (std::thread &worker : workers)
        worker.join();
    std::set<std::uint64_t> unique;
    for (const auto &list : ids)
        unique.insert(list.begin(), list.end());
    // With 4 threads of 2000 blocks the set must hold 8000 values; one identifier handed out twice
    // would leave it short.
    EXPECT_EQ(unique.size(), std::size_t(threads * perThread));
    // No block gets the value 0.
    EXPECT_EQ(unique.count(0), 0u);
}

TEST(NoteDocument, ContentIsNormalisedOnConstruction)
{
    struct Case {
        const char *name;
        InlineRuns input;
        InlineRuns expected;
    };
    // Dropping and merging depend on each other: "a" and "b" only become neighbours once the empty
    // bold run between them is gone. Runs merge when style and link both agree, so a linked run
    // stays apart from an unlinked one of the same style.
    const Case cases[] = {
        { "empty run dropped and neighbours merged",
          { InlineRun(u"a"_s), InlineRun(QString(), InlineStyle::bold), InlineRun(u"b"_s) },
          { InlineRun(u"ab"_s) } },
        { "same link merges",
          { InlineRun(u"a"_s, InlineStyle::none, u"x"_s),
            InlineRun(u"b"_s, InlineStyle::none, u"x"_s) },
          { InlineRun(u"ab"_s, InlineStyle::none, u"x"_s) } },
        { "link and no link stay apart",
          { InlineRun(u"a"_s, InlineStyle::none, u"x"_s), InlineRun(u"b"_s) },
          { InlineRun(u"a"_s, InlineStyle::none, u"x"_s), InlineRun(u"b"_s) } },
        { "empty link counts as none",
          { InlineRun(u"a"_s, InlineStyle::none, QString()), InlineRun(u"b"_s) },
          { InlineRun(u"ab"_s) } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Block(BlockKind::paragraph(), c.input).content(), c.expected);
    }
}

TEST(NoteDocument, SettingOperationsMarkOnlyRealChanges)
{
    const Block heading(BlockKind::heading(2), { InlineRun(u"T"_s) }, {}, 1, std::nullopt,
                        SourceSpelling { u"## "_s, u"T"_s, {} });

    // Setting the kind it already has must give an equal block, so a command that changes nothing
    // does not count as an edit.
    const Block sameKind = heading.settingKind(BlockKind::heading(2));
    EXPECT_EQ(sameKind, heading);

    const Block otherKind = heading.settingKind(BlockKind::paragraph());
    EXPECT_EQ(otherKind.id(), heading.id());
    EXPECT_TRUE(otherKind.isEdited());
    EXPECT_FALSE(otherKind.structureIsOriginal());

    // The two flags are separate: new text marks the block edited but keeps its structure
    // original, while a change of kind, quote depth or list path costs it both.
    const Block text = heading.settingContent({ InlineRun(u"New"_s) });
    EXPECT_TRUE(text.isEdited());
    EXPECT_TRUE(text.structureIsOriginal());

    // A negative depth clamps to 0.
    const Block unquoted = heading.settingQuoteDepth(-2);
    EXPECT_EQ(unquoted.quoteDepth(), 0);
    EXPECT_FALSE(unquoted.structureIsOriginal());
    // The comparison is with the clamped value: -2 becomes 0, the block is already at 0, and
    // nothing changes.
    EXPECT_EQ(unquoted.settingQuoteDepth(-2), unquoted);
}

TEST(NoteDocument, CheckboxOnlyExistsInsideLists)
{
    // A default block is in no list, so the request for a checkbox is ignored and does not mark an
    // edit either.
    const Block paragraph;
    const Block unchanged = paragraph.settingCheckbox(true);
    EXPECT_EQ(unchanged.checkbox(), std::nullopt);
    EXPECT_EQ(unchanged, paragraph);

    const Block checked = listItem(true);
    // Leaving the list takes the checkbox away with it; otherwise a block outside a list would
    // still hold one.
    const Block outOfList = checked.settingListPath({});
    EXPECT_EQ(outOfList.checkbox(), std::nullopt);
    EXPECT_TRUE(outOfList.isEdited());
    EXPECT_FALSE(outOfList.structureIsOriginal());

    const Block nested = checked.settingListPath(
        { ListLevel(ListKind::bulleted, 1), ListLevel(ListKind::ordered, 3) });
    EXPECT_EQ(nested.checkbox(), true);
}

TEST(NoteDocument, ListLevelsAndKindLevels)
{
    // A bulleted level has no use for a number, so 7 is stored as 1 and only ordered levels keep
    // what they are given.
    EXPECT_EQ(ListLevel(ListKind::bulleted, 7).number, 1);
    EXPECT_EQ(ListLevel(ListKind::ordered, 7).number, 7);
    EXPECT_EQ(BlockKind::heading(1).level(), BlockLevel::title);
    EXPECT_EQ(BlockKind::heading(2).level(), BlockLevel::section);
    EXPECT_EQ(BlockKind::heading(5).level(), BlockLevel::subsection);
    // Heading 0 is no heading level and falls back to body, while 5 is deeper than the named
    // levels and ends at subsection.
    EXPECT_EQ(BlockKind::heading(0).level(), BlockLevel::body);
    EXPECT_EQ(BlockKind::codeBlock(u"js"_s).level(), BlockLevel::body);
    EXPECT_EQ(BlockKind::codeBlock(), BlockKind::codeBlock(QString()));
    EXPECT_NE(BlockKind::codeBlock(u"js"_s), BlockKind::codeBlock());
    EXPECT_EQ(blockLevelFromRawValue(4), std::nullopt);
    EXPECT_EQ(blockLevelFromRawValue(3), BlockLevel::subsection);
}

TEST(NoteDocument, RolesFollowKindThenListThenQuote)
{
    // Every block here but the last is quoted at depth 2, so each line shows what outranks the
    // quote: heading and code win by kind, list membership comes next, and the quote decides only
    // for a plain paragraph. The heading role also carries its level, 3.
    EXPECT_EQ(Block(BlockKind::heading(3), {}, { ListLevel() }, 2).role(),
              (BlockRole { BlockRole::Case::heading, 3 }));
    EXPECT_EQ(Block(BlockKind::paragraph(), {}, { ListLevel() }, 2).role().role,
              BlockRole::Case::listItem);
    EXPECT_EQ(Block(BlockKind::paragraph(), {}, {}, 2).role().role, BlockRole::Case::quote);
    EXPECT_EQ(Block(BlockKind::codeBlock(), {}, {}, 2).role().role, BlockRole::Case::code);
    EXPECT_EQ(Block().role().role, BlockRole::Case::body);
}

TEST(NoteDocument, EditingOperationsClampIndices)
{
    NoteDocument document = NoteDocument::empty();
    document.append(Block());
    document.append(Block());
    const NoteDocument before = document;
    // The document holds three blocks, one from empty() and two appended. Index 5 is out of range,
    // and replacing there does nothing rather than hitting the last block.
    document.replace(5, Block());
    EXPECT_EQ(document, before);
    const Block last;
    // Inserting does clamp: 99 means the end, and the block keeps its identifier on the way in.
    document.insert(last, 99);
    EXPECT_EQ(document.blocks.last().id(), last.id());
    // Removing returns the block taken out, so a second call for the same identifier has nothing
    // to return.
    EXPECT_EQ(document.remove(last.id())->id(), last.id());
    EXPECT_EQ(document.remove(last.id()), std::nullopt);
}

TEST(NoteDocument, EmptinessCountsCharacters)
{
    NoteDocument document;
    document.append(Block());
    document.append(Block());
    EXPECT_TRUE(document.isEmpty());
    // One space is enough to make the note non-empty. Blocks without characters do not count,
    // however many there are.
    document.blocks[1] = document.blocks[1].settingContent({ InlineRun(u" "_s) });
    EXPECT_FALSE(document.isEmpty());
    EXPECT_TRUE(document.hasEdits());
}

TEST(NoteDocument, CharactersAreGraphemeClusters)
{
    // A family emoji (7 scalars, 11 UTF-16 units) and a combining sequence count one each.
    const Block block(
        BlockKind::paragraph(),
        { InlineRun(u"👩‍👩‍👧‍👦"_s), InlineRun(u"e\u0301"_s, InlineStyle::bold) });
    // Offsets into a block count these clusters too, so runs(1, 2) is the accented letter alone,
    // style included. Counted in UTF-16 units, the same range would cut into the emoji.
    EXPECT_EQ(block.characterCount(), 2);
    EXPECT_EQ(block.runs(1, 2), InlineRuns { InlineRun(u"e\u0301"_s, InlineStyle::bold) });
}

TEST(NoteDocument, LineEndingsAndPositions)
{
    // A single CRLF decides for the whole text, even against three bare line feeds; a lone
    // carriage return does not count.
    EXPECT_EQ(detectedLineEnding(u"a\nb\nc\r\nd\n"), LineEnding::crlf);
    EXPECT_EQ(detectedLineEnding(u"a\nb\r"), LineEnding::lf);
    EXPECT_EQ(lineEndingFromRawValue(u"\r\n"), LineEnding::crlf);
    EXPECT_EQ(lineEndingFromRawValue(u"\r"), std::nullopt);
    EXPECT_EQ(blankLine(LineEnding::crlf), u"\r\n\r\n"_s);
    EXPECT_EQ(DocumentPosition(BlockID { 1 }, -3).offset, 0);
    const DocumentRange range(DocumentPosition(BlockID { 1 }, 4),
                              DocumentPosition(BlockID { 1 }, 2));
    EXPECT_EQ(range.lowerBound.offset, 4); // kept in the order given
    EXPECT_TRUE(range.isSingleBlock());
    EXPECT_FALSE(range.isCollapsed());
}

TEST(NoteDocument, ReplacingCharactersCarriesTheStyleBefore)
{
    // The characters run from 0 to 8, with "bold" in 0 to 4 and the link in 4 to 8.
    const Block block(BlockKind::paragraph(),
                      { InlineRun(u"bold"_s, InlineStyle::bold),
                        InlineRun(u"site"_s, InlineStyle::none, u"https://x.y"_s) });
    // Text typed at the end joins the run before it, link included. At offset 0 nothing comes
    // before, so the new text is plain and does not turn bold.
    const Block appended = block.replacingCharacters(8, 8, u"!"_s);
    EXPECT_EQ(appended.content().last(),
              InlineRun(u"site!"_s, InlineStyle::none, u"https://x.y"_s));
    const Block atStart = block.replacingCharacters(0, 0, u"x"_s);
    EXPECT_EQ(atStart.content().first(), InlineRun(u"x"_s));
    // Removing 2 to 6 crosses the border between the runs: "ld" and "si" go, "bo" and "te" stay.
    const Block deleted = block.replacingCharacters(2, 6, QString());
    EXPECT_EQ(deleted.text(), u"bote"_s);
    EXPECT_TRUE(deleted.isEdited());
    // Both bounds clamp to the block, so -5 to 99 means 0 to 8 and clears it.
    EXPECT_EQ(block.replacingCharacters(-5, 99, QString()).text(), QString());
}

TEST(NoteDocument, AnExcerptIsTheBlocksInRangeCutToIt)
{
    const NoteDocument document = MarkdownReader::read(
        u"# Head **bold**\n\n> quoted [link](https://a.example)\n\n1. one\n2. two\n\n| a |\n|---|\n| 1 |\n"_s);
    ASSERT_EQ(document.blocks.size(), 5);
    const auto id = [&](qsizetype i) { return document.blocks.at(i).id(); };
    struct Case {
        const char *name;
        DocumentPosition lower;
        DocumentPosition upper;
        QString written;
    };
    // Offsets count the characters shown, not the Markdown: block 0 reads "Head bold", so its bold
    // word is 5 to 9, and block 1 reads "quoted link", which ends at 11. A bound at the end of one
    // block or the start of another adds no empty block, as the pair (1, 11) to (3, 0) shows by
    // leaving just block 2.
    const Case cases[] = {
        { "part of one block is its runs as a paragraph",
          { id(0), 5 },
          { id(0), 9 },
          u"**bold**"_s },
        { "a whole block keeps its kind", { id(3), 0 }, { id(3), 3 }, u"2. two"_s },
        { "bounds given backwards", { id(1), 6 }, { id(0), 2 }, u"# ad **bold**\n\n> quoted"_s },
        { "cut at both ends across blocks",
          { id(1), 7 },
          { id(2), 2 },
          u"> [link](https://a.example)\n\n1. on"_s },
        { "the paragraph breaks at either end are left out",
          { id(1), 11 },
          { id(3), 0 },
          u"1. one"_s },
        { "a whole table keeps its text",
          { id(3), 1 },
          { id(4), 99 },
          u"2. wo\n\n| a |\n|---|\n| 1 |"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const NoteDocument excerpt = document.excerpt(c.lower, c.upper);
        EXPECT_EQ(MarkdownWriter::write(excerpt).trimmed(), c.written)
            << MarkdownWriter::write(excerpt).toStdString();
        // Nothing of the excerpt shares an identity with the note it came from.
        for (const Block &block : excerpt.blocks)
            EXPECT_FALSE(document.index(block.id()).has_value());
    }
    // One bound that the note does not hold empties the excerpt, even though the other is valid.
    EXPECT_TRUE(document.excerpt({ BlockID::next(), 0 }, { id(0), 1 }).blocks.isEmpty());
}

} // namespace
// A block is found wherever the search starts: at it, before it, after it, or out of range; an
// identifier the note does not hold is found nowhere.
TEST(NoteDocument, ABlockIsFoundFromAnyStartingPlace)
{
    NoteDocument document;
    for (int i = 0; i < 7; ++i)
        document.append(Block(BlockKind::paragraph(), { InlineRun(QString::number(i)) }));
    for (qsizetype k = 0; k < document.blocks.size(); ++k) {
        const BlockID id = document.blocks.at(k).id();
        // The offsets around k run past both ends as well: k - 1 is -1 for the first block and k +
        // 1 is 7 for the last.
        for (const qsizetype near :
             { qsizetype(-3), qsizetype(0), k - 1, k, k + 1, qsizetype(6), qsizetype(40) }) {
            SCOPED_TRACE(testing::Message() << k << " from " << near);
            EXPECT_EQ(document.index(id, near), k);
        }
    }
    for (const qsizetype near : { qsizetype(0), qsizetype(3), qsizetype(9) })
        EXPECT_FALSE(document.index(BlockID::next(), near).has_value());
    EXPECT_FALSE(NoteDocument().index(BlockID::next(), 0).has_value());
}

} // namespace Quillora
