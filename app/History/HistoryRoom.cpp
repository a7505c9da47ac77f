/*
 * Builds the history page and keeps it in step with the room model, the notes preferences and the
 * kept recordings. The constructor makes the widgets, connects the signals and then fills
 * everything once. After that a control changes the model or the settings, and the signal that
 * follows brings the change to the page. rebuild() replaces all items, while appendPage(),
 * syncTail() and markRow() touch only the items concerned. rebuild() and markRow() share
 * m_markedExpanded and m_markedRaw, the rows last shown as open or raw. The sync functions read
 * the current state each time, so they can be repeated once the widgets exist.
 */
#include "app/History/HistoryRoom.h"

#include "Recordings/KeptRecordings.h"

#include "app/History/HistoryList.h"
#include "History/HistoryCopy.h"
#include "History/HistoryRoomModel.h"
#include "Interface/Strings.h"
#include "app/Kit/Delegates/RowDelegate.h"
#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/KeyedText.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Models/KeyedListModel.h"
#include "app/Kit/Rows.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/KitStyle.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Shell/DesktopActions.h"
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

using namespace HistoryLayout;
using Kind = HistoryItem::Kind;
using Block = HistoryListItems::Block;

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
    // The label takes the width up to its own maximum and the stretch takes the rest. To hide such
    // a label, hide its holder, reached by parentWidget(), as syncBlocks() does; otherwise the
    // empty holder would still take its spacing in the column.
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(label, 1);
    row->addStretch(0);
    return holder;
}

// The buttons say the interface text of `key`, and follow a change of language at once.
TextButton *quiet(QStringView key)
{
    auto *button = new TextButton(QString(), TextButton::quiet(style::TypeStyle::Secondary));
    Look::keyedText(button, key);
    return button;
}

TextButton *secondary(QStringView key)
{
    auto *button = new TextButton(QString(), TextButton::secondary());
    Look::keyedText(button, key);
    return button;
}

} // namespace

HistoryRoom::HistoryRoom(HistoryRoomModel &model, NotesPreferences &preferences, WordsRoute &route,
                         Actions actions, QWidget *parent)
    : RoomView(Room::history, parent)
    , m_model(model)
    , m_preferences(preferences)
    , m_route(route)
    , m_actions(std::move(actions))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageHeader(Rooms::title(Room::history),
                                     QStringLiteral("Everything you've said to another app."),
                                     QString()));
    column->addWidget(new SignatureRule(Rooms::signatureSeed(Room::history), false));
    column->addWidget(makeSearchRow());
    column->addWidget(new Hairline(Qt::Horizontal));
    column->addWidget(makeKeptBand());
    column->addWidget(makeBlocks(), 1);
    column->addWidget(makeNoticeBar());
    // The calls from here on use the widgets stored above, so they must come after them. The model
    // may already hold sections and a notice whose signals were sent before the room listened, so
    // rebuild() and syncNotice() fetch that state at the end.
    followLook();
    answerModelQuestions();
    connectControls();
    followModel();
    rebuild();
    syncNotice();
}

QWidget *HistoryRoom::makeSearchRow()
{
    const auto &s = style::surface();
    auto *searchRow = new QWidget;
    searchRow->setFixedHeight(44);
    auto *search = new QHBoxLayout(searchRow);
    search->setContentsMargins(gutter, 0, gutter, 0);
    search->setSpacing(12);
    m_search = new QLineEdit;
    m_search->setFrame(false);
    m_search->setFont(style::font(style::TypeStyle::Body));
    Look::keyedText(m_search, Strings::Key::historySearchPlaceholder);
    m_search->setText(m_model.query());
    QPalette palette = m_search->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Look::color(s.textPrimary));
    m_search->setPalette(palette);
    search->addWidget(m_search, 1);
    m_clear = quiet(Strings::Key::clear);
    search->addWidget(m_clear);
    return searchRow;
}

QWidget *HistoryRoom::makeKeptBand()
{
    m_keptBand = new QWidget;
    m_keptBand->setObjectName(QStringLiteral("keptBand"));
    auto *keptColumn = new QVBoxLayout(m_keptBand);
    keptColumn->setContentsMargins(0, 0, 0, 0);
    keptColumn->setSpacing(0);
    auto *keptRow = new QWidget;
    keptRow->setFixedHeight(44);
    auto *kept = new QHBoxLayout(keptRow);
    kept->setContentsMargins(gutter, 0, gutter, 0);
    kept->setSpacing(12);
    m_keptText = new TokenLabel(QString(), style::TypeStyle::Secondary, style::surface().textBody);
    m_keptRetry = secondary(Strings::Key::tryAgain);
    m_keptRetry->setObjectName(QStringLiteral("retryKept"));
    kept->addWidget(m_keptText, 1);
    kept->addWidget(m_keptRetry);
    keptColumn->addWidget(keptRow);
    keptColumn->addWidget(new Hairline(Qt::Horizontal));
    m_keptBand->hide();
    return m_keptBand;
}

// One page shows at a time. There are three pages for four block kinds: blockWidget() gives
// offBand and empty the same page, and syncBlocks() shows the parts that fit. buildEmptyBlock()
// takes its column from m_empty, so m_empty must be made first.
QWidget *HistoryRoom::makeBlocks()
{
    m_blocks = new QStackedWidget;
    m_unreadable = makeUnreadableBlock();
    QVBoxLayout *empty = nullptr;
    m_empty = blockColumn(m_blocks, &empty);
    buildEmptyBlock();
    makeList();
    m_blocks->addWidget(m_unreadable);
    m_blocks->addWidget(m_empty);
    m_blocks->addWidget(m_list);
    return m_blocks;
}

QWidget *HistoryRoom::makeUnreadableBlock()
{
    QVBoxLayout *unreadable = nullptr;
    QWidget *block = blockColumn(m_blocks, &unreadable);
    auto *title = new TokenLabel(QString(), style::TypeStyle::Title, style::surface().textPrimary);
    Look::keyedText(title, Strings::Key::historyUnreadable);
    unreadable->addWidget(title);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *reveal = secondary(Strings::Key::showInFinder);
    reveal->setObjectName(QStringLiteral("reveal"));
    auto *again = quiet(Strings::Key::historyStartANewOne);
    buttons->addWidget(reveal);
    buttons->addWidget(again);
    buttons->addStretch(1);
    unreadable->addLayout(buttons);
    unreadable->addStretch(1);
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        if (!m_actions.databasePath.isEmpty())
            m_actions.desktop.reveal(m_actions.databasePath);
    });
    connect(again, &QAbstractButton::clicked, this, &HistoryRoom::refresh);
    return block;
}

void HistoryRoom::makeList()
{
    m_items = new ListModel(m_model, this);
    // The list gets the items twice: by reference, so its handlers can read whole HistoryItem
    // values, and below as its Qt model for layout and accessibility.
    m_list = new List(this, *m_items);
    m_list->setItemDelegate(new Delegate(m_list, *m_items));
    m_list->setModel(m_items);
    // Each dictation one element named in a sentence; the days read as headings.
    Accessibility::readRowsFromModel(m_list);
}

QWidget *HistoryRoom::makeNoticeBar()
{
    m_noticeBar = new QWidget;
    m_noticeBar->setObjectName(QStringLiteral("noticeBar"));
    m_noticeBar->setFixedHeight(44);
    m_noticeBar->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(m_noticeBar);
    bar->setContentsMargins(gutter, 0, gutter, 0);
    bar->setSpacing(12);
    m_noticeText
        = new TokenLabel(QString(), style::TypeStyle::Secondary, style::surface().textBody);
    m_undo = quiet(Strings::Key::undo);
    auto *dismiss = quiet(Strings::Key::dismiss);
    bar->addWidget(m_noticeText);
    bar->addWidget(m_undo);
    bar->addStretch(1);
    bar->addWidget(dismiss);
    connect(dismiss, &QAbstractButton::clicked, this, [this] { m_model.dismissNotice(); });
    return m_noticeBar;
}

void HistoryRoom::followLook()
{
    // The texts made from the model's values follow the language too.
    Look::onLanguageChange(this, [this] {
        syncBlocks();
        syncKept();
    });
    // A palette holds one resolved colour, so the bar is coloured once now and again at each
    // change of look.
    const auto paintBar = [this] {
        QPalette p = m_noticeBar->palette();
        p.setColor(QPalette::Window, Look::color(style::surface().ink700));
        m_noticeBar->setPalette(p);
    };
    paintBar();
    Look::onChange(this, paintBar);
}

// The model leaves the clipboard and the confirmation dialog to the room, which supplies both as
// callbacks. Confirming blocks until the box closes, and only a click on the erase button returns
// true.
void HistoryRoom::answerModelQuestions()
{
    m_model.setCopyText([](const QString &text) { QGuiApplication::clipboard()->setText(text); });
    m_model.setConfirm([this](const QString &message, const QString &detail) {
        QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::NoButton, this);
        box.setInformativeText(detail);
        QPushButton *erase = box.addButton(Strings::get(Strings::Key::deleteEverythingConfirm),
                                           QMessageBox::DestructiveRole);
        QPushButton *cancel
            = box.addButton(Strings::get(Strings::Key::cancel), QMessageBox::RejectRole);
        // Cancel is both the default and the escape button, so Return pressed out of habit or
        // Escape erases nothing.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == static_cast<QAbstractButton *>(erase);
    });
}

void HistoryRoom::connectControls()
{
    // textEdited fires for the user's edits only, not for setText(), so the text that the
    // queryChanged handler writes back doesn't come round to setQuery() again.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.setQuery(text); });
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_model.setQuery(QString()); });
    connect(m_undo, &QAbstractButton::clicked, this, [this] { m_model.undoDelete(); });
    connect(m_keptRetry, &QAbstractButton::clicked, this, [this] { m_actions.retry.retryAll(); });
    connect(&m_actions.keptRecordings, &KeptRecordings::changed, this, &HistoryRoom::syncKept);
    // Shows the recordings kept before the room was made; the signal only reports later changes.
    syncKept();
}

void HistoryRoom::followModel()
{
    HistoryRoomModel *model = &m_model;
    connect(model, &HistoryRoomModel::sectionsChanged, this, &HistoryRoom::rebuild);
    connect(model, &HistoryRoomModel::sectionsAppended, this, &HistoryRoom::appendPage);
    connect(model, &HistoryRoomModel::hasMoreChanged, this, &HistoryRoom::syncTail);
    connect(model, &HistoryRoomModel::expandedChanged, this, [this] {
        // The rows that open or close ease to their new heights.
        auto *delegate = static_cast<Delegate *>(m_list->itemDelegate());
        // The heights must be read before markRow() changes the items. m_markedExpanded still
        // names the row open until now while the model already names the new one: going from A to
        // B, `from` holds A's open height and B's closed one. A null id, when nothing was or is
        // open, is skipped. heightAt() gives the height in motion too, so a quick second click
        // carries on from there.
        QHash<QUuid, int> from;
        for (const QUuid &id : { m_markedExpanded, m_model.expanded() }) {
            const int at = id.isNull() ? -1 : m_items->indexOf(HistoryItem::rowKey(id));
            if (at >= 0)
                from.insert(id, delegate->heightAt(at));
        }
        markRow(m_model.expanded());
        delegate->easeHeights(
            from, style::Motion::scaledMs(Delegate::expandSeconds, Look::options().reduceMotion));
    });
    connect(model, &HistoryRoomModel::showingRawChanged, this,
            [this] { markRow(m_model.showingRaw()); });
    connect(model, &HistoryRoomModel::queryChanged, this, [this] {
        // While the user types the texts already match, and setText() would throw the cursor to
        // the end.
        if (m_search->text() != m_model.query())
            m_search->setText(m_model.query());
        syncBlocks();
    });
    connect(model, &HistoryRoomModel::totalChanged, this, &HistoryRoom::syncBlocks);
    connect(model, &HistoryRoomModel::isUnreadableChanged, this, &HistoryRoom::syncBlocks);
    connect(model, &HistoryRoomModel::noticeChanged, this, &HistoryRoom::syncNotice);
    connect(model, &HistoryRoomModel::undoableChanged, this, &HistoryRoom::syncNotice);
    connect(&m_preferences, &NotesPreferences::settingsChanged, this, [this] {
        syncBlocks();
        // With no footer in the list the key has no row, the index is invalid and indexWidget()
        // gives null, so nothing happens. A footer made later reads the retention itself in
        // rebuild().
        if (QWidget *footer
            = m_list->indexWidget(m_items->index(m_items->indexOf(HistoryItem::footerKey()))))
            if (auto *line = footer->findChild<QLabel *>(QStringLiteral("retention")))
                line->setText(HistoryCopy::footer(m_preferences.settings().retention));
    });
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
    return m_preferences.settings().capturesEveryDictation;
}

// Changes one field in a copy of all the settings, so the others keep their values. Both switches
// end here; the settingsChanged signal then runs syncBlocks(), which sets the two alike.
void HistoryRoom::setCaptures(bool on)
{
    NotesSettings settings = m_preferences.settings();
    settings.capturesEveryDictation = on;
    m_preferences.setSettings(settings);
}

// Replaces all items with those of the model's present state. The marks are then set to the same
// ids the items were built with, or the next markRow() would miss a row that needs clearing.
void HistoryRoom::rebuild()
{
    m_items->setRows(HistoryListItems::items(m_model.sections(), m_model.expanded(),
                                             m_model.showingRaw(), m_model.hasMore()));
    m_markedExpanded = m_model.expanded();
    m_markedRaw = m_model.showingRaw();
    const int footerRow = m_items->indexOf(HistoryItem::footerKey());
    // The footer's widget is made only if the footer row has none, so repeated rebuilds don't put
    // new widgets over one that stayed. The view takes ownership of it.
    if (footerRow >= 0 && !m_list->indexWidget(m_items->index(footerRow))) {
        const auto &s = style::surface();
        auto *footer = new QWidget;
        auto *layout = new QVBoxLayout(footer);
        layout->setContentsMargins(gutter, 32, gutter, 32);
        layout->setSpacing(12);
        auto *line = new TokenLabel(HistoryCopy::footer(m_preferences.settings().retention),
                                    style::TypeStyle::Secondary, s.textQuiet);
        line->setObjectName(QStringLiteral("retention"));
        line->setWordWrap(true);
        layout->addWidget(line);
        auto *erase = secondary(Strings::Key::deleteEverything);
        connect(erase, &QAbstractButton::clicked, this, [this] { m_model.clearAll(); });
        layout->addWidget(erase, 0, Qt::AlignLeft);
        m_list->setIndexWidget(m_items->index(footerRow), footer);
        Q_EMIT m_list->itemDelegate()->sizeHintChanged(m_items->index(footerRow));
    }
    syncBlocks();
    m_list->placeOverlays();
}

// Inserts only the new items; unlike in rebuild(), the dictations already listed aren't touched.
void HistoryRoom::appendPage(int section, int row)
{
    QList<HistoryItem> added = HistoryListItems::appended(m_model.sections(), section, row,
                                                          m_model.expanded(), m_model.showingRaw());
    // Before the loading row and the footer.
    qsizetype at = m_items->rowCount();
    // Steps back over trailing items that are neither rows nor days. For day, row, row, more,
    // footer, `at` goes from 5 to 3, so the new items land before the loading item.
    while (at > 0 && m_items->row(at - 1).kind != Kind::row
           && m_items->row(at - 1).kind != Kind::day)
        --at;
    m_items->insertRowsAt(at, std::move(added));
    syncTail();
    syncBlocks();
}

// Makes the loading item match hasMore(). It does nothing when the two already agree, so it may be
// called again at no cost to the list.
void HistoryRoom::syncTail()
{
    const int more = m_items->indexOf(HistoryItem::moreKey());
    if (m_model.hasMore() && more < 0) {
        HistoryItem item;
        item.kind = Kind::more;
        // The loading item goes right before the last item, the footer: with 4 items it goes in at
        // 3. An empty list would give -1, which max() lifts to 0.
        m_items->insertRowsAt(std::max(0, m_items->rowCount() - 1), { item });
    } else if (!m_model.hasMore() && more >= 0) {
        m_items->removeRowAt(more);
    }
}

// The id passed in isn't used. Taking the old marks together with the model's ids covers the rows
// that lose a mark and those that gain one.
void HistoryRoom::markRow(const QUuid &)
{
    // The rows marked before and now: at most two expanded and two raw.
    QSet<QUuid> ids { m_markedExpanded, m_markedRaw, m_model.expanded(), m_model.showingRaw() };
    ids.remove(QUuid());
    m_markedExpanded = m_model.expanded();
    m_markedRaw = m_model.showingRaw();
    for (const QUuid &id : std::as_const(ids)) {
        const int at = m_items->indexOf(HistoryItem::rowKey(id));
        // The row may have been deleted or filtered out since it was marked.
        if (at < 0)
            continue;
        HistoryItem item = m_items->row(at);
        item.isExpanded = item.dictation.id == m_model.expanded();
        item.showsRaw = item.dictation.id == m_model.showingRaw();
        m_items->replaceRow(at, item);
        Q_EMIT m_list->itemDelegate()->sizeHintChanged(m_items->index(at));
    }
}

// At most one row is open: opening B moves the id from A to B, and toggling the open row sets the
// null id. When the row ends up closed its raw view ends too, so the next opening starts with the
// polished text.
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

// Builds the parts of both faces of the page once, with the changing texts empty; syncBlocks()
// fills them and shows one face. The capture switch exists twice, above the band and in it,
// because the faces place it differently.
void HistoryRoom::buildEmptyBlock()
{
    const auto &s = style::surface();
    auto *column = static_cast<QVBoxLayout *>(m_empty->layout());
    const auto makeSwitch = [this] {
        auto *box = new QCheckBox(HistoryCopy::switchTitle);
        box->setObjectName(QStringLiteral("captureSwitch"));
        KitStyle::makeSwitch(*box);
        box->setFont(style::font(style::TypeStyle::Secondary));
        // toggled also fires when code calls setChecked(), which is why syncBlocks() blocks the
        // signals while it sets the boxes.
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
    m_clearSearch = secondary(Strings::Key::clearSearch);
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
    auto *erase = quiet(Strings::Key::deleteEverything);
    connect(erase, &QAbstractButton::clicked, this, [this] { m_model.clearAll(); });
    row->addWidget(erase);
    row->addStretch(1);
    inner->addLayout(row);
    column->addWidget(m_band);
    column->addStretch(1);
}

// Chooses the page and, on the shared page, its face: offBand shows just the band, while empty
// shows the title, detail and switch, with the no-match line and its button when a query is set.
// It runs after changes of query, total, readability, settings, language or sections, and works
// from the current state, so running it twice gives the same page.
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
        // Without the blocker setChecked() would emit toggled, and setCaptures() would write the
        // settings from inside their own change signal.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
}

void HistoryRoom::syncNotice()
{
    m_noticeBar->setVisible(!m_model.notice().isEmpty());
    m_noticeText->setText(m_model.notice());
    m_undo->setVisible(!m_model.undoable().isEmpty());
    // The notice comes while the focus stays on the list: a screen reader hears it said. A
    // second deletion under the same notice is news too: the rows it can bring back changed.
    QList<QUuid> undoable;
    for (const Dictation &row : m_model.undoable())
        undoable.append(row.id);
    // For example, a notice with rows {a} is announced; a second deletion gives the same text with
    // {a, b} and is announced again. If the list of rows only empties under the same text, nothing
    // is said.
    const bool news = !m_model.notice().isEmpty()
        && (m_model.notice() != m_announced.first
            || (!undoable.isEmpty() && undoable != m_announced.second));
    // Stored even when there is no news. An empty notice thus clears the memory, and the same text
    // counts as news when it comes back.
    m_announced = { m_model.notice(), undoable };
    if (news)
        Accessibility::announce(this, m_model.notice());
}

} // namespace Quillora

namespace Quillora {

// Only a falling count reloads the history: going from 3 to 2 refreshes, going from 2 to 3 just
// updates the text. A language change calls this with the count unchanged and so doesn't reload.
void HistoryRoom::syncKept()
{
    const qsizetype count = m_actions.keptRecordings.recordings().size();
    m_keptText->setText(
        Strings::format(Strings::Key::historyKeptRecordings, { std::int64_t(count) }));
    m_keptBand->setVisible(count > 0);
    // A kept recording goes once its words are in the history (or it expired): the user asked
    // for them, so the list shows them at once rather than at the room's next visit.
    if (count < m_keptCount)
        refresh();
    m_keptCount = count;
}

} // namespace Quillora

#include "moc_HistoryRoom.cpp"
