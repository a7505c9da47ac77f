#include "History/HistoryRoom.h"

#include "History/HistoryCopy.h"
#include "History/HistoryRoomModel.h"
#include "Interface/Strings.h"
#include "Kit/Delegates/RowDelegate.h"
#include "Kit/Appearance.h"
#include "Kit/Buttons.h"
#include "Kit/Models/KeyedListModel.h"
#include "Kit/Rows.h"
#include "Kit/Rules.h"
#include "Kit/Style/KitStyle.h"
#include "Kit/Style/Tokens.h"
#include "Notes/NotesPreferences.h"
#include "WordsRoom/WordsRoute.h"

#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyledItemDelegate>

namespace Quillora {

using Kind = HistoryItem::Kind;
using Block = HistoryListItems::Block;

namespace {

constexpr int gutter = 48;
constexpr int dayHeight = 28;
constexpr int moreHeight = 16 + 16 + 16;
constexpr int metaWidth = 56;
constexpr int appWidth = 88;
constexpr int slotWidth = 96;
constexpr int markRoom = 12;

QFont textFont()
{
    return style::systemFont(13, QFont::Normal);
}

// The text column of a row for a row rectangle.
QRect textColumn(const QRect &row)
{
    const int left = row.left() + gutter + markRoom + metaWidth + appWidth;
    return QRect(left, row.top() + int(style::rowTopPadding),
                 std::max(40, row.right() - gutter - slotWidth - left),
                 row.height() - int(style::rowTopPadding));
}

// Lays `text` out in `width`, at most `maxLines` lines (0: all); the last kept line ends in an
// ellipsis when text was left out. Returns the height used; draws when a painter is given.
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

} // namespace

class HistoryRoom::ListModel final : public KeyedListModel<HistoryItem> {
public:
    explicit ListModel(HistoryRoomModel &model, QObject *parent)
        : KeyedListModel(parent)
        , m_model(model)
    {
    }

    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && m_model.hasMore() && m_model.isIdle();
    }
    void fetchMore(const QModelIndex &parent) override
    {
        if (!parent.isValid())
            m_model.loadMore(QDateTime::currentDateTime(), LocalCalendar::current());
    }

protected:
    QVariant rowData(const HistoryItem &item, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        switch (item.kind) {
        case Kind::row:
            return HistoryListItems::accessibleLabel(item.dictation, LocalCalendar::current());
        case Kind::day:
            return item.title;
        default:
            return {};
        }
    }

private:
    HistoryRoomModel &m_model;
};

// The list: one view over the items; the row actions are one cluster moved to the hovered row;
// the day of the topmost row stays pinned at the top of the viewport.
class HistoryRoom::List final : public QListView {
public:
    List(HistoryRoom *room, ListModel *items)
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
        auto *note
            = new RowAction(QStringLiteral("square.and.pencil"), QStringLiteral("Save as note"));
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
        m_pinned->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pinned->installEventFilter(this);
        m_pinned->hide();
    }

    QPersistentModelIndex clusterRow() const { return m_clusterRow; }
    QString pinnedTitle() const { return m_pinned->isVisible() ? m_pinnedTitle : QString(); }

    void placeOverlays()
    {
        // The cluster on its row's first line, at the trailing edge of the page.
        if (m_clusterRow.isValid()) {
            const QRect row = visualRect(m_clusterRow);
            const QSize size = m_cluster->sizeHint();
            m_cluster->setGeometry(row.right() - gutter - size.width() + 1, row.top() + 6,
                                   size.width(), 28);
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
            for (int r = top.row(); r >= 0; --r) {
                const HistoryItem &item = m_items->row(r);
                if (item.kind == Kind::day) {
                    title = item.title;
                    break;
                }
            }
        }
        m_pinnedTitle = title;
        m_pinned->setGeometry(0, 0, viewport()->width(), dayHeight);
        m_pinned->setVisible(!title.isEmpty() && verticalScrollBar()->value() > 0);
        m_pinned->raise();
        m_pinned->update();
    }

    void showClusterOn(const QModelIndex &index)
    {
        const bool row = index.isValid() && m_items->row(index.row()).kind == Kind::row;
        if (!row && m_cluster->isAncestorOf(QApplication::focusWidget()))
            return;
        m_clusterRow = row ? QPersistentModelIndex(index) : QPersistentModelIndex();
        placeOverlays();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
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

    void mouseMoveEvent(QMouseEvent *event) override
    {
        QListView::mouseMoveEvent(event);
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index != QModelIndex(m_clusterRow))
            showClusterOn(index);
    }
    void leaveEvent(QEvent *event) override
    {
        QListView::leaveEvent(event);
        if (!hasFocus())
            showClusterOn({});
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QListView::mouseReleaseEvent(event);
        const QModelIndex index = indexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index.isValid()
            && m_items->row(index.row()).kind == Kind::row)
            m_room->toggle(m_items->row(index.row()).dictation);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const QModelIndex current = currentIndex();
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && current.isValid()
            && m_items->row(current.row()).kind == Kind::row) {
            m_room->toggle(m_items->row(current.row()).dictation);
            return;
        }
        QListView::keyPressEvent(event);
    }
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        QListView::currentChanged(current, previous);
        if (hasFocus())
            showClusterOn(current);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        const QModelIndex index = indexAt(event->pos());
        if (!index.isValid())
            return;
        QMenu menu;
        const HistoryItem &item = m_items->row(index.row());
        if (item.kind == Kind::row) {
            fillMenu(&menu, index);
        } else if (item.kind == Kind::day) {
            const QDateTime day = item.day;
            for (const HistorySection &section : m_room->m_model.sections()) {
                if (section.day != day)
                    continue;
                menu.addAction(HistoryCopy::deleteDay(section.rows.size(), section.title), this,
                               [this, section] { m_room->m_model.deleteDay(section); });
            }
        }
        if (!menu.isEmpty())
            menu.exec(event->globalPos());
    }
    void scrollContentsBy(int dx, int dy) override
    {
        QListView::scrollContentsBy(dx, dy);
        placeOverlays();
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QListView::resizeEvent(event);
        placeOverlays();
    }
    void updateGeometries() override
    {
        QListView::updateGeometries();
        verticalScrollBar()->setSingleStep(24);
        if (m_cluster)
            placeOverlays();
    }

private:
    const Dictation *clusterDictation() const
    {
        if (!m_clusterRow.isValid())
            return nullptr;
        const HistoryItem &item = m_items->row(m_clusterRow.row());
        return item.kind == Kind::row ? &item.dictation : nullptr;
    }

    void saveAsNote(const Dictation &row)
    {
        // The polished text, never the raw transcript.
        Q_EMIT m_room->noteRequested(row.text);
        Q_EMIT m_room->roomRequested(Room::notes);
    }

    void fillMenu(QMenu *menu, const QModelIndex &index)
    {
        menu->clear();
        if (!index.isValid() || m_items->row(index.row()).kind != Kind::row)
            return;
        const HistoryItem item = m_items->row(index.row());
        const Dictation row = item.dictation;
        menu->addAction(QStringLiteral("Copy"), this, [this, row] { m_room->m_model.copy(row); });
        menu->addAction(QStringLiteral("Save as note"), this, [this, row] { saveAsNote(row); });
        if (row.rawDiffers())
            menu->addAction(item.showsRaw ? HistoryCopy::showPolished : QStringLiteral("Show raw"),
                            this, [this, row] { m_room->toggleRaw(row); });
        if (m_room->m_route) {
            const QString text = shownText(item);
            menu->addAction(QStringLiteral("Add to Dictionary"), this,
                            [this, text] { m_room->m_route->addToDictionary(text); });
        }
        menu->addSeparator();
        menu->addAction(QStringLiteral("Delete"), this,
                        [this, row] { m_room->m_model.deleteRow(row); });
    }

    HistoryRoom *m_room;
    ListModel *m_items;
    QWidget *m_cluster = nullptr;
    QMenu *m_menu = nullptr;
    QWidget *m_pinned = nullptr;
    QString m_pinnedTitle;
    QPersistentModelIndex m_clusterRow;
};

class HistoryRoom::Delegate final : public QStyledItemDelegate {
public:
    Delegate(List *list, ListModel *items)
        : QStyledItemDelegate(list)
        , m_list(list)
        , m_items(items)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int width
            = m_list->viewport()->width() > 0 ? m_list->viewport()->width() : option.rect.width();
        if (QWidget *widget = m_list->indexWidget(index)) {
            const int height = widget->heightForWidth(width);
            return QSize(width, height > 0 ? height : widget->sizeHint().height());
        }
        const HistoryItem &item = m_items->row(index.row());
        switch (item.kind) {
        case Kind::day:
            return QSize(width, dayHeight);
        case Kind::more:
            return QSize(width, moreHeight);
        case Kind::footer:
            return QSize(width, 120);
        case Kind::row:
            break;
        }
        const int collapsed = int(HistoryRowMetrics::height);
        if (!item.isExpanded)
            return QSize(width, collapsed);
        // Only the one expanded row is measured.
        const QRect column = textColumn(QRect(0, 0, width, collapsed));
        const int text = layText(nullptr, {}, column.width(), shownText(item), textFont(), 0);
        return QSize(width,
                     std::max(collapsed,
                              int(style::rowTopPadding) + text
                                  + int(style::rowMetrics(RowDensity::TwoLine).bottomPadding)));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const auto &s = style::surface();
        const HistoryItem &item = m_items->row(index.row());
        const QRect rect = option.rect;
        painter->save();
        switch (item.kind) {
        case Kind::day:
            painter->fillRect(rect, Look::color(s.pageGround));
            painter->setFont(style::font(style::TypeStyle::Caption));
            painter->setPen(Look::color(s.textQuiet));
            painter->drawText(rect.adjusted(gutter, 0, -gutter, 0),
                              int(Qt::AlignLeft | Qt::AlignVCenter), item.title.toUpper());
            break;
        case Kind::more: {
            // The small loading indicator, centred, 16 above and below.
            painter->setRenderHint(QPainter::Antialiasing);
            QPen pen(Look::color(s.textQuiet), 2);
            pen.setCapStyle(Qt::RoundCap);
            painter->setPen(pen);
            const QRect ring(rect.center().x() - 7, rect.top() + 16 + 1, 14, 14);
            painter->drawArc(ring, 90 * 16, -270 * 16);
            break;
        }
        case Kind::footer:
            break;
        case Kind::row:
            paintRow(painter, option, index, item);
            break;
        }
        painter->restore();
    }

private:
    void paintRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                  const HistoryItem &item) const
    {
        const auto &s = style::surface();
        const QRect rect = option.rect;
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver)
            || (m_list->clusterRow().isValid() && m_list->clusterRow().row() == index.row());
        const RowMark mark = item.isExpanded ? RowMark::Here : RowMark::None;
        const QRect ground = rect.adjusted(gutter, 0, -gutter, 0);
        if (hovered || item.isExpanded) {
            painter->fillRect(ground,
                              Look::color(item.isExpanded && hovered ? s.fillHover : s.fillQuiet));
        }
        if (item.isExpanded || hovered) {
            const auto metrics = style::rowMetrics(RowDensity::TwoLine);
            QColor c = Look::color(s.markInk);
            c.setAlphaF(c.alphaF() * (mark == RowMark::Here ? 0.85f : 0.35f));
            painter->fillRect(QRectF(ground.left(), rect.top() + style::rowTopPadding,
                                     Look::isPaper() ? 1.5 : 2.0, metrics.markHeight),
                              c);
        }
        const int top = rect.top() + int(style::rowTopPadding);
        const QFont numeral = style::font(style::TypeStyle::Numeral);
        const int lineHeight = QFontMetrics(textFont()).lineSpacing();
        painter->setFont(numeral);
        painter->setPen(Look::color(s.textQuiet));
        const int left = ground.left() + markRoom;
        painter->drawText(QRect(left, top, metaWidth, lineHeight),
                          int(Qt::AlignLeft | Qt::AlignVCenter),
                          ProvenanceLine::time(item.dictation.capturedAt, m_calendar));
        painter->setFont(style::font(style::TypeStyle::Secondary));
        const QString app
            = item.dictation.wasRescued ? HistoryCopy::rescuedApp : item.dictation.appName;
        painter->drawText(
            QRect(left + metaWidth, top, appWidth - 8, lineHeight),
            int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
            QFontMetrics(painter->font()).elidedText(app, Qt::ElideRight, appWidth - 8));
        const QRect column = textColumn(rect);
        painter->setFont(textFont());
        painter->setPen(Look::color(s.textBody));
        layText(painter, column.topLeft(), column.width(), shownText(item), textFont(),
                item.isExpanded ? 0 : HistoryRowMetrics::lines);
        // The rule under the row, from the page's gutter on.
        painter->setPen(QPen(Look::color(s.hairline), 1));
        painter->drawLine(QPoint(rect.left() + gutter, rect.bottom()),
                          QPoint(rect.right(), rect.bottom()));
    }

    List *m_list;
    ListModel *m_items;
    LocalCalendar m_calendar = LocalCalendar::current();
};

namespace {

QWidget *blockColumn(QWidget *parent, QVBoxLayout **column)
{
    auto *block = new QWidget(parent);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(gutter, 32, gutter, 0);
    layout->setSpacing(12);
    *column = layout;
    return block;
}

TokenLabel *measured(const QString &text, style::TypeStyle type, const style::Pair &ink)
{
    auto *label = new TokenLabel(text, type, ink);
    label->setWordWrap(true);
    label->setMaximumWidth(520);
    return label;
}

// A measured label in a row of its own: the row gives it at most its width, so its height is
// asked for the width it really gets.
QWidget *inRow(QLabel *label)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(label, 1);
    row->addStretch(0);
    return holder;
}

TextButton *quiet(const QString &text)
{
    auto *button = new TextButton(text, TextButton::quiet(style::TypeStyle::Secondary));
    button->setAccessibleName(text);
    return button;
}

TextButton *secondary(const QString &text)
{
    auto *button = new TextButton(text, TextButton::secondary());
    button->setAccessibleName(text);
    return button;
}

} // namespace

HistoryRoom::HistoryRoom(HistoryRoomModel &model, NotesPreferences *preferences, WordsRoute *route,
                         Actions actions, QWidget *parent)
    : RoomView(Room::history, parent)
    , m_model(model)
    , m_preferences(preferences)
    , m_route(route)
    , m_actions(std::move(actions))
{
    const auto &s = style::surface();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageHeader(Rooms::title(Room::history),
                                     QStringLiteral("Everything you've said to another app."),
                                     QString()));
    column->addWidget(new SignatureRule(Rooms::signatureSeed(Room::history), false));

    auto *searchRow = new QWidget;
    searchRow->setFixedHeight(44);
    auto *search = new QHBoxLayout(searchRow);
    search->setContentsMargins(gutter, 0, gutter, 0);
    search->setSpacing(12);
    m_search = new QLineEdit;
    m_search->setFrame(false);
    m_search->setFont(style::font(style::TypeStyle::Body));
    m_search->setPlaceholderText(Strings::get(Strings::Key::historySearchPlaceholder));
    m_search->setAccessibleName(Strings::get(Strings::Key::historySearchPlaceholder));
    m_search->setText(model.query());
    QPalette palette = m_search->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Look::color(s.textPrimary));
    m_search->setPalette(palette);
    search->addWidget(m_search, 1);
    m_clear = quiet(Strings::get(Strings::Key::clear));
    search->addWidget(m_clear);
    column->addWidget(searchRow);
    column->addWidget(new Hairline(Qt::Horizontal));

    m_blocks = new QStackedWidget;
    QVBoxLayout *unreadable = nullptr;
    m_unreadable = blockColumn(m_blocks, &unreadable);
    unreadable->addWidget(new TokenLabel(Strings::get(Strings::Key::historyUnreadable),
                                         style::TypeStyle::Title, s.textPrimary));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *reveal = secondary(Strings::get(Strings::Key::showInFinder));
    reveal->setObjectName(QStringLiteral("reveal"));
    auto *again = quiet(Strings::get(Strings::Key::historyStartANewOne));
    buttons->addWidget(reveal);
    buttons->addWidget(again);
    buttons->addStretch(1);
    unreadable->addLayout(buttons);
    unreadable->addStretch(1);
    QVBoxLayout *empty = nullptr;
    m_empty = blockColumn(m_blocks, &empty);
    buildEmptyBlock();

    m_items = new ListModel(model, this);
    m_list = new List(this, m_items);
    m_list->setItemDelegate(new Delegate(m_list, m_items));
    m_list->setModel(m_items);
    m_blocks->addWidget(m_unreadable);
    m_blocks->addWidget(m_empty);
    m_blocks->addWidget(m_list);
    column->addWidget(m_blocks, 1);

    m_noticeBar = new QWidget;
    m_noticeBar->setObjectName(QStringLiteral("noticeBar"));
    m_noticeBar->setFixedHeight(44);
    m_noticeBar->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(m_noticeBar);
    bar->setContentsMargins(gutter, 0, gutter, 0);
    bar->setSpacing(12);
    m_noticeText = new TokenLabel(QString(), style::TypeStyle::Secondary, s.textBody);
    m_undo = quiet(Strings::get(Strings::Key::undo));
    auto *dismiss = quiet(Strings::get(Strings::Key::dismiss));
    bar->addWidget(m_noticeText);
    bar->addWidget(m_undo);
    bar->addStretch(1);
    bar->addWidget(dismiss);
    column->addWidget(m_noticeBar);
    const auto paintBar = [this] {
        QPalette p = m_noticeBar->palette();
        p.setColor(QPalette::Window, Look::color(style::surface().ink700));
        m_noticeBar->setPalette(p);
    };
    paintBar();
    Look::onChange(this, paintBar);

    model.setCopyText([](const QString &text) { QGuiApplication::clipboard()->setText(text); });
    model.setConfirm([this](const QString &message, const QString &detail) {
        QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::Cancel, this);
        box.setInformativeText(detail);
        QPushButton *erase = box.addButton(Strings::get(Strings::Key::deleteEverythingConfirm),
                                           QMessageBox::DestructiveRole);
        box.exec();
        return box.clickedButton() == static_cast<QAbstractButton *>(erase);
    });

    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.setQuery(text); });
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_model.setQuery(QString()); });
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        if (m_actions.reveal && !m_actions.databasePath.isEmpty())
            m_actions.reveal(m_actions.databasePath);
    });
    connect(again, &QAbstractButton::clicked, this, &HistoryRoom::refresh);
    connect(m_undo, &QAbstractButton::clicked, this, [this] { m_model.undoDelete(); });
    connect(dismiss, &QAbstractButton::clicked, this, [this] { m_model.dismissNotice(); });

    connect(&model, &HistoryRoomModel::sectionsChanged, this, &HistoryRoom::rebuild);
    connect(&model, &HistoryRoomModel::sectionsAppended, this, &HistoryRoom::appendPage);
    connect(&model, &HistoryRoomModel::hasMoreChanged, this, &HistoryRoom::syncTail);
    connect(&model, &HistoryRoomModel::expandedChanged, this,
            [this] { markRow(m_model.expanded()); });
    connect(&model, &HistoryRoomModel::showingRawChanged, this,
            [this] { markRow(m_model.showingRaw()); });
    connect(&model, &HistoryRoomModel::queryChanged, this, [this] {
        if (m_search->text() != m_model.query())
            m_search->setText(m_model.query());
        syncBlocks();
    });
    connect(&model, &HistoryRoomModel::totalChanged, this, &HistoryRoom::syncBlocks);
    connect(&model, &HistoryRoomModel::isUnreadableChanged, this, &HistoryRoom::syncBlocks);
    connect(&model, &HistoryRoomModel::noticeChanged, this, &HistoryRoom::syncNotice);
    connect(&model, &HistoryRoomModel::undoableChanged, this, &HistoryRoom::syncNotice);
    if (m_preferences)
        connect(m_preferences, &NotesPreferences::settingsChanged, this, [this] {
            syncBlocks();
            if (QWidget *footer
                = m_list->indexWidget(m_items->index(m_items->indexOf(QStringLiteral("footer")))))
                if (auto *line = footer->findChild<QLabel *>(QStringLiteral("retention")))
                    line->setText(HistoryCopy::footer(m_preferences->settings().retention));
        });
    rebuild();
    syncNotice();
}

HistoryRoom::~HistoryRoom() = default;

QListView *HistoryRoom::list() const
{
    return m_list;
}

QWidget *HistoryRoom::blockWidget(Block block) const
{
    switch (block) {
    case Block::unreadable:
        return m_unreadable;
    case Block::offBand:
    case Block::empty:
        return m_empty;
    case Block::list:
        return m_list;
    }
    return nullptr;
}

QString HistoryRoom::pinnedTitle() const
{
    return m_list->pinnedTitle();
}

QWidget *HistoryRoom::initialFocus() const
{
    return m_search;
}

void HistoryRoom::focusSearch()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
}

void HistoryRoom::didActivate(bool first)
{
    Q_UNUSED(first)
    refresh();
}

void HistoryRoom::refresh()
{
    m_model.refresh(QDateTime::currentDateTime(), LocalCalendar::current());
}

bool HistoryRoom::captures() const
{
    return !m_preferences || m_preferences->settings().capturesEveryDictation;
}

void HistoryRoom::setCaptures(bool on)
{
    if (!m_preferences)
        return;
    NotesSettings settings = m_preferences->settings();
    settings.capturesEveryDictation = on;
    m_preferences->setSettings(settings);
}

void HistoryRoom::rebuild()
{
    m_items->setRows(HistoryListItems::items(m_model.sections(), m_model.expanded(),
                                             m_model.showingRaw(), m_model.hasMore()));
    m_markedExpanded = m_model.expanded();
    m_markedRaw = m_model.showingRaw();
    const int footerRow = m_items->indexOf(QStringLiteral("footer"));
    if (footerRow >= 0 && !m_list->indexWidget(m_items->index(footerRow))) {
        const auto &s = style::surface();
        auto *footer = new QWidget;
        auto *layout = new QVBoxLayout(footer);
        layout->setContentsMargins(gutter, 32, gutter, 32);
        layout->setSpacing(12);
        auto *line
            = new TokenLabel(HistoryCopy::footer(m_preferences ? m_preferences->settings().retention
                                                               : RetentionPolicy::keepForever),
                             style::TypeStyle::Secondary, s.textQuiet);
        line->setObjectName(QStringLiteral("retention"));
        line->setWordWrap(true);
        layout->addWidget(line);
        auto *erase = secondary(Strings::get(Strings::Key::deleteEverything));
        connect(erase, &QAbstractButton::clicked, this, [this] { m_model.clearAll(); });
        layout->addWidget(erase, 0, Qt::AlignLeft);
        m_list->setIndexWidget(m_items->index(footerRow), footer);
        Q_EMIT m_list->itemDelegate()->sizeHintChanged(m_items->index(footerRow));
    }
    syncBlocks();
    m_list->placeOverlays();
}

void HistoryRoom::appendPage(int section, int row)
{
    QList<HistoryItem> added = HistoryListItems::appended(m_model.sections(), section, row,
                                                          m_model.expanded(), m_model.showingRaw());
    // Before the loading row and the footer.
    qsizetype at = m_items->rowCount();
    while (at > 0 && m_items->row(at - 1).kind != Kind::row
           && m_items->row(at - 1).kind != Kind::day)
        --at;
    m_items->insertRowsAt(at, std::move(added));
    syncTail();
    syncBlocks();
}

void HistoryRoom::syncTail()
{
    const int more = m_items->indexOf(QStringLiteral("more"));
    if (m_model.hasMore() && more < 0) {
        HistoryItem item;
        item.kind = Kind::more;
        m_items->insertRowsAt(std::max(0, m_items->rowCount() - 1), { item });
    } else if (!m_model.hasMore() && more >= 0) {
        m_items->removeRowAt(more);
    }
}

void HistoryRoom::markRow(const QUuid &)
{
    // The rows marked before and now: at most two expanded and two raw.
    QSet<QUuid> ids { m_markedExpanded, m_markedRaw, m_model.expanded(), m_model.showingRaw() };
    ids.remove(QUuid());
    m_markedExpanded = m_model.expanded();
    m_markedRaw = m_model.showingRaw();
    for (const QUuid &id : std::as_const(ids)) {
        const int at = m_items->indexOf(QStringLiteral("r:") + id.toString(QUuid::WithoutBraces));
        if (at < 0)
            continue;
        HistoryItem item = m_items->row(at);
        item.isExpanded = item.dictation.id == m_model.expanded();
        item.showsRaw = item.dictation.id == m_model.showingRaw();
        m_items->replaceRow(at, item);
        Q_EMIT m_list->itemDelegate()->sizeHintChanged(m_items->index(at));
    }
}

void HistoryRoom::toggle(const Dictation &row)
{
    m_model.setExpanded(m_model.expanded() == row.id ? QUuid() : row.id);
    if (m_model.expanded() != row.id)
        m_model.setShowingRaw(QUuid());
}

void HistoryRoom::toggleRaw(const Dictation &row)
{
    m_model.setShowingRaw(m_model.showingRaw() == row.id ? QUuid() : row.id);
}

void HistoryRoom::buildEmptyBlock()
{
    const auto &s = style::surface();
    auto *column = static_cast<QVBoxLayout *>(m_empty->layout());
    const auto makeSwitch = [this] {
        auto *box = new QCheckBox(HistoryCopy::switchTitle);
        box->setObjectName(QStringLiteral("captureSwitch"));
        KitStyle::makeSwitch(*box);
        box->setFont(style::font(style::TypeStyle::Secondary));
        connect(box, &QCheckBox::toggled, this, [this](bool on) { setCaptures(on); });
        return box;
    };
    m_emptyTitle = new TokenLabel(QString(), style::TypeStyle::Title, s.textPrimary);
    column->addWidget(m_emptyTitle);
    m_emptyDetail = measured(QString(), style::TypeStyle::Body, s.textBody);
    column->addWidget(inRow(m_emptyDetail));
    // 8 more above the switch than between the other lines.
    m_switchRoom = new QWidget;
    auto *holder = new QVBoxLayout(m_switchRoom);
    holder->setContentsMargins(0, 8, 0, 0);
    m_switch = makeSwitch();
    holder->addWidget(m_switch);
    column->addWidget(m_switchRoom);
    m_noMatch = measured(QString(), style::TypeStyle::Body, s.textBody);
    column->addWidget(inRow(m_noMatch));
    m_clearSearch = secondary(Strings::get(Strings::Key::clearSearch));
    connect(m_clearSearch, &QAbstractButton::clicked, this,
            [this] { m_model.setQuery(QString()); });
    column->addWidget(m_clearSearch, 0, Qt::AlignLeft);

    m_band = new QWidget;
    auto *inner = new QVBoxLayout(m_band);
    inner->setContentsMargins(48, 16, 48, 16);
    inner->setSpacing(12);
    m_bandText = measured(QString(), style::TypeStyle::Body, s.textBody);
    inner->addWidget(inRow(m_bandText));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_bandSwitch = makeSwitch();
    row->addWidget(m_bandSwitch);
    auto *erase = quiet(Strings::get(Strings::Key::deleteEverything));
    connect(erase, &QAbstractButton::clicked, this, [this] { m_model.clearAll(); });
    row->addWidget(erase);
    row->addStretch(1);
    inner->addLayout(row);
    column->addWidget(m_band);
    column->addStretch(1);
}

void HistoryRoom::syncBlocks()
{
    const Block block = HistoryListItems::block(
        m_model.isUnreadable(), !m_model.sections().isEmpty(), captures(), m_model.total());
    m_clear->setVisible(!m_model.query().isEmpty());
    m_block = block;
    m_blocks->setCurrentWidget(blockWidget(block));
    const bool on = captures();
    const bool band = block == Block::offBand;
    for (QWidget *widget :
         { static_cast<QWidget *>(m_emptyTitle), m_emptyDetail->parentWidget(), m_switchRoom })
        widget->setVisible(!band);
    m_band->setVisible(band);
    const bool noMatch = !band && !m_model.query().isEmpty();
    m_noMatch->parentWidget()->setVisible(noMatch);
    m_clearSearch->setVisible(noMatch);
    m_emptyTitle->setText(on ? HistoryCopy::emptyTitle : HistoryCopy::offTitle);
    m_emptyDetail->setText(on ? HistoryCopy::emptyDetail : HistoryCopy::offDetail);
    m_noMatch->setText(Strings::format(Strings::Key::historyNoMatches, { m_model.query() }));
    m_bandText->setText(HistoryCopy::offWithEntries(m_model.total()));
    for (QCheckBox *box : { m_switch, m_bandSwitch }) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
}

void HistoryRoom::syncNotice()
{
    m_noticeBar->setVisible(!m_model.notice().isEmpty());
    m_noticeText->setText(m_model.notice());
    m_undo->setVisible(!m_model.undoable().isEmpty());
}

} // namespace Quillora
