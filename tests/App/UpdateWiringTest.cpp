/*
 * Runs update checks through a whole AppContext against a local feed and looks at the window, the
 * menu command and the tray entry that report the result. A test first tells the feed what to
 * serve, then builds a context, starts a check and processes events until the update window is
 * visible. The data folder belongs to the fixture, so a second context in the same test starts
 * from what the first one saved. Requests are counted at the feed's server, which shows whether a
 * check really went out.
 */
#include "app/AppContext.h"
#include "fake/FakePlatform.h"

#include "app/Kit/Buttons.h"
#include "app/Shell/WindowActions.h"
#include "app/Shell/TrayMenu.h"
#include "Updates/UpdateController.h"
#include "app/Updates/UpdateNotifier.h"
#include "app/Updates/UpdateWindow.h"
#include "support/FakeUpdateFeed.h"
#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// The wired application with an update feed on 127.0.0.1 and a browser that records what it is
// asked to open.
class UpdateWiring : public testing::Test {
protected:
    // Can be called more than once in a test. The browser callback captures the fixture, so a
    // context must not outlive it; the tests keep theirs in local variables.
    std::unique_ptr<AppContext> makeContext(Environment environment = {}, bool withFeed = true)
    {
        AppContext::Options options;
        options.dataFolder = folder.path();
        options.environment = std::move(environment);
        options.platform = fake.platform();
        options.serviceURL = QUrl(u"http://127.0.0.1:9"_s);
        // No dictation runs in these tests, so the factory can hand out an empty pointer.
        options.transcriberFactory
            = [](const SessionRequest &) { return std::shared_ptr<TranscriptionService>(); };
        options.polishWithService = false;
        options.hasAccount = [] { return true; };
        UpdateConfiguration configuration;
        // Without a feed both the address and the public key keep their default values, which is
        // the state in which no check can run.
        if (withFeed) {
            configuration.feed = feed.feedURL();
            configuration.publicKey = feed.publicKey();
        }
        options.updates = configuration;
        // Answers before it returns, so the window's reaction can be checked right after the
        // click. The address is recorded even when the browser is set to fail.
        options.openBrowser = [this](const QUrl &url, std::function<void(bool)> answer) {
            opened << url;
            answer(browserWorks);
        };
        return std::make_unique<AppContext>(std::move(options));
    }

    // Waits for visibility and not just for the window to exist, since it may be left over,
    // hidden, from an earlier check. The outcome of the wait is not passed on: if it gives up, the
    // result can be null or a hidden window.
    UpdateWindow *waitForWindow(AppContext &context)
    {
        Tests::processEventsUntil(
            [&] { return context.updateWindow() && context.updateWindow()->isVisible(); });
        return context.updateWindow();
    }

    QTemporaryDir folder;
    FakePlatform fake;
    Tests::FakeUpdateFeed feed;
    QList<QUrl> opened;
    bool browserWorks = true;
};

} // namespace

TEST_F(UpdateWiring, ACheckTheUserAskedForShowsTheFindAndOpensItsPage)
{
    // The page is an address on the feed's own server, so the same value can be expected in the
    // browser and on the label.
    const QUrl page = feed.server.url(u"/download"_s);
    feed.serve(u"9.4.0"_s, page.toString());
    auto context = makeContext();
    context->parts().updates.checkForUpdates();
    UpdateWindow *window = waitForWindow(*context);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->heading(), u"Quillora 9.4.0 is ready"_s);
    EXPECT_EQ(context->parts().updates.status(), UpdateStatus::available(u"9.4.0"_s));
    ASSERT_TRUE(window->openButton()->isVisible());
    EXPECT_EQ(window->openButton()->text(), u"Open Download Page"_s);
    QTest::mouseClick(window->openButton(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), page);
    EXPECT_FALSE(window->isVisible()) << "the page opened: the window goes";

    // Without a browser the window stays and shows the address to copy.
    browserWorks = false;
    // Same context, second check: the window was hidden by the successful opening above, so the
    // wait really is for it to come back.
    context->parts().updates.checkForUpdates();
    window = waitForWindow(*context);
    QTest::mouseClick(window->openButton(), Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->addressLabel()->isVisible());
    EXPECT_EQ(window->addressLabel()->text(), page.toString());
    EXPECT_EQ(window->message(), u"The download page could not be opened. Its address is:"_s);
}

TEST_F(UpdateWiring, AFailedCheckSaysWhatFailed)
{
    const QByteArray body = Tests::FakeUpdateFeed::document(u"9.4.0"_s, u"https://q.example/"_s);
    // The body is signed with a key made just for this call, not the one whose public half the
    // context was configured with. The document itself is in order, so the check fails at the
    // signature.
    feed.serveSigned(body, Tests::FeedSigningKey().signatureFile(body));
    auto context = makeContext();
    context->parts().updates.checkForUpdates();
    UpdateWindow *window = waitForWindow(*context);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->heading(), u"Could not check for updates."_s);
    const UpdateCheckFailure badSignature { UpdateCheckFailure::Kind::badSignature, {} };
    EXPECT_EQ(window->message(), badSignature.sentence());
    EXPECT_FALSE(window->openButton()->isVisible());
}

TEST_F(UpdateWiring, AFoundVersionSurvivesARestartAndNothingChecksUnasked)
{
    feed.serve(u"9.4.0"_s);
    {
        // The scope ends the first context before the next one opens the same folder, as quitting
        // and starting again would.
        auto context = makeContext();
        // Runs the check to its end here, so the status can be read without waiting for a window.
        Tests::runTask(context->parts().updates.check(false));
        EXPECT_TRUE(context->parts().updates.status().hasUpdate());
    }
    const int requests = feed.server.count(Tests::FakeUpdateFeed::feedPath);
    auto restarted = makeContext(Environment({ { u"QUILLORA_UPDATE_CHECK_NOW"_s, u" 1"_s } }));
    // Read before events are processed and before a new request is counted, so the version must
    // come from what was saved.
    EXPECT_EQ(restarted->parts().updates.status(), UpdateStatus::available(u"9.4.0"_s));
    // A check queued during start-up would get its chance to run here and would raise the request
    // count.
    Tests::processPendingEvents();
    EXPECT_EQ(feed.server.count(Tests::FakeUpdateFeed::feedPath), requests)
        << "no check runs unless asked";
}

TEST_F(UpdateWiring, WithoutAFeedTheCheckSaysSoAndNeverSticksAtChecking)
{
    auto context = makeContext({}, false);
    EXPECT_FALSE(context->parts().updates.canCheck());
    context->parts().updates.checkForUpdates();
    UpdateWindow *window = waitForWindow(*context);
    ASSERT_NE(window, nullptr);
    // The status must be back at rest although no request could be made; left at checking, it
    // would keep the entries disabled.
    EXPECT_EQ(context->parts().updates.status(), UpdateStatus::current());
    EXPECT_EQ(window->heading(), u"Updates are not available."_s);
}

// "Check for Updates…" in the main menu and the tray: both check, both are titled by the status
// and enabled while a check can run, and the tray's glyph carries the badge of a found version.
TEST_F(UpdateWiring, TheMenuAndTrayEntriesCheckAndFollowTheStatus)
{
    feed.serve(u"9.4.0"_s);
    auto context = makeContext();
    WindowActions actions;
    context->registerUpdateActions(actions);
    TrayMenu tray;
    context->wireTray(tray);
    const MenuCommand entry = MenuCommand::checkForUpdates;
    // A copy of the state at this moment; the later checks ask for it again instead of reusing
    // this one.
    WindowActions::State state = actions.state(entry);
    EXPECT_TRUE(state.isHandled);
    EXPECT_TRUE(state.isEnabled);
    EXPECT_EQ(state.title, u"Check for Updates…"_s);
    EXPECT_EQ(tray.updateEntry()->text(), u"Check for Updates…"_s);
    EXPECT_TRUE(tray.updateEntry()->isEnabled());
    EXPECT_FALSE(tray.showsUpdate());

    ASSERT_TRUE(actions.trigger(entry));
    // Events have not been processed since the trigger, so the check is still under way. This is
    // the moment to see both entries in their checking state, before the wait below lets it
    // finish.
    EXPECT_FALSE(actions.state(entry).isEnabled) << "no second check while one runs";
    EXPECT_EQ(tray.updateEntry()->text(), u"Checking for Updates…"_s);
    ASSERT_NE(waitForWindow(*context), nullptr);
    EXPECT_EQ(actions.state(entry).title, u"Update to 9.4.0…"_s);
    EXPECT_EQ(tray.updateEntry()->text(), u"Update to 9.4.0…"_s);
    EXPECT_TRUE(tray.showsUpdate());

    // Hidden first because waitForWindow would otherwise return at once on the window that is
    // still open, before the new request had been made.
    context->updateWindow()->hide();
    const int requests = feed.server.count(Tests::FakeUpdateFeed::feedPath);
    tray.updateEntry()->trigger();
    ASSERT_NE(waitForWindow(*context), nullptr);
    // The entry now reads "Update to 9.4.0…", yet choosing it asks the feed again, exactly once.
    EXPECT_EQ(feed.server.count(Tests::FakeUpdateFeed::feedPath), requests + 1);

    // Without a feed the entries are there but can't be chosen.
    auto withoutFeed = makeContext({}, false);
    WindowActions noActions;
    withoutFeed->registerUpdateActions(noActions);
    TrayMenu noTray;
    withoutFeed->wireTray(noTray);
    // This context shares the folder in which 9.4.0 was found, so having an earlier find does not
    // enable the entries when there is no feed to ask.
    EXPECT_FALSE(noActions.state(entry).isEnabled);
    EXPECT_FALSE(noTray.updateEntry()->isEnabled());
}
