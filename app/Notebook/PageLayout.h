#pragma once

// The note page's document layout. Qt's stock layout places every following block again after an
// edit, which costs a keystroke milliseconds in a long note; the page needs less: one column of
// the document's text width, block after block, no floats or tables. Each block is laid out with
// its own QTextLayout, honouring its format's margins, indents, alignment and line height as the
// stock layout places them, and the blocks' vertical extents are kept in one table: an edit
// inside a block lays out that block again and only shifts the tops of the blocks after it.
//
// A new document, column or font is laid out lazily, so a long note shows at once: every block
// starts with an estimated height (its characters at its font's average advance over the
// column, at its line height); the blocks asked about (the caret's, a hit, the ones a paint
// meets) are laid out with the screens around them, and the rest in slices of a bounded number
// of blocks on the event loop, nearest the last painted place first, then from the top. Each
// slice is announced by reflowing() and reflowed(), between which the tops of the blocks move:
// a view keeps the text it shows in place by scrolling with its top block.
//
// A paragraph of tens of thousands of characters (a pasted log) is never given to Qt whole: Qt
// reads a layout's whole text (its scripts, directions and break opportunities) before the first
// line, a third of a second for a megabyte. Its lines are made in pieces, each a QTextLayout of
// its own over a few thousand characters starting at a line start; a piece keeps the complete
// lines of its text but the last, and the next piece starts where that last one did, so every
// line breaks where a layout of the whole paragraph breaks it. The pieces are made a screenful at
// a time: the first ones when the paragraph is first asked about, then more in each slice, and at
// once as far as a paint, a hit or the caret reaches; the height beyond them is estimated from
// the lines made so far. An edit keeps the pieces before the edited line. The paragraph's own
// QTextLayout, which the text view reads the caret's line from, gets lines only while the caret
// is in it for the user (ensureLaidTo with `caret`).
//
// A document with frames other than the root frame (tables) is not this layout's: install() then
// leaves the stock layout in place, and framesAppeared() asks the owner to go back to it.

#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFont>
#include <QtGui/QTextFormat>
#include <QtGui/QTextLayout>
#include <QtGui/QTextOption>

#include <climits>
#include <memory>
#include <optional>
#include <vector>

namespace Quillora {

class PageLayout final : public QAbstractTextDocumentLayout {
    Q_OBJECT
    // For tools that wait for a page to be laid out without knowing this layout.
    Q_PROPERTY(bool laidOut READ isLaidOut)

public:
    // The most blocks one idle slice lays out.
    static constexpr int sliceBlocks = 256;
    // A slice ends once it took this long (nanoseconds), whatever it laid out: the pieces of a
    // long paragraph a key reflowed are laid out one after another in slices, and a key waits
    // for no more than one slice.
    static constexpr qint64 sliceNanoseconds = 4'000'000;
    // How far above and below a block asked about its neighbours are laid out with it: more
    // than a tall screen, so the page around a caret far down is exact before it is painted.
    static constexpr qreal aroundHeight = 3000;
    // A block longer than this (UTF-16 units) is laid out in pieces, each slice making lines of
    // about this many characters.
    static constexpr int longBlock = 20000;
    static constexpr int sliceCharacters = 20000;
    // The characters a piece of a long block is laid out over (more when one line is longer).
    static constexpr int pieceCharacters = 4096;
    // The pieces whose shaped text is kept at once; the others keep where their lines start and
    // are laid out again when painted.
    static constexpr int keptPieces = 48;
    // How many pieces of a paragraph held in pieces an edit lays out again at once when its lines
    // move the ones after it; the rest wait for a slice or the paint that meets them.
    static constexpr int rejoinedAtOnce = 1;
    // The characters of a piece a layout of its first line is tried with, to see whether its first
    // word fits beside the line of the paragraph before: more than any line holds.
    static constexpr int trialCharacters = 600;

    explicit PageLayout(QTextDocument &document);

    // The stock layout computes in 1/64 pixel, truncating; the same rounding keeps every line
    // where it has always been drawn.
    static qreal fixed(qreal value);

    // Whether this layout can lay out `document` (no frames inside the root frame).
    static bool suits(const QTextDocument *document);
    // Puts this layout on `document` when it suits it, the stock layout otherwise; the caret
    // width a text view keeps on the layout stays. True when the page layout is in place.
    static bool install(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // How many blocks were laid out since the layout was made (an edit's cost, for tests); a
    // measured block given its lines when it is drawn or hit is not laid out again.
    qsizetype blocksLaidOut() const { return m_blocksLaidOut; }
    // The most characters one QTextLayout held that this layout drew or hit-tested with (for
    // tests: a long paragraph is drawn in pieces).
    qsizetype longestLayout() const { return m_longestLayout; }
    // How many pieces of long blocks were laid out since the layout was made.
    qsizetype piecesLaidOut() const { return m_piecesLaidOut; }
    // Every block is laid out: no slice waits.
    bool isLaidOut() const { return !m_stale && m_unlaid == 0 && !flowsWaiting(); }
    // The lines block `block` is drawn with so far, and the box of the line holding document
    // position `position` in document coordinates (empty before it has a line).
    int lineCount(const QTextBlock &block) const;
    QRectF lineRect(int position) const;
    // The box of the block's line `line` (counted from its first) in document coordinates.
    QRectF lineRect(const QTextBlock &block, int line) const;
    // The caret's box before document position `position`, in document coordinates, from the
    // lines the page is drawn with (the text view's own reads a long paragraph's own layout,
    // which has lines only around the caret).
    QRectF caretRect(int position) const;
    // Lays out every block still waiting, now.
    void finishLayout();
    // No more slices: the document is about to go.
    void suspend() { m_slicer.stop(); }
    // The block whose lines reach down to document `y` (the last one starting above it), and a
    // block's top (after the space before it): what a view keeps its place by.
    qsizetype blockAt(qreal y) const;
    qreal blockTop(qsizetype index) const;
    // Lays out the lines of the block holding document position `position` as far as it, and a
    // screen beyond; true when any line was made (the caret's place may have been a guess). With
    // `caret`, a long block's own layout gets its lines there too, for the text view's caret.
    bool ensureLaidTo(int position, bool caret = false);

Q_SIGNALS:
    // The document gained a frame this layout does not lay out.
    void framesAppeared();
    // Blocks are about to be laid out off the visible path, and were: tops below them moved.
    void reflowing();
    void reflowed();
    // The last waiting block was laid out.
    void allLaidOut();

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // What every block's placement depends on besides its own text and format.
    struct Geometry {
        qreal width = -1;
        qreal left = 0;
        qreal right = 0;
        qreal top = 0;
        qreal bottom = 0;
        QFont font;
        Qt::Alignment alignment;
        QTextOption::WrapMode wrap = QTextOption::WordWrap;
        QTextOption::Flags flags;
        qreal tabStop = 0;
        Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
        qreal indentWidth = 0;
        friend bool operator==(const Geometry &, const Geometry &) = default;
    };
    // A block's vertical extent: the space between it and the block before (for the first block,
    // nothing), and the advance of its lines; an estimate until the block is laid out.
    struct Extent {
        qreal before = 0;
        qreal height = 0;
        bool laid = false;
        // For a piece of the paragraph before it: where its first line goes on from that
        // paragraph's last line (layout x), and the advance of that line; -1 when it starts a
        // line of its own.
        qreal joinX = -1;
        qreal joinLine = 0;
    };
    // What a block's estimate reads off its block and character formats.
    struct Shape {
        qreal advance = 0;
        qreal line = 0;
        qreal column = 0;
        qreal textIndent = 0;
        qreal topMargin = 0;
        qreal bottomMargin = 0;
        bool wraps = false;
    };

    // How a block's lines are placed: its format, text option and the column's edges.
    struct Lines {
        QTextBlockFormat format;
        QTextOption option;
        qreal left = 0;
        qreal right = 0;
        qreal xLeft = 0;
        bool rtl = false;
        bool wordOrAnywhere = false;
        // Where the first line starts when it goes on from the paragraph before (a piece).
        qreal joinX = -1;
    };
    // Where the next line of a layout goes (block coordinates) and how far its lines reach.
    struct Pen {
        bool firstLine = true;
        qreal y = 0;
        qreal bottom = 0;
        // Characters of the layout in lines.
        int placed = 0;
        bool done = false;
    };
    // Complete lines of a long block over a window of its text.
    struct Piece {
        int start = 0;
        int length = 0;
        qreal y = 0;
        Pen end;
        mutable std::unique_ptr<QTextLayout> layout;
        mutable quint64 used = 0;
    };
    // A long block laid out in pieces, from its start down.
    struct Flow {
        Flow() = default;
        Flow(Flow &&) noexcept = default;
        Flow &operator=(Flow &&) noexcept = default;
        Flow(const Flow &) = delete;
        Flow &operator=(const Flow &) = delete;
        qsizetype index = 0;
        // The block's own layout: which block this is while blocks come and go before it.
        QTextLayout *own = nullptr;
        Lines lines;
        QString text;
        QFont font;
        QList<QTextLayout::FormatRange> formats;
        std::vector<Piece> pieces;
        // The next piece's first line; `placed` counts the block's characters in pieces.
        Pen pen;
        int length = 0;
        // The lines of the block's own layout made for the caret.
        bool caretOpen = false;
        Pen caret;
    };

    Geometry geometry() const;
    // For a piece of the paragraph before it: where its first line goes on (layout x) and the
    // advance of the line it goes on, when the paragraph before is laid out and the piece's first
    // word fits beside its last line; none otherwise.
    using Join = std::optional<std::pair<qreal, qreal>>;
    Join joinOf(const QTextBlock &block) const;
    // Lays out again the pieces after `block` whose first line no longer goes on where that
    // block's lines now end; true when any extent changed.
    bool rejoinAfter(const QTextBlock &block);
    Lines linesOf(const QTextBlock &block) const;
    // Makes lines of the open `layout` until they reach down to `untilY` (block coordinates) or
    // hold `stopAt` characters, closing the layout after its last line.
    static void makeLines(QTextLayout *layout, Lines &lines, Pen &pen, qreal untilY, int stopAt);
    // The position in `layout`'s text at `point` (the layout's coordinates, before its own
    // position), by the line that reaches below it; -1 for an exact hit beside every line.
    // `layout` has lines.
    static int hitLines(const QTextLayout &layout, QPointF point, Qt::HitTestAccuracy accuracy);
    // Starts a long block's pieces, keeping the ones of `kept` (the same block before an edit)
    // that lie before the edited line.
    Flow startFlow(const QTextBlock &block, Flow *kept) const;
    // Makes pieces until they reach down to `untilY` (block coordinates) or hold `characters`
    // more characters.
    void flow(Flow &flow, qreal untilY, int characters) const;
    void addPiece(Flow &flow) const;
    // A layout of `length` characters of the flow's text from `start`, its lines not yet made.
    std::unique_ptr<QTextLayout> pieceText(const Flow &flow, int start, int length) const;
    // The piece's layout, laid out again when it was let go, placed at the block's top.
    QTextLayout *pieceLayout(const Flow &flow, const Piece &piece) const;
    // The piece whose lines reach down to block `y`, and the one holding block position `local`.
    static std::size_t pieceAt(const Flow &flow, qreal y);
    static std::size_t pieceOf(const Flow &flow, int local);
    bool flowsWaiting() const;
    // Lets go of the layouts of the pieces used longest ago, past keptPieces.
    void keepLayouts() const;
    void drawPieces(QPainter *painter, const PaintContext &context, const QTextBlock &block,
                    const Flow &flow) const;
    int hitPieces(const QTextBlock &block, const Flow &flow, QPointF point,
                  Qt::HitTestAccuracy accuracy) const;
    // Makes lines of the block's own layout as far as `local` and a screen beyond.
    void caretLines(Flow &flow, const QTextBlock &block, int local) const;
    // The flow's height: its lines, and an estimate for the text still without lines.
    static qreal flowHeight(const Flow &flow);
    // The flow of block `index`, none for a block laid out whole.
    Flow *flowOf(qsizetype index) const;
    // Makes lines of block `index`'s flow down to `untilY` and moves the blocks after it;
    // true when any line was made.
    bool extend(qsizetype index, qreal untilY, int characters = INT_MAX) const;
    // Makes lines of block `index`'s flow as far as its position `local` and a screen beyond;
    // true when any line was made.
    bool extendToPosition(qsizetype index, int local) const;
    // Drops the flows of blocks whose text changed (Qt has cleared their layouts); a changed
    // block's flow waits in m_edited for the block to be laid out again.
    void dropFlows(int from, int to);
    // Makes one slice of lines of the first flow; true when one waited.
    bool sliceFlows();

    // Estimates every block and starts the slices.
    void prepare();
    // Lays out block `index` (its text and lines) and returns its extent; `join` is where a
    // piece's first line goes on when that was just found.
    Extent layoutBlock(const QTextBlock &block, const Join *join = nullptr) const;
    const Shape &shapeOf(const QTextBlock &block);
    // `shape` is the block's own; `previous` is the shape of the block before, none for the first.
    Extent estimate(const QTextBlock &block, const Shape &shape, const Shape *previous) const;
    qreal spaceBefore(const QTextBlock &block) const;
    // Lays out `block` when it waits, without moving the blocks after it; true when its height
    // changed. With `lines`, its own layout keeps the lines (a block about to be drawn); without,
    // it is only measured (see measureBlock).
    bool layIn(const QTextBlock &block, bool lines = false);
    // Lays out the waiting blocks around `index` (aroundHeight either way) and moves the rest.
    void layoutAround(qsizetype index);
    // Lays out the waiting block `block` and moves the blocks after it at once.
    void ensureLaid(const QTextBlock &block, bool lines = false);
    // A block's extent from lines made in a layout of its own that goes once they are counted:
    // the block's own QTextLayout (hundreds of bytes and its lines, kept by the document for the
    // block's life) is made only for the blocks drawn or hit, not for every block of a long
    // note. The block's own layout, if it has one, is left without lines, so everything that
    // reads them (the text view's caret moves too) asks this layout first, and ownLines() makes
    // the same lines there. A long block, a piece of one and the block a piece goes on from are
    // laid out in their own layouts, whose lines the pieces read.
    Extent measureBlock(const QTextBlock &block) const;
    // Gives a measured block's own layout its lines, when it has none (the block is laid out
    // and shown); they are the lines it was measured with, so nothing moves, but a block whose
    // layout holds more (a preedit) moves the blocks after it.
    void ownLines(const QTextBlock &block) const;
    void slice();
    // Recomputes the tops of blocks from `index` on.
    void shiftFrom(qsizetype index);
    qreal top(qsizetype index) const;
    void place(const QTextBlock &block) const;
    void drawBlock(QPainter *painter, const PaintContext &context, const QTextBlock &block) const;
    void announce(qreal fromY);
    void announceSize();
    void layoutLater();
    static bool sameColumn(const Geometry &a, const Geometry &b);
    // Takes a new page width whose column is the same: nothing moves.
    void keepColumn();
    // Estimates the page when a new layout waits.
    void settle() const;
    // A const entry point that lays out blocks (the layout's own table, not the document).
    PageLayout *self() const { return const_cast<PageLayout *>(this); }

    Geometry m_geometry;
    std::vector<Extent> m_extents;
    // Tops of the blocks (after the space before each), in document coordinates.
    std::vector<qreal> m_tops;
    qreal m_contentBottom = 0;
    QSizeF m_reportedSize;
    bool m_framesReported = false;
    bool m_stale = false;
    // The full layout waiting was asked for by a new page width or margin only.
    bool m_staleColumn = false;
    mutable qsizetype m_blocksLaidOut = 0;
    mutable qsizetype m_longestLayout = 0;
    mutable qsizetype m_piecesLaidOut = 0;
    mutable quint64 m_pieceUse = 0;
    // Blocks still estimated, and where the next slice looks for them first.
    qsizetype m_unlaid = 0;
    qsizetype m_sliceFrom = 0;
    // The top of what was painted last: the slices lay out around it first.
    std::optional<qreal> m_painted;
    bool m_drawing = false;
    QTimer m_slicer;
    QHash<std::pair<int, int>, Shape> m_shapes;
    mutable std::vector<Flow> m_flows;
    // The flow of a long block just edited, its pieces before the edit still good.
    mutable std::optional<Flow> m_edited;
};

} // namespace Quillora
