// The window asks its questions through one set of dialogs: the shell's, which every page's
// model is handed, so what answers the window's questions (the desktop, or a test's script)
// answers the pages' too and no page meets a dialog of its own.

#include "WindowFixture.h"

#include "app/Kit/Buttons.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/AboutSettingsPage.h"
#include "support/SeededModels.h"

#include <QtTest/QTest>

using namespace Quillora;
using namespace Quillora::WindowTests;

TEST_F(WindowFixture, ThePagesAskTheWindowsOwnDialogs)
{
    AppShell &window = make();
    EXPECT_EQ(&window.models().dialogs(), &dialogs);

    int asked = 0;
    dialogs.onConfirmReset = [&](QWidget *) {
        ++asked;
        return false;
    };
    Tests::SeededModels seeded;
    const std::optional<SettingsPageEntry> entry = SettingsPages::entry(SettingsPage::about);
    ASSERT_TRUE(entry);
    std::unique_ptr<SettingsPageView> view(entry->make(seeded.models(), window.models(), nullptr));
    auto *about = qobject_cast<AboutSettingsPage *>(view.get());
    ASSERT_NE(about, nullptr);
    about->show();
    QTest::mouseClick(about->resetButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 1) << "the page asked a dialog of its own";
}
