// How a note row is painted, in the note list and in the quick-open palette alike, and what of
// it a change of its content paints again.

#include "app/Notebook/NoteListView.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Delegates/RowDelegate.h"
#include "app/Kit/Rows.h"
#include "app/Kit/Style/Tokens.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <utility>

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
    const RowTextLine &line = kept.preview;
    const QPointF origin
        = place(previewBox).topLeft() + QPointF(0, (previewHeight - line.lineHeight()) / 2);
    kept.previewLeft = origin.x() - rect.left();
    const auto draw = [&](const QList<QGlyphRun> &glyphs, bool isMatch) {
        p.setPen(Look::color(isMatch ? s.textPrimary : s.textQuiet));
        for (const QGlyphRun &run : glyphs)
            p.drawGlyphRun(origin, run);
    };
    if (kept.hasRuns && kept.runsHighlights == row.highlights) {
        for (const auto &run : std::as_const(kept.runs))
            draw(run.glyphs, run.isMatch);
        return;
    }
    // A paint that reaches a few matches of a line running left to right takes the glyphs of
    // the stretches it reaches alone; the runs are kept when every one of them was taken.
    const bool narrow = !look.exposed.isEmpty() && line.isLeftToRightOnly();
    const auto reaches = [&](qsizetype from, qsizetype to) {
        if (!narrow)
            return true;
        const double a = origin.x() + line.cursorX(from);
        const double b = origin.x() + line.cursorX(to);
        const QRectF band(std::min(a, b) - 3, rect.top() + kept.previewTop, std::abs(b - a) + 6,
                          kept.previewBottom - kept.previewTop);
        return look.exposed.intersects(band.toAlignedRect());
    };
    if (kept.graphemes.isEmpty())
        kept.graphemes = NoteListText::graphemeStarts(row.preview);
    // Of a stretch such a paint reaches, the characters within a line's height of what it
    // exposes: no glyph's ink reaches farther, and a key that lengthens a match exposes a letter
    // of a stretch that may run across the row.
    const auto needed = [&](qsizetype from, qsizetype to) -> std::pair<qsizetype, qsizetype> {
        if (!narrow || to > line.kept())
            return { from, to };
        const auto x = [&](qsizetype at) { return origin.x() + line.cursorX(at); };
        const double margin = line.lineHeight();
        const double a = x(from);
        const double b = x(to);
        const QRect band = QRectF(a - margin, rect.top() + kept.previewTop, b - a + 2 * margin,
                                  kept.previewBottom - kept.previewTop)
                               .toAlignedRect();
        double left = b;
        double right = a;
        for (const QRect &r : look.exposed) {
            const QRect hit = r & band;
            if (hit.isEmpty())
                continue;
            left = std::min(left, double(hit.left()));
            right = std::max(right, double(hit.right() + 1));
        }
        left -= margin;
        right += margin;
        // The line runs left to right, so the graphemes stand in the order of their places.
        const auto first = std::lower_bound(kept.graphemes.cbegin(), kept.graphemes.cend(), from);
        const auto last = std::lower_bound(first, kept.graphemes.cend(), to);
        const auto start
            = std::partition_point(first, last, [&](qsizetype g) { return x(g) <= left; });
        const auto end
            = std::partition_point(start, last, [&](qsizetype g) { return x(g) < right; });
        return { start == first ? from : *(start - 1), end == last ? to : *end };
    };
    kept.runs.clear();
    bool whole = true;
    const auto take = [&](qsizetype from, qsizetype to, bool isMatch) {
        if (!reaches(from, to)) {
            whole = false;
            return;
        }
        const auto [start, end] = needed(from, to);
        QList<QGlyphRun> glyphs = line.glyphs(start, end - start);
        draw(glyphs, isMatch);
        if (start != from || end != to)
            whole = false;
        else
            kept.runs.append({ std::move(glyphs), isMatch });
    };
    bool cutInMatch = false;
    for (const auto &span : NoteListText::previewSpans(kept.graphemes, row.highlights)) {
        if (span.from < line.kept())
            take(span.from, std::min(span.to, line.kept()), span.isMatch);
        if (span.from <= line.kept() && line.kept() < span.to)
            cutInMatch = span.isMatch;
    }
    // The ellipsis in the colour of the run it cuts.
    if (line.kept() < line.shown().size())
        take(line.kept(), line.shown().size(), cutInMatch);
    kept.runsHighlights = row.highlights;
    kept.hasRuns = whole;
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
    const double top = rect.top() + kept->previewTop;
    const double height = kept->previewBottom - kept->previewTop;
    const RowTextLine &line = kept->preview;
    if (was.preview != row.preview || !line.isLeftToRightOnly() || kept->graphemes.isEmpty())
        return QRectF(rect.left(), top, rect.width(), height).toAlignedRect() & rect;
    // Only the matches moved: the stretches whose colour changed, with the ellipsis when the
    // stretch it cuts changed colour.
    const auto matches = [&](const QList<CharacterRange> &highlights) {
        QList<bool> marked(row.preview.size() + 1, false);
        for (const auto &span : NoteListText::previewSpans(kept->graphemes, highlights)) {
            if (span.isMatch)
                std::fill(marked.begin() + span.from, marked.begin() + span.to, true);
        }
        return marked;
    };
    const QList<bool> before = matches(was.highlights);
    const QList<bool> after = matches(row.highlights);
    const double left = rect.left() + kept->previewLeft;
    QRegion area;
    const auto add = [&](qsizetype from, qsizetype to) {
        const double a = left + line.cursorX(from);
        const double b = left + line.cursorX(to);
        area += QRectF(std::min(a, b) - 3, top, std::abs(b - a) + 6, height).toAlignedRect();
    };
    const qsizetype cut = line.kept();
    for (qsizetype at = 0; at < row.preview.size();) {
        if (before.at(at) == after.at(at)) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < row.preview.size() && before.at(end) != after.at(end))
            ++end;
        if (at < cut)
            add(at, std::min(end, cut));
        if (at <= cut && cut < end && cut < line.shown().size())
            add(cut, line.shown().size());
        at = end;
    }
    return area & rect;
}

} // namespace Quillora
