#include "app/Notebook/NoteLinkSheet.h"

#include "Editor/NoteLink.h"
#include "Interface/Strings.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace Quillora {

namespace {

QWidget *labelled(const QString &label, QLineEdit *field)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *caption = new QLabel(label);
    QFont font = caption->font();
    font.setPixelSize(11);
    caption->setFont(font);
    layout->addWidget(caption);
    field->setFixedHeight(28);
    QFont fieldFont = field->font();
    fieldFont.setPixelSize(13);
    field->setFont(fieldFont);
    layout->addWidget(field);
    caption->setBuddy(field);
    return box;
}

} // namespace

NoteLinkSheet::NoteLinkSheet(bool isEditing, const QString &text, const QString &url,
                             QWidget *parent)
    : QDialog(parent)
    , m_title(new QLabel(isEditing ? QStringLiteral("Edit Link") : QStringLiteral("Add Link")))
    , m_text(new QLineEdit(text))
    , m_url(new QLineEdit(url))
    , m_cancel(new QPushButton(Strings::get(Strings::Key::cancel)))
    , m_commit(
          new QPushButton(isEditing ? QStringLiteral("Update Link") : QStringLiteral("Add Link")))
{
    setWindowModality(Qt::WindowModal);
    // A screen reader names the sheet as its heading does.
    setWindowTitle(m_title->text());
    setAccessibleName(m_title->text());
    setFixedWidth(420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    QFont title = m_title->font();
    title.setPixelSize(17);
    title.setWeight(QFont::DemiBold);
    m_title->setFont(title);
    layout->addWidget(m_title);
    layout->addWidget(labelled(QStringLiteral("Text"), m_text));
    layout->addWidget(labelled(QStringLiteral("Link"), m_url));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_commit);
    layout->addLayout(buttons);
    m_commit->setDefault(true);
    m_commit->setAutoDefault(true);
    m_cancel->setAutoDefault(false);
    connect(m_url, &QLineEdit::textChanged, this, &NoteLinkSheet::update);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_commit, &QPushButton::clicked, this, [this] {
        if (!canCommit())
            return;
        const QString target = NoteLink::normalised(m_url->text()).value_or(m_url->text());
        accept();
        Q_EMIT committed(m_text->text(), target);
    });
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

QString NoteLinkSheet::url() const
{
    return m_url->text();
}

bool NoteLinkSheet::canCommit() const
{
    return NoteLink::normalised(m_url->text()).has_value();
}

void NoteLinkSheet::update()
{
    m_commit->setEnabled(canCommit());
}

} // namespace Quillora

#include "moc_NoteLinkSheet.cpp"
