/*
 * Shows the user's snippets as a list, edits the open one in place, and gathers snippets that
 * share a trigger into a conflict card. The model holds the state: widgets send edits and drafts
 * to it, its changed signal runs refresh, and refresh turns the stored snippets into rows for the
 * list and the frame. Closed snippets are painted by the delegate, while heads, cards, notices and
 * the open editor are real widgets from makeWidget. The signature hook decides when such a widget
 * is replaced, so typing doesn't rebuild the editor under the cursor. Keyboard focus goes to the
 * open editor's trigger field, which may have to wait for a layout before it exists.
 */
#include "app/Words/SnippetsRoom.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Icons.h"
#include "app/Kit/Models/KeyedListModel.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/KitStyle.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Words/WordsList.h"
#include "Words/WordsModel.h"
#include "app/Words/WordsPage.h"
#include "app/Words/WordsWidgets.h"
#include "WordsRoom/WordsRoute.h"

#include <QtCore/QTimer>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextDocument>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPlainTextEdit>

#include <cmath>

namespace Quillora {

using SnippetKind = SnippetItem::Kind;

namespace {

using WordsWidgets::rowHeight;
using WordsWidgets::slotWidth;
using WordsWidgets::textInset;
// Extra height of a row that carries a reason. The delegate adds it in paintedHeight and draws the
// text inside it, so the two have to change together.
constexpr int reasonHeight = 24;
// Width of the trigger text, shared by the painted row and the editor's field so that both fit the
// same text.
constexpr int triggerWidth = 96;
const QString separator = QStringLiteral(" ⏎ ");

// The line under a row that can't work yet. `none` gives an empty string, and the delegate doesn't
// ask for it.
QString reasonText(SnippetItem::Reason reason)
{
    switch (reason) {
    case SnippetItem::Reason::noWords:
        return QStringLiteral(
            "No words in this trigger, so there is nothing for Quillora to hear.");
    case SnippetItem::Reason::nothingToType:
        return QStringLiteral("Nothing to type yet.");
    case SnippetItem::Reason::none:
        break;
    }
    return {};
}

// One font for the painted trigger and the editor's field. If they differed, a trigger that fits
// the row could be cut in the field.
QFont triggerFont()
{
    QFont font = style::font(style::TypeStyle::Mono);
    font.setWeight(QFont::Medium);
    return font;
}

// The expansion preview as a widget, for the conflict cards.
class Preview final : public QWidget {
public:
    // Keeps the address of `ink`, not a copy, so the pair must outlive the widget. The colour is
    // looked up at each paint and follows the current appearance.
    Preview(QString expansion, const style::Pair &ink)
        : m_expansion(std::move(expansion))
        , m_ink(&ink)
    {
        // The text is painted, not held by a label, so the accessible name carries it, and in full
        // even where the painting is cut short.
        setAccessibleName(m_expansion);
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The height comes from the same Body font that paintPreview draws with, so one line fits
        // with two pixels to spare.
        setFixedHeight(QFontMetrics(style::font(style::TypeStyle::Body)).height() + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        SnippetsRoom::paintPreview(p, rect(), m_expansion, Look::color(*m_ink));
    }

private:
    QString m_expansion;
    const style::Pair *m_ink;
};

// The dot beside a member of a conflict card: filled in the accent colour for the one that fires,
// an empty circle in the disabled colour for the others.
class Mark final : public QWidget {
public:
    explicit Mark(bool fires)
        : m_fires(fires)
    {
        setFixedSize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const auto &s = style::surface();
        Icons::draw(p, rect(),
                    m_fires ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                    12, Look::color(m_fires ? s.accent : s.textDisabled));
    }

private:
    bool m_fires;
};

// The editor of the open snippet: trigger and expansion, the risk note, the sentence switch,
// Done and Delete.
class SnippetEditor final : public QWidget {
public:
    // The texts come from the model's drafts, not from `stored`, so an editor made anew in
    // mid-edit keeps what was typed. `stored` supplies the id and the sentence switch, and is not
    // kept after construction.
    SnippetEditor(const Snippet &stored, SnippetsRoomModel &model, WordsList *list, int inset)
        : m_model(model)
        , m_list(list)
    {
        const auto &s = style::surface();
        setObjectName(QStringLiteral("snippetEditor"));
        auto *column = new QVBoxLayout(this);
        // `inset` is the list's side padding for an editor in its own row, and 0 inside a conflict
        // card, which brings its own margins.
        column->setContentsMargins(inset + textInset, 8, inset, 16);
        column->setSpacing(12);

        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        m_trigger = new WellField(QStringLiteral("Trigger"), style::TypeStyle::Mono, s.textPrimary,
                                  Qt::AlignLeading);
        m_trigger->setObjectName(QStringLiteral("trigger"));
        m_trigger->edit()->setFont(triggerFont());
        m_trigger->edit()->setPlaceholderText(QStringLiteral("my email"));
        m_trigger->edit()->setText(model.state().triggerDraft);
        // The text is as wide as the row's trigger column; the well's insets come on top, so a
        // trigger the row shows whole is whole in its field too.
        m_trigger->edit()->setFixedWidth(triggerWidth);
        // The well adds 8 on either side of the text: 96 + 2 * 8 = 112.
        m_trigger->setFixedWidth(triggerWidth + 2 * 8);
        line->addWidget(m_trigger, 0, Qt::AlignTop);
        auto *well = new Ground(Ground::Kind::Well, 8);
        auto *wellLayout = new QVBoxLayout(well);
        wellLayout->setContentsMargins(8, 4, 8, 4);
        m_expansion = new QPlainTextEdit;
        m_expansion->setObjectName(QStringLiteral("expansion"));
        m_expansion->setAccessibleName(QStringLiteral("Expansion"));
        m_expansion->setFrameShape(QFrame::NoFrame);
        m_expansion->setFont(style::font(style::TypeStyle::Body));
        m_expansion->setPlainText(model.state().expansionDraft);
        // Neither the viewport nor the palette's base paints a background, so the well behind the
        // editor shows through.
        m_expansion->viewport()->setAutoFillBackground(false);
        // Tab moves on to the next control instead of typing a tab into the expansion, which would
        // trap keyboard users here.
        m_expansion->setTabChangesFocus(true);
        QPalette palette = m_expansion->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Look::color(s.textBody));
        m_expansion->setPalette(palette);
        wellLayout->addWidget(m_expansion);
        // Set just before the first fitExpansion, which does nothing without a well. The editor
        // has no parent yet at that point, so the list isn't told of this first height.
        m_well = well;
        fitExpansion();
        line->addWidget(well, 1);
        column->addLayout(line);

        m_note = new QWidget;
        auto *note = new QHBoxLayout(m_note);
        note->setContentsMargins(0, 0, 0, 0);
        note->setSpacing(12);
        m_noteText = new TokenLabel(QString(), style::TypeStyle::Secondary, s.textQuiet);
        m_noteText->setWordWrap(true);
        note->addWidget(m_noteText, 1, Qt::AlignBaseline);
        m_suggest = new TextButton(QString(), TextButton::quiet(style::TypeStyle::Secondary));
        note->addWidget(m_suggest, 0, Qt::AlignBaseline);
        note->addStretch(0);
        column->addWidget(m_note);

        auto *inside = new QCheckBox(QStringLiteral("Also replace it inside a sentence"));
        inside->setObjectName(QStringLiteral("insideSentence"));
        KitStyle::makeSwitch(*inside);
        // Set before `toggled` is connected, so showing the stored value doesn't write it back to
        // the model.
        inside->setChecked(stored.matchesInsideSentence);
        column->addWidget(inside);

        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(12);
        buttons->addStretch(1);
        auto *done = new TextButton(QStringLiteral("Done"), TextButton::secondary());
        done->setAccessibleName(QStringLiteral("Done"));
        auto *remove = new TextButton(QStringLiteral("Delete"),
                                      TextButton::quiet(style::TypeStyle::Secondary));
        remove->setAccessibleName(QStringLiteral("Delete"));
        buttons->addWidget(done);
        buttons->addWidget(remove);
        buttons->addStretch(1);
        column->addLayout(buttons);
        setMaximumWidth(WordsList::columnWidth + inset * 2);

        // Copied for the Delete handler, because `stored` refers to an object that may be gone by
        // the time the button is clicked.
        const QUuid id = stored.id;
        // textEdited reports the user's typing only, not setText. Code that fills the field has to
        // pass the draft to the model itself, as the suggestion button does.
        connect(m_trigger->edit(), &QLineEdit::textEdited, this,
                [this](const QString &text) { m_model.setTriggerDraft(text); });
        WordsWidgets::commitOnReturn(m_trigger->edit(), [this] { m_model.commit(); });
        // textChanged also fires for text set by code. It is connected after the draft was filled
        // in, so opening the editor doesn't count as an edit.
        connect(m_expansion, &QPlainTextEdit::textChanged, this, [this] {
            m_model.setExpansionDraft(m_expansion->toPlainText());
            fitExpansion();
        });
        // Wrapped lines count as lines: the height follows the width too.
        connect(m_expansion->document()->documentLayout(),
                &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { fitExpansion(); });
        connect(inside, &QCheckBox::toggled, this,
                [this](bool on) { m_model.setMatchesInsideSentence(on); });
        connect(done, &QAbstractButton::clicked, this, [this] { m_model.commit(); });
        connect(remove, &QAbstractButton::clicked, this, [this, id] { m_model.remove(id); });
        connect(m_suggest, &QAbstractButton::clicked, this, [this] {
            // Read before anything changes, since a new draft can change the risk and with it the
            // suggestion.
            const QString suggestion = m_model.risk().suggestion();
            m_trigger->edit()->setText(suggestion);
            m_model.setTriggerDraft(suggestion);
        });
        // The note follows the model's risk signal, so typing and taking the suggestion both
        // update it without calling showRisk themselves.
        connect(&m_model, &SnippetsRoomModel::riskChanged, this, &SnippetEditor::showRisk);
        m_note->setVisible(false);
        showRisk();
    }

    QLineEdit *trigger() const { return m_trigger->edit(); }

protected:
    // Escape arrives here when the focused child leaves it unhandled. It closes the snippet
    // through the model and goes no further up; other keys take the usual path.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            m_model.close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    // The expansion's well grows with its text, wrapped lines included, from 64 to 140 points;
    // beyond that the editor scrolls.
    void fitExpansion()
    {
        if (!m_well)
            return;
        // The plain text layout measures the document in lines.
        const qreal lines = std::max<qreal>(1, m_expansion->document()->size().height());
        // The 8 is the well's top and bottom insets of 4 each, and the document's margin counts
        // twice. With a line spacing of 17 and a margin of 4, one line wants 17 + 8 + 8 = 33 and
        // gets 64, three lines get 67, and eight want 152 and get 140.
        const int wanted
            = std::clamp(int(std::ceil(lines * QFontMetricsF(m_expansion->font()).lineSpacing()))
                             + 8 + 2 * int(m_expansion->document()->documentMargin()),
                         64, 140);
        // Stops here when the height already fits. Setting it can lay the document out again,
        // which calls this method again, and most keystrokes don't change the line count.
        if (m_well->height() == wanted && m_well->minimumHeight() == wanted)
            return;
        m_well->setFixedHeight(wanted);
        // The layout is settled first, so the editor's new size is in place when the list hears of
        // it.
        if (layout())
            layout()->activate();
        if (m_list && parentWidget())
            m_list->widgetResized(topLevelIndexWidget());
    }

    // Updates the text on each call, but touches visibility, layout and list only when the note
    // appears or goes, or on the first call.
    void showRisk()
    {
        const SnippetRisk risk = m_model.risk();
        bool shown = true;
        switch (risk.kind()) {
        case SnippetRisk::Kind::commonWord:
            m_noteText->setText(
                QStringLiteral("“%1” is a word you might say by accident. Quillora "
                               "will only replace it when you say it on its own.")
                    .arg(SnippetsRoomModel::firstWord(m_model.state().triggerDraft)));
            m_noteText->setMaximumWidth(340);
            m_suggest->setText(QStringLiteral("Use “%1” instead").arg(risk.suggestion()));
            m_suggest->setAccessibleName(m_suggest->text());
            m_suggest->setVisible(true);
            break;
        case SnippetRisk::Kind::duplicate:
            m_noteText->setText(QStringLiteral(
                "Another snippet already answers to this, so this one would never fire."));
            m_noteText->setMaximumWidth(496);
            m_suggest->setVisible(false);
            break;
        case SnippetRisk::Kind::empty:
        case SnippetRisk::Kind::safe:
            shown = false;
            break;
        }
        // isVisibleTo asks whether the note would show if the editor did, so it answers correctly
        // while the editor itself isn't on screen. The -1 in m_noteShown lets the first call from
        // the constructor through.
        if (m_note->isVisibleTo(this) == shown && m_noteShown >= 0)
            return;
        m_noteShown = shown ? 1 : 0;
        m_note->setVisible(shown);
        if (layout())
            layout()->activate();
        m_list->widgetResized(topLevelIndexWidget());
    }

    // The list knows the widget that sits directly in its viewport. For an editor in its own row
    // that can be the editor itself; inside a conflict card it is the outermost widget around the
    // card. The climb also ends at a widget without a parent, as during construction.
    QWidget *topLevelIndexWidget()
    {
        QWidget *widget = this;
        while (widget->parentWidget() && widget->parentWidget() != m_list->viewport())
            widget = widget->parentWidget();
        return widget;
    }

    SnippetsRoomModel &m_model;
    WordsList *m_list;
    WellField *m_trigger;
    QPlainTextEdit *m_expansion;
    QWidget *m_well = nullptr;
    QWidget *m_note;
    QLabel *m_noteText;
    TextButton *m_suggest;
    // -1 until showRisk has run once, then 0 or 1 for the state it last set.
    int m_noteShown = -1;
};

} // namespace

// Draws the pieces on one line with a quiet separator between them, until the width runs out. In a
// rect 200 wide from 0, a first piece of 120 and a separator of 20 bring x to 140. The next piece
// then has 199 - 140 = 59 left; if it needs 80 it is elided and the drawing ends there.
void SnippetsRoom::paintPreview(QPainter &painter, const QRect &rect, const QString &expansion,
                                const QColor &ink)
{
    const QFont font = style::font(style::TypeStyle::Body);
    const QFontMetrics metrics(font);
    // Saved and restored so the caller's font and pen survive the call.
    painter.save();
    painter.setFont(font);
    const QColor quiet = Look::color(style::surface().textDisabled);
    const QStringList pieces = SnippetsRoomModel::previewPieces(expansion);
    int x = rect.left();
    const int flags = int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            const int w = metrics.horizontalAdvance(separator);
            // A separator is drawn whole or not at all.
            if (x + w > rect.right())
                break;
            painter.setPen(quiet);
            painter.drawText(QRect(x, rect.top(), w, rect.height()), flags, separator);
            x += w;
        }
        const int room = rect.right() - x;
        if (room <= 0)
            break;
        const QString piece = metrics.elidedText(pieces.at(i), Qt::ElideRight, room);
        const int w = metrics.horizontalAdvance(piece);
        painter.setPen(ink);
        painter.drawText(QRect(x, rect.top(), w + 1, rect.height()), flags, piece);
        x += w;
        // An elided piece has used up the room, so nothing may follow it.
        if (piece != pieces.at(i))
            break;
    }
    painter.restore();
}

// What a screen reader gets for a row. “my phone” without an expansion reads “my phone, nothing to
// type yet”. Blank text counts as none, but text that is there is passed on untrimmed.
QString SnippetsRoom::spokenRow(const QString &trigger, const QString &expansion)
{
    // A snippet just made from a word has no trigger yet, and a new one nothing to type: the row
    // says so rather than reading a lone colon.
    const QString said = trigger.trimmed().isEmpty() ? QStringLiteral("No trigger yet") : trigger;
    if (expansion.trimmed().isEmpty())
        return said + QStringLiteral(", nothing to type yet");
    return said + QStringLiteral(": ") + expansion;
}

// The rows behind the list. Each has a key that the list and openTrigger find it by; only snippet
// rows have text for the display role, as the other kinds speak through their widgets.
class SnippetsRoom::ListModel final : public KeyedListModel<SnippetItem> {
public:
    using KeyedListModel::KeyedListModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The key the row came with: made anew for each of thousands of rows, every time the list
        // goes over its rows' widgets, it cost more than the rest of that pass.
        if (role == WordsListRoles::key && index.isValid() && index.row() < rowCount())
            return keyAt(index.row());
        return KeyedListModel::data(index, role);
    }

protected:
    QVariant rowData(const SnippetItem &item, int role) const override
    {
        if (role == WordsListRoles::key)
            return item.key();
        if (role == Qt::DisplayRole && item.kind == SnippetKind::snippet)
            return SnippetsRoom::spokenRow(item.trigger, item.expansion);
        return {};
    }
};

// Paints the closed snippets. It reads the items straight from the model by row number, so it must
// be used with the same model the list shows.
class SnippetsRoom::Delegate final : public WordsListDelegate {
public:
    Delegate(WordsList *list, ListModel *model)
        : WordsListDelegate(list)
        , m_model(model)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const SnippetItem &item = m_model->row(index.row());
        if (item.kind != SnippetKind::snippet)
            return;
        const auto &s = style::surface();
        const QRect column = list()->column(option.rect);
        // The open snippet's editor takes the row's place; it has no row ground of its own.
        if (item.isOpen)
            return;
        // The ground covers only the row's own height, also when a reason makes the item taller.
        paintRowGround(painter, QRect(column.topLeft(), QSize(column.width(), rowHeight)),
                       litOf(option, index), false);
        painter->save();
        // The right end is kept free for the list's slot, so neither trigger nor preview runs
        // under it.
        const QRect line = QRect(column.left(), column.top(), column.width(), rowHeight)
                               .adjusted(textInset, 0, -slotWidth, 0);
        const QFont mono = triggerFont();
        painter->setFont(mono);
        painter->setPen(Look::color(s.textPrimary));
        const QRect trigger(line.left(), line.top(), triggerWidth, line.height());
        painter->drawText(trigger, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                          elided(item.trigger, mono, Qt::ElideRight, trigger.width()));
        // The preview starts 96 + 12 = 108 after the trigger's left edge, however short the
        // trigger is.
        const QRect preview = line.adjusted(triggerWidth + 12, 0, 0, 0);
        SnippetsRoom::paintPreview(*painter, preview, item.expansion, Look::color(s.textBody));
        if (item.reason != SnippetItem::Reason::none) {
            painter->setFont(style::font(style::TypeStyle::Caption));
            painter->setPen(Look::color(s.textQuiet));
            // The reason starts 6 above the bottom of the row to sit close under the text. It is
            // 22 high, so it ends at rowHeight + 16, within the rowHeight + 24 that paintedHeight
            // reserves.
            const QRect reason(column.left() + textInset, column.top() + rowHeight - 6,
                               std::min(496, column.width() - textInset), reasonHeight - 2);
            painter->drawText(reason, int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextSingleLine,
                              reasonText(item.reason));
        }
        painter->restore();
    }

protected:
    // Must agree with what paint draws: a row with a reason is taller by reasonHeight, otherwise
    // the text would run into the next row.
    int paintedHeight(const QModelIndex &index) const override
    {
        const SnippetItem &item = m_model->row(index.row());
        return item.reason == SnippetItem::Reason::none ? rowHeight : rowHeight + reasonHeight;
    }

private:
    ListModel *m_model;
};

SnippetsRoom::SnippetsRoom(WordsModel &words, WordsRoute &route, QWidget *parent)
    : RoomView(Room::snippets, parent)
    , m_route(route)
    , m_model(words, route)
{
    // Made before the hooks below, which read it whenever the list calls them.
    m_items = new ListModel(this);
    // A row's widget is made anew when this string changes, so it lists what the widget shows and
    // can't update by itself. The drafts are left out on purpose: with them, each keystroke would
    // replace the editor and lose the cursor.
    auto signatureOf = [this](const QModelIndex &index) -> QString {
        const SnippetItem &item = m_items->row(index.row());
        switch (item.kind) {
        case SnippetKind::snippet:
            return item.isOpen ? QStringLiteral("open") : QString();
        case SnippetKind::head:
            // The head's switch is built with the sort state, so a change of that state needs a
            // new head.
            return m_model.state().sortsSnippets ? QStringLiteral("a") : QStringLiteral("n");
        case SnippetKind::conflict: {
            // Made anew when a member or the open member changes, not while typing.
            QString signature = item.openMember ? item.openMember->toString() : QString();
            for (const Snippet &member : item.members)
                signature += member.id.toString() + member.expansion + member.trigger;
            return signature;
        }
        case SnippetKind::saveError:
            return QStringLiteral("!") + item.error;
        }
        return QString();
    };
    auto widgetOf
        = [this](const QModelIndex &index) { return makeWidget(m_items->row(index.row())); };
    // Only snippets count as rows for the list; heads, cards and notices don't. Validity is
    // checked first because row() needs a real row number.
    auto isRow = [this](const QModelIndex &index) {
        return index.isValid() && m_items->row(index.row()).kind == SnippetKind::snippet;
    };
    m_frame = std::make_unique<WordsRoomFrame>(
        this,
        WordsRoomFrame::Head { Room::snippets,
                               QStringLiteral("The stuff you *shouldn't* have to re-type."),
                               QStringLiteral("Add a snippet"), [this] { m_model.add(); } },
        WordsList::Hooks { std::move(signatureOf), std::move(widgetOf), std::move(isRow) }, [this] {
            return new HeroCard(
                QStringLiteral("Start here"), QStringLiteral("Say four words. Type forty."),
                QStringLiteral("forty"),
                QStringLiteral(
                    "A short phrase you say, and the longer thing Quillora types instead. "
                    "Say the phrase on its own and it swaps."),
                WordsStart::samples(
                    { { QStringLiteral("my address"), QStringLiteral("12 Quay Street, Flat 3") },
                      { QStringLiteral("my phone"), QStringLiteral("+1 555 0100") },
                      { QStringLiteral("standup"),
                        QStringLiteral("Yesterday: … Today: … Blocked: …") } }),
                QStringLiteral("Add your first snippet"), [this] { m_model.add(); });
        });
    m_page = m_frame->page();
    m_list = m_frame->list();
    // Activating a row and asking to edit it do the same thing. The id is read when the signal
    // comes, so it belongs to the row as it is then.
    const auto toggle
        = [this](const QModelIndex &index) { m_model.toggle(m_items->row(index.row()).id); };
    connect(m_list, &WordsList::rowActivated, this, toggle);
    connect(m_list, &WordsList::editRequested, this, toggle);
    connect(m_list, &WordsList::removeRequested, this,
            [this](const QModelIndex &index) { m_model.remove(m_items->row(index.row()).id); });
    // Comes after m_list is set, since the delegate is built on the list.
    m_frame->setItems(m_items, new Delegate(m_list, m_items));

    connect(&m_model, &SnippetsRoomModel::changed, this, &SnippetsRoom::refresh);
    connect(&m_model, &SnippetsRoomModel::triggerFocusRequested, this, &SnippetsRoom::focusTrigger);
    // A route that arrives while the room is inactive is left alone here; didActivate claims it
    // when the room comes in.
    connect(&route, &WordsRoute::focusChanged, this, [this] {
        if (isActive() && m_route.focus())
            m_model.claimRoute();
    });
    // The first fill. The model's signal only covers changes from here on.
    refresh();
}

SnippetsRoom::~SnippetsRoom() = default;

QMargins SnippetsRoom::columnChrome() const
{
    return WordsPage::columnChrome();
}

QWidget *SnippetsRoom::initialFocus() const
{
    // A snippet opened on the way in (made of a word or a selection) wants its trigger typed.
    return m_frame->initialFocus(openTrigger(), m_model.isEmpty());
}

// The trigger field of the open snippet, or null when none is open or its editor doesn't exist
// yet. It looks in the snippet's own row first, then through the editors in the viewport, which
// finds one inside a conflict card.
QWidget *SnippetsRoom::openTrigger() const
{
    const auto &expanded = m_model.state().expanded;
    if (!expanded)
        return nullptr;
    // The editor sits in its row, or inside its conflict card. One made moments ago is not shown
    // yet (the view shows it with its next layout); one on its way out was hidden on purpose.
    if (QWidget *row
        = m_list->widgetFor(QStringLiteral("s:") + expanded->toString(QUuid::WithoutBraces))) {
        if (auto *field = row->findChild<WellField *>(QStringLiteral("trigger")))
            return field->edit();
    }
    for (auto *editor :
         m_list->viewport()->findChildren<QWidget *>(QStringLiteral("snippetEditor"))) {
        // isHidden is also true for a widget that was never shown. The attribute tells the two
        // apart: it is set once show or hide was called, so a fresh editor passes and one that was
        // hidden is skipped.
        if (editor->testAttribute(Qt::WA_WState_ExplicitShowHide) && editor->isHidden())
            continue;
        if (auto *field = editor->findChild<WellField *>(QStringLiteral("trigger")))
            return field->edit();
    }
    return nullptr;
}

void SnippetsRoom::didActivate(bool first)
{
    Q_UNUSED(first)
    m_model.claimRoute();
}

void SnippetsRoom::didDeactivate()
{
    // Nothing unsaved outlives a visit.
    m_model.close();
    // Sorting lasts for one visit too; the room comes back in its unsorted order.
    m_model.setSortsSnippets(false);
}

// Builds the widget for a row the delegate doesn't paint. The handlers connected here go through
// the model, whose change then leads back to refresh.
QWidget *SnippetsRoom::makeWidget(const SnippetItem &item)
{
    using namespace WordsWidgets;
    const auto &s = style::surface();
    switch (item.kind) {
    case SnippetKind::head: {
        auto *head = new QWidget;
        auto *column = new QVBoxLayout(head);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(sectionHead(
            QStringLiteral("Triggers"),
            QStringLiteral("Say the phrase on its own, and Quillora "
                           "will swap it."),
            m_model.state().sortsSnippets, [this](bool on) { m_model.setSortsSnippets(on); },
            QStringLiteral("Add a snippet"), [this] { m_model.add(); }));
        return padded(head, 0, 12);
    }
    case SnippetKind::snippet: {
        // The row lacks the full snippet the editor is built from, so it is looked up by id. If it
        // is no longer stored there is no widget.
        const std::optional<Snippet> stored = [&]() -> std::optional<Snippet> {
            for (const Snippet &snippet : m_model.snippets()) {
                if (snippet.id == item.id)
                    return snippet;
            }
            return std::nullopt;
        }();
        if (!stored)
            return nullptr;
        return new SnippetEditor(*stored, m_model, m_list, WordsList::sidePadding);
    }
    case SnippetKind::conflict: {
        auto *card = new Ground(Ground::Kind::Card, 12);
        auto *column = new QVBoxLayout(card);
        const QMargins room = card->shadowRoom();
        // The card's shadow takes part of the widget, so its room is added to the 16 of padding. A
        // shadow room of 4 on the left gives a margin of 20.
        column->setContentsMargins(16 + room.left(), 16 + room.top(), 16 + room.right(),
                                   16 + room.bottom());
        column->setSpacing(12);
        // Needs at least one member. The trigger is filled in last, so a “%1” within it stays as
        // typed.
        column->addWidget(new TokenLabel(QStringLiteral("%1 snippets say “%2”")
                                             .arg(item.members.size())
                                             .arg(item.members.first().trigger),
                                         style::TypeStyle::Body, s.textPrimary));
        auto *members = new QVBoxLayout;
        members->setSpacing(8);
        for (qsizetype i = 0; i < item.members.size(); ++i) {
            const Snippet &member = item.members.at(i);
            // The member being edited gives its line to an editor, without the mark and the Keep
            // and Rename buttons.
            if (item.openMember == member.id) {
                members->addWidget(new SnippetEditor(member, m_model, m_list, 0));
                continue;
            }
            // The first member is the one shown as firing, so the order of `members` carries
            // meaning and must not be changed for looks.
            const bool fires = i == 0;
            auto *line = new QHBoxLayout;
            line->setSpacing(12);
            line->addWidget(new Mark(fires), 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(new Preview(member.expansion, fires ? s.textPrimary : s.textBody));
            if (fires)
                texts->addWidget(new TokenLabel(QStringLiteral("Fires"), style::TypeStyle::Caption,
                                                s.textQuiet));
            line->addLayout(texts, 1);
            // Copied because `item` refers to a row that the next refresh replaces, while the
            // buttons may be clicked after that.
            const QUuid id = member.id;
            auto *keep = new TextButton(QStringLiteral("Keep only this"),
                                        TextButton::quiet(style::TypeStyle::Secondary));
            keep->setAccessibleName(QStringLiteral("Keep only this"));
            connect(keep, &QAbstractButton::clicked, this, [this, id] { m_model.keepOnly(id); });
            auto *rename = new TextButton(QStringLiteral("Rename"),
                                          TextButton::quiet(style::TypeStyle::Secondary));
            rename->setAccessibleName(QStringLiteral("Rename"));
            connect(rename, &QAbstractButton::clicked, this,
                    [this, id] { m_model.beginRename(id); });
            line->addWidget(keep, 0, Qt::AlignTop);
            line->addWidget(rename, 0, Qt::AlignTop);
            members->addLayout(line);
        }
        column->addLayout(members);
        column->addWidget(
            new TokenLabel(QStringLiteral("Keep one, or rename a trigger to keep both."),
                           style::TypeStyle::Caption, s.textQuiet));
        return padded(card, 0, 12);
    }
    case SnippetKind::saveError:
        return padded(new NoticeCard(QStringLiteral("That could not be saved."), item.error), 20,
                      24);
    }
    return nullptr;
}

// Rebuilds the rows from the model's state. The rows are set before the frame is told whether to
// show the list or the hero.
void SnippetsRoom::refresh()
{
    // The stored snippets are read once for both questions.
    const QList<Snippet> live = m_model.snippets();
    const bool empty = live.isEmpty();
    QList<SnippetItem> items = SnippetsRoomModel::rows(live, m_model.state());
    std::optional<QString> heroFailure;
    // With no snippets stored, a row that is still there is a failed save. It is taken out of the
    // list and handed to the frame, as the hero stands where the list would be.
    if (empty && !items.isEmpty())
        heroFailure = items.takeLast().error;
    m_items->setRows(std::move(items));
    m_frame->show(empty, heroFailure);
}

void SnippetsRoom::focusTrigger()
{
    const auto &expanded = m_model.state().expanded;
    if (!expanded)
        return;
    // Only a listed key is scrolled to. A negative row just skips the scroll, and the focus is
    // still tried.
    const int row
        = m_items->indexOf(QStringLiteral("s:") + expanded->toString(QUuid::WithoutBraces));
    if (row >= 0)
        m_list->scrollTo(m_items->index(row));
    if (QWidget *trigger = openTrigger()) {
        trigger->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Asked while the room is still coming in: its editor is made with the next layout, and the
    // room's first focus (initialFocus) or this second try gives it the keyboard.
    QTimer::singleShot(0, this, [this] {
        if (QWidget *trigger = openTrigger())
            trigger->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace Quillora

#include "moc_SnippetsRoom.cpp"
