#include "app/Notebook/QuickOpenPalette.h"

#include "Base/Text.h"
#include "Interface/Strings.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Delegates/RowDelegate.h"
#include "app/Kit/Delegates/RowHover.h"
#include "app/Kit/FadingPicture.h"
#include "app/Kit/Models/KeyedListModel.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"
#include "Notebook/QuickOpen.h"
#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NotebookStates.h"
#include "Notebook/QuickOpenModel.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace Internal {

struct PaletteRow {
    NoteRow note;
    QUuid key() const { return note.id; }
    friend bool operator==(const PaletteRow &, const PaletteRow &) = default;
};

namespace {
constexpr int noteRole = Qt::UserRole + 40;
} // namespace

// The palette's rows over the model's, diffed by note id so the highlight and the scroll
// position follow their rows as the text changes.
class QuickOpenRows final : public KeyedListModel<PaletteRow> {
public:
    using KeyedListModel::KeyedListModel;

protected:
    QVariant rowData(const PaletteRow &row, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
            return row.note.title;
        case Qt::AccessibleTextRole:
            return NoteListText::spoken(row.note);
        case noteRole:
            return QVariant::fromValue(row.note.id);
        default:
            return {};
        }
    }

public:
    const NoteRow *note(int index) const
    {
        return index >= 0 && index < rowCount() ? &row(index).note : nullptr;
    }
};

// A note row without actions, as the palette shows it: the note list's row, always in a key
// window with the list focused, so the highlighted row carries the strong mark.
class QuickOpenRowDelegate final : public QStyledItemDelegate {
public:
    QuickOpenRowDelegate(const QuickOpenRows &rows, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_rows(rows)
    {
    }

    // The list gives each row the viewport's width, so a row never runs under the scroll bar.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(1, int(style::rowMetrics(RowDensity::TwoLine).minHeight));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const NoteRow *note = m_rows.note(index.row());
        if (!note)
            return;
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        NoteRowDelegate::NoteLook look;
        look.mark = selected ? RowMark::Here : RowMark::None;
        look.lit = RowHover::of(option, index, hovered);
        look.strongTitle = selected;
        look.showsActions = false;
        look.direction = option.direction;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        NoteRowDelegate::paintNote(*painter, option.rect, *note, look, m_texts);
        painter->restore();
    }

private:
    const QuickOpenRows &m_rows;
    // Painting keeps what it laid out: a key that narrows the rows repaints them all.
    mutable NoteRowTexts m_texts;
};

// The panel: a rounded ground of ink 700 edged by a hairline inside. Its shadow is painted by
// the palette behind it, where it is not clipped.
class QuickOpenPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        p.fillPath(Paint::rounded(r, 12), Look::color(style::surface().ink700));
        Paint::strokeInside(p, r, 12, 1, Look::color(style::surface().hairline));
    }
    // A click inside the panel never reaches the backdrop behind it.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

} // namespace Internal

using Internal::PaletteRow;

QuickOpenPalette::QuickOpenPalette(QuickOpenModel &model, QWidget *host)
    : QWidget(host)
    , m_model(model)
    , m_host(host)
    , m_panel(new Internal::QuickOpenPanel(this))
    , m_field(new QLineEdit)
    , m_listRule(new Hairline)
    , m_list(new QListView)
    , m_rows(new Internal::QuickOpenRows(this))
    , m_emptyRule(new Hairline)
    , m_empty(new NoteSearchEmptyView)
    , m_picture(new FadingPicture(host))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Both fades are pictures over live widgets, never an effect that paints the palette again
    // each frame: it appears under a fading picture of the room without it (its field takes
    // typing at once), and it leaves as a fading picture of itself (gone for the keyboard and the
    // pointer the moment it closes).
    hide();

    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const auto retranslate = [this] {
        m_field->setPlaceholderText(Strings::get(Strings::Key::notesOpenNote));
        // Read out without the ellipsis a menu entry carries.
        QString name = m_field->placeholderText();
        if (name.endsWith(u'\u2026'))
            name.chop(1);
        m_field->setAccessibleName(name);
    };
    retranslate();
    Look::onLanguageChange(m_field, retranslate);
    m_field->setFrame(false);
    m_field->setFixedHeight(fieldHeight);
    m_field->setTextMargins(16, 0, 16, 0);
    m_field->setFont(style::systemFont(15, QFont::Normal));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->installEventFilter(this);
    m_field->setAutoFillBackground(false);
    column->addWidget(m_field);
    colourField();

    column->addWidget(m_listRule);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new Internal::QuickOpenRowDelegate(*m_rows, m_list));
    RowDelegate::prepareList(*m_list);
    m_list->setUniformItemSizes(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The caret stays in the field; the list follows the model's highlight.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setAccessibleName(u"Notes"_s);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_list);

    column->addWidget(m_emptyRule);
    column->addWidget(m_empty);

    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.setQuery(text); });
    connect(m_empty, &NoteSearchEmptyView::clearRequested, this, [this] {
        if (!m_model.query().isEmpty())
            m_model.setQuery(QString());
        m_field->setFocus();
    });
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (const NoteRow *note = m_rows->note(index.row())) {
            m_model.setSelection(note->id);
            m_model.openSelection();
        }
    });
    connect(&m_model, &QuickOpenModel::isShownChanged, this, &QuickOpenPalette::followShown);
    connect(&m_model, &QuickOpenModel::rowsChanged, this, &QuickOpenPalette::followRows);
    connect(&m_model, &QuickOpenModel::selectionChanged, this, &QuickOpenPalette::followSelection);
    connect(&m_model, &QuickOpenModel::queryChanged, this, [this] {
        if (m_field->text() != m_model.query())
            m_field->setText(m_model.query());
        followRows();
    });
    connect(&m_model, &QuickOpenModel::openRequested, this, &QuickOpenPalette::noteChosen);
    Look::onChange(this, [this] {
        colourField();
        update();
    });
    m_host->installEventFilter(this);
    followRows();
    followShown();
}

QLabel *QuickOpenPalette::emptyMessage() const
{
    return m_empty->message();
}

TextButton *QuickOpenPalette::clearButton() const
{
    return m_empty->clearButton();
}

void QuickOpenPalette::colourField()
{
    // The field stands on the panel's own ground, so the panel's rounded corners show.
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Look::color(style::surface().textPrimary));
    palette.setColor(QPalette::PlaceholderText, Look::color(style::surface().textQuiet));
    m_field->setPalette(palette);
}

void QuickOpenPalette::open()
{
    m_model.show();
    followShown();
}

QRect QuickOpenPalette::panelGeometry(const QSize &host, int panelHeight)
{
    const int width = std::min(QuickOpen::panelWidth, std::max(0, host.width()));
    return QRect((host.width() - width) / 2, panelTop, width, panelHeight);
}

double QuickOpenPalette::opacity() const
{
    return isVisible() ? 1 - m_picture->opacity() : 0;
}

void QuickOpenPalette::followShown()
{
    if (m_model.isShown() == isVisible())
        return;
    const int ms = style::Motion::scaledMs(fadeSeconds, Look::options().reduceMotion);
    if (!m_model.isShown()) {
        const bool hadKeys = isAncestorOf(QApplication::focusWidget());
        m_picture->fadeOut(this, ms, Fade::Curve::settle);
        hide();
        m_field->clear();
        // Hidden with the keys, the palette would leave them to the window's first control.
        if (hadKeys && m_focusBefore && m_focusBefore->isVisible())
            m_focusBefore->setFocus(Qt::PopupFocusReason);
        m_focusBefore = nullptr;
        return;
    }
    if (QWidget *focus = QApplication::focusWidget(); focus && !isAncestorOf(focus))
        m_focusBefore = focus;
    m_field->setText(m_model.query());
    followRows();
    layOut();
    m_picture->fadeOut(m_host, ms, Fade::Curve::settle);
    show();
    raise();
    m_picture->raise();
    m_field->setFocus(Qt::PopupFocusReason);
}

void QuickOpenPalette::followRows()
{
    QList<PaletteRow> rows;
    rows.reserve(m_model.rows().size());
    for (const NoteRow &note : m_model.rows())
        rows.append({ note });
    m_rows->setRows(std::move(rows));
    const bool hasRows = m_rows->rowCount() > 0;
    const bool searched = !Text::trimWhitespaceAndNewlines(m_model.query()).isEmpty();
    m_listRule->setVisible(hasRows);
    m_list->setVisible(hasRows);
    const bool empty = !hasRows && searched;
    m_emptyRule->setVisible(empty);
    m_empty->setVisible(empty);
    if (empty)
        m_empty->setQuery(m_model.query());
    const int rowHeight = int(style::rowMetrics(RowDensity::TwoLine).minHeight);
    m_list->setFixedHeight(std::min(listMaxHeight, rowHeight * m_rows->rowCount()));
    followSelection();
    layOut();
}

void QuickOpenPalette::followSelection()
{
    const std::optional<QUuid> selection = m_model.selection();
    const int at = selection ? m_rows->indexOf(*selection) : -1;
    if (at < 0) {
        m_list->clearSelection();
        return;
    }
    const QModelIndex index = m_rows->index(at);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // The least scrolling that shows the row.
    m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void QuickOpenPalette::layOut()
{
    if (!m_host)
        return;
    setGeometry(m_host->rect());
    m_panel->layout()->activate();
    const int height = m_panel->layout()->sizeHint().height();
    m_panel->setGeometry(panelGeometry(size(), height));
    m_panel->layout()->activate();
    // Rows laid out before the panel had its width are measured again at the width they have.
    m_list->doItemsLayout();
    update();
}

bool QuickOpenPalette::handleFieldKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        m_model.setSelection(QuickOpen::move(m_model.selection(),
                                             event->key() == Qt::Key_Up ? -1 : +1, m_model.rows()));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_model.openSelection();
        return true;
    case Qt::Key_Escape:
        m_model.hide();
        return true;
    default:
        return false;
    }
}

bool QuickOpenPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize && isVisible())
        layOut();
    if (watched == m_field && event->type() == QEvent::KeyPress
        && handleFieldKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void QuickOpenPalette::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(backdropAlpha)));
    const bool paper = Look::isPaper();
    style::Shadow shadow = paper ? style::Shadow { style::Elevation::warm, 14, 4 }
                                 : style::Shadow { QColor(0, 0, 0), 18, 6 };
    shadow.color.setAlphaF(paper ? 0.10f : 0.34f);
    m_shadow.paint(p, QRectF(m_panel->geometry()), 12, shadow);
}

void QuickOpenPalette::mousePressEvent(QMouseEvent *event)
{
    // The panel takes its own clicks; anything that reaches here fell on the backdrop.
    event->accept();
    m_model.hide();
}

void QuickOpenPalette::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_model.hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace Quillora

#include "moc_QuickOpenPalette.cpp"
