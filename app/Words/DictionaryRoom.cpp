/*
 * Shows and edits the dictionary: words to listen for, and pairs of heard and written text. The
 * open row's fields send each edit to the room model as a draft and commit on Return; the model's
 * changed signal leads to refresh(), which patches the touched word rows or replaces the whole
 * list. Closed rows and empty lines are painted by the delegate, while open rows, heads and
 * notices are widgets from makeWidget(). Finding a row depends on the rows being ordered by kind,
 * and the keyboard focus follows the field the model calls open.
 */
#include "app/Words/DictionaryRoom.h"

#include "Base/Text.h"
#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Models/KeyedListModel.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Words/WordsList.h"
#include "Words/WordsModel.h"
#include "app/Words/WordsPage.h"
#include "app/Words/WordsWidgets.h"
#include "WordsRoom/WordsRoute.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

#include <algorithm>
#include <functional>

namespace Quillora {

using K = DictionaryItem::Kind;

namespace {

using WordsWidgets::rowHeight;
using WordsWidgets::slotWidth;
using WordsWidgets::textInset;
// Shared by the painted pair and PairEditor, so the heard text and the arrow keep the same widths
// when a row opens.
constexpr int sideWidth = 168;
constexpr int arrowWidth = 32;

QString offerText(DictationShape::Kind kind)
{
    // Whatever is not an email address is worded as a web address, so another kind of shape needs
    // a case of its own here.
    const QString noun = kind == DictationShape::Kind::email ? QStringLiteral("Email addresses")
                                                             : QStringLiteral("Web addresses");
    return noun + QStringLiteral(" rarely survive dictation. Want a snippet instead?");
}

// The open word: its field, and the offer to make a snippet of an address.
class WordEditor final : public QWidget {
public:
    WordEditor(const DictionaryItem &item, DictionaryRoomModel &model, WordsList *list)
        : m_id(item.id)
        , m_model(model)
        , m_list(list)
    {
        const auto &s = style::surface();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(WordsList::sidePadding + textInset, 0,
                                   WordsList::sidePadding + slotWidth, 0);
        column->setSpacing(0);
        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 8, 0, 8);
        m_field = new WellField(QStringLiteral("Word"), style::TypeStyle::Mono, s.textPrimary,
                                Qt::AlignLeading);
        m_field->setObjectName(QStringLiteral("word"));
        m_field->setMaximumWidth(200);
        // Filled from the model's draft, not from the item's text, so an editor built again while
        // the word is open shows what was typed so far.
        m_field->edit()->setText(model.state().wordDraft);
        line->addWidget(m_field, 1);
        line->addStretch(0);
        column->addLayout(line);

        m_offer = new QWidget;
        auto *offer = new QHBoxLayout(m_offer);
        offer->setContentsMargins(0, 0, 0, 8);
        offer->setSpacing(12);
        // The cast is unchecked: it holds as long as quietLine() builds a QLabel.
        m_offerText = static_cast<QLabel *>(WordsWidgets::quietLine(QString(), 340));
        offer->addWidget(m_offerText, 1, Qt::AlignBaseline);
        auto *button = new TextButton(QStringLiteral("Make it a snippet"),
                                      TextButton::quiet(style::TypeStyle::Secondary));
        button->setAccessibleName(QStringLiteral("Make it a snippet"));
        offer->addWidget(button, 0, Qt::AlignBaseline);
        offer->addStretch(0);
        column->addWidget(m_offer);
        // Hidden by hand because setOffer() returns early when there is no offer, which would
        // leave the line to appear with its parent. When the item does carry an offer, setOffer()
        // calls widgetResized() from within this constructor, before the list has been handed the
        // widget.
        m_offer->setVisible(false);
        setOffer(item.offer);

        // textEdited is emitted for the user's typing and not for setText(), so filling the field
        // from the draft does not write the draft back.
        connect(m_field->edit(), &QLineEdit::textEdited, this,
                [this](const QString &text) { m_model.setWordDraft(text); });
        WordsWidgets::commitOnReturn(m_field->edit(), [this] { m_model.commitWord(m_id); });
        connect(button, &QAbstractButton::clicked, this, [this] { m_model.makeSnippet(); });
    }

    WellField *field() const { return m_field; }

    // The text is set on each call with an offer, but the list is told of a new height just when
    // the line appears or goes. Changing from an email to a web address swaps the wording and
    // stops there.
    void setOffer(std::optional<DictationShape::Kind> kind)
    {
        if (kind)
            m_offerText->setText(offerText(*kind));
        if (m_offerShown == kind.has_value())
            return;
        m_offerShown = kind.has_value();
        m_offer->setVisible(m_offerShown);
        m_list->widgetResized(this);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // A line edit leaves Escape unhandled, so the key travels up to this widget. Returning
        // without the base call keeps the event accepted, and nothing further up reacts to the
        // same key.
        if (event->key() == Qt::Key_Escape) {
            m_model.revertWord(m_id);
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    QUuid m_id;
    DictionaryRoomModel &m_model;
    WordsList *m_list;
    WellField *m_field;
    QWidget *m_offer;
    QLabel *m_offerText;
    // Kept apart from isVisible(), which is also false while a parent is hidden and would then
    // report a change that did not happen.
    bool m_offerShown = false;
};

// The open pair: the heard field, the arrow and the written field.
class PairEditor final : public QWidget {
public:
    PairEditor(const DictionaryItem &item, DictionaryRoomModel &model)
        : m_id(item.id)
        , m_model(model)
    {
        const auto &s = style::surface();
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(WordsList::sidePadding + textInset, 8,
                                 WordsList::sidePadding + slotWidth, 8);
        line->setSpacing(0);
        auto *heard = new WellField(QStringLiteral("Heard"), style::TypeStyle::Mono, s.textQuiet,
                                    Qt::AlignTrailing);
        heard->setObjectName(QStringLiteral("heard"));
        heard->setFixedWidth(sideWidth);
        // Both sides start from the model's drafts, so rebuilding the editor keeps unfinished
        // text.
        heard->edit()->setText(model.state().heardDraft);
        auto *arrow = new TokenLabel(QStringLiteral("->"), style::TypeStyle::Mono, s.textDisabled);
        arrow->setAccessibleName(QStringLiteral("becomes"));
        arrow->setAlignment(Qt::AlignCenter);
        arrow->setFixedWidth(arrowWidth);
        auto *written = new WellField(QStringLiteral("Written"), style::TypeStyle::Mono,
                                      s.textPrimary, Qt::AlignLeading);
        written->setObjectName(QStringLiteral("written"));
        written->setFixedWidth(sideWidth);
        written->edit()->setText(model.state().writtenDraft);
        line->addWidget(heard);
        line->addWidget(arrow);
        line->addWidget(written);
        line->addStretch(1);
        connect(heard->edit(), &QLineEdit::textEdited, this,
                [this](const QString &text) { m_model.setHeardDraft(text); });
        connect(written->edit(), &QLineEdit::textEdited, this,
                [this](const QString &text) { m_model.setWrittenDraft(text); });
        // Return in either field commits the pair as a whole. commitPair() gets just the id, since
        // both sides have already reached the model as drafts while they were typed.
        for (WellField *field : { heard, written })
            WordsWidgets::commitOnReturn(field->edit(), [this] { m_model.commitPair(m_id); });
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Reverts the pair as a whole, whichever field had the focus, and keeps the key from going
        // further up.
        if (event->key() == Qt::Key_Escape) {
            m_model.revertPair(m_id);
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    QUuid m_id;
    DictionaryRoomModel &m_model;
};

} // namespace

namespace {

// The title of a row drawn by a widget of its own.
QString rowTitle(DictionaryItem::Kind kind)
{
    // Used for both the visible title in makeWidget() and the text in rowData(), so what is read
    // aloud matches what is seen. Kinds without a title of their own give an empty string.
    switch (kind) {
    case K::hintLimitNotice:
        return QStringLiteral("Past the recognizer's 100.");
    case K::polisherNotice:
        return QStringLiteral("The polisher is offline.");
    case K::wordsHead:
        return QStringLiteral("Words");
    case K::pairsHead:
        return QStringLiteral("Always replace");
    case K::saveError:
        return QStringLiteral("That could not be saved.");
    default:
        return {};
    }
}

} // namespace

// Feeds the list with each item's key and its plain text. The display text matters for rows
// covered by a widget too, since the list can have its focus on them, and the delegate draws the
// two empty lines from it.
class DictionaryRoom::ListModel final : public KeyedListModel<DictionaryItem> {
public:
    using KeyedListModel::KeyedListModel;

protected:
    QVariant rowData(const DictionaryItem &item, int role) const override
    {
        // Widgets are looked up by this key. For words and pairs, refresh() and fieldEditor()
        // spell it out as "w:" or "p:" and the id without braces, so a change to the item's key()
        // has to be made there as well.
        if (role == WordsListRoles::key)
            return item.key();
        if (role != Qt::DisplayRole)
            return {};
        // A head or a notice is read by its title when the list's focus rests on it.
        switch (item.kind) {
        case K::hintLimitNotice:
        case K::polisherNotice:
        case K::wordsHead:
        case K::pairsHead:
        case K::saveError:
            return rowTitle(item.kind);
        case K::word:
            return item.text;
        case K::pair:
            // The arrow is put into words: heard "mark down" and written "Markdown" give "mark
            // down becomes Markdown".
            return QString(item.text + QStringLiteral(" becomes ") + item.detail);
        case K::wordsEmpty:
            return QStringLiteral("No words yet.");
        case K::pairsEmpty:
            return QStringLiteral("Nothing is being replaced.");
        default:
            return {};
        }
    }
};

// Paints closed words, closed pairs and the two empty lines. For the other kinds it draws nothing,
// as their rows are covered by a widget from makeWidget().
class DictionaryRoom::Delegate final : public WordsListDelegate {
public:
    Delegate(WordsList *list, ListModel *model)
        : WordsListDelegate(list)
        , m_model(model)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const DictionaryItem &item = m_model->row(index.row());
        const auto &s = style::surface();
        const QRect column = list()->column(option.rect);
        painter->save();
        const QFont mono = style::font(style::TypeStyle::Mono);
        switch (item.kind) {
        case K::wordsEmpty:
        case K::pairsEmpty: {
            painter->setFont(style::font(style::TypeStyle::Body));
            painter->setPen(Look::color(s.textQuiet));
            painter->drawText(column.adjusted(textInset, 0, 0, 0),
                              int(Qt::AlignLeading | Qt::AlignVCenter),
                              index.data(Qt::DisplayRole).toString());
            break;
        }
        case K::word:
        case K::pair: {
            paintRowGround(painter, column, litOf(option, index), item.isOpen);
            // The row's ground is drawn under an open editor, but not the text, which would show
            // behind the fields. It is a break and not a return so that restore() below still
            // balances save().
            if (item.isOpen)
                break;
            const QRect text = column.adjusted(textInset, 0, -slotWidth, 0);
            painter->setFont(mono);
            const int flags = int(Qt::AlignVCenter) | Qt::TextSingleLine;
            if (item.kind == K::word) {
                painter->setPen(Look::color(s.textPrimary));
                painter->drawText(text, flags | Qt::AlignLeading,
                                  elided(item.text, mono, Qt::ElideRight, text.width()));
                break;
            }
            const QRect heard(text.left(), text.top(), sideWidth, text.height());
            // QRect::right() is the last pixel inside, hence the + 1. With text.left() at 20,
            // heard covers 20 to 187, the arrow 188 to 219, and the written side starts at 220.
            const QRect arrow(heard.right() + 1, text.top(), arrowWidth, text.height());
            // The written side takes what is left: with text.right() at 500 and arrow.right() at
            // 219 that is 281 pixels, 220 to 500. In a very narrow list the difference would be
            // negative, so it is held at 0.
            const QRect written(arrow.right() + 1, text.top(),
                                std::max(0, text.right() - arrow.right()), text.height());
            painter->setPen(Look::color(s.textQuiet));
            // Elided on the left because the text is set against the arrow: its end stays readable
            // next to what it becomes.
            painter->drawText(heard, flags | Qt::AlignTrailing,
                              elided(item.text, mono, Qt::ElideLeft, heard.width()));
            painter->setPen(Look::color(s.textDisabled));
            painter->drawText(arrow, flags | Qt::AlignHCenter, QStringLiteral("->"));
            painter->setPen(Look::color(s.textPrimary));
            painter->drawText(written, flags | Qt::AlignLeading,
                              elided(item.detail, mono, Qt::ElideRight, written.width()));
            break;
        }
        default:
            break;
        }
        painter->restore();
    }

protected:
    int paintedHeight(const QModelIndex &) const override { return rowHeight; }

private:
    ListModel *m_model;
};

// The order matters: the items come first because the hooks read them, then the frame, which makes
// the list, then the connections that use the list. The room model gets the polisher's state
// before the closing refresh().
DictionaryRoom::DictionaryRoom(WordsModel &words, WordsRoute &route, ReadinessStore &readiness,
                               QWidget *parent)
    : RoomView(Room::dictionary, parent)
    , m_words(words)
    , m_route(route)
    , m_readiness(readiness)
    , m_model(words, route)
{
    m_items = new ListModel(this);
    // Sums up the state a row's widget is built for. Closed rows and empty lines are painted and
    // give an empty string; an open row gives "open". Anything a widget takes in once, when it is
    // made, belongs in here, or a change of it would go unseen.
    auto signatureOf = [this](const QModelIndex &index) -> QString {
        const DictionaryItem &item = m_items->row(index.row());
        switch (item.kind) {
        case K::word:
        case K::pair:
            return item.isOpen ? QStringLiteral("open") : QString();
        case K::wordsHead:
            // sectionHead() is given the sort state when the head is built, so the two states need
            // different signatures.
            return m_model.state().sortsWords ? QStringLiteral("a") : QStringLiteral("n");
        case K::pairsHead:
            return m_model.state().sortsPairs ? QStringLiteral("a") : QStringLiteral("n");
        case K::saveError:
            // The detail is the card's text, so a new message gives a new signature. Without a
            // detail a space stands in, since an empty string would mark the row as painted and
            // the delegate draws nothing for this kind.
            return item.detail.isEmpty() ? QStringLiteral(" ") : item.detail;
        case K::hintLimitNotice:
        case K::polisherNotice:
            return QStringLiteral("notice");
        case K::wordsEmpty:
        case K::pairsEmpty:
            return QString();
        }
        return QString();
    };
    auto widgetOf
        = [this](const QModelIndex &index) { return makeWidget(m_items->row(index.row())); };
    // Tells words and pairs from heads, notices and empty lines. The handlers below take whatever
    // is no word for a pair, so they rely on the list sending them just these rows.
    auto isRow = [this](const QModelIndex &index) {
        if (!index.isValid())
            return false;
        const K kind = m_items->row(index.row()).kind;
        return kind == K::word || kind == K::pair;
    };
    m_frame = std::make_unique<WordsRoomFrame>(
        this,
        WordsRoomFrame::Head { Room::dictionary, QStringLiteral("Words it *keeps* getting wrong."),
                               QStringLiteral("Add a word"), [this] { m_model.beginNewWord(); } },
        WordsList::Hooks { std::move(signatureOf), std::move(widgetOf), std::move(isRow) }, [this] {
            return new HeroCard(
                QStringLiteral("Start here"),
                QStringLiteral("Teach it the words you actually say."), QStringLiteral("actually"),
                QStringLiteral(
                    "Names, jargon and acronyms Quillora has never heard. It listens for them next "
                    "time you dictate — and a spelling you always have to fix, it can fix for "
                    "you."),
                WordsStart::samples(
                    { { QStringLiteral("tarnwick"), QStringLiteral("Tarnwick") },
                      { QStringLiteral("quilora"), QStringLiteral("Quillora") },
                      { QStringLiteral("mark down"), QStringLiteral("Markdown") } }),
                QStringLiteral("Add your first word"), [this] { m_model.beginNewWord(); });
        });
    m_page = m_frame->page();
    m_list = m_frame->list();
    const auto beginEditing = [this](const QModelIndex &index) {
        const DictionaryItem &item = m_items->row(index.row());
        if (item.kind == K::word)
            m_model.beginEditingWord(item.id);
        else
            m_model.beginEditingPair(item.id);
    };
    connect(m_list, &WordsList::rowActivated, this, beginEditing);
    connect(m_list, &WordsList::editRequested, this, beginEditing);
    connect(m_list, &WordsList::removeRequested, this, [this](const QModelIndex &index) {
        // A copy, not a reference: deleting makes the model announce a change, and the refresh may
        // take this row out of the list while its id is still in use.
        const DictionaryItem item = m_items->row(index.row());
        if (item.kind == K::word)
            m_model.deleteWord(item.id);
        else
            m_model.deletePair(item.id);
    });
    m_frame->setItems(m_items, new Delegate(m_list, m_items));

    connect(&m_model, &DictionaryRoomModel::changed, this, &DictionaryRoom::refresh);
    connect(&m_model, &DictionaryRoomModel::fieldChanged, this, &DictionaryRoom::moveFocus);
    // A word sent here while the room shows is claimed at once; for a room that is not active,
    // didActivate() claims it later.
    connect(&route, &WordsRoute::focusChanged, this, [this] {
        if (isActive() && m_route.focus())
            m_model.claimRoute();
    });
    connect(&m_readiness, &ReadinessStore::readinessChanged, this, &DictionaryRoom::readReadiness);
    // Read before the first refresh, so the first rows are built with the polisher's state known.
    readReadiness();
    refresh();
}

// Defined here because destroying the std::unique_ptr behind m_frame needs the complete frame
// type.
DictionaryRoom::~DictionaryRoom() = default;

QMargins DictionaryRoom::columnChrome() const
{
    return WordsPage::columnChrome();
}

QWidget *DictionaryRoom::initialFocus() const
{
    // A word sent here from elsewhere opens its field on the way in: the user types into it.
    return m_frame->initialFocus(fieldEditor(), m_model.isEmpty());
}

void DictionaryRoom::didActivate(bool first)
{
    // The route is claimed on each activation, not just the first, since a word can be sent here
    // at any time.
    Q_UNUSED(first)
    m_model.claimRoute();
    // The polisher notice follows the polish engine while the room shows.
    m_readiness.showRequirements(this, { Requirement::polishEngine });
}

void DictionaryRoom::didDeactivate()
{
    // Takes back what didActivate() asked for: the same owner now names no requirement.
    m_readiness.showRequirements(this, {});
}

void DictionaryRoom::readReadiness()
{
    // Any state other than granted counts as unavailable, so the notice is not limited to an
    // engine known to be offline.
    m_model.setPolisherAvailable(m_readiness.readiness()[Requirement::polishEngine].isGranted());
}

// Builds the widget for one row, or gives nullptr for the painted empty lines. It does not look at
// isOpen: a closed word would get an editor too, so it is signatureOf in the constructor that
// keeps closed rows painted.
QWidget *DictionaryRoom::makeWidget(const DictionaryItem &item)
{
    using namespace WordsWidgets;
    // Compared by key because the item comes without its row number. When no notice stands above
    // the words' head, the head is row 0 and gets a top gap of 0 instead of 20.
    const bool first = m_items->rowCount() > 0 && m_items->row(0).key() == item.key();
    switch (item.kind) {
    case K::word:
        // The word's editor is given the list because its offer line changes its height while it
        // is open; the pair's editor has no such line.
        return new WordEditor(item, m_model, m_list);
    case K::pair:
        return new PairEditor(item, m_model);
    case K::hintLimitNotice:
        return padded(new NoticeCard(rowTitle(item.kind),
                                     QStringLiteral("Quillora sends the first 100 to the "
                                                    "recognizer. The rest still help the "
                                                    "polisher.")),
                      0, 12);
    case K::polisherNotice:
        return padded(new NoticeCard(rowTitle(item.kind),
                                     QStringLiteral("These words are only used to help Quillora "
                                                    "listen.")),
                      0, 12);
    case K::wordsHead:
        return padded(sectionHead(
                          rowTitle(item.kind),
                          QStringLiteral("Names and jargon Quillora should expect to hear. It "
                                         "listens for these — it doesn't force them."),
                          m_model.state().sortsWords,
                          [this](bool on) { m_model.setSortsWords(on); },
                          QStringLiteral("Add a word"), [this] { m_model.beginNewWord(); }),
                      first ? 0 : 20, 8);
    case K::pairsHead:
        return padded(sectionHead(
                          rowTitle(item.kind),
                          QStringLiteral("Quillora swaps the left for the right, every "
                                         "time, after it has finished listening."),
                          m_model.state().sortsPairs,
                          [this](bool on) { m_model.setSortsPairs(on); },
                          QStringLiteral("Add a replacement"), [this] { m_model.beginNewPair(); }),
                      32, 8);
    case K::saveError:
        return padded(new NoticeCard(rowTitle(item.kind), item.detail), 32, 24);
    case K::wordsEmpty:
    case K::pairsEmpty:
        break;
    }
    return nullptr;
}

// Brings the rows in line with the model, by the cheap way if it can. refreshWords() may give up
// after it has already changed some rows; that does no harm, because refreshAll() then replaces
// every row.
void DictionaryRoom::refresh()
{
    const DictionaryRoomModel::Change change = m_model.takeChange();
    if (change.everything || !refreshWords(change.words))
        refreshAll();
    // The offer depends on the draft, while the open row's signature stays "open" as the user
    // types, so the standing editor is updated directly. The dynamic_cast gives null when no word
    // is open or its row has no editor, and then nothing is done.
    if (auto *editor = dynamic_cast<WordEditor *>(
            m_model.state().editingWord ? m_list->widgetFor(
                QStringLiteral("w:") + m_model.state().editingWord->toString(QUuid::WithoutBraces))
                                        : nullptr))
        editor->setOffer(m_model.addressOffer());
}

// The rows stand in the order of their kinds' declaration (notices, the words' head, the words,
// the pairs' head, the pairs, the failure card), however they were made: the rows of one kind
// are found by halving, not by walking past ten thousand words.
std::pair<int, int> DictionaryRoom::rowsOf(K kind) const
{
    // Gives a half-open range. For the rows words' head, word, word, pairs' head, pair, the words
    // are { 1, 3 }. A kind with no rows gives two equal numbers, the place where it would stand,
    // which refreshWords() uses for a list without words.
    const QList<DictionaryItem> &rows = m_items->allRows();
    const auto first = std::partition_point(
        rows.cbegin(), rows.cend(), [kind](const DictionaryItem &row) { return row.kind < kind; });
    const auto end = std::partition_point(
        first, rows.cend(), [kind](const DictionaryItem &row) { return row.kind == kind; });
    return { int(first - rows.cbegin()), int(end - rows.cbegin()) };
}

int DictionaryRoom::rowOf(K kind, const QUuid &id) const
{
    const QList<DictionaryItem> &rows = m_items->allRows();
    const auto [first, end] = rowsOf(kind);
    // A plain walk, because ids have no order within a kind. The result is -1 when no row of that
    // kind has the id.
    for (int i = first; i < end; ++i) {
        if (rows.at(i).id == id)
            return i;
    }
    return -1;
}

// Only the rows of `words` changed: each is replaced, moved, inserted or removed on its own, so
// an added or committed word costs its row, not a new list of every word. False when anything
// else changed as well (a notice, an empty line, the hero): that takes the whole refresh.
bool DictionaryRoom::refreshWords(const QSet<QUuid> &words)
{
    const QList<DictionaryItem> &rows = m_items->allRows();
    const auto [wordsFirst, wordsEnd] = rowsOf(K::word);
    const auto [pairsFirst, pairsEnd] = rowsOf(K::pair);
    // Collects the rows that are neither words nor pairs, to compare them with those the model
    // wants now. Equal frames mean that the rows around the words can stay as they are.
    QList<DictionaryItem> frame;
    int head = -1;
    const auto takeFrame = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            if (rows.at(i).kind == K::wordsHead)
                head = int(i);
            frame.append(rows.at(i));
        }
    };
    // Three runs: above the words, between words and pairs, and below the pairs. For words' head,
    // word, word, pairs' head, pair they are row 0, row 3 and nothing.
    takeFrame(0, wordsFirst);
    takeFrame(wordsEnd, pairsFirst);
    takeFrame(pairsEnd, int(rows.size()));
    // The words' head is the anchor for the positions below, so without one above the words there
    // is nothing to count from.
    if (head < 0 || head >= wordsFirst || frame != m_model.frame())
        return false;

    // The touched words still listed. Unsorted, each goes where it stands among the stored
    // list's live words, counted until the last touched one is passed: a new word is the first.
    const bool sorted = m_model.state().sortsWords;
    QList<std::pair<qsizetype, DictionaryItem>> live;
    if (sorted) {
        // The set has no order, which is fine here: each sorted word searches for its own place,
        // and the number beside it stays unused.
        for (const QUuid &id : words) {
            if (std::optional<DictionaryItem> item = m_model.wordItem(id))
                live.append({ 0, std::move(*item) });
        }
    } else {
        // For the stored words A, a deleted B, C and D with C touched, A is position 0, B is
        // skipped, C gets position 1 and the walk stops at D. A touched word that is itself
        // deleted is not counted as found, so the walk then goes to the end.
        qsizetype position = 0;
        qsizetype found = 0;
        for (const VocabularyEntry &entry : m_words.storedList().vocabulary) {
            if (found == words.size())
                break;
            // Deleted entries have no row, so they must not take up a position either.
            if (entry.isDeleted())
                continue;
            if (words.contains(entry.id)) {
                ++found;
                if (std::optional<DictionaryItem> item = m_model.wordItem(entry.id))
                    live.append({ position, std::move(*item) });
            }
            ++position;
        }
    }
    // Gone words leave first, so every position counted below holds.
    for (const QUuid &id : words) {
        const bool stays = std::any_of(live.begin(), live.end(),
                                       [&](const auto &entry) { return entry.second.id == id; });
        if (stays)
            continue;
        // A word that was added and removed between two refreshes has no row, and is passed over.
        // The widget goes first because its key is read from the row.
        if (const int row = rowOf(K::word, id); row >= 0) {
            m_list->dropWidget(m_items->row(row).key());
            m_items->removeRowAt(row);
        }
    }

    // Unsorted, the words come in rising position, so each is placed after those that belong above
    // it. The row is looked up anew on each pass because earlier passes may have shifted it.
    for (auto &[order, item] : live) {
        const QString key = item.key();
        int row = rowOf(K::word, item.id);
        // The words run from under their head to the first item that is no word.
        const auto wordsEndNow = [&] { return std::max(rowsOf(K::word).second, head + 1); };
        // Stays -1 for a sorted word that is new or has to move; the search below then finds its
        // place.
        int target = -1;
        if (!sorted) {
            // With the head at row 1, a word at position 2 belongs in row 4.
            target = head + 1 + int(order);
        } else if (row >= 0) {
            // A sorted row stays where it is while its neighbours still frame it.
            const int end = wordsEndNow();
            // With ant, bee and cat in rows 2 to 4, bee changed to bat still lies between its
            // neighbours and keeps row 3; changed to dog it fails against cat and has to move.
            // Having no word above or below counts as being in order. Two equal texts fail the
            // test, and the tie is settled further down.
            const bool afterPrevious = row == head + 1
                || DictionaryRoomModel::sortsBefore(m_items->row(row - 1).text, item.text);
            const bool beforeNext = row + 1 >= end
                || DictionaryRoomModel::sortsBefore(item.text, m_items->row(row + 1).text);
            if (afterPrevious && beforeNext)
                target = row;
        }
        // The row is replaced where it stands and its widget is not dropped, unlike on the way
        // below, so an edit that moves nothing need not cost an open editor.
        if (row >= 0 && row == target) {
            m_items->replaceRow(row, std::move(item));
            m_list->reconcileRow(row);
            continue;
        }
        // Taken out before the search, so the word is not compared with its own old text and the
        // row numbers below count without it.
        if (row >= 0) {
            m_list->dropWidget(key);
            m_items->removeRowAt(row);
        }
        if (sorted) {
            // Where it belongs among the others; a tie keeps stored order, which the whole
            // refresh knows and this one does not.
            int low = head + 1;
            // Halves down to the first word that does not sort before the new text. With dog taken
            // out of the example above, ant and cat are rows 2 and 3: low 2 and high 4 give middle
            // 3, cat sorts before dog, so low becomes 4, just behind the last word.
            int high = wordsEndNow();
            while (low < high) {
                const int middle = (low + high) / 2;
                if (DictionaryRoomModel::sortsBefore(m_items->row(middle).text, item.text))
                    low = middle + 1;
                else
                    high = middle;
            }
            // The word at low does not sort before the new one; if the new one does not sort
            // before it either, they tie. The old row may already be gone at this point, and the
            // full refresh brings the word back.
            if (low < wordsEndNow()
                && !DictionaryRoomModel::sortsBefore(item.text, m_items->row(low).text))
                return false;
            target = low;
        }
        // Going in right behind the last word is allowed. Anything further means the shown rows
        // and the stored list do not match, and inserting there would break the order by kind that
        // rowsOf() needs.
        if (target < head + 1 || target > wordsEndNow())
            return false;
        m_items->insertRowsAt(target, { std::move(item) });
        m_list->reconcileRow(target);
    }
    return true;
}

void DictionaryRoom::refreshAll()
{
    const bool empty = m_model.isEmpty();
    QList<DictionaryItem> items = m_model.items();
    // Over the hero the failure card is a widget of its own; the list is hidden then.
    std::optional<QString> heroFailure;
    // With an empty dictionary the last item is taken to be the failure card. An optional is used
    // so that a failure with an empty text still differs from no failure.
    if (empty && !items.isEmpty())
        heroFailure = items.takeLast().detail;
    m_items->setRows(std::move(items));
    // Called once the rows are set, so the list already holds its new rows when the frame chooses
    // between it and the hero.
    m_frame->show(empty, heroFailure);
}

// Follows the model's open field. When one opens, its row is scrolled into view and its editor
// gets the focus; when it closes, the focus goes back to the list and the row that was edited.
void DictionaryRoom::moveFocus()
{
    const auto &field = m_model.field();
    if (!field) {
        const auto edited = std::exchange(m_edited, std::nullopt);
        // The editor that had the focus is gone: the list keeps it, on the row just edited, so
        // a screen reader says the word that was added or changed rather than only the list.
        QWidget *focus = QApplication::focusWidget();
        // Focus in a visible widget outside the list means the user has moved on, and it is not
        // pulled back. No focus, a hidden widget or one inside the list hands it to the list.
        if (focus && focus->isVisible() && !m_list->isAncestorOf(focus))
            return;
        m_list->setFocus(Qt::OtherFocusReason);
        if (!edited)
            return;
        // After the key that closed the field has gone by: a Return the field passes on to the
        // list must not open the row again.
        QMetaObject::invokeMethod(
            this,
            [this, edited] {
                // Everything is checked again when the queued call runs: by then rows may have
                // shifted, the word may be gone, the focus may be elsewhere or another field may
                // be open. NoUpdate moves the current row without selecting it.
                const int row = rowOf(edited->first, edited->second);
                if (row >= 0 && m_list->hasFocus() && !m_model.field())
                    m_list->selectionModel()->setCurrentIndex(m_items->index(row),
                                                              QItemSelectionModel::NoUpdate);
            },
            Qt::QueuedConnection);
        return;
    }
    const bool word = field->side == DictionaryRoomModel::Field::Side::word;
    // Remembered while the field is open, because the model no longer names it once it has closed.
    m_edited = { word ? K::word : K::pair, field->id };
    const int row = rowOf(word ? K::word : K::pair, field->id);
    if (row >= 0)
        m_list->scrollTo(m_items->index(row));
    // Without an editor for the row the focus stays where it is, so the rows have to be refreshed
    // before the model announces the new field.
    if (QWidget *editor = fieldEditor())
        editor->setFocus(Qt::OtherFocusReason);
}

// Finds the line edit of the open field, or nullptr when no field is open or its row has no
// widget. The row is found by its key and the field by the object name its editor set: "word",
// "heard" or "written". Renaming one of them makes the search come back empty with no error.
QWidget *DictionaryRoom::fieldEditor() const
{
    const auto &field = m_model.field();
    if (!field)
        return nullptr;
    const bool word = field->side == DictionaryRoomModel::Field::Side::word;
    const QString key = (word ? QStringLiteral("w:") : QStringLiteral("p:"))
        + field->id.toString(QUuid::WithoutBraces);
    QWidget *row = m_list->widgetFor(key);
    if (!row)
        return nullptr;
    const QString name = word                                    ? QStringLiteral("word")
        : field->side == DictionaryRoomModel::Field::Side::heard ? QStringLiteral("heard")
                                                                 : QStringLiteral("written");
    auto *well = row->findChild<WellField *>(name);
    return well ? well->edit() : nullptr;
}

} // namespace Quillora

#include "moc_DictionaryRoom.cpp"
