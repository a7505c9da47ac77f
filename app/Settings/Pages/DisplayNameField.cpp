#include "app/Settings/Pages/DisplayNameField.h"

#include "Account/AccountStore.h"
#include "Base/Text.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"
#include "Service/QuilloraAccountSummary.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

namespace Quillora {

DisplayNameField::DisplayNameField(AccountStore &account, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_field(new QLineEdit)
    , m_save(new TextButton(QStringLiteral("Save"), TextButton::secondary()))
    , m_saved(new TokenLabel(QStringLiteral("Saved"), style::TypeStyle::Caption,
                             style::surface().textQuiet))
    , m_savedTimer(new QTimer(this))
{
    const auto &s = style::surface();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *label = new TokenLabel(QStringLiteral("Name"), style::TypeStyle::Body, s.textBody);
    label->setBuddy(m_field);
    column->addWidget(label);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_field->setPlaceholderText(QStringLiteral("Your name"));
    m_field->setMaximumWidth(280);
    m_field->setAccessibleName(QStringLiteral("Name"));
    row->addWidget(m_field, 1);
    m_save->setAccessibleName(m_save->text());
    row->addWidget(m_save);
    row->addWidget(m_saved);
    row->addStretch(0);
    column->addLayout(row);
    auto *note = new TokenLabel(QStringLiteral("What Quillora calls you in the app and in email."),
                                style::TypeStyle::Secondary, s.textQuiet);
    note->setWordWrap(true);
    note->setMaximumWidth(520);
    column->addWidget(note);

    m_savedTimer->setSingleShot(true);
    m_savedTimer->setInterval(savedMilliseconds);
    connect(m_savedTimer, &QTimer::timeout, this, [this] {
        m_justSaved = false;
        sync();
    });
    connect(m_field, &QLineEdit::textEdited, this, [this] { sync(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { save(); });
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
    connect(&m_account, &AccountStore::summaryChanged, this, [this] {
        seed();
        sync();
    });
    connect(&m_account, &AccountStore::isSavingProfileChanged, this, [this] { sync(); });
    seed();
    sync();
}

QString DisplayNameField::storedName() const
{
    const auto &summary = m_account.summary();
    if (!summary)
        return QString();
    return summary->account.displayName.value_or(QString());
}

bool DisplayNameField::hasChanges() const
{
    const QString trimmed = Text::trimWhitespaceAndNewlines(m_field->text());
    return !trimmed.isEmpty() && trimmed != storedName();
}

void DisplayNameField::seed()
{
    const QString name = storedName();
    if (m_seeded == name)
        return;
    m_seeded = name;
    if (m_field->hasFocus())
        return;
    m_field->setText(name);
}

void DisplayNameField::sync()
{
    const bool saving = m_account.isSavingProfile();
    const bool changes = hasChanges();
    m_field->setEnabled(!saving);
    m_save->setVisible(changes);
    m_save->setText(saving ? QStringLiteral("Saving…") : QStringLiteral("Save"));
    m_save->setAccessibleName(m_save->text());
    m_save->setEnabled(!saving);
    // "Save" wins over "Saved": an edit during the two seconds brings the button back.
    m_saved->setVisible(!changes && m_justSaved);
}

void DisplayNameField::save()
{
    if (!hasChanges() || m_account.isSavingProfile())
        return;
    send(Text::trimWhitespaceAndNewlines(m_field->text()));
}

QCoro::Task<> DisplayNameField::send(QString name)
{
    QPointer<DisplayNameField> self(this);
    AccountStore *account = &m_account;
    // named: co_await temporaries (Base/Coroutines.h)
    QCoro::Task<bool> sending = account->setDisplayName(std::move(name));
    const bool saved = co_await sending;
    if (!self || !saved)
        co_return;
    m_justSaved = true;
    m_savedTimer->start();
    sync();
}

} // namespace Quillora

#include "moc_DisplayNameField.cpp"
