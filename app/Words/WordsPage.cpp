/*
 * Builds the page a words room stands in and swaps its item list for a start column while the room
 * is empty. WordsRoomFrame lays a WordsPage into the caller's widget, puts the list under the head
 * and creates WordsStart only on demand. setItems() gives the list its rows, and show() then
 * decides which of the two is visible. The frame and WordsStart are plain objects with raw
 * pointers into the room's widget tree, so they must not be used once those widgets are gone.
 */
#include "app/Words/WordsPage.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Rules.h"
#include "app/Kit/WindowShell.h"
#include "app/Words/WordsList.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>

namespace Quillora {

WordsPage::WordsPage(Room room, const QString &title, const QString &actionLabel,
                     std::function<void()> action, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_action = new TextButton(actionLabel, TextButton::primary());
    m_action->setAccessibleName(actionLabel);
    connect(m_action, &QAbstractButton::clicked, this, [action = std::move(action)] {
        // An empty action is allowed here: a press then does nothing.
        if (action)
            action();
    });
    m_header = new PageHeader(Rooms::title(room), title, QString(), {}, m_action);
    column->addWidget(m_header);
    auto *rule = new SignatureRule(Rooms::signatureSeed(room), false);
    column->addWidget(rule);
    column->addSpacing(topPadding);
}

QMargins WordsPage::columnChrome()
{
    const style::RailMetrics column;
    const int x = int(column.columnPaddingX);
    return QMargins(x, int(column.columnPaddingY), x, 0);
}

void WordsPage::setContent(QWidget *content)
{
    // The cast relies on the constructor having installed a QVBoxLayout. Each call appends a
    // widget and leaves earlier content in place.
    static_cast<QVBoxLayout *>(layout())->addWidget(content, 1);
}

SortAccessory::SortAccessory(bool alphabetical, QWidget *parent)
    : IconButton(QStringLiteral("arrow.up.arrow.down"), label(alphabetical), false, parent)
    , m_alphabetical(alphabetical)
{
    // A press takes the same path as a caller, so label and signal stay in step: from false,
    // labelled "Sort A to Z", it goes to true, is relabelled "Sort by newest first" and emits
    // true.
    connect(this, &QAbstractButton::clicked, this, [this] { setAlphabetical(!m_alphabetical); });
}

QString SortAccessory::label(bool alphabetical)
{
    return alphabetical ? QStringLiteral("Sort by newest first") : QStringLiteral("Sort A to Z");
}

void SortAccessory::setAlphabetical(bool alphabetical)
{
    // An unchanged order emits nothing, so a listener may set the same value back without starting
    // a loop.
    if (m_alphabetical == alphabetical)
        return;
    m_alphabetical = alphabetical;
    setAccessibleName(label(alphabetical));
    setToolTip(label(alphabetical));
    Q_EMIT alphabeticalChanged(alphabetical);
}

RowMenu *makeClusterMenu(QMenu *menu, QWidget *parent)
{
    return new RowMenu(QStringLiteral("More"), menu, parent);
}

// The layout is built on m_column, so m_column must stay declared before m_layout.
WordsStart::WordsStart(HeroCard *hero)
    : m_column(new QWidget)
    , m_layout(new QVBoxLayout(m_column))
    , m_hero(hero)
{
    m_layout->setContentsMargins(WordsPage::sidePadding, 0, WordsPage::sidePadding, 24);
    m_layout->setSpacing(32);
    m_hero->setMaximumWidth(WordsList::columnWidth + 2 * 12);
    m_scroll = WordsPage::startColumn(m_column, m_layout, m_hero);
}

void WordsStart::showFailure(const std::optional<QString> &reason)
{
    const QString shown = m_failure ? m_failure->property("reason").toString() : QString();
    // Presence is compared before text, so even an empty reason gets a card. With "A" on show, "A"
    // returns here, "B" rebuilds the card and no reason removes it.
    if (reason.has_value() == (m_failure != nullptr) && (!reason || shown == *reason))
        return;
    // Deleting the card also takes it out of the layout.
    delete m_failure;
    m_failure = nullptr;
    if (!reason)
        return;
    m_failure = new NoticeCard(QStringLiteral("That could not be saved."), *reason);
    m_failure->setProperty("reason", *reason);
    m_failure->setMaximumWidth(WordsList::columnWidth);
    // startColumn() left the hero's row at index 0 and a stretch at 1, so the card lands between
    // them. Inserting also gives it a parent; shown before that, it would open as a window of its
    // own.
    m_layout->insertWidget(1, m_failure);
    m_failure->show();
}

QWidget *WordsStart::samples(std::initializer_list<std::pair<QString, QString>> pairs)
{
    auto *samples = new QWidget;
    auto *pills = new QVBoxLayout(samples);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(8);
    for (const auto &[heard, written] : pairs)
        pills->addWidget(new PairPill(heard, written), 0, Qt::AlignLeading);
    return samples;
}

WordsRoomFrame::WordsRoomFrame(QWidget *room, Head head, WordsList::Hooks hooks,
                               NotNullFunction<HeroCard *()> makeHero)
    : m_makeHero(std::move(makeHero))
{
    auto *layout = new QVBoxLayout(room);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the action is moved out of `head`; its room is read again below for the list's name.
    m_page = new WordsPage(head.room, head.title, head.actionLabel,
                           [action = std::move(head.action)] { action(); });
    layout->addWidget(m_page);

    auto *content = new QWidget;
    m_stack = new QVBoxLayout(content);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    m_list = new WordsList(std::move(hooks));
    m_list->setAccessibleName(Rooms::title(head.room));
    m_stack->addWidget(m_list, 1);
    m_page->setContent(content);
}

// Frees the WordsStart object but not its widgets, which belong to the room's widget tree.
WordsRoomFrame::~WordsRoomFrame() = default;

WordsStart &WordsRoomFrame::start() const
{
    if (!m_start) {
        m_start = std::make_unique<WordsStart>(m_makeHero());
        // Hidden before it joins the page, so the page does not show it on its own.
        m_start->scroll()->hide();
        m_stack->addWidget(m_start->scroll(), 1);
    }
    return *m_start;
}

void WordsRoomFrame::setItems(QAbstractItemModel *items, QAbstractItemDelegate *delegate)
{
    // Qt's item views own neither delegate nor model, so the caller keeps both alive while the
    // list uses them.
    m_list->setItemDelegate(delegate);
    m_list->setModel(items);
    Accessibility::readRowsFromModel(m_list);
}

void WordsRoomFrame::show(bool empty, const std::optional<QString> &heroFailure)
{
    m_list->reconcile();
    m_list->setVisible(!empty);
    // A room with rows does not build the hero just to hide it. Once the start column exists, it
    // is hidden and its failure card still kept up to date.
    if (!empty && !m_start)
        return;
    start().scroll()->setVisible(empty);
    start().showFailure(heroFailure);
}

QWidget *WordsRoomFrame::initialFocus(QWidget *editor, bool empty) const
{
    if (editor)
        return editor;
    return empty ? static_cast<QWidget *>(m_page->actionButton()) : m_list;
}

QScrollArea *WordsPage::startColumn(QWidget *column, QVBoxLayout *layout, QWidget *card)
{
    // A row, not an alignment: a row asks the card for its height at the width the card really
    // gets (its maximum), where the column alone would ask at its own, wider width and give the
    // card too little height.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The card takes the width first, up to its maximum, and the stretch gets the rest: in a row
    // 500 wide, a card limited to 300 leaves 200 empty after it.
    row->addWidget(card, 1);
    row->addStretch(0);
    layout->addLayout(row);
    // Keeps the card at the top when the page is taller than the column.
    layout->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keyboard users move through the card's own controls; the area follows the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(column);
    // setWidget() turns the column's background filling on.
    column->setAutoFillBackground(false);
    return scroll;
}

} // namespace Quillora

#include "moc_WordsPage.cpp"
