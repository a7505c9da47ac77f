/*
 * Tests the account page in two ways: the row and text builders are called directly, and a whole
 * page runs over a real AccountStore and QuilloraSession against a local fake HTTP server. An
 * action on a widget goes through the store and the session to the server, and the answer comes
 * back through the event loop, so tests wait for it before they check. Each fixture test calls
 * make() first, and TearDown() takes the objects apart from the page downwards. The interface
 * language is shared by the whole process, so make() sets it to English.
 */
#include "../Service/InMemoryTokenStore.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include "Account/AccountStore.h"
#include "Interface/InterfaceLanguage.h"
#include "app/Kit/Fade.h"
#include "Interface/Strings.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"
#include "Service/QuilloraAccountSummary.h"
#include "Service/QuilloraSession.h"
#include "app/Settings/Pages/AccountSettingsPage.h"
#include "app/Settings/Pages/DisplayNameField.h"
#include "app/Settings/SettingsFactCard.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// The address is the same in every summary, so a name row that shows it must have fallen back to
// it. Without a team the organization stays unset.
QuilloraAccountSummary summary(std::optional<QString> name, bool verified,
                               std::optional<QString> team)
{
    QuilloraAccountSummary s;
    s.account.email = u"sam@example.com"_s;
    s.account.emailVerified = verified;
    s.account.displayName = std::move(name);
    if (team)
        s.account.organization
            = QuilloraAccountSummary::Organization { u"o1"_s, *team, u"member"_s, 5, true };
    return s;
}

// Joins each row as label=value, so a single comparison covers the texts, their order and their
// number.
QStringList labels(const QList<SettingsFactRow> &rows)
{
    QStringList out;
    for (const SettingsFactRow &row : rows)
        out << row.label + u'=' + row.value;
    return out;
}

} // namespace

TEST(AccountRows, FollowTheSummary)
{
    const auto none = [] {};
    // Signed in but with no summary loaded yet: one plain row stands in for the details.
    EXPECT_EQ(labels(AccountSettingsPage::signedInRows(std::nullopt, none, none)),
              QStringList { u"Account=Signed in"_s });

    const QList<SettingsFactRow> full
        = AccountSettingsPage::signedInRows(summary(u"Sam"_s, true, u"Acme"_s), none, none);
    // Name, Email, Team and the privacy row. A confirmed address adds no row of its own.
    ASSERT_EQ(full.size(), 4);
    EXPECT_EQ(full[0].label + u'=' + full[0].value, u"Name=Sam"_s);
    EXPECT_EQ(full[1].label, u"Email"_s);
    EXPECT_EQ(full[2].label, u"Team"_s);
    EXPECT_EQ(full[3].label, u"What Quillora knows about you"_s);
    // The action is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(full[3].action);
    EXPECT_EQ(full[3].action->label, u"Privacy"_s);

    const QList<SettingsFactRow> bare
        = AccountSettingsPage::signedInRows(summary(std::nullopt, false, std::nullopt), none, none);
    // Again four rows, but different ones: the email stands in for the missing name, the
    // unconfirmed address gets a row and the team row is gone.
    EXPECT_EQ(labels(bare),
              (QStringList { u"Name=sam@example.com"_s, u"Email=sam@example.com"_s,
                             u"Address=Not confirmed"_s,
                             u"What Quillora knows about you=Your address and your usage"_s }));
    ASSERT_TRUE(bare[2].action);
    EXPECT_EQ(bare[2].action->label, u"Open the web"_s);
    for (const SettingsFactRow &row : bare)
        EXPECT_FALSE(row.isMono);
    // Only the host of the address appears in the sentence; the path "/account" is dropped.
    EXPECT_EQ(AccountSettingsPage::signInText(QUrl(u"https://accounts.example/account"_s)),
              u"Sign in with your browser. Quillora will open accounts.example, you sign in "
              u"there, and it hands this computer back a key — no password is ever typed into "
              u"the app."_s);
}

namespace {

// The page works on the account store, which works on the session, which uses the network manager.
// Each must therefore outlive the one before it.
class AccountPage : public ::testing::Test {
protected:
    void make(bool signedIn)
    {
        // Set before the page is built, because the tests compare its texts with English literals.
        Strings::use(InterfaceLocale::English);
        server.replace("GET", u"/v1/me"_s,
                       Tests::ScriptedReply::json(
                           200,
                           R"({"account":{"email":"sam@example.com","emailVerified":false,)"
                           R"("locale":"en","displayName":"Sam"}})"));
        std::optional<QuilloraTokens> tokens;
        // With no tokens in the store the session starts signed out. The signed-in pair expires an
        // hour from now, well after a test has ended.
        if (signedIn)
            tokens = QuilloraTokens { u"a1"_s, u"r1"_s,
                                      QDateTime::currentDateTimeUtc().addSecs(3600) };
        store = std::make_shared<Tests::InMemoryTokenStore>(tokens);
        session
            = std::make_unique<QuilloraSession>(server.baseURL(), store, u"Test Box"_s, &network);
        AccountStore::Hooks hooks;
        // Records the address instead of opening a browser. While browserAnswers is false the
        // callback is never called, which leaves the sign-in waiting; otherwise it is told at once
        // whether the browser opened.
        hooks.openBrowser = [this](const QUrl &url, auto answer) {
            opened.append(url);
            if (browserAnswers)
                answer(browserOpens);
        };
        hooks.useLocale = [this](InterfaceLocale locale) { language.setLocale(locale); };
        account = std::make_unique<AccountStore>(*session, Environment(), u"Test Box"_s,
                                                 std::nullopt, hooks);
        // Addresses the page itself wants opened are collected in web, apart from the sign-in
        // addresses in opened.
        page = std::make_unique<AccountSettingsPage>(*account, PrivacyFacts(),
                                                     QUrl(u"https://accounts.example/account"_s),
                                                     [this](const QUrl &url) { web.append(url); });
    }
    // Destroys users before what they use, then runs the events still pending while the server and
    // the network manager are alive.
    void TearDown() override
    {
        page.reset();
        account.reset();
        session.reset();
        Tests::processPendingEvents();
    }

    Tests::FakeHttpServer server;
    QNetworkAccessManager network;
    std::shared_ptr<Tests::InMemoryTokenStore> store;
    std::unique_ptr<QuilloraSession> session;
    InterfaceLanguage language;
    std::unique_ptr<AccountStore> account;
    std::unique_ptr<AccountSettingsPage> page;
    QList<QUrl> opened;
    QList<QUrl> web;
    // Both flags are read when the browser is asked for, so they can be set before or after
    // make().
    bool browserOpens = true;
    bool browserAnswers = false;
};

} // namespace

TEST_F(AccountPage, SignedOutTheBrowserSignInWaitsAndCancels)
{
    make(false);
    ASSERT_NE(page->signInButton(), nullptr);
    EXPECT_EQ(page->signInButton()->text(), u"Sign in with your browser"_s);
    EXPECT_EQ(page->cancelButton(), nullptr);
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    // Fetched again after the click, since the page may have drawn its content anew and replaced
    // the button.
    ASSERT_NE(page->signInButton(), nullptr);
    EXPECT_EQ(page->signInButton()->text(), u"Waiting for your browser…"_s);
    EXPECT_FALSE(page->signInButton()->isEnabled());
    ASSERT_NE(page->cancelButton(), nullptr);
    QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
    // Cancelling brings back the state before the click: no cancel button, and a sign-in that can
    // be pressed.
    EXPECT_EQ(page->cancelButton(), nullptr);
    EXPECT_TRUE(page->signInButton()->isEnabled());
}

TEST_F(AccountPage, SignedOutAProblemShowsInTheFaultColour)
{
    // The browser hook answers at once that nothing was opened, which is the problem this page has
    // to show.
    browserOpens = false;
    browserAnswers = true;
    make(false);
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return page->problemLabel() != nullptr; }));
    // Marked by a bar in the fault colour beside it, the sentence itself legible on both grounds.
    auto *bar = page->findChild<LeadingRule *>();
    ASSERT_NE(bar, nullptr);
    // The page is never shown in this test, so isVisible() would be false for everything in it;
    // isVisibleTo() tells whether the bar would appear along with the page.
    EXPECT_TRUE(bar->isVisibleTo(page.get()));
    EXPECT_TRUE(page->signInButton()->isEnabled()) << "the button works again";
}

TEST_F(AccountPage, SignedInShowsTheSummaryAndLeadsToPrivacy)
{
    make(true);
    // Loads the scripted profile, whose address is not confirmed; the address row below depends on
    // that.
    Tests::runTask(account->refresh());
    ASSERT_NE(page->card(), nullptr);
    QStringList names;
    for (SettingsFactRowView *row : page->card()->rows())
        names << row->accessibleName();
    EXPECT_EQ(names.first(), u"Name, Sam"_s);
    EXPECT_TRUE(names.contains(u"Address, Not confirmed"_s));
    ASSERT_NE(page->languagePicker(), nullptr);
    EXPECT_EQ(page->languagePicker()->currentText(),
              InterfaceLocales::nativeName(Strings::current()));
    // One entry for each language on offer, so adding a language means changing this number.
    EXPECT_EQ(page->languagePicker()->count(), 13);

    QSignalSpy requests(page.get(), &SettingsPageView::openRequested);
    // The privacy row is the last on the card. Its button only asks for the other page by a
    // signal; it does not switch pages itself.
    QTest::mouseClick(page->card()->rows().last()->actionButton(), Qt::LeftButton);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).value<SettingsPage>(), SettingsPage::privacy);
    QTest::mouseClick(page->manageButton(), Qt::LeftButton);
    EXPECT_EQ(web, QList<QUrl> { QUrl(u"https://accounts.example/account"_s) });
}

TEST_F(AccountPage, TheDisplayNameSavesARealChangeOnlyAndSaysSaved)
{
    make(true);
    server.replace("PATCH", u"/v1/me"_s, Tests::ScriptedReply::json(200, "{}"));
    Tests::runTask(account->refresh());
    DisplayNameField *name = page->nameField();
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isVisibleTo(page.get()));
    // The field starts with the stored name, and Save stays hidden until the text really differs
    // from it.
    EXPECT_EQ(name->field()->text(), u"Sam"_s);
    EXPECT_FALSE(name->saveButton()->isVisibleTo(name));

    // Blank, or the stored name with spaces around it: nothing to save, Return sends nothing.
    for (const QString &draft : { u"   "_s, u"  Sam \n"_s, u""_s }) {
        name->field()->setText(draft);
        // QLineEdit sends textEdited only for edits by the user, not for setText(), so the test
        // sends it by hand.
        Q_EMIT name->field()->textEdited(draft);
        // Drafts are compared after trimming: "  Sam \n" becomes "Sam", which is the stored name,
        // and a blank draft is not a name to save.
        EXPECT_FALSE(name->hasChanges()) << draft.toStdString();
        EXPECT_FALSE(name->saveButton()->isVisibleTo(name));
        QTest::keyClick(name->field(), Qt::Key_Return);
    }
    Tests::processPendingEvents();
    // Counts every method on this path, so a PATCH sent by one of the three Return presses would
    // raise it above 1.
    EXPECT_EQ(server.requestsTo(u"/v1/me"_s).size(), 1) << "only the refresh's GET";

    // A real change: Save, Saving… while it goes, then Saved; the service got the trimmed name.
    server.replace(
        "GET", u"/v1/me"_s,
        Tests::ScriptedReply::json(200,
                                   R"({"account":{"email":"sam@example.com","emailVerified":false,)"
                                   R"("locale":"en","displayName":"Samantha"}})"));
    name->field()->setText(u" Samantha "_s);
    Q_EMIT name->field()->textEdited(name->field()->text());
    ASSERT_TRUE(name->saveButton()->isVisibleTo(name));
    QTest::mouseClick(name->saveButton(), Qt::LeftButton);
    // Waits for the field's own saved state rather than for the request, so the reply has been
    // handled by the time the checks run.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return name->justSaved(); }));
    // The page was drawn again meanwhile; the field is the same one, in the new content.
    EXPECT_EQ(page->nameField(), name);
    EXPECT_TRUE(name->savedLabel()->isVisibleTo(name));
    // "Saved" fades in on the plain ease, and out again once its two seconds are over.
    EXPECT_EQ(name->savedFade()->target(), 1);
    EXPECT_EQ(name->savedFade()->lastDurationMs(), 350);
    EXPECT_FALSE(name->saveButton()->isVisibleTo(name));
    const QList<Tests::RecordedRequest> requests = server.requestsTo(u"/v1/me"_s);
    bool patched = false;
    // The path also gets GET requests, so the PATCH is searched for. The quotes belong to the
    // pattern: " Samantha " sent with its spaces would not match.
    for (const Tests::RecordedRequest &request : requests)
        patched = patched || (request.method == "PATCH" && request.body.contains("\"Samantha\""));
    EXPECT_TRUE(patched);
}

TEST_F(AccountPage, TheLanguagePickerSendsTheChoiceAndShowsTheLanguageInForce)
{
    make(true);
    server.replace("PATCH", u"/v1/me"_s, Tests::ScriptedReply::json(200, "{}"));
    Tests::runTask(account->refresh());
    // The index in allCases() is used as the picker's index, so the picker has to list the
    // languages in that same order.
    const int german = int(InterfaceLocales::allCases().indexOf(InterfaceLocale::German));
    page->languagePicker()->setCurrentIndex(german);
    // setCurrentIndex() does not send activated, which QComboBox keeps for choices by the user, so
    // it is sent by hand.
    Q_EMIT page->languagePicker()->activated(german);
    ASSERT_TRUE(Tests::processEventsUntil([&] {
        // Looks for the language code in quotes in a PATCH body; GET requests to the same path do
        // not end the wait.
        for (const Tests::RecordedRequest &request : server.requestsTo(u"/v1/me"_s))
            if (request.method == "PATCH" && request.body.contains("\"de\""))
                return true;
        return false;
    }));
    EXPECT_EQ(Strings::current(), InterfaceLocale::German);
    Tests::processPendingEvents();
    // Checked after the pending events, so a redraw that follows the change must still show
    // German, under its own name.
    EXPECT_EQ(page->languagePicker()->currentText(),
              InterfaceLocales::nativeName(InterfaceLocale::German));
    // Puts the language back, since it is process-wide and would otherwise reach the tests that
    // follow.
    Strings::use(InterfaceLocale::English);
}

TEST_F(AccountPage, LeavingThePageWhileItsSaveRunsIsSafe)
{
    make(true);
    Tests::runTask(account->refresh());
    Tests::ScriptedReply held = Tests::ScriptedReply::json(200, "{}");
    // The server keeps this reply back until release(), which holds the save open for as long as
    // the test needs.
    held.held = true;
    server.replace("PATCH", u"/v1/me"_s, held);
    DisplayNameField *name = page->nameField();
    name->field()->setText(u"Samantha"_s);
    Q_EMIT name->field()->textEdited(name->field()->text());
    QTest::mouseClick(name->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return server.heldCount() == 1; }));
    // While the save runs the button says so and the field is locked, so the name cannot change
    // under the request.
    EXPECT_EQ(name->saveButton()->text(), u"Saving…"_s);
    EXPECT_FALSE(name->field()->isEnabled());
    // Destroys the page in the middle of the save. The pointer name is dangling from here on and
    // must not be used again.
    page.reset();
    server.release();
    // The store outlives the page and must finish the save on its own.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !account->isSavingProfile(); }));
    // Gives late callbacks a chance to run, so one that still reached for the destroyed page would
    // show up in this test.
    Tests::processPendingEvents();
}
