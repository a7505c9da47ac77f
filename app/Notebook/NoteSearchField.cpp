#include "app/Notebook/NoteSearchField.h"

#include "Interface/Strings.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Fade.h"
#include "app/Kit/IconButtons.h"
#include "app/Kit/Icons.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Notebook/NoteListModel.h"
#include "app/Notebook/NoteListView.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace Quillora {

namespace {

// The magnifying glass, drawn in the quiet colour.
class Glass final : public QWidget {
public:
    Glass()
    {
        setFixedSize(12, 12);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        Icons::draw(p, rect(), QStringLiteral("magnifyingglass"), 11,
                    Look::color(style::surface().textQuiet));
    }
};

} // namespace

NoteSearchField::NoteSearchField(NotebookModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setFixedHeight(fieldHeight);
    auto *row = new QHBoxLayout(this);
    // Two points above and below: the line of text fills its own ground, and must stay clear of
    // the field's edge and of the curve of its corners.
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(8);
    row->addWidget(new Glass);
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setFont(style::systemFont(12, QFont::Normal));
    m_field->installEventFilter(this);
    // The field's edge eases to the focus colour and back.
    connect(FocusFade::attach(m_field)->fade(), &Fade::valueChanged, this,
            qOverload<>(&QWidget::update));
    row->addWidget(m_field, 1);
    m_clear = new IconButton(QStringLiteral("xmark"), Strings::get(Strings::Key::clearSearch));
    m_clear->setFixedSize(16, 16);
    m_clear->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_clear);
    const auto retranslate = [this] {
        m_field->setPlaceholderText(Strings::get(Strings::Key::notesSearch));
        m_field->setAccessibleName(m_field->placeholderText());
        m_clear->setAccessibleName(Strings::get(Strings::Key::clearSearch));
    };
    retranslate();
    Look::onLanguageChange(this, retranslate);

    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.setQuery(text); });
    // The clear button empties the search and leaves the keyboard where it is.
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_model.setQuery(QString()); });
    connect(&model, &NotebookModel::queryChanged, this, &NoteSearchField::sync);
    // The text stands on the field's own fill, inside its rounded edge: filled with that colour,
    // the line edit is opaque, and a key or the caret's blink repaints it alone rather than the
    // field, the pane, the room and the grid beneath it as well.
    m_field->setAutoFillBackground(true);
    const auto repaint = [this] {
        QPalette palette = m_field->palette();
        palette.setColor(QPalette::Base, Look::color(style::surface().ink950));
        palette.setColor(QPalette::Text, Look::color(style::surface().textBody));
        palette.setColor(QPalette::PlaceholderText, Look::color(style::surface().textQuiet));
        m_field->setPalette(palette);
        update();
    };
    repaint();
    Look::onChange(this, repaint);
    sync();
}

QWidget *NoteSearchField::clearButton() const
{
    return m_clear;
}

void NoteSearchField::focusSearch()
{
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void NoteSearchField::sync()
{
    if (m_field->text() != m_model.query())
        m_field->setText(m_model.query());
    m_clear->setVisible(!m_model.query().isEmpty());
}

bool NoteSearchField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // Escape empties the search and gives the keyboard back.
            m_model.setQuery(QString());
            m_field->clearFocus();
            return true;
        }
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
    }
    return QWidget::eventFilter(watched, event);
}

void NoteSearchField::paintEvent(QPaintEvent *)
{
    const auto &s = style::surface();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(Look::color(s.ink950));
    p.setPen(
        QPen(mix(Look::color(s.hairline), Look::color(s.focusRing), FocusFade::of(m_field)), 1));
    p.drawRoundedRect(shape, 8, 8);
}

IndexingBand::IndexingBand(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(NoteRowDelegate::headerHeight);
    setAccessibleName(NoteListText::indexingLabel(m_progress));
}

void IndexingBand::setProgress(const IndexingProgress &progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    setAccessibleName(NoteListText::indexingLabel(progress));
    update();
}

QSize IndexingBand::sizeHint() const
{
    return QSize(232, NoteRowDelegate::headerHeight);
}

void IndexingBand::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    NoteRowDelegate::paintBand(p, rect(), m_progress);
}

} // namespace Quillora

#include "moc_NoteSearchField.cpp"
