/*
 * Lays the blocks end to end with one newline between neighbours and records the character range
 * each block takes up. Lookups then go both ways: a block position becomes a page offset by adding
 * the block's start, and an offset is found by scanning the ranges in order. A selection anchor
 * uses both, taking positions from the map before a re-render and resolving them against the map
 * built after it. The map is a snapshot, so it must be rebuilt when the document changes.
 */
#include "Editor/DocumentTextMap.h"

#include "Base/Text.h"

#include <algorithm>

namespace Quillora {

DocumentTextMap::DocumentTextMap(const NoteDocument &document)
{
    std::int64_t running = 0;
    m_blocks.reserve(document.blocks.size());
    for (qsizetype i = 0; i < document.blocks.size(); ++i) {
        const Block &block = document.blocks[i];
        if (i > 0) {
            m_text += u'\n';
            ++running;
        }
        const std::int64_t n = block.characterCount();
        // The separator belongs to no block's range. Blocks "ab" and "c" get 0 to 2 and 3 to 4,
        // with a total length of 4, so each block starts one past the end of the previous one.
        m_blocks.append(Span { block.id(), { running, running + n } });
        m_text += block.text();
        running += n;
    }
    m_length = running;
}

std::optional<CharacterRange> DocumentTextMap::range(BlockID id) const
{
    for (const Span &span : m_blocks) {
        if (span.id == id)
            return span.range;
    }
    return std::nullopt;
}

std::optional<qsizetype> DocumentTextMap::blockIndex(BlockID id) const
{
    for (qsizetype i = 0; i < m_blocks.size(); ++i) {
        if (m_blocks[i].id == id)
            return i;
    }
    return std::nullopt;
}

std::optional<CharacterRange> DocumentTextMap::range(qsizetype blockIndex) const
{
    if (blockIndex < 0 || blockIndex >= m_blocks.size())
        return std::nullopt;
    return m_blocks[blockIndex].range;
}

// An offset outside the block is pulled to its nearest end; only a block that is not in the map
// gives no result.
std::optional<std::int64_t> DocumentTextMap::offset(const DocumentPosition &position) const
{
    const auto span = range(position.block);
    if (!span)
        return std::nullopt;
    return span->lowerBound + std::clamp<std::int64_t>(position.offset, 0, span->length());
}

std::optional<DocumentPosition> DocumentTextMap::position(std::int64_t offset) const
{
    if (m_blocks.isEmpty())
        return std::nullopt;
    offset = std::max<std::int64_t>(offset, 0);
    for (const Span &span : m_blocks) {
        // The first block whose end reaches the offset wins, so the place before a separator is
        // the end of the earlier block. With "ab" and "c", offset 2 is the end of "ab" and offset
        // 3 is the start of "c".
        if (span.range.upperBound >= offset) {
            if (offset < span.range.lowerBound)
                return DocumentPosition(span.id, 0);
            return DocumentPosition(span.id, offset - span.range.lowerBound);
        }
    }
    // An offset past the text lands at the end of the last block.
    return DocumentPosition(m_blocks.last().id, m_blocks.last().range.length());
}

std::optional<CharacterRange> DocumentTextMap::range(const DocumentRange &range) const
{
    const auto a = offset(range.lowerBound);
    const auto b = offset(range.upperBound);
    if (!a || !b)
        return std::nullopt;
    // The bounds may arrive in either order; the result is sorted.
    return CharacterRange { std::min(*a, *b), std::max(*a, *b) };
}

std::optional<DocumentRange> DocumentTextMap::documentRange(CharacterRange range) const
{
    if (m_blocks.isEmpty())
        return std::nullopt;
    const std::int64_t lower = std::max<std::int64_t>(range.lowerBound, 0);
    std::optional<DocumentPosition> lowerPosition;
    for (const Span &span : m_blocks) {
        if (span.range.upperBound >= lower) {
            lowerPosition = DocumentPosition(
                span.id, std::max<std::int64_t>(0, lower - span.range.lowerBound));
            break;
        }
    }
    if (!lowerPosition)
        lowerPosition = DocumentPosition(m_blocks.last().id, m_blocks.last().range.length());
    // position() has no result only for a map without blocks, which has already returned above, so
    // the dereference holds.
    return DocumentRange(*lowerPosition, *position(range.upperBound));
}

QList<qsizetype> blockIndices(const NoteDocument &document, const DocumentRange &range)
{
    const auto a = document.index(range.lowerBound.block);
    const auto b = document.index(range.upperBound.block);
    QList<qsizetype> result;
    if (!a || !b)
        return result;
    // The indices come out ascending even when the range runs backwards.
    for (qsizetype i = std::min(*a, *b); i <= std::max(*a, *b); ++i)
        result.append(i);
    return result;
}

// The index must lie between the blocks of the two bounds, as those from blockIndices() do. This
// is not checked: a block that holds neither bound comes back whole, which is right only for the
// blocks in the middle of a selection.
CharacterRange characterRange(const NoteDocument &document, const DocumentRange &range,
                              qsizetype index)
{
    if (index < 0 || index >= document.blocks.size() || !document.index(range.lowerBound.block)
        || !document.index(range.upperBound.block))
        return {};
    const Block &block = document.blocks[index];
    const std::int64_t count = block.characterCount();
    std::int64_t end = count;
    // An upper offset beyond the block's text is ignored, which leaves the end at the character
    // count.
    if (block.id() == range.upperBound.block && range.upperBound.offset <= count)
        end = range.upperBound.offset;
    std::int64_t start = 0;
    if (block.id() == range.lowerBound.block)
        start = std::min(range.lowerBound.offset, count);
    return { std::min(start, end), std::max(start, end) };
}

std::optional<SelectionAnchor> SelectionAnchor::fromCharacters(CharacterRange characters,
                                                               const DocumentTextMap &map)
{
    const std::int64_t count = map.length();
    const std::int64_t lower = std::clamp<std::int64_t>(characters.lowerBound, 0, count);
    // Clamping against the lower bound collapses a reversed range: 5 to 2 in a text of 10 becomes
    // a caret at 5.
    const std::int64_t upper = std::clamp<std::int64_t>(characters.upperBound, lower, count);
    const auto lowerPosition = map.position(lower);
    const auto upperPosition = map.position(upper);
    if (!lowerPosition || !upperPosition)
        return std::nullopt;
    SelectionAnchor anchor;
    anchor.lowerBound = *lowerPosition;
    anchor.upperBound = *upperPosition;
    // The block's index is kept beside its id so that resolve() can still find the right
    // neighbourhood when the id is gone.
    anchor.lowerBlock = map.blockIndex(lowerPosition->block).value_or(0);
    anchor.upperBlock = map.blockIndex(upperPosition->block).value_or(0);
    anchor.fallback = { lower, upper };
    return anchor;
}

std::optional<SelectionAnchor> SelectionAnchor::fromCaret(std::int64_t caret,
                                                          const DocumentTextMap &map)
{
    return fromCharacters({ caret, caret }, map);
}

CharacterRange SelectionAnchor::resolve(const DocumentTextMap &map) const
{
    const std::int64_t count = map.length();
    // Each bound is resolved by itself in three tries: the same block id, then whatever block now
    // has the old index, then the old page offset. For example, offset 4 in a vanished block 1
    // whose successor covers 3 to 5 gives 3 + 2 = 5.
    auto resolveBound = [&](const DocumentPosition &bound, std::int64_t blockIndex,
                            std::int64_t fallbackOffset) {
        if (const auto offset = map.offset(bound))
            return *offset;
        if (const auto span = map.range(qsizetype(blockIndex)))
            return span->lowerBound + std::clamp<std::int64_t>(bound.offset, 0, span->length());
        return std::clamp<std::int64_t>(fallbackOffset, 0, count);
    };
    const std::int64_t a
        = std::min(resolveBound(lowerBound, lowerBlock, fallback.lowerBound), count);
    const std::int64_t b
        = std::min(resolveBound(upperBound, upperBlock, fallback.upperBound), count);
    // The two bounds may have been resolved in different ways and so come out reversed; they are
    // sorted again.
    return { std::min(a, b), std::max(a, b) };
}

bool PageTextGate::isExternal(const QString &text) const
{
    // Before the first push every text is external. Afterwards a text that canonicallyEqual
    // accepts counts as the echo, even if it is not identical code unit by code unit.
    return !pushed || !Text::canonicallyEqual(*pushed, text);
}

} // namespace Quillora
