/*
 * Builds a window-modal dialog with two labelled line edits, a Cancel button and a commit button,
 * and reports the result through the committed signal. A change in the link field runs update(),
 * which enables the commit button by what canCommit() finds; a click on it or the Return key runs
 * commit(), which checks again, closes the sheet and then emits. The fields start without a parent
 * and become part of the sheet through labelled() and LinkField.
 */
#include "app/Notebook/NoteLinkSheet.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Fade.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"

#include "Editor/NoteLink.h"
#include "Interface/Strings.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

namespace Quillora {

namespace {

// One of the sheet's fields: the line of text on a rounded well of the darkest ink, its edge
// easing to the focus colour while it has the keyboard.
class LinkField final : public QWidget {
public:
    explicit LinkField(QLineEdit *field)
        : m_field(field)
    {
        setFixedHeight(NoteLinkSheet::fieldHeight);
        auto *row = new QHBoxLayout(this);
        // Two points above and below keep the line clear of the well's edge and corners.
        row->setContentsMargins(8, 2, 8, 2);
        row->addWidget(field);
        field->setFrame(false);
        field->setFont(style::systemFont(13, QFont::Normal));
        // The fade follows the line edit's focus, but its colour shows in the well's border, so
        // each step of it has to repaint the well.
        connect(FocusFade::attach(field)->fade(), &Fade::valueChanged, this,
                qOverload<>(&QWidget::update));
        // A palette holds finished colours, not tokens, so the same steps run once now and again
        // whenever the look changes.
        const auto dress = [this] {
            QPalette palette = m_field->palette();
            const QColor ground = Look::color(style::surface().ink950);
            palette.setColor(QPalette::Base, ground);
            palette.setColor(QPalette::Window, ground);
            palette.setColor(QPalette::Text, Look::color(style::surface().textPrimary));
            m_field->setPalette(palette);
            update();
        };
        dress();
        Look::onChange(this, dress);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto &s = style::surface();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The border is drawn inside the shape.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(Look::color(s.ink950));
        p.setPen(QPen(
            mix(Look::color(s.strokeQuiet), Look::color(s.focusRing), FocusFade::of(m_field)), 1));
        // At a height of 28 the outline runs from 0.5 to 27.5, so the pen of width 1 covers 0 to 1
        // and 27 to 28 and nothing is clipped at the widget's edge.
        p.drawRoundedRect(shape, 8, 8);
    }

private:
    QLineEdit *m_field;
};

// A caption over its field, 4 apart.
QWidget *labelled(const QString &label, QLineEdit *field)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *caption = new TokenLabel(label, style::TypeStyle::Caption, style::surface().textQuiet);
    layout->addWidget(caption);
    layout->addWidget(new LinkField(field));
    caption->setBuddy(field);
    field->setAccessibleName(label);
    return box;
}

} // namespace

NoteLinkSheet::NoteLinkSheet(bool isEditing, const QString &text, const QString &url,
                             QWidget *parent)
    : QDialog(parent)
    , m_title(new TokenLabel(isEditing ? QStringLiteral("Edit Link") : QStringLiteral("Add Link"),
                             style::TypeStyle::Title, style::surface().textPrimary))
    , m_text(new QLineEdit(text))
    , m_url(new QLineEdit(url))
    , m_cancel(new TextButton(Strings::get(Strings::Key::cancel),
                              TextButton::quiet(style::TypeStyle::Secondary)))
    , m_commit(
          new TextButton(isEditing ? QStringLiteral("Update Link") : QStringLiteral("Add Link"),
                         TextButton::secondary()))
{
    setWindowModality(Qt::WindowModal);
    // A screen reader names the sheet as its heading does.
    setWindowTitle(m_title->text());
    setAccessibleName(m_title->text());
    setFixedWidth(sheetWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(m_title);
    layout->addWidget(labelled(QStringLiteral("Text"), m_text));
    layout->addWidget(labelled(QStringLiteral("Link"), m_url));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_commit);
    layout->addLayout(buttons);
    // This is the sheet's own update(), which hides QWidget::update; the repaint on a change of
    // look therefore has to name QWidget.
    connect(m_url, &QLineEdit::textChanged, this, &NoteLinkSheet::update);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_commit, &QAbstractButton::clicked, this, &NoteLinkSheet::commit);
    Look::onChange(this, [this] { QWidget::update(); });
    Look::onLanguageChange(this, [this] { m_cancel->setText(Strings::get(Strings::Key::cancel)); });
    // The link was filled in before the connection existed, so no textChanged came for it and the
    // button's first state is worked out here.
    update();
    // The text field when it is the one left to fill, else the link.
    if (text.isEmpty() && !url.isEmpty())
        m_text->setFocus();
    else
        m_url->setFocus();
}

QString NoteLinkSheet::text() const
{
    return m_text->text();
}

// The link as typed; the committed signal carries the normalised form instead.
QString NoteLinkSheet::url() const
{
    return m_url->text();
}

QAbstractButton *NoteLinkSheet::commitButton() const
{
    return m_commit;
}

QAbstractButton *NoteLinkSheet::cancelButton() const
{
    return m_cancel;
}

QLabel *NoteLinkSheet::title() const
{
    return m_title;
}

// Only the link decides: an empty text does not hold the commit back.
bool NoteLinkSheet::canCommit() const
{
    return NoteLink::normalised(m_url->text()).has_value();
}

void NoteLinkSheet::update()
{
    m_commit->setEnabled(canCommit());
}

// Checks for itself because Return arrives here without passing the button, whose disabled state
// stops only clicks.
void NoteLinkSheet::commit()
{
    if (!canCommit())
        return;
    const QString target = NoteLink::normalised(m_url->text()).value_or(m_url->text());
    // Closing comes first, so receivers of committed run with the sheet already hidden. The text
    // field is read after that, so a handler of accepted or finished must not delete the sheet on
    // the spot.
    accept();
    Q_EMIT committed(m_text->text(), target);
}

void NoteLinkSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Look::color(style::surface().pageGround));
}

void NoteLinkSheet::keyPressEvent(QKeyEvent *event)
{
    // Return commits as the default button does; while the link is not acceptable it does
    // nothing at all.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // Enter on the number pad carries KeypadModifier, which the mask lets through, while Shift
        // or Ctrl with Return goes on to QDialog. Returning here keeps a plain Return from
        // QDialog, which would click its default button.
        event->accept();
        commit();
        return;
    }
    // QDialog turns Escape into reject(), the same path as the Cancel button.
    QDialog::keyPressEvent(event);
}

} // namespace Quillora

#include "moc_NoteLinkSheet.cpp"
