/*
 * Works out what the name row shows from the draft in the field, the stored name and the account
 * store's saving state. Typing, the timer, a change of language and the store's signals all end in
 * sync(), which sets the field, the button and the "Saved" label afresh. Return and the button go
 * through save(), which checks the draft and hands it to the coroutine send(); a successful answer
 * sets m_justSaved and starts the timer that clears it. When the summary changes, seed() has to
 * run before sync(), since sync() compares the field's text with the stored name.
 */
#include "app/Settings/Pages/DisplayNameField.h"

#include "Account/AccountStore.h"
#include "Base/Text.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"
#include "Interface/Strings.h"
#include "Service/QuilloraAccountSummary.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Fade.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLineEdit>

namespace Quillora {

DisplayNameField::DisplayNameField(AccountStore &account, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_field(new QLineEdit)
    , m_label(new TokenLabel(QString(), style::TypeStyle::Body, style::surface().textBody))
    , m_save(new TextButton(QString(), TextButton::secondary()))
    , m_saved(new TokenLabel(QString(), style::TypeStyle::Caption, style::surface().textQuiet))
    , m_note(new TokenLabel(QString(), style::TypeStyle::Secondary, style::surface().textQuiet))
    , m_savedTimer(new QTimer(this))
    , m_savedFade(new Fade(m_saved, 0, Fade::Curve::inOut))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_label->setBuddy(m_field);
    column->addWidget(m_label);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_field->setMaximumWidth(280);
    row->addWidget(m_field, 1);
    row->addWidget(m_save);
    row->addWidget(m_saved);
    auto *opacity = new QGraphicsOpacityEffect(m_saved);
    opacity->setOpacity(0);
    m_saved->setGraphicsEffect(opacity);
    m_saved->hide();
    // The target is checked along with the value: a value of 0 with a target of 1 is the start of
    // a fade-in, and hiding the label then would undo the show() in sync().
    connect(m_savedFade, &Fade::valueChanged, m_saved, [this, opacity](double value) {
        opacity->setOpacity(value);
        // Gone once faded out, so it takes no room and is not read.
        if (value <= 0 && m_savedFade->target() <= 0)
            m_saved->hide();
    });
    row->addStretch(0);
    column->addLayout(row);
    m_note->setWordWrap(true);
    m_note->setMaximumWidth(520);
    column->addWidget(m_note);

    // Starting a running timer restarts it, so a second save within the 2000 ms gives the label
    // its full time again.
    m_savedTimer->setSingleShot(true);
    m_savedTimer->setInterval(savedMilliseconds);
    connect(m_savedTimer, &QTimer::timeout, this, [this] {
        m_justSaved = false;
        sync();
    });
    // textEdited comes from the user's typing and not from setText(), so putting a name in from
    // seed() does not arrive here; whoever calls seed() has to bring the row up to date
    // afterwards.
    connect(m_field, &QLineEdit::textEdited, this, [this] { sync(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { save(); });
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
    connect(&m_account, &AccountStore::summaryChanged, this, [this] {
        seed();
        sync();
    });
    connect(&m_account, &AccountStore::isSavingProfileChanged, this, [this] { sync(); });
    // The field outlives the page's redraws, so it follows a change of language itself.
    Look::onLanguageChange(this, [this] { retranslate(); });
    // retranslate() ends in sync(), so the first state of the row is set here too.
    seed();
    retranslate();
}

void DisplayNameField::retranslate()
{
    const QString name = Strings::get(u"account.name");
    m_label->setText(name);
    m_field->setPlaceholderText(Strings::get(u"account.name_placeholder"));
    m_field->setAccessibleName(name);
    m_saved->setText(Strings::get(u"account.saved"));
    m_note->setText(Strings::get(u"account.name_note"));
    sync();
}

// A summary that has not arrived and an account without a name both give an empty string; callers
// cannot tell them apart.
QString DisplayNameField::storedName() const
{
    const auto &summary = m_account.summary();
    if (!summary)
        return QString();
    return summary->account.displayName.value_or(QString());
}

bool DisplayNameField::hasChanges() const
{
    // With "Ann" stored, a draft of " Ann " trims to the same name and is no change. A blank draft
    // is none either, so a stored name cannot be erased from here.
    const QString trimmed = Text::trimWhitespaceAndNewlines(m_field->text());
    return !trimmed.isEmpty() && trimmed != storedName();
}

void DisplayNameField::seed()
{
    const QString name = storedName();
    // m_seeded starts without a value, so the first call passes even for an empty name. Later a
    // summary that changes in other ways, with the same name, leaves an unfinished draft alone.
    if (m_seeded == name)
        return;
    // Noted before the focus is checked: a name that arrives while the user is in the field is
    // passed over, and is not put in later when the focus leaves.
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
    m_save->setText(Strings::get(saving ? u"account.saving" : u"account.save"));
    m_save->setAccessibleName(m_save->text());
    m_save->setEnabled(!saving);
    // "Save" wins over "Saved": an edit during the two seconds brings the button back at once.
    const bool shown = !changes && m_justSaved;
    const int fadeMs = style::Motion::scaledMs(savedFadeSeconds, Look::options().reduceMotion);
    if (shown) {
        m_saved->show();
        m_savedFade->setTarget(1, fadeMs);
    } else {
        m_savedFade->setTarget(0, changes ? 0 : fadeMs);
    }
}

// Return gets here even while the button is hidden, so the conditions that sync() shows on the
// button are tested again.
void DisplayNameField::save()
{
    if (!hasChanges() || m_account.isSavingProfile())
        return;
    send(Text::trimWhitespaceAndNewlines(m_field->text()));
}

QCoro::Task<> DisplayNameField::send(QString name)
{
    // The widget may be destroyed while the store is at work, so this guard is tested before a
    // member is touched again. The name is taken by value because the coroutine outlives the
    // temporary that save() passes.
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
