// Where the application's entry points lead, wired with nothing but the account they consult:
// before the main window exists, signed out, every way into the settings starts the browser
// sign-in once; once a window is attached, each goes to its own entry of the window and no
// sign-in starts, until the window goes; a second start while signed in only says that the
// application runs.

#include "app/Wiring/EntryPoints.h"

#include "Account/AccountStore.h"
#include "Base/Clock.h"
#include "Service/FileTokenStore.h"
#include "Service/QuilloraSession.h"

#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

class EntryPointsTest : public testing::Test {
protected:
    // `signedIn`: a session kept from the last run.
    void make(bool signedIn)
    {
        ASSERT_TRUE(folder.isValid());
        auto tokens = std::make_shared<FileTokenStore>(folder.path());
        if (signedIn)
            tokens->save(
                QuilloraTokens { u"a1"_s, u"r1"_s, QDateTime::currentDateTimeUtc().addSecs(3600) });
        session = std::make_unique<QuilloraSession>(QUrl(u"http://127.0.0.1:9"_s), tokens,
                                                    u"Test Box"_s, &network, Clock::system());
        AccountStore::Hooks hooks;
        // The browser never answers: a sign-in stays under way.
        hooks.openBrowser = [this](const QUrl &, std::function<void(bool)>) { ++browserOpens; };
        account = std::make_unique<AccountStore>(*session, Environment(), u"Test Box"_s,
                                                 std::nullopt, std::move(hooks));
        entries = std::make_unique<Wiring::EntryPoints>(
            *account, nullptr, [this] { ++quits; },
            [this](const QString &text) { notices.append(text); });
    }

    // A window whose entries count their calls under their names.
    class CountingWindow final : public WindowEntries {
    public:
        void present() override { calls.append(u"present"_s); }
        void newNote() override { calls.append(u"newNote"_s); }
        void showSettings(std::optional<Requirement>) override { calls.append(u"showSettings"_s); }
        void openSettingsFromMenu() override { calls.append(u"openSettingsFromMenu"_s); }
        void openLastNoteForWriting() override { calls.append(u"openLastNote"_s); }
        void showOnboarding() override { calls.append(u"showOnboarding"_s); }
        QStringList calls;
    };

    QTemporaryDir folder;
    QNetworkAccessManager network;
    std::unique_ptr<QuilloraSession> session;
    std::unique_ptr<AccountStore> account;
    std::unique_ptr<Wiring::EntryPoints> entries;
    int browserOpens = 0;
    int quits = 0;
    QStringList notices;
    CountingWindow window;
};

struct Entry {
    const char *name;
    std::function<void(Wiring::EntryPoints &)> use;
    // The window's entry it leads to once a window is attached.
    QString windowEntry;
};

const Entry everyEntry[] = {
    { "Open Quillora", [](Wiring::EntryPoints &e) { e.present(); }, u"present"_s },
    { "Settings… from the tray", [](Wiring::EntryPoints &e) { e.openSettingsFromMenu(); },
      u"openSettingsFromMenu"_s },
    { "Settings… from the pill", [](Wiring::EntryPoints &e) { e.showSettings(); },
      u"showSettings"_s },
    { "a repair", [](Wiring::EntryPoints &e) { e.showSettings(Requirement::microphone); },
      u"showSettings"_s },
    { "a second start", [](Wiring::EntryPoints &e) { e.bringForward(); }, u"present"_s },
    { "New Note from the tray", [](Wiring::EntryPoints &e) { e.newNote(); }, u"newNote"_s },
    { "the pill's notebook end", [](Wiring::EntryPoints &e) { e.openLastNote(); },
      u"openLastNote"_s },
    { "the onboarding the dictation asks for", [](Wiring::EntryPoints &e) { e.showOnboarding(); },
      u"showOnboarding"_s },
};

} // namespace

TEST_F(EntryPointsTest, SignedOutWithoutAWindowEveryEntryStartsTheSignInOnce)
{
    for (const Entry &entry : everyEntry) {
        SCOPED_TRACE(entry.name);
        browserOpens = 0;
        make(false);
        entry.use(*entries);
        EXPECT_EQ(browserOpens, 1);
        EXPECT_TRUE(account->isWorking());
        entry.use(*entries);
        EXPECT_EQ(browserOpens, 1) << "a sign-in under way is not started again";
        EXPECT_TRUE(notices.isEmpty());
    }
}

TEST_F(EntryPointsTest, WithAWindowEveryEntryLeadsToItsWindowEntryAndNoSignInStarts)
{
    for (const Entry &entry : everyEntry) {
        SCOPED_TRACE(entry.name);
        browserOpens = 0;
        window.calls.clear();
        make(false);
        entries->attachWindow(window);
        entry.use(*entries);
        EXPECT_EQ(window.calls, QStringList { entry.windowEntry });
        EXPECT_EQ(browserOpens, 0);

        // Once the window goes, the entry leads where it did before it came.
        entries->detachWindow(window);
        entry.use(*entries);
        EXPECT_EQ(window.calls.size(), 1);
        EXPECT_EQ(browserOpens, 1);
    }
}

TEST_F(EntryPointsTest, ASecondStartSignedInWithoutAWindowSaysThatQuilloraRuns)
{
    make(true);
    ASSERT_TRUE(account->isSignedIn());
    entries->bringForward();
    EXPECT_EQ(notices, QStringList { Wiring::EntryPoints::runningNotice.toString() });
    EXPECT_EQ(browserOpens, 0);
    entries->present();
    EXPECT_EQ(browserOpens, 0) << "signed in, there is nothing to sign in to";
    entries->quit();
    EXPECT_EQ(quits, 1);
}
