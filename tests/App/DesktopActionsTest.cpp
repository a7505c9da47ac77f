#include "app/AppContext.h"
#include "app/Shell/DesktopActions.h"
#include "fake/FakePlatform.h"

#include "Onboarding/RequirementCopy.h"
#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// The root's desktop over the fake platform: what each ability answers comes from the platform
// the application was made with.
class DesktopActionsOfTheRoot : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        AppContext::Options options;
        options.clock = std::make_shared<ManualClock>(1000.0);
        options.dataFolder = folder.path();
        options.platform = fake.platform();
        options.serviceURL = QUrl(u"http://127.0.0.1:9"_s);
        options.polishWithService = false;
        context = std::make_unique<AppContext>(std::move(options));
    }
    void TearDown() override
    {
        context.reset();
        Tests::processPendingEvents();
    }

    QTemporaryDir folder;
    FakePlatform fake;
    std::unique_ptr<AppContext> context;
};

} // namespace

// The login item is the platform's: read live, and a change that does not take leaves the state
// the desktop has.
TEST_F(DesktopActionsOfTheRoot, TheLoginItemIsThePlatformsReadLive)
{
    DesktopActions &desktop = context->parts().desktop;
    ASSERT_TRUE(desktop.hasLoginItem());
    EXPECT_FALSE(desktop.loginItemEnabled());
    EXPECT_TRUE(desktop.setLoginItem(true));
    EXPECT_TRUE(fake.loginItem->isEnabled());
    fake.loginItem->setEnabled(false);
    EXPECT_FALSE(desktop.loginItemEnabled()) << "read afresh, never remembered";
    fake.loginItem->setFailChanges(true);
    EXPECT_FALSE(desktop.setLoginItem(true));
    EXPECT_FALSE(desktop.loginItemEnabled());
}

// The devices are the sound server's as they are now; the running applications are those with
// an identifier, by it, with their names.
TEST_F(DesktopActionsOfTheRoot, DevicesAndApplicationsAreReadFromThePlatformNow)
{
    DesktopActions &desktop = context->parts().desktop;
    fake.audioInput->setDevices({ { u"mic.desk"_s, u"Desk"_s, 1, true } });
    ASSERT_EQ(desktop.inputDevices().size(), 1);
    EXPECT_EQ(desktop.inputDevices().first().uid, u"mic.desk"_s);
    fake.audioInput->setDevices({});
    EXPECT_TRUE(desktop.inputDevices().isEmpty());

    FrontApplication editor;
    editor.bundleID = u"org.xfce.mousepad"_s;
    editor.name = u"Mousepad"_s;
    FrontApplication nameless;
    nameless.name = u"A window without an identifier"_s;
    fake.workspace->setRunningApplications({ editor, nameless });
    const QHash<QString, QString> running = desktop.runningApps();
    EXPECT_EQ(running, (QHash<QString, QString> { { u"org.xfce.mousepad"_s, u"Mousepad"_s } }));
    EXPECT_EQ(desktop.lastInsertionApp(), std::nullopt) << "nothing dictated in this run";
}

// A requirement's step says its sentence through said(), for whichever view asked; a step with
// nothing to say says nothing.
TEST_F(DesktopActionsOfTheRoot, ARequirementStepSaysItsSentence)
{
    DesktopActions &desktop = context->parts().desktop;
    QSignalSpy said(&desktop, &DesktopActions::said);
    desktop.requirementAction(Requirement::speechModel, RequirementAction::copyInstallCommand,
                              nullptr);
    ASSERT_EQ(said.size(), 1);
    const QString command = LinuxReadiness::installCommand(Requirement::speechModel);
    EXPECT_TRUE(said[0][0].toString().contains(command)) << said[0][0].toString().toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), command);

    desktop.requirementAction(Requirement::microphone, RequirementAction::copyInstallCommand,
                              nullptr);
    EXPECT_EQ(said.size(), 1) << "no command for the microphone: nothing to say";
}
