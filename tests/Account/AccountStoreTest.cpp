/*
 * Drives the account store through browser sign-in, profile changes, a session ended by the
 * service and sign-out, with a scripted HTTP server, tokens held in memory and hooks that record
 * what the store asks for. A test scripts the replies, calls make() to build a session and a store
 * over it, acts, and then lets events run until the store stops working. Results are read from the
 * store, from the counters and opened links kept in the fixture, and from the sign-in lines of a
 * log file in a temporary folder. The fixture lets go of the store before the session it refers
 * to.
 */
#include "../Service/InMemoryTokenStore.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include "Account/AccountStore.h"
#include "Base/Json.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "Interface/InterfaceLanguage.h"
#include "Interface/Strings.h"
#include "Service/QuilloraSession.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace Quillora;
using Quillora::Tests::FakeHttpServer;
using Quillora::Tests::InMemoryTokenStore;
using Quillora::Tests::ScriptedReply;

namespace {

const QString mePath = QStringLiteral("/v1/me");
const QString linkPath = QStringLiteral("/v1/auth/link/complete");

// The error body the service sends with a refusal. Its message, "refused", appears in none of the
// expected sentences, so the sentence tests show that the wording is chosen from the code.
QByteArray envelope(const QByteArray &code)
{
    return "{\"error\":{\"code\":\"" + code + "\",\"message\":\"refused\"}}";
}

// The reply of GET /v1/me. The values are joined in as they are, without JSON escaping, so pass
// text that has no quotes or backslashes.
QByteArray meBody(const QByteArray &locale, const QByteArray &displayName = "Sam")
{
    return "{\"account\":{\"email\":\"sam@example.com\",\"emailVerified\":true,\"locale\":\""
        + locale + "\",\"displayName\":\"" + displayName + "\"}}";
}

// The tokens a completed link hands over. They differ from the a1 and r1 that make(true) stores.
const QByteArray tokenReply = "{\"accessToken\":\"a2\",\"refreshToken\":\"r2\","
                              "\"accessTokenExpiresAt\":\"2030-01-01T00:00:00Z\"}";

// State shared by the tests. Members are destroyed in reverse order, so the folder outlives the
// log that writes in it, and the server, network and language outlive the session and store that
// use them.
class AccountStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Expected sentences are written in English, so each test starts there whatever language
        // an earlier one left behind.
        Strings::use(InterfaceLocale::English);
        // Diagnostics are switched off here, and the Quillora folder in the path is not made by
        // the fixture; the last test relies on both.
        log = std::make_unique<DiagnosticsLog>(DiagnosticsLog::Configuration {
            false, folder.path() + QStringLiteral("/Quillora/diag.log"), Clock::system() });
        // A default answer, so that the refresh after a successful exchange finds a summary. Tests
        // that need another language, name or failure replace it.
        server.replace("GET", mePath, ScriptedReply::json(200, meBody("en")));
    }
    void TearDown() override
    {
        // The store holds a reference to the session, so it goes first. Events left over are then
        // run while the server, network and counters still exist.
        account.reset();
        session.reset();
        Tests::processPendingEvents();
        Strings::use(InterfaceLocale::English);
    }

    // May be called again within a test: tokens, session and store are new each time, but the
    // counters, the opened links and the scripted replies carry on.
    void make(bool signedIn, bool browserOpens = true)
    {
        std::optional<QuilloraTokens> tokens;
        // The access token is given an hour to live, so it counts as current. Without tokens the
        // session starts signed out.
        if (signedIn)
            tokens = QuilloraTokens { QStringLiteral("a1"), QStringLiteral("r1"),
                                      QDateTime::currentDateTimeUtc().addSecs(3600) };
        store = std::make_shared<InMemoryTokenStore>(tokens);
        session = std::make_unique<QuilloraSession>(server.baseURL(), store,
                                                    QStringLiteral("Test Box"), &network);
        Environment environment;
        environment.set(QStringLiteral("QUILLORA_ACCOUNT_URL"),
                        QStringLiteral("https://accounts.example/account"));
        AccountStore::Hooks hooks;
        // Stands in for the browser. It answers inside the call with browserOpens, fixed when
        // make() ran, or keeps the answer for the test to give later; browserAnswersLate is read
        // at each opening, so it can be set before or after make().
        hooks.openBrowser = [this, browserOpens](const QUrl &url, auto answer) {
            opened.append(url);
            if (browserAnswersLate)
                lateAnswer = answer;
            else
                answer(browserOpens);
        };
        hooks.forgetLocalData = [this] { ++forgets; };
        hooks.reevaluateAccountGate = [this] { ++gateChecks; };
        // A fixed text; it comes back word for word in the "exchange: gate" line of the expected
        // trails.
        hooks.accountGateReport = [] { return QStringLiteral("hasAccount=true step=welcome"); };
        hooks.syncVocabularyNow = [this] { ++syncs; };
        hooks.useLocale = [this](InterfaceLocale locale) { language.setLocale(locale); };
        account = std::make_unique<AccountStore>(*session, environment, QStringLiteral("Test Box"),
                                                 QStringLiteral("Sam Doe"), hooks);
    }

    // The link the browser returns with. State and code go in unescaped and strict parsing yields
    // an invalid URL for malformed input, so pass characters that are legal in a query.
    QUrl callbackFor(const QString &state, const QString &code = QStringLiteral("c0de")) const
    {
        return QUrl(u"quillora://auth?code=" + code + u"&state=" + state, QUrl::StrictMode);
    }

    // The sign-in trail as written so far, read afresh from the file. Whatever stands before the
    // "signin ◆" mark is cut off, so "… signin ◆ hello" becomes "hello"; a line without the mark
    // is kept whole. A missing file gives an empty list.
    QStringList logLines() const
    {
        QFile file(folder.path() + QStringLiteral("/Quillora/diag.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The newline that ends the last line leaves an empty piece after the split.
            if (line.isEmpty())
                continue;
            // The position and the length are both in bytes, as the line is still UTF-8: the mark
            // is 10 characters but 12 bytes, because ◆ takes three. Decoding comes after the cut.
            const qsizetype at = line.indexOf(" signin ◆ ");
            lines.append(at < 0
                             ? QString::fromUtf8(line)
                             : QString::fromUtf8(line.mid(at + qsizetype(strlen(" signin ◆ ")))));
        }
        return lines;
    }

    QTemporaryDir folder;
    std::unique_ptr<DiagnosticsLog> log;
    FakeHttpServer server;
    QNetworkAccessManager network;
    // Shared with the session, so a test can look at what was stored or removed.
    std::shared_ptr<InMemoryTokenStore> store;
    std::unique_ptr<QuilloraSession> session;
    InterfaceLanguage language;
    std::unique_ptr<AccountStore> account;
    QList<QUrl> opened;
    // A browser whose launcher answers only when it is closed again, long after the sign-in.
    bool browserAnswersLate = false;
    // Holds the browser's answer when browserAnswersLate is set; empty until a page has been
    // opened.
    std::function<void(bool)> lateAnswer;
    int forgets = 0;
    int gateChecks = 0;
    int syncs = 0;
};

} // namespace

TEST_F(AccountStoreTest, BrowserSignInCompletesWithTheMatchingCallbackOnly)
{
    make(false);
    EXPECT_FALSE(account->handleCallback(callbackFor(QStringLiteral("nothing-pending"))));

    account->beginSignIn();
    // A second press while a link is pending opens the same link with the same state, so either
    // browser tab can finish the sign-in.
    account->beginSignIn();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_EQ(opened[0].host(), u"accounts.example");
    EXPECT_EQ(opened[0].path(), u"/link");
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue(QStringLiteral("device")), u"Test Box");
    EXPECT_EQ(opened[0].fragment(), u"name=Sam Doe");
    EXPECT_TRUE(account->isWorking());
    const QString state = QUrlQuery(opened[0]).queryItemValue(QStringLiteral("state"));

    server.replace("POST", linkPath, ScriptedReply::json(200, tokenReply));
    // A wrong state is refused without giving up the pending link, so the right callback can still
    // arrive.
    EXPECT_FALSE(account->handleCallback(callbackFor(state + u"x")));
    EXPECT_TRUE(account->pendingLink());
    // Accepting the callback uses up the pending link, which is why the same URL is refused right
    // after and only one request reaches the service.
    EXPECT_TRUE(account->handleCallback(callbackFor(state)));
    EXPECT_FALSE(account->handleCallback(callbackFor(state)));

    // handleCallback returns before the service has answered; the store is working until the
    // exchange and the refresh after it are done.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !account->isWorking(); }));
    EXPECT_TRUE(account->isSignedIn());
    ASSERT_TRUE(account->summary());
    EXPECT_EQ(account->summary()->account.email, u"sam@example.com");
    EXPECT_FALSE(account->problem());
    EXPECT_EQ(server.count(linkPath), 1);
    EXPECT_EQ(Json::parseObject(server.requestsTo(linkPath).last().body).value(u"code").toString(),
              u"c0de");
    EXPECT_EQ(gateChecks, 1);
    EXPECT_EQ(syncs, 1);

    // The refused callbacks did carry a code, yet they are logged as code=absent: the trail tells
    // whether a code was accepted, and the code itself does not appear.
    const QStringList expected {
        QStringLiteral("handleCallback host=auth hadPending=false code=absent → ignored"),
        QStringLiteral("beginSignIn host=accounts.example reusedPending=false opened=true"),
        QStringLiteral("beginSignIn host=accounts.example reusedPending=true opened=true"),
        QStringLiteral("handleCallback host=auth hadPending=true code=absent → ignored"),
        QStringLiteral("handleCallback host=auth code=present → exchanging"),
        // The exchange starts at once and writes its first line before it waits.
        QStringLiteral("exchange: completeLink start"),
        QStringLiteral("handleCallback host=auth hadPending=false code=absent → ignored"),
        QStringLiteral("exchange: completeLink OK, token persisted=true"),
        QStringLiteral("exchange: after refresh isSignedIn=true summary=true"),
        QStringLiteral("exchange: gate hasAccount=true step=welcome"),
    };
    // Compared as one text, so an extra, missing or reordered line fails the test.
    EXPECT_EQ(logLines().join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// The browser's launcher answers only once the browser is closed again, after the user came back
// signed in: the trail still begins with the browser opening, before the callback and the
// exchange, and says it once.
TEST_F(AccountStoreTest, ABrowserThatAnswersLateIsStillFirstInTheTrail)
{
    browserAnswersLate = true;
    make(false);
    account->beginSignIn();
    ASSERT_EQ(opened.size(), 1);
    const QString state = QUrlQuery(opened[0]).queryItemValue(QStringLiteral("state"));
    server.replace("POST", linkPath, ScriptedReply::json(200, tokenReply));
    EXPECT_TRUE(account->handleCallback(callbackFor(state)));
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !account->isWorking(); }));
    ASSERT_TRUE(lateAnswer);
    // The answer comes after the exchange has ended. The log is read after it, so a second opening
    // line would show up at the end of the trail.
    lateAnswer(true);
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_FALSE(account->problem());

    const QStringList expected {
        QStringLiteral("beginSignIn host=accounts.example reusedPending=false opened=true"),
        QStringLiteral("handleCallback host=auth code=present → exchanging"),
        QStringLiteral("exchange: completeLink start"),
        QStringLiteral("exchange: completeLink OK, token persisted=true"),
        QStringLiteral("exchange: after refresh isSignedIn=true summary=true"),
        QStringLiteral("exchange: gate hasAccount=true step=welcome"),
    };
    EXPECT_EQ(logLines().join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

TEST_F(AccountStoreTest, FailedExchangeShowsTheSentenceForItsCode)
{
    // Three kinds of failure: a code with a sentence of its own, a code the store does not know,
    // which gets the general sentence, and a connection that is dropped without a reply.
    const struct {
        ScriptedReply reply;
        const char *sentence;
    } cases[] = {
        { ScriptedReply::json(403, envelope("email_unverified")),
          "Confirm your address first — check your inbox for the link." },
        { ScriptedReply::json(400, envelope("strange_code")),
          "Something went wrong. Please try again." },
        { [] {
             ScriptedReply reply;
             reply.drop = true;
             return reply;
         }(),
          "Could not reach Quillora. Check your connection and try again." },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.sentence);
        make(false);
        server.replace("POST", linkPath, row.reply);
        account->beginSignIn();
        // The opened links pile up over the rows, so the link of this attempt is the last one.
        const QString state = QUrlQuery(opened.last()).queryItemValue(QStringLiteral("state"));
        // True means the callback was accepted for exchange, not that the sign-in succeeded; the
        // failure shows once the work is over.
        ASSERT_TRUE(account->handleCallback(callbackFor(state)));
        ASSERT_TRUE(Tests::processEventsUntil([&] { return !account->isWorking(); }));
        EXPECT_EQ(account->problem(), QString::fromUtf8(row.sentence));
        EXPECT_FALSE(account->isSignedIn());
        // A failed exchange spends the link too, and leaves no tokens behind.
        EXPECT_FALSE(account->pendingLink());
        EXPECT_FALSE(store->stored);
    }
}

// The hook answers false inside the call, so the attempt is already over when beginSignIn returns
// and no events need to run.
TEST_F(AccountStoreTest, BrowserThatDoesNotOpenEndsTheAttempt)
{
    make(false, false);
    account->beginSignIn();
    EXPECT_FALSE(account->isWorking());
    EXPECT_FALSE(account->pendingLink());
    EXPECT_EQ(account->problem(),
              u"Could not open your browser. Visit accounts.example to sign in.");
    EXPECT_EQ(logLines().last(),
              u"beginSignIn host=accounts.example reusedPending=false opened=false");
}

// xdg-open answers after a moment: a browser that turns out not to open ends the attempt then,
// with the sentence, and the next attempt opens the page again. A late answer about an attempt
// that was cancelled or already completed changes nothing.
TEST_F(AccountStoreTest, ABrowserThatLaterFailsToOpenEndsTheAttemptWhichCanBeginAgain)
{
    make(false);
    std::vector<std::function<void(bool)>> answers;
    AccountStore::Hooks hooks;
    // Replaces the store's browser with one that keeps each answer, so the test decides when it
    // comes and what it says.
    hooks.openBrowser = [&](const QUrl &url, std::function<void(bool)> answer) {
        opened.append(url);
        answers.push_back(std::move(answer));
    };
    // With an empty environment the store falls back to the default account address, so the
    // expected sentence takes its host from the same function.
    account = std::make_unique<AccountStore>(*session, Environment(), QStringLiteral("Test Box"),
                                             std::nullopt, hooks);
    const QString sentence = QStringLiteral("Could not open your browser. Visit ")
        + QuilloraSession::defaultAccountURL(Environment()).host() + QStringLiteral(" to sign in.");

    account->beginSignIn();
    EXPECT_TRUE(account->isWorking());
    answers.back()(false);
    EXPECT_FALSE(account->isWorking());
    EXPECT_FALSE(account->pendingLink());
    EXPECT_EQ(account->problem(), sentence);

    account->beginSignIn();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(account->isWorking());
    EXPECT_FALSE(account->problem());
    EXPECT_NE(opened[0], opened[1]) << "a new attempt gets a new link";

    // Cancelled, then the answer comes: nothing is said.
    account->cancelSignIn();
    // The answer still goes into the log as opened=false, but it belongs to a cancelled attempt
    // and so sets no problem.
    answers.back()(false);
    EXPECT_FALSE(account->problem());
    EXPECT_EQ(logLines().last(),
              QStringLiteral("beginSignIn host=")
                  + QuilloraSession::defaultAccountURL(Environment()).host()
                  + QStringLiteral(" reusedPending=false opened=false"));
}

// A session the service refuses for good ends in the store at once, and the store says so once;
// a sign-out the user asked for is no such ending.
TEST_F(AccountStoreTest, ASessionTheServiceEndsSignsTheStoreOut)
{
    make(true);
    EXPECT_TRUE(account->isSignedIn()) << "a stored session is signed in from the start";
    int endings = 0;
    QObject::connect(account.get(), &AccountStore::sessionEnded, [&endings] { ++endings; });
    server.replace("POST", QStringLiteral("/v1/auth/refresh"),
                   ScriptedReply::json(401, envelope("token_reused")));
    // The refresh is asked of the session directly, not of the store, so the store can only learn
    // of the ending from its session.
    EXPECT_THROW(Tests::runTask(session->refreshAfterRejection()), QuilloraAPIError);
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_FALSE(account->summary());
    EXPECT_EQ(endings, 1);

    make(true);
    // make() built a new store, so the signal is connected again. The counter keeps its 1 from the
    // first half and must stay there.
    QObject::connect(account.get(), &AccountStore::sessionEnded, [&endings] { ++endings; });
    server.replace("POST", QStringLiteral("/v1/auth/logout"), ScriptedReply::json(204, ""));
    Tests::runTask(account->signOut());
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_EQ(endings, 1);
}

TEST_F(AccountStoreTest, CancelledSignInIgnoresItsCallback)
{
    make(false);
    account->beginSignIn();
    const QString state = QUrlQuery(opened.last()).queryItemValue(QStringLiteral("state"));
    account->cancelSignIn();
    EXPECT_FALSE(account->isWorking());
    // The state is the right one; it is refused because cancelling dropped the pending link, and
    // no exchange is sent.
    EXPECT_FALSE(account->handleCallback(callbackFor(state)));
    EXPECT_EQ(server.count(linkPath), 0);
}

TEST_F(AccountStoreTest, SetLocaleSkipsTheAccountsOwnLanguage)
{
    make(true);
    // The refresh makes German the account's known language, which setLocale compares the choice
    // with.
    server.replace("GET", mePath, ScriptedReply::json(200, meBody("de")));
    Tests::runTask(account->refresh());
    ASSERT_TRUE(account->summary());

    int savingChanges = 0;
    QObject::connect(account.get(), &AccountStore::isSavingProfileChanged,
                     [&savingChanges] { ++savingChanges; });
    server.replace("PATCH", mePath, ScriptedReply::json(200, "{}"));
    Tests::runTask(account->setLocale(InterfaceLocale::German));
    // German is what the account already has, so saving never starts and no change is signalled.
    EXPECT_EQ(savingChanges, 0);
    int patches = 0;
    // Reads and writes share this path, so the earlier GET has to be left out of the count.
    for (const auto &request : server.requestsTo(mePath))
        patches += request.method == "PATCH";
    EXPECT_EQ(patches, 0);

    Tests::runTask(account->setLocale(InterfaceLocale::French));
    // Two changes: saving turned on, then off again.
    EXPECT_EQ(savingChanges, 2);
    EXPECT_FALSE(account->isSavingProfile());
    EXPECT_EQ(language.locale(), InterfaceLocale::French);
}

// The account's language reaches the language's owner: at launch the summary's, and a choice at
// once even when the service cannot store it. The session itself sets no language: a second
// owner the account does not know keeps its own.
TEST_F(AccountStoreTest, TheAccountsLanguageReachesItsOwnerAndNoOtherOne)
{
    make(true);
    // A regional tag; the store takes de-AT as German.
    server.replace("GET", mePath, ScriptedReply::json(200, meBody("de-AT")));
    const std::optional<QuilloraAccountSummary> summary
        = Tests::runTask(session->readAccountAtLaunch());
    ASSERT_TRUE(summary);
    EXPECT_EQ(language.locale(), InterfaceLocale::English) << "the session sets no language";
    InterfaceLanguage other(InterfaceLocale::Swedish);
    // Reading the summary left the language alone; handing it to the store is the step that sets
    // it.
    account->takeLaunchSummary(summary);
    EXPECT_EQ(language.locale(), InterfaceLocale::German);
    EXPECT_EQ(other.locale(), InterfaceLocale::Swedish);

    // The save fails, yet French stays in use, and the failure is reported as a problem beside it.
    server.replace("PATCH", mePath, ScriptedReply::json(500, envelope("down")));
    Tests::runTask(account->setLocale(InterfaceLocale::French));
    EXPECT_EQ(language.locale(), InterfaceLocale::French);
    EXPECT_TRUE(account->problem());
}

// The display name has a field of its own: a refusal of the name must speak of the name, not
// send the user to check an address and a password they never typed here.
TEST_F(AccountStoreTest, DisplayNameFailuresSpeakOfTheName)
{
    make(true);
    Tests::runTask(account->refresh());

    // Blanks do not count as a name: three spaces are refused, and the saving state is off
    // afterwards.
    EXPECT_FALSE(Tests::runTask(account->setDisplayName(QStringLiteral("   "))));
    ASSERT_TRUE(account->problem());
    EXPECT_EQ(*account->problem(), u"Enter a name to save — it cannot be blank.");
    EXPECT_FALSE(account->problem()->contains(u"password"));
    EXPECT_FALSE(account->isSavingProfile());

    server.replace("PATCH", mePath, ScriptedReply::json(422, envelope("validation_failed")));
    EXPECT_FALSE(Tests::runTask(account->setDisplayName(QStringLiteral("x"))));
    EXPECT_FALSE(account->problem()->contains(u"password"));

    server.replace("PATCH", mePath, ScriptedReply::json(200, "{}"));
    // The reply to the PATCH carries no name, so the account read now answers with the new one.
    // The name is given with blanks around it and must appear without them.
    server.replace("GET", mePath, ScriptedReply::json(200, meBody("en", "Samantha")));
    EXPECT_TRUE(Tests::runTask(account->setDisplayName(QStringLiteral(" Samantha "))));
    // Success also clears the problem left by the refused name before it.
    EXPECT_FALSE(account->problem());
    EXPECT_EQ(account->summary()->account.displayName, u"Samantha");

    // The shared sentences keep their wording for the sign-in screens.
    EXPECT_EQ(AccountStore::sentence(QuilloraAPIError::nameRequired()),
              u"Check the address, and use a password of at least 12 characters.");
}

TEST_F(AccountStoreTest, RefreshKeepsTheSessionWhenTheSummaryCannotBeFetched)
{
    make(true);
    // A dropped connection says nothing about the tokens, unlike the refused refresh above: the
    // user stays signed in, without a summary and without a complaint.
    ScriptedReply dropped;
    dropped.drop = true;
    server.replace("GET", mePath, dropped);
    Tests::runTask(account->refresh());
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_FALSE(account->summary());
    EXPECT_FALSE(account->problem());
    EXPECT_TRUE(store->stored);
}

TEST_F(AccountStoreTest, SignOutForgetsEverything)
{
    make(true);
    Tests::runTask(account->refresh());
    // Leaves a link pending while signed in, so that sign-out has one to clear.
    account->beginSignIn();
    server.replace("POST", QStringLiteral("/v1/auth/logout"), ScriptedReply::json(200, "{}"));
    Tests::runTask(account->signOut());
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_FALSE(account->summary());
    EXPECT_FALSE(account->pendingLink());
    EXPECT_FALSE(account->problem());
    EXPECT_FALSE(store->stored);
    EXPECT_EQ(forgets, 1);
    // Counts the whole test: neither the refresh nor the begun sign-in asked for the gate,
    // sign-out did so once.
    EXPECT_EQ(gateChecks, 1);
}

TEST_F(AccountStoreTest, FirstSignInLineCreatesTheLogWithDiagnosticsOff)
{
    ASSERT_FALSE(DiagnosticsLog::isEnabled());
    // Sign-in lines are written even with diagnostics off, and the first one creates the missing
    // folder as well as the file.
    AccountStore::signInLog(QStringLiteral("hello"));
    EXPECT_EQ(logLines(), QStringList { QStringLiteral("hello") });
}
