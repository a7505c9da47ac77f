/*
 * Draws the account store's state as a page: a browser sign-in prompt while signed out, and the
 * account card, language picker and name field once signed in. The constructor lays out an opening
 * sentence and a stretch, and rebuild() puts one content widget between them, built anew from the
 * store each time. Clicks and the language choice go to the store, and its change signals lead
 * back to rebuild(). The name field is the one widget carried over from drawing to drawing, so it
 * has to be moved out of the old content before that is deleted.
 */
#include "app/Settings/Pages/AccountSettingsPage.h"

#include "Account/AccountStore.h"
#include "Interface/InterfaceLocale.h"
#include "Interface/Strings.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"
#include "Service/QuilloraAccountSummary.h"
#include "app/Settings/Pages/DisplayNameField.h"
#include "app/Settings/SettingsFactCard.h"
#include "app/Settings/SettingsIndexView.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>

namespace Quillora {

namespace {

// A text of at most 520 wide that wraps; in a row with a stretch, so its height is measured at
// the width it gets.
QHBoxLayout *wrappedRow(QLabel *label)
{
    label->setWordWrap(true);
    label->setMaximumWidth(520);
    auto *row = new QHBoxLayout;
    row->addWidget(label, 1);
    row->addStretch(0);
    return row;
}

// The label starts without a parent; the widget whose layout it ends up in takes ownership.
TokenLabel *text(const QString &words, style::TypeStyle type, const style::Pair &color)
{
    return new TokenLabel(words, type, color);
}

} // namespace

// The store is held by reference and has to outlive the page. `facts` is read during construction
// and not kept.
AccountSettingsPage::AccountSettingsPage(AccountStore &account, const PrivacyFacts &facts,
                                         QUrl accountPage,
                                         std::function<void(const QUrl &)> openWeb, QWidget *parent)
    : SettingsPageView(SettingsPage::account, parent)
    , m_account(account)
    , m_accountPage(std::move(accountPage))
    , m_openWeb(std::move(openWeb))
    , m_nameField(new DisplayNameField(account, this))
{
    // Until makeSignedIn() places it, the field is a child of the page in no layout. Left visible,
    // it would show at the page's top left corner over the other content.
    m_nameField->hide();
    setMaximumWidth(600);
    const auto &s = style::surface();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(32);
    m_column->addLayout(
        wrappedRow(text(PrivacyCopy::accountLede(facts), style::TypeStyle::Body, s.textBody)));
    // The content goes between the lede and this stretch, so spare height stays below it.
    m_column->addStretch(1);
    // A braced list in a range-for needs a single element type, so signals can share this loop if
    // their signatures match. Others need a connect of their own.
    for (const auto signal : { &AccountStore::summaryChanged, &AccountStore::problemChanged })
        connect(&m_account, signal, this, [this] { rebuild(); });
    connect(&m_account, &AccountStore::isSignedInChanged, this, [this] { rebuild(); });
    connect(&m_account, &AccountStore::isWorkingChanged, this, [this] { rebuild(); });
    connect(&m_account, &AccountStore::isSavingProfileChanged, this, [this] { rebuild(); });
    Look::onLanguageChange(this, [this] { rebuild(); });
    // The signals report later changes, so the state the store already has must be drawn here.
    // This comes after the opening sentence and the stretch are in the column, because rebuild()
    // inserts at index 1, between the two.
    rebuild();
}

// Qt sends a show event each time the page becomes visible, and again when a minimised window is
// restored, so the refresh is asked for many times in a page's life.
void AccountSettingsPage::showEvent(QShowEvent *event)
{
    SettingsPageView::showEvent(event);
    // The store owns the refresh: leaving the page while it runs leaves nothing dangling here.
    m_account.refresh();
}

void AccountSettingsPage::openWeb()
{
    // Calling an empty std::function throws, so without a handler the click does nothing.
    if (m_openWeb)
        m_openWeb(m_accountPage);
}

QString AccountSettingsPage::signInText(const QUrl &accountPage)
{
    const QString host
        = accountPage.host().isEmpty() ? Strings::get(u"account.the_website") : accountPage.host();
    return Strings::format(u"account.sign_in_text", { host });
}

// Gives one row without a summary, otherwise three to five: name, email and what is known are
// fixed, while the unconfirmed address and the team come and go. A confirmed address without a
// team gives three. The two functions are copied into the rows' actions and run at a later click,
// so they must not rely on anything that ends with this call.
QList<SettingsFactRow>
AccountSettingsPage::signedInRows(const std::optional<QuilloraAccountSummary> &summary,
                                  std::function<void()> openWeb, std::function<void()> openPrivacy)
{
    if (!summary)
        return { { Strings::get(u"settings.page.account.title"), Strings::get(u"account.signed_in"),
                   std::nullopt, false, std::nullopt } };
    const auto &account = summary->account;
    QList<SettingsFactRow> rows;
    // Without a display name the email address stands in, so it then shows in both this row and
    // the next.
    rows.append({ Strings::get(u"account.name"), account.displayName.value_or(account.email),
                  std::nullopt, false, std::nullopt });
    rows.append(
        { Strings::get(u"account.email"), account.email, std::nullopt, false, std::nullopt });
    if (!account.emailVerified)
        rows.append({ Strings::get(u"account.address"), Strings::get(u"account.not_confirmed"),
                      Strings::get(u"account.not_confirmed_detail"), false,
                      SettingsFactRow::Action { Strings::get(u"account.open_web"), openWeb } });
    if (const std::optional<QString> team = summary->teamLine())
        rows.append({ Strings::get(u"account.team"), *team, std::nullopt, false, std::nullopt });
    rows.append({ Strings::get(u"account.what_is_known"),
                  Strings::get(u"account.what_is_known_value"),
                  Strings::get(u"account.what_is_known_detail"), false,
                  SettingsFactRow::Action { Strings::get(u"account.privacy"), openPrivacy } });
    return rows;
}

// Replaces the content as a whole instead of updating it. The order matters: forget the old parts,
// rescue the name field, retire the old content, then build the new one.
void AccountSettingsPage::rebuild()
{
    // These point into the content that is about to go. Clearing them first keeps the getters from
    // handing out deleted widgets, and a part the new content lacks stays null, as the card does
    // after signing out.
    m_signIn = m_cancel = m_signOut = m_manage = nullptr;
    m_card = nullptr;
    m_picker = nullptr;
    m_problem = nullptr;
    // Deleting a widget deletes its children, so the field goes back to the page before the old
    // content is retired. It stays hidden unless makeSignedIn() shows it again.
    m_nameField->hide();
    m_nameField->setParent(this);
    // A click on a button in the old content can lead here through the store's signals, and
    // deleting that button inside its own click would crash. So deletion waits for the event loop,
    // and hiding keeps old and new from showing together until then.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = m_account.isSignedIn() ? makeSignedIn() : makeSignInPrompt();
    m_column->insertWidget(1, m_content);
}

QWidget *AccountSettingsPage::makeSignInPrompt()
{
    const auto &s = style::surface();
    auto *prompt = new QWidget;
    auto *column = new QVBoxLayout(prompt);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addLayout(
        wrappedRow(text(signInText(m_accountPage), style::TypeStyle::Body, s.textBody)));
    if (const std::optional<QString> &problem = m_account.problem()) {
        // The fault colour marks the sentence with a bar beside it: the colour itself is too
        // faint on the dark ground for text this small to be read.
        m_problem = text(*problem, style::TypeStyle::Caption, s.textPrimary);
        m_problem->setObjectName(QStringLiteral("problem"));
        auto *row = wrappedRow(m_problem);
        row->setSpacing(8);
        // Aligned to the top, so the bar stays beside the first line when the sentence wraps.
        row->insertWidget(0, new LeadingRule(16, s.fault), 0, Qt::AlignTop);
        column->addLayout(row);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // While a sign-in runs, the main button turns into a disabled waiting notice, so a second one
    // can't be started from here, and Cancel exists. The store's isWorkingChanged redraws the
    // prompt when this ends.
    const bool working = m_account.isWorking();
    m_signIn = new TextButton(working ? Strings::get(u"account.waiting_for_browser")
                                      : Strings::get(u"account.sign_in_browser"),
                              TextButton::primary());
    m_signIn->setAccessibleName(m_signIn->text());
    m_signIn->setEnabled(!working);
    connect(m_signIn, &QAbstractButton::clicked, &m_account, &AccountStore::beginSignIn);
    buttons->addWidget(m_signIn);
    if (working) {
        m_cancel = new TextButton(Strings::get(Strings::Key::cancel), TextButton::secondary());
        m_cancel->setAccessibleName(m_cancel->text());
        connect(m_cancel, &QAbstractButton::clicked, &m_account, &AccountStore::cancelSignIn);
        buttons->addWidget(m_cancel);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addLayout(wrappedRow(
        text(Strings::get(u"account.no_account_yet"), style::TypeStyle::Caption, s.textQuiet)));
    return prompt;
}

QWidget *AccountSettingsPage::makeSignedIn()
{
    const auto &s = style::surface();
    auto *signedIn = new QWidget;
    auto *column = new QVBoxLayout(signedIn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(32);

    auto *accountBlock = new QVBoxLayout;
    accountBlock->setSpacing(16);
    // The card's actions are plain functions with no receiver that Qt could disconnect, so they
    // check for themselves that the page still exists.
    QPointer<AccountSettingsPage> self(this);
    m_card = new SettingsFactCard(signedInRows(
        m_account.summary(),
        [self] {
            if (self)
                self->openWeb();
        },
        [self] {
            if (self)
                Q_EMIT self->openRequested(SettingsPage::privacy);
        }));
    accountBlock->addWidget(m_card);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_manage = new TextButton(Strings::get(u"account.manage"), TextButton::secondary());
    m_manage->setAccessibleName(m_manage->text());
    connect(m_manage, &QAbstractButton::clicked, this, [this] { openWeb(); });
    m_signOut = new TextButton(Strings::get(Strings::Key::signOut), TextButton::secondary());
    m_signOut->setAccessibleName(m_signOut->text());
    // The store's task outlives the page: signing out from a page that is then left is fine.
    connect(m_signOut, &QAbstractButton::clicked, &m_account,
            [account = &m_account] { account->signOut(); });
    buttons->addWidget(m_manage);
    buttons->addWidget(m_signOut);
    buttons->addStretch(1);
    accountBlock->addLayout(buttons);
    column->addLayout(accountBlock);

    auto *profile = new QVBoxLayout;
    profile->setSpacing(12);
    profile->addWidget(makeSectionHeading(Strings::get(u"account.your_profile")));
    m_picker = new QComboBox;
    m_picker->setMaximumWidth(280);
    const QString label = Strings::get(Strings::Key::settingsInterfaceLanguage);
    m_picker->setAccessibleName(label);
    const QList<InterfaceLocale> &locales = InterfaceLocales::allCases();
    // Items are added in the order of `locales`, so a picker index is also an index into that
    // list. Both the current index and the handler below depend on this.
    for (const InterfaceLocale locale : locales)
        m_picker->addItem(InterfaceLocales::nativeName(locale), int(locale));
    // If the current language is not in the list, indexOf gives -1 and the picker shows no choice.
    m_picker->setCurrentIndex(int(locales.indexOf(Strings::current())));
    m_picker->setEnabled(!m_account.isSavingProfile());
    // `activated` fires when the user picks an item, not when code sets the index, so a redraw
    // never writes the language back to the store. The list is captured by value because `locales`
    // is a local reference.
    connect(m_picker, &QComboBox::activated, &m_account, [account = &m_account, locales](int i) {
        if (i >= 0 && i < locales.size())
            account->setLocale(locales[i]);
    });
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(12);
    auto *pickerLabel = text(label, style::TypeStyle::Body, s.textBody);
    pickerLabel->setBuddy(m_picker);
    pickerRow->addWidget(pickerLabel);
    pickerRow->addWidget(m_picker);
    pickerRow->addStretch(1);
    profile->addLayout(pickerRow);
    profile->addLayout(wrappedRow(text(Strings::get(Strings::Key::settingsInterfaceLanguageNote),
                                       style::TypeStyle::Secondary, s.textQuiet)));
    // Adding the field to this layout makes it a child of the new content, which is why rebuild()
    // has to take it back. The explicit show() is needed because a widget hidden by hide() stays
    // hidden when its parent is shown.
    profile->addWidget(m_nameField);
    m_nameField->show();
    if (const std::optional<QString> &problem = m_account.problem()) {
        m_problem = text(*problem, style::TypeStyle::Caption, s.textQuiet);
        profile->addLayout(wrappedRow(m_problem));
    }
    column->addLayout(profile);
    return signedIn;
}

} // namespace Quillora

#include "moc_AccountSettingsPage.cpp"
