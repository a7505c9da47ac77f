#pragma once

// The bridge between a note's blocks and the page's one continuous text: character offsets
// (grapheme clusters) of the whole text against block positions, and a selection kept across a
// re-render of the page.

#include "Editor/NoteDocument.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace Quillora {

// Half-open range of character offsets.
struct CharacterRange final {
    std::int64_t lowerBound = 0;
    std::int64_t upperBound = 0;

    std::int64_t length() const { return upperBound - lowerBound; }
    bool isEmpty() const { return upperBound <= lowerBound; }

    friend bool operator==(const CharacterRange &, const CharacterRange &) = default;
};

class DocumentTextMap final {
public:
    struct Span {
        BlockID id;
        CharacterRange range;
        friend bool operator==(const Span &, const Span &) = default;
    };

    DocumentTextMap() = default;
    explicit DocumentTextMap(const NoteDocument &document);

    const QString &text() const { return m_text; }
    const QList<Span> &blocks() const { return m_blocks; }
    // Character count of the whole text.
    std::int64_t length() const { return m_length; }
    bool isEmpty() const { return m_text.isEmpty(); }

    std::optional<CharacterRange> range(BlockID id) const;
    std::optional<qsizetype> blockIndex(BlockID id) const;
    std::optional<CharacterRange> range(qsizetype blockIndex) const;
    std::optional<std::int64_t> offset(const DocumentPosition &position) const;
    std::optional<DocumentPosition> position(std::int64_t offset) const;
    std::optional<CharacterRange> range(const DocumentRange &range) const;
    std::optional<DocumentRange> documentRange(CharacterRange range) const;

    friend bool operator==(const DocumentTextMap &a, const DocumentTextMap &b)
    {
        return a.m_text == b.m_text && a.m_blocks == b.m_blocks;
    }

private:
    QString m_text;
    QList<Span> m_blocks;
    std::int64_t m_length = 0;
};

// Indices of every block from the smaller to the larger bound's block; empty when either bound's
// block is not in the document.
QList<qsizetype> blockIndices(const NoteDocument &document, const DocumentRange &range);
// The part of the range inside the block at `index`, as character offsets in that block.
CharacterRange characterRange(const NoteDocument &document, const DocumentRange &range,
                              qsizetype index);

// The selection remembered across a re-render, with a character fallback for vanished blocks.
struct SelectionAnchor final {
    DocumentPosition lowerBound;
    DocumentPosition upperBound;
    std::int64_t lowerBlock = 0;
    std::int64_t upperBlock = 0;
    CharacterRange fallback;

    static std::optional<SelectionAnchor> fromCharacters(CharacterRange characters,
                                                         const DocumentTextMap &map);
    static std::optional<SelectionAnchor> fromCaret(std::int64_t caret, const DocumentTextMap &map);

    bool isCollapsed() const { return lowerBound == upperBound; }
    CharacterRange resolve(const DocumentTextMap &map) const;

    friend bool operator==(const SelectionAnchor &, const SelectionAnchor &) = default;
};

// Remembers the last Markdown the page handed to its owner, so that its echo is not reloaded.
struct PageTextGate final {
    std::optional<QString> pushed;

    void push(const QString &text) { pushed = text; }
    bool isExternal(const QString &text) const;

    friend bool operator==(const PageTextGate &, const PageTextGate &) = default;
};

} // namespace Quillora
