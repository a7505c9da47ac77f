#include "app/Notebook/NoteRowText.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quillora {

RowTextLine::RowTextLine() = default;
RowTextLine::~RowTextLine() = default;

void RowTextLine::lay(const QString &text, const QFont &font, double width, Qt::Alignment alignment,
                      Qt::LayoutDirection direction)
{
    const QFontMetricsF metrics(font);
    m_shown = metrics.horizontalAdvance(text) > width
        ? metrics.elidedText(text, Qt::ElideRight, std::max(0.0, width))
        : text;
    if (m_shown.isEmpty() && !text.isEmpty())
        m_shown = QStringLiteral("…");
    // What the ellipsis left of the text: the common start of both.
    qsizetype kept = 0;
    const qsizetype most = std::min(m_shown.size(), text.size());
    while (kept < most && m_shown.at(kept) == text.at(kept))
        ++kept;
    m_kept = kept;

    m_cursorX.clear();
    m_lineGlyphs.reset();
    m_layout = std::make_unique<QTextLayout>(m_shown, font);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);
    m_layout->beginLayout();
    QTextLine line = m_layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(std::max(0.0, width));
        line.setPosition(QPointF(0, 0));
    }
    m_layout->endLayout();
    m_advance = line.isValid() ? line.naturalTextWidth() : 0;
    m_lineHeight = line.isValid() ? line.height() : metrics.height();
    m_leftToRightOnly = direction == Qt::LeftToRight
        && std::none_of(m_shown.cbegin(), m_shown.cend(), [](QChar c) {
                            switch (c.direction()) {
                            case QChar::DirR:
                            case QChar::DirAL:
                            case QChar::DirRLE:
                            case QChar::DirRLO:
                            case QChar::DirRLI:
                            case QChar::DirAN:
                                return true;
                            default:
                                return false;
                            }
                        });
    m_font = font;
    m_width = width;
    m_alignment = alignment;
    m_direction = direction;
}

void RowTextLine::draw(QPainter &p, const QPointF &topLeft, double height) const
{
    if (!m_layout)
        return;
    m_layout->draw(&p, QPointF(topLeft.x(), topLeft.y() + (height - m_lineHeight) / 2));
}

double RowTextLine::cursorX(qsizetype position) const
{
    if (!m_layout || m_layout->lineCount() == 0)
        return 0;
    if (position < 0 || position > m_shown.size())
        return m_layout->lineAt(0).cursorToX(int(position));
    if (m_cursorX.isEmpty())
        m_cursorX.fill(std::numeric_limits<double>::quiet_NaN(), m_shown.size() + 1);
    double &x = m_cursorX[position];
    if (std::isnan(x))
        x = m_layout->lineAt(0).cursorToX(int(position));
    return x;
}

QList<QGlyphRun> RowTextLine::glyphs(qsizetype from, qsizetype length) const
{
    if (!m_layout || length <= 0)
        return {};
    // The line's own runs: the layout's would merge the runs of its lines by font, which a
    // single line gains nothing from and which costs as much again as taking them.
    if (m_layout->lineCount() == 0)
        return {};
    if (!m_leftToRightOnly)
        return m_layout->lineAt(0).glyphRuns(int(from), int(length));
    // A line running left to right stands in the order of its text: a stretch's glyphs are the
    // line's whose pen positions lie between the stretch's ends. The line's glyphs are taken
    // once; the stretches a refined search colours anew at each key are then cut from them,
    // rather than asked of the layout's shaping machinery at every paint.
    if (!m_lineGlyphs)
        m_lineGlyphs = m_layout->lineAt(0).glyphRuns();
    // Half a device pixel: a glyph's pen position and the caret before its character are the
    // same number, reached by different sums.
    constexpr double slack = 0.5;
    const double left = cursorX(from) - slack;
    const double right = cursorX(from + length) - slack;
    QList<QGlyphRun> cut;
    for (const QGlyphRun &run : std::as_const(*m_lineGlyphs)) {
        const QList<QPointF> positions = run.positions();
        const auto first = std::partition_point(positions.cbegin(), positions.cend(),
                                                [&](const QPointF &at) { return at.x() < left; });
        const auto last = std::partition_point(first, positions.cend(),
                                               [&](const QPointF &at) { return at.x() < right; });
        if (first == last)
            continue;
        const qsizetype start = first - positions.cbegin();
        const qsizetype count = last - first;
        QGlyphRun part = run;
        part.setGlyphIndexes(run.glyphIndexes().mid(start, count));
        part.setPositions(positions.mid(start, count));
        // Worked out from the glyphs kept, when asked.
        part.setBoundingRect(QRectF());
        cut.append(std::move(part));
    }
    return cut;
}

NoteRowTexts::NoteRowTexts(int notes)
    : m_texts(notes)
{
}

NoteRowTexts::Texts &NoteRowTexts::of(const QUuid &note)
{
    if (Texts *kept = m_texts.object(note))
        return *kept;
    auto *made = new Texts;
    m_texts.insert(note, made);
    return *made;
}

} // namespace Quillora
