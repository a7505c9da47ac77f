#pragma once

// The text of note rows shaped once and kept between paints. Shaping a row's title, time and
// preview into glyphs costs far more than drawing them: a search refined by a key repaints every
// row in view, and a hover fade repaints its row many times, while the text stays the same or
// only its matches move. So each note keeps its lines laid out at the width they were cut to;
// a paint draws the kept glyphs, colouring the preview's matches from the same glyphs, and lays
// a line out again only when its text, width, font or direction changed.

#include "Notes/NoteGrouping.h"

#include <QtCore/QCache>
#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtGui/QFont>
#include <QtGui/QGlyphRun>

#include <memory>
#include <optional>

class QPainter;
class QTextLayout;

namespace Quillora {

// One line of text laid out in a box of a given width, cut with an ellipsis when it is wider.
class RowTextLine {
public:
    RowTextLine();
    ~RowTextLine();
    RowTextLine(const RowTextLine &) = delete;
    RowTextLine &operator=(const RowTextLine &) = delete;

    // Lays `text` out again unless it already stands so; `source` is what the text was made
    // from (a title before its Markdown is taken off), so an unchanged source skips the making.
    // Returns whether it was laid out again.
    template<typename Make>
    bool set(const QString &source, const QFont &font, double width, Qt::Alignment alignment,
             Qt::LayoutDirection direction, Make &&make)
    {
        if (m_layout && source == m_source && width == m_width && alignment == m_alignment
            && direction == m_direction && font == m_font)
            return false;
        lay(make(), font, width, alignment, direction);
        m_source = source;
        return true;
    }
    // Draws the line in the painter's pen, its box's top left at `topLeft`, centred in a box
    // `height` high.
    void draw(QPainter &p, const QPointF &topLeft, double height) const;
    // The width of the text as laid out, ellipsis included.
    double advance() const { return m_advance; }
    // The text shown and how much of it is the source's own, before the ellipsis.
    const QString &shown() const { return m_shown; }
    qsizetype kept() const { return m_kept; }
    // The glyphs of the shown text from `from`, `length` UTF-16 units long.
    QList<QGlyphRun> glyphs(qsizetype from, qsizetype length) const;
    double lineHeight() const { return m_lineHeight; }
    // Where the caret before the UTF-16 unit at `position` of the shown text stands.
    double cursorX(qsizetype position) const;
    // Whether the shown text runs left to right throughout, so that a stretch of it is one
    // stretch of the line.
    bool isLeftToRightOnly() const { return m_leftToRightOnly; }

private:
    void lay(const QString &text, const QFont &font, double width, Qt::Alignment alignment,
             Qt::LayoutDirection direction);

    QString m_source;
    QFont m_font;
    double m_width = -1;
    Qt::Alignment m_alignment;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    std::unique_ptr<QTextLayout> m_layout;
    QString m_shown;
    qsizetype m_kept = 0;
    double m_advance = 0;
    double m_lineHeight = 0;
    bool m_leftToRightOnly = false;
    // Where the caret stands before each unit of the shown text, once asked (NaN until then): a
    // refined search asks for the ends of the same matches to find what changed, again to paint
    // it, and again at the next key.
    mutable QList<double> m_cursorX;
    // The whole line's glyphs, once a stretch of a line running left to right was asked for.
    mutable std::optional<QList<QGlyphRun>> m_lineGlyphs;
};

// The kept lines of the notes painted lately, by note id; the notes painted longest ago are let
// go first.
class NoteRowTexts {
public:
    explicit NoteRowTexts(int notes = 256);

    struct Texts {
        RowTextLine title;
        RowTextLine time;
        RowTextLine preview;
        // The preview's glyphs in runs, each a match or not, for the highlights they were cut by.
        struct Run {
            QList<QGlyphRun> glyphs;
            bool isMatch = false;
        };
        QList<Run> runs;
        QList<CharacterRange> runsHighlights;
        // Where each user-perceived character of the preview starts, and its end.
        QList<qsizetype> graphemes;
        bool hasRuns = false;
        // What the row showed when it was painted last, and where its preview line was drawn
        // within the row: a change of the row's content paints again only what differs.
        std::optional<NoteRow> painted;
        double previewTop = 0;
        double previewBottom = 0;
        double previewLeft = 0;
    };
    Texts &of(const QUuid &note);
    // The kept lines of a note, none when it was not painted lately.
    const Texts *find(const QUuid &note) const { return m_texts.object(note); }
    // How many times a line was laid out: what a paint that found its text kept does not add to.
    qint64 layouts() const { return m_layouts; }
    void countLayout() { ++m_layouts; }

private:
    QCache<QUuid, Texts> m_texts;
    qint64 m_layouts = 0;
};

} // namespace Quillora
