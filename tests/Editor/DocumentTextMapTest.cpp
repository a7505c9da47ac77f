/*
 * Checks the mapping between a note's blocks and one flat text in which a single line feed
 * separates neighbouring blocks. Most tests share a three-block fixture and convert offsets to
 * block positions and back, with out-of-range input clamped or answered by no value. Selection
 * anchors are then resolved against maps of changed documents. The last test covers a gate that
 * tells text pushed through it from text that came from elsewhere.
 */
#include "Editor/DocumentTextMap.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

// The worked example: a heading "Title", an empty paragraph and "Buy milk".
class TextMapFixture : public testing::Test {
protected:
    TextMapFixture()
    {
        document.blocks = { Block(BlockKind::heading(1), { InlineRun(u"Title"_s) }), Block(),
                            Block(BlockKind::paragraph(), { InlineRun(u"Buy milk"_s) }) };
        // Built after the blocks are assigned, because the map is constructed from the document it
        // is handed.
        map = DocumentTextMap(document);
    }

    BlockID id(int index) const { return document.blocks[index].id(); }

    NoteDocument document;
    DocumentTextMap map;
};

TEST_F(TextMapFixture, TextAndSpans)
{
    EXPECT_EQ(map.text(), u"Title\n\nBuy milk"_s);
    EXPECT_EQ(map.length(), 15);
    // Fatal on a mismatch, since the lines below index the list.
    ASSERT_EQ(map.blocks().size(), 3);
    EXPECT_EQ(map.blocks()[0].range, (CharacterRange { 0, 5 }));
    // An empty block still has a place of its own: 5 + 1 for the line feed gives 6, and its range
    // starts and ends there.
    EXPECT_EQ(map.blocks()[1].range, (CharacterRange { 6, 6 }));
    EXPECT_EQ(map.blocks()[2].range, (CharacterRange { 7, 15 }));
    EXPECT_EQ(map.range(qsizetype(3)), std::nullopt);
    EXPECT_EQ(map.range(qsizetype(-1)), std::nullopt);
}

TEST_F(TextMapFixture, PositionsOfOffsets)
{
    struct Case {
        std::int64_t offset;
        int block;
        std::int64_t inBlock;
    };
    // Offsets outside the text clamp to its ends: -4 becomes 0, and 99 becomes 15, which is 15 - 7
    // = 8 in the last block. Offset 5 still belongs to the heading, while 6, past the line feed,
    // is the empty block.
    const Case cases[]
        = { { -4, 0, 0 }, { 3, 0, 3 }, { 5, 0, 5 }, { 6, 1, 0 }, { 7, 2, 0 }, { 99, 2, 8 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(map.position(c.offset), DocumentPosition(id(c.block), c.inBlock));
    }
}

TEST_F(TextMapFixture, OffsetsOfPositionsClampToTheBlock)
{
    EXPECT_EQ(map.offset(DocumentPosition(id(0), 99)), 5);
    EXPECT_EQ(map.offset(DocumentPosition(id(2), 2)), 9);
    // An identifier found in no block gives no offset; only the offset within a known block is
    // clamped.
    EXPECT_EQ(map.offset(DocumentPosition(BlockID {}, 0)), std::nullopt);
}

TEST_F(TextMapFixture, RangesInBothDirections)
{
    EXPECT_EQ(map.documentRange({ 3, 9 }),
              DocumentRange(DocumentPosition(id(0), 3), DocumentPosition(id(2), 2)));
    const DocumentRange forward(DocumentPosition(id(0), 1), DocumentPosition(id(2), 4));
    const DocumentRange backward(forward.upperBound, forward.lowerBound);
    // The last block starts at 7, so its character 4 is offset 11. Swapped bounds must give the
    // same ordered range.
    EXPECT_EQ(map.range(forward), (CharacterRange { 1, 11 }));
    EXPECT_EQ(map.range(backward), (CharacterRange { 1, 11 }));
    EXPECT_EQ(blockIndices(document, backward), (QList<qsizetype> { 0, 1, 2 }));
    EXPECT_TRUE(
        blockIndices(document, DocumentRange(DocumentPosition(BlockID {}, 0), forward.upperBound))
            .isEmpty());
}

TEST_F(TextMapFixture, CharacterRangesPerBlock)
{
    const DocumentRange range(DocumentPosition(id(0), 2), DocumentPosition(id(2), 3));
    // The first block is covered from the lower bound to its own end, the last from 0 to the upper
    // bound.
    EXPECT_EQ(characterRange(document, range, 0), (CharacterRange { 2, 5 }));
    EXPECT_EQ(characterRange(document, range, 1), (CharacterRange { 0, 0 }));
    EXPECT_EQ(characterRange(document, range, 2), (CharacterRange { 0, 3 }));
    const DocumentRange inside(DocumentPosition(id(2), 6), DocumentPosition(id(2), 1));
    EXPECT_EQ(characterRange(document, inside, 2), (CharacterRange { 1, 6 }));
    // A block index past the end yields an empty range, the same answer as for the empty block
    // above.
    EXPECT_EQ(characterRange(document, range, 7), (CharacterRange { 0, 0 }));
}

TEST_F(TextMapFixture, AnchorSurvivesReplacedBlocks)
{
    const auto anchor = SelectionAnchor::fromCharacters({ 3, 9 }, map);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->lowerBlock, 0);
    EXPECT_EQ(anchor->upperBlock, 2);

    // Same blocks: the same offsets.
    EXPECT_EQ(anchor->resolve(map), (CharacterRange { 3, 9 }));

    // The heading is replaced by a block with a new identifier: its index carries the anchor.
    NoteDocument rerendered = document;
    rerendered.blocks[0] = Block(BlockKind::heading(1), { InlineRun(u"Titles"_s) });
    // "Titles" is one character longer, so the last block now starts at 8 and its character 2 is
    // offset 10.
    EXPECT_EQ(anchor->resolve(DocumentTextMap(rerendered)), (CharacterRange { 3, 10 }));

    // Every block replaced and fewer of them: the old character offsets, clamped.
    NoteDocument shorter;
    shorter.blocks = { Block(BlockKind::paragraph(), { InlineRun(u"abcd"_s) }) };
    EXPECT_EQ(anchor->resolve(DocumentTextMap(shorter)), (CharacterRange { 3, 4 }));
}

TEST(DocumentTextMap, EmptyDocuments)
{
    const DocumentTextMap none { NoteDocument {} };
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.blocks().isEmpty());
    EXPECT_EQ(none.position(0), std::nullopt);
    EXPECT_EQ(none.documentRange({ 0, 0 }), std::nullopt);
    EXPECT_EQ(SelectionAnchor::fromCaret(0, none), std::nullopt);

    // Unlike a document without blocks, this one has a single empty block, so offset 0 has a
    // position although the map is empty too.
    const NoteDocument single = NoteDocument::empty();
    const DocumentTextMap one(single);
    EXPECT_TRUE(one.isEmpty());
    EXPECT_EQ(one.position(0), DocumentPosition(single.blocks[0].id(), 0));

    NoteDocument two = NoteDocument::empty();
    two.append(Block());
    EXPECT_EQ(DocumentTextMap(two).text(), u"\n"_s);
}

TEST(DocumentTextMap, OffsetsCountGraphemeClusters)
{
    NoteDocument document;
    document.blocks
        = { Block(BlockKind::paragraph(), { InlineRun(u"🇫🇷e\u0301"_s) }),
            Block(BlockKind::paragraph(), { InlineRun(u"x"_s + QChar(lineSeparator) + u"y"_s) }) };
    const DocumentTextMap map(document);
    // The flag and the accented letter take six UTF-16 units but count as two characters. The line
    // separator in the next block counts as one and starts no new block.
    EXPECT_EQ(map.blocks()[0].range, (CharacterRange { 0, 2 }));
    EXPECT_EQ(map.blocks()[1].range, (CharacterRange { 3, 6 }));
    EXPECT_EQ(map.position(4), DocumentPosition(document.blocks[1].id(), 1));
}

TEST(PageTextGate, RecognisesItsOwnEcho)
{
    PageTextGate gate;
    // Before anything is pushed, even empty text counts as external.
    EXPECT_TRUE(gate.isExternal(QString()));
    gate.push(u"caf\u00e9"_s);
    EXPECT_FALSE(gate.isExternal(u"caf\u00e9"_s));
    EXPECT_FALSE(gate.isExternal(u"cafe\u0301"_s)); // canonically equivalent
    EXPECT_TRUE(gate.isExternal(u"cafe"_s));
    EXPECT_TRUE(gate.isExternal(QString()));
}

} // namespace
} // namespace Quillora
