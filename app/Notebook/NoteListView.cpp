#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NoteMenu.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Delegates/RowDelegate.h"
#include "app/Kit/Delegates/RowHover.h"
#include "app/Kit/FadingPicture.h"
#include "app/Kit/Rows.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Shell/MainMenu.h"
#include "Notebook/PageStatus.h"

#include <QtGui/QAccessible>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOptionMenuItem>

namespace Quillora {

namespace {

QFont headerFont()
{
    QFont font = style::systemFont(11, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

QFont bandFont()
{
    QFont font = headerFont();
    font.setFamilies({ QStringLiteral("monospace") });
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

} // namespace

void performNoteVerb(const NoteMenuItem &item, NotebookModel &model, const QUuid &id,
                     NoteRoomActions &actions)
{
    switch (item.verb) {
    case NoteMenuItem::Verb::pin:
        model.togglePin(id);
        break;
    case NoteMenuItem::Verb::rename:
        model.setSelection(id);
        actions.renameNote(id);
        break;
    case NoteMenuItem::Verb::duplicate:
        model.duplicate(id);
        break;
    case NoteMenuItem::Verb::reveal:
        if (const auto path = model.url(id))
            actions.reveal(*path);
        break;
    case NoteMenuItem::Verb::exportNote:
        actions.exportNote(id);
        break;
    case NoteMenuItem::Verb::remove:
        model.trash(id);
        break;
    }
}

namespace {
constexpr const char *destructiveProperty = "destructive";
} // namespace

NoteMenu::NoteMenu(QWidget *parent)
    : QMenu(parent)
{
}

bool NoteMenu::isDestructive(const QAction *action)
{
    return action && action->property(destructiveProperty).toBool();
}

void NoteMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    if (!isDestructive(action) || !action->isEnabled())
        return;
    const QColor fault = Look::color(style::surface().fault);
    for (const QPalette::ColorRole role : { QPalette::Text, QPalette::WindowText,
                                            QPalette::ButtonText, QPalette::HighlightedText }) {
        option->palette.setColor(QPalette::Active, role, fault);
        option->palette.setColor(QPalette::Inactive, role, fault);
    }
}

void fillNoteMenu(QMenu &menu, NotebookModel &model, std::optional<QUuid> id,
                  NoteRoomActions &actions)
{
    menu.clear();
    const bool found = id && model.note(*id).has_value();
    const bool pinned = id && model.pins().contains(*id);
    for (const auto &entry : NoteRowMenu::items(found, pinned)) {
        if (!entry) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(entry->title);
        action->setObjectName(entry->id());
        action->setEnabled(entry->isEnabled);
        if (entry->key) {
            // Shown only: the menu's entry never claims the key from the window's own entry.
            action->setShortcut(MainMenu::shortcut(*entry->key));
            action->setShortcutContext(Qt::WidgetShortcut);
            action->setShortcutVisibleInContextMenu(true);
        }
        action->setProperty(destructiveProperty, entry->isDestructive);
        if (!id)
            continue;
        QObject::connect(action, &QAction::triggered, &menu,
                         [item = *entry, &model, note = *id, &actions] {
                             performNoteVerb(item, model, note, actions);
                         });
    }
}

NoteRowDelegate::NoteRowDelegate(NotebookModel &model, QListView *list)
    : QStyledItemDelegate(list)
    , m_model(model)
    , m_list(list)
{
}

RowMark NoteRowDelegate::markFor(bool selected) const
{
    if (!selected)
        return RowMark::None;
    const bool key = !isWindowKey || isWindowKey();
    if (!key)
        return RowMark::Dormant;
    const bool focused = isListFocused ? isListFocused() : m_list->hasFocus();
    return focused ? RowMark::Here : RowMark::Quiet;
}

QSize NoteRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width
        = m_list->viewport()->width() > 0 ? m_list->viewport()->width() : option.rect.width();
    // Asked for every row whenever rows come, go or move: read straight from the rows.
    const auto *items = static_cast<const NoteListModel *>(index.model());
    return QSize(width, rowHeight(items->row(index.row())));
}

int NoteRowDelegate::rowHeight(const NoteListItem &item)
{
    if (item.kind != NoteListItem::Kind::note)
        return headerHeight;
    return int(style::rowMetrics(RowDensity::TwoLine).minHeight);
}

void NoteRowDelegate::paintHeader(QPainter &p, const QRect &rect, const QString &title)
{
    RowTextLine text;
    paintHeader(p, rect, title, text);
}

void NoteRowDelegate::paintHeader(QPainter &p, const QRect &rect, const QString &title,
                                  RowTextLine &text)
{
    const auto &s = style::surface();
    p.fillRect(rect, Look::color(s.railGround));
    p.setPen(Look::color(s.textQuiet));
    const QRect box = rect.adjusted(16, 0, -16, 0);
    text.set(title, headerFont(), box.width(), Qt::AlignLeading, p.layoutDirection(),
             [&] { return title.toUpper(); });
    text.draw(p, box.topLeft(), box.height());
}

void NoteRowDelegate::paintBand(QPainter &p, const QRect &rect, const IndexingProgress &progress)
{
    const auto &s = style::surface();
    p.fillRect(rect, Look::color(s.railGround));
    const QRectF column = QRectF(rect).adjusted(16, 0, -16, 0);
    const QFont font = bandFont();
    const QFontMetricsF metrics(font);
    // The text and the 2-point rule, 6 apart, centred in the band's height.
    const double textHeight = metrics.height();
    const double top = column.top() + (column.height() - textHeight - 6 - 2) / 2;
    p.setFont(font);
    p.setPen(Look::color(s.textQuiet));
    p.drawText(QRectF(column.left(), top, column.width(), textHeight),
               int(Qt::AlignLeading | Qt::AlignVCenter) | Qt::TextSingleLine,
               NoteListText::indexing(progress));
    const QRectF track(column.left(), top + textHeight + 6, column.width(), 2);
    p.fillRect(track, Look::color(s.ruleIdle));
    if (progress.total >= 1) {
        const double share = std::clamp(double(progress.done) / double(progress.total), 0.0, 1.0);
        p.fillRect(QRectF(track.left(), track.top(), track.width() * share, 2),
                   Look::color(s.ruleActive));
    }
}

void NoteRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const auto *items = static_cast<const NoteListModel *>(index.model());
    const NoteListItem &item = items->row(index.row());
    if (ground) {
        for (const QRect &strip : exposed.intersected(option.rect))
            painter->fillRect(strip, *ground);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (item.kind) {
    case NoteListItem::Kind::header: {
        RowTextLine *text = m_headers.object(item.row.title);
        if (!text) {
            text = new RowTextLine;
            m_headers.insert(item.row.title, text);
        }
        paintHeader(*painter, option.rect, item.row.title, *text);
        painter->restore();
        return;
    }
    case NoteListItem::Kind::band:
        paintBand(*painter, option.rect, item.progress);
        painter->restore();
        return;
    case NoteListItem::Kind::note:
        break;
    }

    const NoteRow &row = item.row;
    const bool selected = m_model.selection() == row.id;
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver)
        || (showsActions && actionsRow.isValid() && actionsRow.row() == index.row());
    NoteLook look;
    look.mark = markFor(selected);
    look.lit = RowHover::of(option, index, hovered);
    look.strongTitle = selected && (!isWindowKey || isWindowKey());
    look.showsActions = showsActions;
    look.showsTime = !option.state.testFlag(QStyle::State_HasFocus);
    look.direction = option.direction;
    look.exposed = exposed;
    paintNote(*painter, option.rect, row, look, m_texts);
    painter->restore();
}

NoteListView::NoteListView(NotebookModel &model, NoteRoomActions &actions, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_actions(actions)
{
    RowDelegate::prepareList(*this);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setAccessibleName(QStringLiteral("Notes"));
    setFocusPolicy(Qt::StrongFocus);

    m_items = new NoteListModel(model, this);
    m_delegate = new NoteRowDelegate(model, this);
    setItemDelegate(m_delegate);
    setModel(m_items);
    connect(m_items, &QAbstractItemModel::layoutChanged, this, [this] { m_rowsMoved = true; });
    connect(m_items, &QAbstractItemModel::modelReset, this, [this] { m_rowsMoved = true; });
    m_hover = RowHover::attach(*this);
    // Each row one element named in words; the section titles read as headings.
    Accessibility::readRowsFromModel(this);
    // The indexing band is painted in the interface language.
    Look::onLanguageChange(this, [this] {
        for (QWidget *painted : findChildren<QWidget *>())
            painted->update();
    });

    m_cluster = new QWidget(viewport());
    auto *row = new QHBoxLayout(m_cluster);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_pin = new RowAction(QStringLiteral("pin"), QStringLiteral("Pin"));
    m_unpin = new RowAction(QStringLiteral("pin.slash"), QStringLiteral("Unpin"));
    m_unpin->hide();
    m_rename = new RowAction(QStringLiteral("pencil"), QStringLiteral("Rename"));
    m_moreMenu = new NoteMenu(this);
    m_more = new RowMenu(QStringLiteral("More"), m_moreMenu);
    for (QWidget *button : { static_cast<QWidget *>(m_pin), static_cast<QWidget *>(m_unpin),
                             static_cast<QWidget *>(m_rename), static_cast<QWidget *>(m_more) }) {
        button->setFixedHeight(24);
        row->addWidget(button);
    }
    m_cluster->hide();
    for (RowAction *pin : { m_pin, m_unpin }) {
        connect(pin, &QAbstractButton::clicked, this, [this] {
            if (const auto id = idAt(m_delegate->actionsRow))
                m_model.togglePin(*id);
        });
    }
    connect(m_rename, &QAbstractButton::clicked, this, [this] {
        if (const auto id = idAt(m_delegate->actionsRow)) {
            m_model.setSelection(*id);
            m_actions.renameNote(*id);
        }
    });
    connect(m_moreMenu, &QMenu::aboutToShow, this, [this] {
        fillNoteMenu(*m_moreMenu, m_model, idAt(m_delegate->actionsRow), m_actions);
    });

    m_pinned = new QWidget(viewport());
    m_pinned->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pinned->installEventFilter(this);
    m_pinned->hide();

    m_change = new FadingPicture(this);
    m_shownQuery = model.query();
    m_shownIndexing = model.indexing().has_value();
    connect(&model, &NotebookModel::groupsChanged, this, &NoteListView::refresh);
    connect(&model, &NotebookModel::indexingChanged, this, &NoteListView::refresh);
    connect(&model, &NotebookModel::pinsChanged, this, [this] {
        placeOverlays();
        viewport()->update();
    });
    connect(&model, &NotebookModel::selectionChanged, this, &NoteListView::followSelection);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (m_syncing)
                    return;
                if (const auto id = idAt(current))
                    m_model.setSelection(*id);
            });
    refresh();
}

std::optional<QUuid> NoteListView::idAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_items->rowCount())
        return std::nullopt;
    const NoteListItem &item = m_items->row(index.row());
    if (item.kind != NoteListItem::Kind::note)
        return std::nullopt;
    return item.row.id;
}

void NoteListView::refresh()
{
    // Rows going and coming (a renamed note's row is a new row) move the view's current row on
    // their own: that is not the user choosing another note. The model's selection is followed
    // once the rows are in.
    // Another search or the start or end of indexing changes the list as a whole: the rows
    // cross-fade. So does a section header or the indexing band coming or going (a first pin, a
    // note of a new day), which fades in or out with the rows that move for it. Other changes (a
    // note saved, renamed) simply show, and so does a search the user refines key by key (a
    // letter typed or taken back): its rows stay where they are, the others come and go around
    // them.
    const QString query = m_model.query();
    const bool searched = query != m_shownQuery && !NotebookModel::refines(query, m_shownQuery);
    const bool indexingTurned = m_model.indexing().has_value() != m_shownIndexing;
    QList<NoteListItem> rows = NoteListModel::rows(m_model.groups(), m_model.indexing());
    const auto headers = [](const QList<NoteListItem> &items) {
        QList<NoteListKey> keys;
        for (const NoteListItem &item : items) {
            if (item.kind != NoteListItem::Kind::note)
                keys.append(item.key());
        }
        return keys;
    };
    const bool sectionsTurned
        = !m_items->allRows().isEmpty() && headers(m_items->allRows()) != headers(rows);
    if (searched || indexingTurned || sectionsTurned)
        m_change->fadeOut(viewport(),
                          style::Motion::scaledMs(changeSeconds, Look::options().reduceMotion),
                          Fade::Curve::settle);
    m_shownQuery = query;
    m_shownIndexing = m_model.indexing().has_value();
    m_syncing = true;
    m_changedRuns.emplace();
    m_items->setRows(std::move(rows));
    if (!m_changedRuns->stale.isEmpty())
        viewport()->update(m_changedRuns->stale);
    m_changedRuns.reset();
    m_syncing = false;
    coverViewport();
    followSelection();
    placeOverlays();
}

void NoteListView::coverViewport()
{
    // While the rows fill the viewport they paint every pixel of it (each on the page's ground),
    // so nothing behind the list needs painting when they change: a search key repaints the
    // rows alone, not the pane and the field behind them. A short list shows what lies behind.
    int height = 0;
    for (const NoteListItem &item : m_items->allRows()) {
        height += NoteRowDelegate::rowHeight(item);
        if (height >= viewport()->height())
            break;
    }
    const bool covered = !m_items->allRows().isEmpty() && height >= viewport()->height();
    if (covered != viewport()->testAttribute(Qt::WA_OpaquePaintEvent))
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent, covered);
}

void NoteListView::followSelection()
{
    const auto id = m_model.selection();
    const int row = id ? m_items->rowOf(*id) : -1;
    const QSignalBlocker quiet(this);
    m_syncing = true;
    if (row >= 0) {
        const QModelIndex index = m_items->index(row);
        if (currentIndex() != index)
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        // The least scrolling that shows the row; a cleared selection does not scroll. A row in
        // full view is left alone: the list view would paint it again all the same.
        if (!viewport()->rect().contains(visualRect(index)))
            scrollTo(index, QAbstractItemView::EnsureVisible);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
    // The rows' marks follow the model's selection: painted again when it moves, not at every
    // change of the rows around it.
    if (id != m_followed) {
        m_followed = id;
        viewport()->update();
    }
    placeOverlays();
}

void NoteListView::showActionsOn(const QModelIndex &index)
{
    const bool note = idAt(index).has_value();
    if (!note && m_cluster->isAncestorOf(QApplication::focusWidget()))
        return;
    const QPersistentModelIndex before = m_delegate->actionsRow;
    m_delegate->actionsRow = note ? QPersistentModelIndex(index) : QPersistentModelIndex();
    m_hover->hold(m_delegate->actionsRow);
    if (before.isValid())
        viewport()->update(visualRect(before));
    placeOverlays();
}

void NoteListView::placeOverlays()
{
    const QPersistentModelIndex &row = m_delegate->actionsRow;
    if (row.isValid() && m_delegate->showsActions) {
        const auto id = idAt(row);
        const bool pinned = id && m_model.pins().contains(*id);
        m_pin->setVisible(!pinned);
        m_unpin->setVisible(pinned);
        const QRect rect = visualRect(row);
        const QSize size = m_cluster->sizeHint();
        m_cluster->setGeometry(rect.right() + 1 - 16 - size.width(),
                               rect.top() + int(style::rowTopPadding) - 2, size.width(), 24);
        m_cluster->show();
        m_cluster->raise();
        viewport()->update(rect);
    } else {
        m_cluster->hide();
    }
    // The header of the section under the top edge stays pinned there.
    const QModelIndex top = indexAt(QPoint(1, 1));
    QString title;
    bool band = false;
    if (top.isValid()) {
        for (int r = top.row(); r >= 0; --r) {
            const NoteListItem &item = m_items->row(r);
            if (item.kind != NoteListItem::Kind::note) {
                title = item.row.title;
                band = item.kind == NoteListItem::Kind::band;
                break;
            }
        }
    }
    // Painted again only when it shows something else: the band's counts move while it stands.
    const bool changed
        = title != m_pinnedTitle || band != m_pinned->property("band").toBool() || band;
    m_pinnedTitle = title;
    m_pinned->setProperty("band", band);
    m_pinned->setGeometry(0, 0, viewport()->width(), NoteRowDelegate::headerHeight);
    m_pinned->setVisible(!title.isEmpty() && verticalScrollBar()->value() > 0);
    m_pinned->raise();
    if (changed)
        m_pinned->update();
}

QString NoteListView::pinnedTitle() const
{
    return m_pinned->isVisible() ? m_pinnedTitle : QString();
}

void NoteListView::fillMenuFor(QMenu &menu, const QModelIndex &index)
{
    fillNoteMenu(menu, m_model, idAt(index), m_actions);
}

bool NoteListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pinned && event->type() == QEvent::Paint) {
        QPainter p(m_pinned);
        if (m_pinned->property("band").toBool() && m_model.indexing())
            NoteRowDelegate::paintBand(p, m_pinned->rect(), *m_model.indexing());
        else
            NoteRowDelegate::paintHeader(p, m_pinned->rect(), m_pinnedTitle, m_pinnedText);
        return true;
    }
    return QListView::eventFilter(watched, event);
}

void NoteListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The list view tells screen readers that its current row has the focus whenever the row
    // changes; a note opened from elsewhere (a search, a link, the first note on arrival) changes
    // it while the focus is on another control, which a reader would then announce as moved.
    if (hasFocus())
        QListView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

void NoteListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (event->modifiers() & ~Qt::KeypadModifier)
            break;
        m_model.step(event->key() == Qt::Key_Up ? -1 : 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const auto id = m_model.selection(); id && m_model.note(*id)) {
            m_actions.renameNote(*id);
            return;
        }
        // Nothing selected: the key goes on to whoever wants it.
        event->ignore();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Other moves are the scroll bar's, never the selection's.
        break;
    default:
        break;
    }
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        event->ignore();
        return;
    }
    QListView::keyPressEvent(event);
}

void NoteListView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index != QModelIndex(m_delegate->actionsRow))
        showActionsOn(index);
}

void NoteListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click on a header or the band selects nothing.
    if (index.isValid() && !idAt(index)) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
    if (index.isValid())
        setFocus(Qt::MouseFocusReason);
}

void NoteListView::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    if (!m_moreMenu->isVisible())
        showActionsOn({});
}

void NoteListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!idAt(index))
        return;
    // Shown without a nested event loop: the list's model may change while it is open (a
    // refresh keeps the entries' note, which they hold by id).
    auto *menu = new NoteMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillMenuFor(*menu, index);
    menu->popup(event->globalPos());
}

void NoteListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placeOverlays();
}

void NoteListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    coverViewport();
    placeOverlays();
}

void NoteListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    viewport()->update();
}

void NoteListView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

void NoteListView::paintEvent(QPaintEvent *event)
{
    // The room's field fades in behind the list; its rows stand on the page's own ground. Rows
    // that fill the viewport cover all of it, in one fill.
    const QColor ground = Look::color(style::surface().pageGround);
    if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
        // A refined search paints the rows' preview lines alone: each row fills the strips of it
        // that are painted, not the box around them all.
        m_delegate->ground = ground;
    } else {
        RowDelegate::paintRowGrounds(*this, event->rect(), ground);
    }
    m_delegate->exposed = event->region();
    QListView::paintEvent(event);
    m_delegate->exposed = QRegion();
    m_delegate->ground.reset();
    m_rowsMoved = false;
}

void NoteListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                               const QList<int> &roles)
{
    // A row keeps its height through a change of its content (its kind is part of its key), so
    // a change lays nothing out again: only what the rows in view show differently is painted
    // again, and a search refined by a key repaints the matches of each preview line rather
    // than the whole list. While rows that came or went wait to be laid out, the view paints
    // all of it anyway.
    if (m_rowsMoved || !topLeft.isValid() || !bottomRight.isValid() || !isVisible()) {
        QListView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const QRect view = viewport()->rect();
    // Only the rows in view: a search's results run to hundreds of rows, laid out top to bottom.
    // The rows stand one under the next with no space between, each as tall as its kind: the
    // view is asked where the first one stands, and the rest follow from it (asking the view
    // for each row makes the delegate's style options anew every time).
    const auto below = [](const QRect &rect, const NoteListItem &item) {
        return QRect(rect.left(), rect.bottom() + 1, rect.width(),
                     NoteRowDelegate::rowHeight(item));
    };
    QRect rect;
    int r = topLeft.row();
    if (m_changedRuns && m_changedRuns->row >= 0 && m_changedRuns->row <= r) {
        // Placed from the run before, once the rows above the view are passed.
        rect = m_changedRuns->rect;
        for (int at = m_changedRuns->row + 1; at <= r && rect.top() <= view.bottom(); ++at)
            rect = below(rect, m_items->row(at));
    } else {
        rect = visualRect(topLeft);
    }
    QRegion stale;
    for (; r <= bottomRight.row(); ++r) {
        const NoteListItem &item = m_items->row(r);
        if (r > topLeft.row())
            rect = below(rect, item);
        if (rect.top() > view.bottom())
            break;
        if (rect.intersects(view))
            stale += m_delegate->staleArea(item, rect);
    }
    if (m_changedRuns) {
        // Past the view's bottom the place is not followed further: the later runs are out of
        // view too.
        m_changedRuns->row = std::min(r, bottomRight.row());
        m_changedRuns->rect = rect;
        m_changedRuns->stale += stale;
    } else if (!stale.isEmpty()) {
        viewport()->update(stale);
    }
    // What the list view tells screen readers of a change, as it does.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(topLeft.row());
        event.setFirstColumn(topLeft.column());
        event.setLastRow(bottomRight.row());
        event.setLastColumn(bottomRight.column());
        QAccessible::updateAccessibility(&event);
    }
}

void NoteListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    m_rowsMoved = true;
    QListView::rowsInserted(parent, start, end);
}

void NoteListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    m_rowsMoved = true;
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

} // namespace Quillora

#include "moc_NoteListView.cpp"
