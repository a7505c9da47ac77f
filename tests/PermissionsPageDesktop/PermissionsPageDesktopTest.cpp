// The permissions page made from the wired application's models, on a real session bus: its
// "Turn on" reaches the desktop's accessibility switch, as onboarding's does.

#include "app/AppContext.h"
#include "support/ScriptedWindowModels.h"
#include "fake/FakePlatform.h"

#include "AccessibilityStatus.h"
#include "DesktopSession.h"

#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Onboarding/ReadinessCard.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Onboarding/RequirementRowView.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/PermissionsSettingsPage.h"
#include "app/Shell/WindowModels.h"
#include "Storage/PreferenceFile.h"
#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(PermissionsPageDesktop, TurnOnOnThePageTurnsTheDesktopsAccessibilitySwitchOn)
{
    // The session bus comes first: the application's default connection is made on it.
    Tests::DesktopSession desktop;
    QDBusConnection bus(QString {});
    const QString why = Tests::startAccessibleSession(desktop, u"page-switch"_s, &bus);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FakePlatform fake;
    // Quillora is not trusted: the switch is what is off.
    fake.permissions->setAccessibilityTrusted(false);
    AppContext::Options options;
    options.clock = Clock::system();
    options.dataFolder = folder.path();
    options.platform = fake.platform();
    options.serviceURL = QUrl(u"http://127.0.0.1:9"_s);
    options.polishWithService = false;
    auto context = std::make_unique<AppContext>(std::move(options));
    Tests::runTask(context->parts().readiness.refreshAll());
    ASSERT_EQ(context->parts().readiness.readiness()[Requirement::accessibility],
              RequirementStatus::denied());

    const std::optional<SettingsPageEntry> entry = SettingsPages::entry(SettingsPage::permissions);
    ASSERT_TRUE(entry);
    Tests::ScriptedWindowModels window(context->parts().preferences);
    std::unique_ptr<SettingsPageView> view(entry->make(context->models(), window, nullptr));
    auto *page = qobject_cast<PermissionsSettingsPage *>(view.get());
    ASSERT_NE(page, nullptr);
    auto *card = qobject_cast<ReadinessCard *>(page->card());
    ASSERT_NE(card, nullptr);
    RequirementRowView *row = card->row(Requirement::accessibility);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->actionButton(), nullptr);
    ASSERT_EQ(row->actionButton()->text(), u"Turn on"_s);
    EXPECT_FALSE(Tests::accessibilitySwitchIsOn(bus));

    row->actionButton()->click();
    EXPECT_TRUE(bus.interface()->isServiceRegistered(u"org.a11y.Bus"_s).value());
    EXPECT_TRUE(Tests::accessibilitySwitchIsOn(bus));
    // The page says what happened and what comes next, as onboarding does.
    EXPECT_FALSE(page->messageLabel()->isHidden());
    EXPECT_TRUE(page->messageLabel()->text().startsWith(u"Accessibility is on."_s))
        << page->messageLabel()->text().toStdString();

    view.reset();
    context.reset();
    QDBusConnection::disconnectFromBus(u"page-switch"_s);
}
