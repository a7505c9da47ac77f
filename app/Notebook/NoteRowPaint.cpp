// How a note row is painted, in the note list and in the quick-open palette alike, and what of
// it a change of its content paints again.

#include "app/Notebook/NoteListView.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Delegates/RowDelegate.h"
#include "app/Kit/Rows.h"
#include "app/Kit/Style/Tokens.h"

#include <QtGui/QPainter>

namespace Quillora {

namespace {

QFont titleFont()
{
    return style::systemFont(14, QFont::Medium);
}

QFont previewFont()
{
    return style::systemFont(12, QFont::Normal);
}

} // namespace

void NoteRowDelegate::paintNote(QPainter &p, const QRect &rect, const NoteRow &row,
                                const NoteLook &look)
{
    NoteRowTexts texts(1);
    paintNote(p, rect, row, look, texts);
}

void NoteRowDelegate::paintNote(QPainter &p, const QRect &bounds, const NoteRow &row,
                                const NoteLook &look, NoteRowTexts &texts)
{
    const auto &s = style::surface();
    const QRectF rect(bounds);
    const bool rtl = look.direction == Qt::RightToLeft;
    // Everything is placed left to right and mirrored inside the row for a right-to-left
    // interface.
    const auto place = [&](const QRectF &r) {
        return rtl
            ? QRectF(2 * rect.left() + rect.width() - r.right(), r.top(), r.width(), r.height())
            : r;
    };
    // A row at rest is clear: its ground is the list's.
    if (const QColor fill = RowDelegate::fillAt(look.mark, look.lit); fill.alpha() > 0)
        p.fillRect(rect, fill);
    const auto metrics = style::rowMetrics(RowDensity::TwoLine);
    const double opacity = RowDelegate::markOpacityAt(look.mark, look.lit);
    if (opacity > 0) {
        const double w = Look::isPaper() ? 1.5 : 2.0;
        const double top = rect.top() + style::rowTopPadding
            + (rect.height() - style::rowTopPadding - metrics.bottomPadding - metrics.markHeight)
                / 2;
        QColor c = Look::color(s.markInk);
        c.setAlphaF(c.alphaF() * float(opacity));
        p.fillRect(place(QRectF(rect.left() + 16, top, w, metrics.markHeight)), c);
    }

    const double left = rect.left() + 16 + style::rowGutter + style::rowGutterSpacing;
    const double right = rect.right() - 16;
    const double top = rect.top() + style::rowTopPadding;
    NoteRowTexts::Texts &kept = texts.of(row.id);
    // A line is drawn where its glyphs may reach: its laid out height, centred in its box, and a
    // little more for marks above and below.
    const auto shows = [&](const QRectF &box, const RowTextLine &line) {
        if (look.exposed.isEmpty())
            return true;
        const double reach = std::max(box.height(), line.lineHeight()) / 2 + 2;
        const QRectF band
            = place(QRectF(box.left(), box.center().y() - reach, box.width(), 2 * reach));
        return look.exposed.intersects(band.toAlignedRect());
    };
    const bool time = row.time && look.showsTime && look.lit < 1;
    if (time
        && kept.time.set(*row.time, style::font(style::TypeStyle::Numeral), style::rowSlotWidth,
                         Qt::AlignTrailing, look.direction, [&] { return *row.time; }))
        texts.countLayout();
    // The title runs to the row's end less what stands in its trailing slot at the moment: the
    // actions (80) while the row is lit, else the resting time, with 8 between.
    double trailing = 0;
    if (look.showsActions && look.lit > 0)
        trailing = style::rowSlotWidth + 8;
    else if (time)
        trailing = kept.time.advance() + 8;
    const QRectF titleBox(left, top, std::max(0.0, right - left - trailing), titleHeight);
    if (kept.title.set(row.title, titleFont(), titleBox.width(), Qt::AlignLeading, look.direction,
                       [&] { return NoteListText::plainTitle(row.title); }))
        texts.countLayout();
    if (shows(titleBox, kept.title)) {
        p.setPen(Look::color(look.strongTitle ? s.textPrimary : s.textBody));
        kept.title.draw(p, place(titleBox).topLeft(), titleHeight);
    }
    const QRectF timeBox(right - style::rowSlotWidth, top, style::rowSlotWidth, titleHeight);
    if (time && shows(timeBox, kept.time)) {
        p.setPen(Look::color(s.textQuiet));
        p.setOpacity(1 - look.lit);
        kept.time.draw(p, place(timeBox).topLeft(), titleHeight);
        p.setOpacity(1);
    }

    // The preview: its runs in the quiet colour, the matches in the primary one, cut at the end.
    // The line is shaped once; the matches only choose the colour its glyphs are drawn in.
    const QRectF previewBox(left, top + titleHeight + lineSpacing, std::max(0.0, right - left),
                            previewHeight);
    if (kept.preview.set(row.preview, previewFont(), previewBox.width(), Qt::AlignLeading,
                         look.direction, [&] { return row.preview; })) {
        texts.countLayout();
        kept.hasRuns = false;
        kept.graphemes.clear();
    }
    const double previewReach = std::max(previewBox.height(), kept.preview.lineHeight()) / 2 + 2;
    kept.previewTop = previewBox.center().y() - previewReach - rect.top();
    kept.previewBottom = previewBox.center().y() + previewReach - rect.top();
    kept.painted = row;
    if (!shows(previewBox, kept.preview))
        return;
    if (!kept.hasRuns || kept.runsHighlights != row.highlights) {
        kept.runs.clear();
        const RowTextLine &line = kept.preview;
        if (kept.graphemes.isEmpty())
            kept.graphemes = NoteListText::graphemeStarts(row.preview);
        bool cutInMatch = false;
        for (const auto &span : NoteListText::previewSpans(kept.graphemes, row.highlights)) {
            if (span.from < line.kept())
                kept.runs.append(
                    { line.glyphs(span.from, std::min(span.to, line.kept()) - span.from),
                      span.isMatch });
            if (span.from <= line.kept() && line.kept() < span.to)
                cutInMatch = span.isMatch;
        }
        // The ellipsis in the colour of the run it cuts.
        if (line.kept() < line.shown().size())
            kept.runs.append(
                { line.glyphs(line.kept(), line.shown().size() - line.kept()), cutInMatch });
        kept.runsHighlights = row.highlights;
        kept.hasRuns = true;
    }
    const QPointF origin
        = place(previewBox).topLeft() + QPointF(0, (previewHeight - kept.preview.lineHeight()) / 2);
    for (const auto &run : std::as_const(kept.runs)) {
        p.setPen(Look::color(run.isMatch ? s.textPrimary : s.textQuiet));
        for (const QGlyphRun &glyphs : run.glyphs)
            p.drawGlyphRun(origin, glyphs);
    }
}

QRegion NoteRowDelegate::staleArea(const NoteListItem &item, const QRect &rect) const
{
    return staleArea(m_texts, item, rect);
}

QRegion NoteRowDelegate::staleArea(const NoteRowTexts &texts, const NoteListItem &item,
                                   const QRect &rect)
{
    if (item.kind != NoteListItem::Kind::note)
        return rect;
    const NoteRowTexts::Texts *kept = texts.find(item.row.id);
    if (!kept || !kept->painted)
        return rect;
    const NoteRow &was = *kept->painted;
    const NoteRow &row = item.row;
    if (was.title != row.title || was.time != row.time)
        return rect;
    if (was.preview == row.preview && was.highlights == row.highlights)
        return {};
    // The preview line, across the row: the title above it stands as it was.
    const QRectF line(rect.left(), rect.top() + kept->previewTop, rect.width(),
                      kept->previewBottom - kept->previewTop);
    return line.toAlignedRect() & rect;
}

} // namespace Quillora
