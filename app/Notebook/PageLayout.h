#pragma once

// The note page's document layout. Qt's stock layout places every following block again after an
// edit, which costs a keystroke milliseconds in a long note; the page needs less: one column of
// the document's text width, block after block, no floats or tables. Each block is laid out with
// its own QTextLayout, honouring its format's margins, indents, alignment and line height as the
// stock layout places them, and the blocks' vertical extents are kept in one table: an edit
// inside a block lays out that block again and only shifts the tops of the blocks after it.
//
// A document with frames other than the root frame (tables) is not this layout's: install() then
// leaves the stock layout in place, and framesAppeared() asks the owner to go back to it.

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFont>
#include <QtGui/QTextOption>

#include <vector>

class QTextBlockFormat;
class QTextLayout;

namespace Quillora {

class PageLayout final : public QAbstractTextDocumentLayout {
    Q_OBJECT

public:
    explicit PageLayout(QTextDocument *document);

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

    // How many blocks were laid out since the layout was made (an edit's cost, for tests).
    qsizetype blocksLaidOut() const { return m_blocksLaidOut; }

Q_SIGNALS:
    // The document gained a frame this layout does not lay out.
    void framesAppeared();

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
    // nothing), and the advance of its lines.
    struct Extent {
        qreal before = 0;
        qreal height = 0;
    };

    Geometry geometry() const;
    void layoutAll();
    // Lays out block `index` (its text and lines) and returns its extent.
    Extent layoutBlock(const QTextBlock &block) const;
    qreal spaceBefore(const QTextBlock &block) const;
    // Recomputes the tops of blocks from `index` on.
    void shiftFrom(qsizetype index);
    qreal top(qsizetype index) const;
    // The block whose lines reach down to `y` (the last one above it, or the first).
    qsizetype blockAt(qreal y) const;
    void place(const QTextBlock &block) const;
    void drawBlock(QPainter *painter, const PaintContext &context, const QTextBlock &block) const;
    void announce(qreal fromY);
    void layoutLater();
    // Carries out a full layout that waits.
    void settle() const;

    Geometry m_geometry;
    std::vector<Extent> m_extents;
    // Tops of the blocks (after the space before each), in document coordinates.
    std::vector<qreal> m_tops;
    qreal m_contentBottom = 0;
    QSizeF m_reportedSize;
    bool m_framesReported = false;
    bool m_stale = false;
    mutable qsizetype m_blocksLaidOut = 0;
};

} // namespace Quillora
