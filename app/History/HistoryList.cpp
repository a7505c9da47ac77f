/*
 * Lays out text for the history rows and runs the scrolling list with two widgets floating over
 * its viewport: a cluster of row actions and a strip with the pinned day. Mouse, focus and
 * keyboard events choose the cluster's row through showClusterOn(), which stores it in
 * m_clusterRow and calls placeOverlays(). Scrolling and resizing call placeOverlays() too, after
 * the base class has done its part, because the positions are worked out from where the rows stand
 * now. Clicks and menu choices go to the room or its model; the list doesn't change its items
 * itself.
 */
#include "app/History/HistoryList.h"

#include "History/HistoryCopy.h"
#include "Interface/Strings.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Delegates/RowDelegate.h"
#include "app/Kit/Delegates/RowHover.h"
#include "app/Kit/Rows.h"
#include "app/Kit/Style/Tokens.h"
#include "WordsRoom/WordsRoute.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

namespace Quillora {

namespace HistoryLayout {

QFont textFont()
{
    return style::systemFont(13, QFont::Normal);
}

// Left of the text stand the gutter, the mark, the meta and the app columns: 48 + 12 + 56 + 88 =
// 204. A row at x 0 and 800 wide has right() 799, so the text gets 799 - 48 - 96 - 204 = 451. A
// very narrow row still gets 40, so the layout width can't drop to zero or below.
QRect textColumn(const QRect &row)
{
    const int left = row.left() + gutter + markRoom + metaWidth + appWidth;
    return QRect(left, row.top() + int(style::rowTopPadding),
                 std::max(40, row.right() - gutter - slotWidth - left),
                 row.height() - int(style::rowTopPadding));
}

// Measuring and drawing share one pass so that they break lines alike: without a painter the
// function stops after the layout and returns the height, which is the number of kept lines times
// the line spacing.
int layText(QPainter *painter, const QPoint &origin, int width, const QString &text,
            const QFont &font, int maxLines)
{
    QString flat = text;
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetrics metrics(font);
    int y = 0;
    int lines = 0;
    bool cut = false;
    QList<QTextLine> kept;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line past the limit is created only to learn that text is left over. With maxLines
        // 2, a third valid line sets cut but is neither counted nor kept, so the height stays at
        // two lines.
        if (maxLines > 0 && lines == maxLines) {
            cut = true;
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += metrics.lineSpacing();
        ++lines;
        kept.append(line);
    }
    layout.endLayout();
    if (!painter)
        return y;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QTextLine &line = kept.at(i);
        if (cut && i == kept.size() - 1) {
            // The last kept line is drawn from all the text from its start on, joined into one
            // line. The added " …" brings the mark even where that remainder would fit the width.
            const QString rest = flat.mid(line.textStart()).simplified();
            painter->drawText(
                QRect(origin.x(), origin.y() + int(line.y()), width, metrics.lineSpacing()),
                int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextSingleLine,
                metrics.elidedText(rest + QStringLiteral(" …"), Qt::ElideRight, width));
        } else {
            line.draw(painter, origin);
        }
    }
    return y;
}

QString shownText(const HistoryItem &item)
{
    return item.showsRaw ? item.dictation.rawText : item.dictation.text;
}

} // namespace HistoryLayout

using namespace HistoryLayout;
using Kind = HistoryItem::Kind;

HistoryRoom::List::List(HistoryRoom *room, ListModel &items)
    : m_room(room)
    , m_items(items)
{
    RowDelegate::prepareList(*this);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAccessibleName(QStringLiteral("History"));

    m_cluster = new QWidget(viewport());
    auto *row = new QHBoxLayout(m_cluster);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *copy = new RowAction(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"));
    auto *note = new RowAction(QStringLiteral("square.and.pencil"), QStringLiteral("Save as note"));
    m_menu = new QMenu(this);
    auto *more = new RowMenu(QStringLiteral("More"), m_menu);
    for (QWidget *button : { static_cast<QWidget *>(copy), static_cast<QWidget *>(note),
                             static_cast<QWidget *>(more) }) {
        button->setFixedHeight(28);
        row->addWidget(button);
    }
    m_cluster->hide();
    connect(copy, &QAbstractButton::clicked, this, [this] {
        if (const Dictation *row = clusterDictation())
            m_room->m_model.copy(*row);
    });
    connect(note, &QAbstractButton::clicked, this, [this] {
        if (const Dictation *row = clusterDictation())
            saveAsNote(*row);
    });
    connect(m_menu, &QMenu::aboutToShow, this, [this] { fillMenu(m_menu, m_clusterRow); });

    m_pinned = new QWidget(viewport());
    // Clicks and hover pass through the strip to the row beneath it. It has no paint code of its
    // own; eventFilter() draws it.
    m_pinned->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pinned->installEventFilter(this);
    m_pinned->hide();
}

void HistoryRoom::List::placeOverlays()
{
    // The cluster on its row's first line, at the trailing edge of the page.
    if (m_clusterRow.isValid()) {
        const QRect row = visualRect(m_clusterRow);
        const QSize size = m_cluster->sizeHint();
        // right() is the last pixel inside the row, hence the + 1. For a row 800 wide at x 0 and a
        // cluster 90 wide, x is 799 - 48 - 90 + 1 = 662, so the cluster ends at 751 and leaves 48
        // free.
        m_cluster->setGeometry(row.right() - gutter - size.width() + 1, row.top() + 6, size.width(),
                               28);
        m_cluster->show();
        m_cluster->raise();
    } else {
        m_cluster->hide();
    }
    // The pinned day: the day of the topmost item, unless that item is the day's header
    // itself, sitting exactly at the top.
    const QModelIndex top = indexAt(QPoint(gutter + 1, 1));
    QString title;
    if (top.isValid()) {
        // Walks back from the topmost item to the nearest day item, so a row deep in a day still
        // finds its title. An empty list leaves the title empty, which hides the strip.
        for (int r = top.row(); r >= 0; --r) {
            const HistoryItem &item = m_items.row(r);
            if (item.kind == Kind::day) {
                title = item.title;
                break;
            }
        }
    }
    m_pinnedTitle = title;
    m_pinned->setGeometry(0, 0, viewport()->width(), dayHeight);
    m_pinned->setVisible(!title.isEmpty() && verticalScrollBar()->value() > 0);
    // Raised after the cluster, so the strip covers a cluster whose row has scrolled under it.
    m_pinned->raise();
    m_pinned->update();
}

void HistoryRoom::List::showClusterOn(const QModelIndex &index)
{
    const bool row = index.isValid() && m_items.row(index.row()).kind == Kind::row;
    // A cluster button that holds the focus must not vanish under the user, so moving on to empty
    // space or a day changes nothing then.
    if (!row && m_cluster->isAncestorOf(QApplication::focusWidget()))
        return;
    // The persistent index follows its row when items are inserted or removed above it, and turns
    // invalid when the row itself is removed.
    m_clusterRow = row ? QPersistentModelIndex(index) : QPersistentModelIndex();
    RowHover::attach(*this)->hold(m_clusterRow);
    placeOverlays();
}

bool HistoryRoom::List::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pinned && event->type() == QEvent::Paint) {
        QPainter p(m_pinned);
        p.fillRect(m_pinned->rect(), Look::color(style::surface().pageGround));
        p.setFont(style::font(style::TypeStyle::Caption));
        p.setPen(Look::color(style::surface().textQuiet));
        p.drawText(m_pinned->rect().adjusted(gutter, 0, -gutter, 0),
                   int(Qt::AlignLeft | Qt::AlignVCenter), m_pinnedTitle.toUpper());
        return true;
    }
    return QListView::eventFilter(watched, event);
}

void HistoryRoom::List::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index != QModelIndex(m_clusterRow))
        showClusterOn(index);
}

void HistoryRoom::List::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    if (!hasFocus())
        showClusterOn({});
}

void HistoryRoom::List::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()
        && m_items.row(index.row()).kind == Kind::row)
        m_room->toggle(m_items.row(index.row()).dictation);
}

void HistoryRoom::List::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && current.isValid()
        && m_items.row(current.row()).kind == Kind::row) {
        m_room->toggle(m_items.row(current.row()).dictation);
        return;
    }
    QListView::keyPressEvent(event);
}

void HistoryRoom::List::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    // Only with the focus: the current index can also change without the user, and the cluster
    // shouldn't jump then.
    if (hasFocus())
        showClusterOn(current);
}

void HistoryRoom::List::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    QMenu menu;
    const HistoryItem &item = m_items.row(index.row());
    if (item.kind == Kind::row) {
        fillMenu(&menu, index);
    } else if (item.kind == Kind::day) {
        const QDateTime day = item.day;
        for (const HistorySection &section : m_room->m_model.sections()) {
            if (section.day != day)
                continue;
            // The section is captured by value, so the deletion acts on the day as it stood when
            // the menu opened, even if the model reloads meanwhile.
            menu.addAction(HistoryCopy::deleteDay(section.rows.size(), section.title), this,
                           [this, section] { m_room->m_model.deleteDay(section); });
        }
    }
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

void HistoryRoom::List::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placeOverlays();
}

void HistoryRoom::List::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    placeOverlays();
}

void HistoryRoom::List::updateGeometries()
{
    QListView::updateGeometries();
    verticalScrollBar()->setSingleStep(24);
    // The constructor's setters can bring about this call before the cluster exists.
    if (m_cluster)
        placeOverlays();
}

// Null when the cluster is on no row. The pointer leads into the list's items, so use it at once
// and don't keep it over a model change.
const Dictation *HistoryRoom::List::clusterDictation() const
{
    if (!m_clusterRow.isValid())
        return nullptr;
    const HistoryItem &item = m_items.row(m_clusterRow.row());
    return item.kind == Kind::row ? &item.dictation : nullptr;
}

void HistoryRoom::List::saveAsNote(const Dictation &row)
{
    // The polished text, never the raw transcript.
    Q_EMIT m_room->noteRequested(row.text);
    Q_EMIT m_room->roomRequested(Room::notes);
}

void HistoryRoom::List::fillMenu(QMenu *menu, const QModelIndex &index)
{
    // Cleared first because the cluster's menu is one object filled anew each time it opens; for
    // an index that is no dictation it stays empty.
    menu->clear();
    if (!index.isValid() || m_items.row(index.row()).kind != Kind::row)
        return;
    const HistoryItem item = m_items.row(index.row());
    const Dictation row = item.dictation;
    menu->addAction(QStringLiteral("Copy"), this, [this, row] { m_room->m_model.copy(row); });
    menu->addAction(QStringLiteral("Save as note"), this, [this, row] { saveAsNote(row); });
    if (row.rawDiffers())
        menu->addAction(item.showsRaw ? HistoryCopy::showPolished : QStringLiteral("Show raw"),
                        this, [this, row] { m_room->toggleRaw(row); });
    const QString text = shownText(item);
    menu->addAction(QStringLiteral("Add to Dictionary"), this,
                    [this, text] { m_room->m_route.addToDictionary(text); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete"), this,
                    [this, row] { m_room->m_model.deleteRow(row); });
}

void HistoryRoom::List::paintEvent(QPaintEvent *event)
{
    // The room's field fades in behind the list; its rows stand on the page's own ground.
    RowDelegate::paintRowGrounds(*this, event->rect(), Look::color(style::surface().pageGround));
    QListView::paintEvent(event);
}

} // namespace Quillora
