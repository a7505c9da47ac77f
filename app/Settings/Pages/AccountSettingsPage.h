#pragma once

#include "app/Settings/SettingsPageView.h"
#include "SettingsRoom/PrivacyFacts.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace Quillora {

class AccountStore;
class DisplayNameField;
class SettingsFactCard;
class TextButton;
struct QuilloraAccountSummary;
struct SettingsFactRow;

// The Account page: the browser sign-in while signed out; what the service knows of the account,
// its web page, signing out and the interface language once signed in. Everything shown lives in
// the account store; the page keeps nothing of its own and is drawn again whenever the store
// changes.
class AccountSettingsPage final : public SettingsPageView {
    Q_OBJECT
public:
    // `facts`: where this run's dictations really go, which the opening sentence says.
    AccountSettingsPage(AccountStore &account, const PrivacyFacts &facts, QUrl accountPage,
                        std::function<void(const QUrl &)> openWeb, QWidget *parent = nullptr);

    // The account card's rows for a summary (none: signed in, summary not here yet).
    static QList<SettingsFactRow> signedInRows(const std::optional<QuilloraAccountSummary> &summary,
                                               std::function<void()> openWeb,
                                               std::function<void()> openPrivacy);
    // "Sign in with your browser. Quillora will open <host>, you sign in there, …".
    static QString signInText(const QUrl &accountPage);

    // The parts shown now; none when not shown.
    TextButton *signInButton() const { return m_signIn; }
    TextButton *cancelButton() const { return m_cancel; }
    TextButton *signOutButton() const { return m_signOut; }
    TextButton *manageButton() const { return m_manage; }
    SettingsFactCard *card() const { return m_card; }
    QComboBox *languagePicker() const { return m_picker; }
    QLabel *problemLabel() const { return m_problem; }
    // Kept across redraws, so what the user types survives the store's changes.
    DisplayNameField *nameField() const { return m_nameField; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QWidget *makeSignInPrompt();
    QWidget *makeSignedIn();
    void openWeb();

    AccountStore &m_account;
    QUrl m_accountPage;
    std::function<void(const QUrl &)> m_openWeb;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_content;
    TextButton *m_signIn = nullptr;
    TextButton *m_cancel = nullptr;
    TextButton *m_signOut = nullptr;
    TextButton *m_manage = nullptr;
    SettingsFactCard *m_card = nullptr;
    QComboBox *m_picker = nullptr;
    QLabel *m_problem = nullptr;
    DisplayNameField *m_nameField;
};

} // namespace Quillora
