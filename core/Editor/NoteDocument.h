#pragma once

// The value model of an open note: a flat list of blocks, each holding styled runs and the exact
// source it was read from, so that untouched blocks are written back byte for byte.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>
#include <memory>
#include <optional>

namespace Quillora {

// The only line break inside a block's text. Never a block separator.
inline constexpr char16_t lineSeparator = u'\u2028';

// Identity of a block for the editor; fresh for every constructed block, never stored in files.
struct BlockID final {
    std::uint64_t value = 0;

    // Takes the next identifier from the process-wide counter (thread safe; the first is 1).
    static BlockID next();

    friend bool operator==(BlockID, BlockID) = default;
    friend auto operator<=>(BlockID, BlockID) = default;
};

// A bit set of inline styles.
struct InlineStyle final {
    int rawValue = 0;

    static const InlineStyle none;
    static const InlineStyle bold;
    static const InlineStyle italic;
    static const InlineStyle code;
    static const InlineStyle strikethrough;

    constexpr bool contains(InlineStyle other) const
    {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr InlineStyle united(InlineStyle other) const { return { rawValue | other.rawValue }; }
    constexpr InlineStyle subtracting(InlineStyle other) const
    {
        return { rawValue & ~other.rawValue };
    }

    friend constexpr bool operator==(InlineStyle, InlineStyle) = default;
};
inline constexpr InlineStyle InlineStyle::none { 0 };
inline constexpr InlineStyle InlineStyle::bold { 1 };
inline constexpr InlineStyle InlineStyle::italic { 2 };
inline constexpr InlineStyle InlineStyle::code { 4 };
inline constexpr InlineStyle InlineStyle::strikethrough { 8 };

struct InlineRun final {
    QString text;
    InlineStyle style;
    std::optional<QString> link; // an empty destination is stored as none
    // The character the user typed the run's emphasis with ("*" or "_"), which the writer keeps;
    // none for the writer's own choice. Not part of what a run is: runs equal without it.
    std::optional<QChar> emphasisMarker;

    InlineRun() = default;
    InlineRun(QString text, InlineStyle style = InlineStyle::none,
              std::optional<QString> link = std::nullopt);

    bool isEmpty() const { return text.isEmpty(); }
    // Same style and same link: such neighbours merge into one run.
    bool matchesFormatting(const InlineRun &other) const
    {
        return style == other.style && link == other.link;
    }
    // Length in user-perceived characters.
    qsizetype characterCount() const;

    friend bool operator==(const InlineRun &a, const InlineRun &b)
    {
        return a.text == b.text && a.style == b.style && a.link == b.link;
    }
};
using InlineRuns = QList<InlineRun>;

enum class ListKind { bulleted, ordered };
QString toString(ListKind kind);
std::optional<ListKind> listKindFromString(QStringView raw);

struct ListLevel final {
    ListKind kind = ListKind::bulleted;
    std::int64_t number = 1; // always 1 for bulleted levels

    ListLevel() = default;
    ListLevel(ListKind kind, std::int64_t number);

    friend bool operator==(const ListLevel &, const ListLevel &) = default;
};
using ListPath = QList<ListLevel>;

enum class LineEnding { lf, crlf };
QString rawValue(LineEnding ending);
std::optional<LineEnding> lineEndingFromRawValue(QStringView raw);
QString blankLine(LineEnding ending);
LineEnding detectedLineEnding(QStringView text);

struct SourceSpelling final {
    QString prefix; // separator lines, container markers and opening syntax
    QString body; // the block's own text
    QString suffix; // closing syntax

    QString source() const { return prefix + body + suffix; }

    friend bool operator==(const SourceSpelling &, const SourceSpelling &) = default;
};

// Why a block is kept verbatim.
enum class VerbatimKind { frontMatter, table, html, unsupportedInline, other };
QString toString(VerbatimKind kind);
std::optional<VerbatimKind> verbatimKindFromString(QStringView raw);

// The paragraph level the formatting commands work with.
enum class BlockLevel : int { body = 0, title = 1, section = 2, subsection = 3 };
inline constexpr BlockLevel allBlockLevels[]
    = { BlockLevel::body, BlockLevel::title, BlockLevel::section, BlockLevel::subsection };
std::optional<BlockLevel> blockLevelFromRawValue(int raw);

struct BlockKind final {
    enum class Case { heading, codeBlock, verbatim, paragraph, thematicBreak };

    Case kind = Case::paragraph;
    int headingLevel = 0; // heading only
    std::optional<QString> language; // codeBlock only; none when the info string is empty
    VerbatimKind verbatimKind = VerbatimKind::other; // verbatim only

    static BlockKind heading(int level)
    {
        return { Case::heading, level, std::nullopt, VerbatimKind::other };
    }
    static BlockKind codeBlock(std::optional<QString> language = std::nullopt);
    static BlockKind verbatim(VerbatimKind why) { return { Case::verbatim, 0, std::nullopt, why }; }
    static BlockKind paragraph() { return {}; }
    static BlockKind thematicBreak()
    {
        return { Case::thematicBreak, 0, std::nullopt, VerbatimKind::other };
    }

    bool is(Case c) const { return kind == c; }
    BlockLevel level() const;

    friend bool operator==(const BlockKind &a, const BlockKind &b);
};

struct BlockRole final {
    enum class Case { heading, body, listItem, quote, code, verbatim, thematicBreak };
    Case role = Case::body;
    int headingLevel = 0;

    friend bool operator==(const BlockRole &, const BlockRole &) = default;
};

class Block final {
public:
    Block(BlockKind kind = BlockKind::paragraph(), InlineRuns content = {}, ListPath listPath = {},
          int quoteDepth = 0, std::optional<bool> checkbox = std::nullopt,
          std::optional<SourceSpelling> spelling = std::nullopt, bool isEdited = false,
          bool structureIsOriginal = true);

    BlockID id() const { return m_id; }
    const BlockKind &kind() const { return m_kind; }
    const InlineRuns &content() const { return m_content; }
    const ListPath &listPath() const { return m_listPath; }
    int quoteDepth() const { return m_quoteDepth; }
    std::optional<bool> checkbox() const { return m_checkbox; }
    const std::optional<SourceSpelling> &spelling() const { return m_spelling; }
    bool isEdited() const { return m_isEdited; }
    bool structureIsOriginal() const { return m_structureIsOriginal; }
    // The block that stood right before this one when both were read from one text; none for a
    // text's first block and for blocks made in the editor. While two such neighbours are both
    // untouched, the bytes between them are still the ones read.
    std::optional<BlockID> readAfter() const { return m_readAfter; }
    void setReadAfter(std::optional<BlockID> previous) { m_readAfter = previous; }
    // A piece of the paragraph before it: a long paragraph is held as pieces of a few thousand
    // characters so that an edit works on one of them; they are written as one paragraph, with
    // nothing between them.
    bool isPiece() const { return m_isPiece; }
    Block settingPiece(bool piece) const;

    // What the block held when it was read: its runs and where it stood (kind, list path, quote
    // depth, checkbox). None for blocks made in the editor.
    struct AsRead {
        InlineRuns content;
        BlockKind kind;
        ListPath listPath;
        int quoteDepth = 0;
        std::optional<bool> checkbox;

        friend bool operator==(const AsRead &, const AsRead &) = default;
    };
    std::optional<AsRead> asRead() const;
    // The block stands where it was read: kind, list path, quote depth and checkbox are those
    // read, whatever edits came between.
    bool standsAsRead() const;
    // Also its runs are those read: such a block is written as the bytes it was read from, edited
    // or not (a letter typed and deleted again leaves the file as it was).
    bool isAsRead() const;

    // Value operations: each returns a block with the same identifier.
    Block settingContent(InlineRuns runs) const;
    Block settingKind(const BlockKind &kind) const;
    Block settingQuoteDepth(int depth) const;
    Block settingCheckbox(std::optional<bool> checkbox) const;
    Block settingListPath(ListPath path) const;

    QString text() const;
    qsizetype characterCount() const;
    bool isEmpty() const { return characterCount() == 0; }
    bool isEditable() const;
    BlockRole role() const;

    // Drops empty runs and merges neighbours of equal formatting.
    static InlineRuns normalise(const InlineRuns &runs);

    // Run-level editing (character offsets inside this block).
    InlineRuns runs(qsizetype from, qsizetype to) const;
    template<typename Transform>
    InlineRuns replacingRuns(qsizetype from, qsizetype to, Transform transform) const
    {
        const qsizetype count = characterCount();
        InlineRuns result = runs(0, from);
        result += transform(runs(from, to));
        result += runs(to, count);
        return normalise(result);
    }
    Block replacingCharacters(qsizetype from, qsizetype to, const QString &text) const;

    friend bool operator==(const Block &a, const Block &b);

private:
    // What the block was read as, kept apart from what it holds now: the runs, kind, list path,
    // quote depth and checkbox read, or those it holds while they are still the same.
    const InlineRuns &readContent() const;
    const BlockKind &readKind() const;
    const ListPath &readListPath() const;
    int readQuoteDepth() const;
    std::optional<bool> readCheckbox() const;
    // Sets aside what the block was read as, before a change of this copy.
    void keepAsRead();

    BlockID m_id;
    BlockKind m_kind;
    InlineRuns m_content;
    ListPath m_listPath;
    int m_quoteDepth = 0;
    std::optional<bool> m_checkbox;
    std::optional<SourceSpelling> m_spelling;
    bool m_isEdited = false;
    bool m_structureIsOriginal = true;
    // Whether the block was read with the note (and is not the editor's own).
    bool m_wasRead = false;
    std::optional<BlockID> m_readAfter;
    bool m_isPiece = false;
    // What it was read as, once it changed; none while it still holds that. Most blocks of a long
    // note never change, and a copy of each block's reading would double what the note's blocks
    // take; a changed block's copies share theirs.
    std::shared_ptr<const AsRead> m_readAs;
};

struct DocumentPosition;

struct NoteDocument final {
    QList<Block> blocks;
    QString prologue;
    QString epilogue;
    LineEnding lineEnding = LineEnding::lf;

    // One empty paragraph with a fresh identifier.
    static NoteDocument empty();

    std::optional<qsizetype> index(BlockID id) const;
    // The same, looking at block `near` and then outwards from it first: a block the caller
    // expects about there (an edit's, at the caret) is found at once in a note of any length.
    std::optional<qsizetype> index(BlockID id, qsizetype near) const;
    const Block *block(BlockID id) const;
    void replace(qsizetype index, const Block &block);
    void replace(BlockID id, const Block &block);
    void insert(const Block &block, qsizetype index);
    void append(const Block &block) { blocks.append(block); }
    std::optional<Block> remove(BlockID id);
    bool isEmpty() const;
    bool hasEdits() const;
    // The part of this document that `range` covers, as a document of its own for the clipboard
    // or a drag: the blocks in range, the first and the last cut to the range, each written
    // afresh in its kind's own syntax (a verbatim block keeps its recorded text where it is
    // whole). A range inside one block that leaves part of it out is that block's runs as a body
    // paragraph, so a word taken from a heading or a list item goes in as words. No blocks when
    // the range does not lie in this document.
    NoteDocument excerpt(DocumentPosition lower, DocumentPosition upper) const;

    friend bool operator==(const NoteDocument &, const NoteDocument &) = default;
};

// A place in a note: a block and a character offset into its text (negative offsets become 0).
struct DocumentPosition final {
    BlockID block;
    std::int64_t offset = 0;

    DocumentPosition() = default;
    DocumentPosition(BlockID block, std::int64_t offset)
        : block(block)
        , offset(offset < 0 ? 0 : offset)
    {
    }

    friend bool operator==(const DocumentPosition &, const DocumentPosition &) = default;
};

// Two places in the order given; conversions order them themselves.
struct DocumentRange final {
    DocumentPosition lowerBound;
    DocumentPosition upperBound;

    DocumentRange() = default;
    DocumentRange(DocumentPosition lower, DocumentPosition upper)
        : lowerBound(lower)
        , upperBound(upper)
    {
    }
    static DocumentRange collapsedAt(DocumentPosition position) { return { position, position }; }

    bool isCollapsed() const { return lowerBound == upperBound; }
    bool isSingleBlock() const { return lowerBound.block == upperBound.block; }

    friend bool operator==(const DocumentRange &, const DocumentRange &) = default;
};

} // namespace Quillora
