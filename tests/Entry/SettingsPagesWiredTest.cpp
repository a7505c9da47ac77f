// Settings pages in the wired window. They follow the values they show while they stay open:
// About's login switch follows the login item changed outside Quillora once the window is in front
// again and after onboarding's progress changes, and the sound page's pill switch and silence
// notice follow the pill shown or hidden from another view of the same store. The lists of
// applications name each application once, by its name, the default terminals included. A key
// pinned from the environment takes its key from voice edit, and the keys page says so.

#include "Onboarding/OnboardingProgress.h"
#include "support/ScriptedWindowModels.h"
#include "Onboarding/ReadinessStore.h"
#include "Notes/NotesPreferences.h"
#include "Storage/PreferenceFile.h"
#include "app/Kit/Cards.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/AboutSettingsPage.h"
#include "app/Settings/Pages/ExcludedAppList.h"
#include "app/Settings/Pages/HistorySettingsPage.h"
#include "app/Settings/Pages/KeysSettingsPage.h"
#include "Hotkeys/ShortcutsModel.h"
#include "Shortcuts/KeyRef.h"
#include "app/Settings/Pages/VoiceCommandsSettingsPage.h"
#include "Commands/CommandPreferences.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Settings/SettingsPageFrame.h"
#include "app/Settings/Pages/SoundSettingsView.h"
#include "app/Settings/SettingsIndexView.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/MainWindow.h"
#include "app/Shell/WindowModels.h"
#include "fake/FakeLoginItem.h"
#include "fake/FakePlatform.h"
#include "support/WiredWindow.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>

#include <gtest/gtest.h>

#include <memory>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class PagesFollow : public testing::Test {
protected:
    PagesFollow() { platform.loginItem = loginItem; }

    std::unique_ptr<WiredWindow> open(const Environment &environment = {})
    {
        auto app = std::make_unique<WiredWindow>(platform, [&](AppContext::Options &options) {
            options.environment = environment;
            OnboardingProgress progress;
            progress.hasCompletedOnboarding = true;
            OnboardingProgressFile(options.dataFolder).save(progress);
        });
        app->context->parts().readiness.setStep(OnboardingStep::allSet);
        app->shell->present();
        QApplication::setActiveWindow(app->shell->window());
        EXPECT_TRUE(QTest::qWaitForWindowActive(app->shell->window()));
        room = app->showRoom<SettingsRoomView>(Room::settings);
        return app;
    }

    // Opens `page` from its row in the index, as a click does.
    template<typename Page> Page *openPage(SettingsPage page)
    {
        if (!room || !room->index())
            return nullptr;
        SettingsRouteRow *row = room->index()->row(page);
        if (!row)
            return nullptr;
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        processPendingEvents();
        return qobject_cast<Page *>(room->pageView());
    }

    FakePlatform fakes;
    Platform platform = fakes.platform();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    SettingsRoomView *room = nullptr;
};

} // namespace

TEST_F(PagesFollow, AboutsLoginSwitchReadsTheLoginItemWheneverThePageRedraws)
{
    std::unique_ptr<WiredWindow> app = open();
    auto *about = openPage<AboutSettingsPage>(SettingsPage::about);
    ASSERT_NE(about, nullptr);
    ASSERT_FALSE(about->loginSwitch()->isChecked());

    // Turned on in the desktop's own settings while Quillora was behind: back in front, it shows.
    QApplication::setActiveWindow(nullptr);
    processPendingEvents();
    loginItem->setEnabled(true);
    QApplication::setActiveWindow(app->shell->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->shell->window()));
    processPendingEvents();
    EXPECT_TRUE(about->loginSwitch()->isChecked());

    // Turned off elsewhere, then the progress changes (onboarding's flags are saved): it follows.
    loginItem->setEnabled(false);
    app->context->parts().readiness.save();
    EXPECT_FALSE(about->loginSwitch()->isChecked());
    EXPECT_FALSE(loginItem->changes()) << "following the item never changes it";
}

TEST_F(PagesFollow, TheSoundPageFollowsThePillShownOrHiddenElsewhere)
{
    std::unique_ptr<WiredWindow> app = open();
    NotesSettings quiet = app->models->notesPreferences.settings();
    quiet.playsDictationCues = false;
    app->models->notesPreferences.setSettings(quiet);
    auto *sound = openPage<SoundSettingsView>(SettingsPage::sound);
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->pillSwitch()->isChecked());
    ASSERT_FALSE(sound->silenceNotice()->isVisible());

    // Another view of the same store: the pill switch a user flips there.
    const std::optional<SettingsPageEntry> entry = SettingsPages::entry(SettingsPage::sound);
    ASSERT_TRUE(entry);
    Tests::ScriptedWindowModels window(app->context->parts().preferences);
    std::unique_ptr<SettingsPageView> other(entry->make(*app->models, window, nullptr));
    auto *elsewhere = qobject_cast<SoundSettingsView *>(other.get());
    ASSERT_NE(elsewhere, nullptr);
    elsewhere->show();
    QTest::mouseClick(elsewhere->pillSwitch(), Qt::LeftButton, {},
                      elsewhere->pillSwitch()->rect().center());
    ASSERT_FALSE(app->context->parts().readiness.progress().showsDock);

    EXPECT_FALSE(sound->pillSwitch()->isChecked());
    EXPECT_TRUE(sound->silenceNotice()->isVisible()) << "no cue and no pill";
    elsewhere->pillSwitch()->click();
    EXPECT_TRUE(sound->pillSwitch()->isChecked());
    EXPECT_FALSE(sound->silenceNotice()->isVisible());
}

TEST_F(PagesFollow, TheApplicationListsNameEachApplicationOnce)
{
    std::unique_ptr<WiredWindow> app = open();
    auto *page = openPage<VoiceCommandsSettingsPage>(SettingsPage::voiceCommands);
    ASSERT_NE(page, nullptr);
    page->enabledSwitch()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->enabledSwitch(), Qt::Key_Space);
    ASSERT_TRUE(app->models->commands.settings().isEnabled);
    processPendingEvents();
    auto *blocked = qobject_cast<ExcludedAppList *>(page->blockedList());
    auto *chat = qobject_cast<ExcludedAppList *>(page->chatList());
    ASSERT_NE(blocked, nullptr);
    ASSERT_NE(chat, nullptr);

    const auto names = [](ExcludedAppList *list) {
        QStringList shown;
        for (const QString &identifier : list->shownIdentifiers())
            shown.append(list->shownName(identifier));
        return shown;
    };
    struct ListCase {
        const char *name;
        ExcludedAppList *list;
        QStringList expected;
    };
    // An application installed here may go by its own entry's name; these others by theirs.
    const ListCase lists[] = {
        { "never in these apps",
          blocked,
          { u"KWalletManager"_s, u"Proton Pass"_s, u"Ptyxis"_s, u"WezTerm"_s, u"Warp"_s } },
        { "apps where Return sends", chat, { u"Zulip"_s, u"Ferdium"_s, u"WasIstLos"_s } },
    };
    for (const ListCase &c : lists) {
        SCOPED_TRACE(c.name);
        const QStringList shown = names(c.list);
        for (const QString &name : c.expected)
            EXPECT_EQ(shown.count(name), 1) << name.toStdString();
        for (const QString &name : shown) {
            EXPECT_EQ(shown.count(name), 1) << "one row per application: " << name.toStdString();
            EXPECT_FALSE(name.contains(u"com.apple"_s)) << name.toStdString();
            EXPECT_FALSE(name.contains(u'.') && !name.contains(u' ') && name != u"Rocket.Chat"_s)
                << "a raw identifier: " << name.toStdString();
        }
    }

    // Remove on the one KWalletManager row takes the application away under both its ids.
    TextButton *remove = blocked->removeButton(u"org.kde.kwalletmanager5"_s);
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton, {}, remove->rect().center());
    const QSet<QString> stored = app->models->commands.settings().scope.blocked;
    EXPECT_FALSE(stored.contains(u"org.kde.kwalletmanager5"_s));
    EXPECT_FALSE(stored.contains(u"org.kde.kwalletmanager"_s));
    EXPECT_FALSE(names(blocked).contains(u"KWalletManager"_s));

    // The dictations kept as notes leave out each password manager once too.
    QWidget *back = room->frame()->header()->backLink();
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    processPendingEvents();
    auto *history = openPage<HistorySettingsPage>(SettingsPage::history);
    ASSERT_NE(history, nullptr);
    auto *exclusions = qobject_cast<ExcludedAppList *>(history->exclusions());
    ASSERT_NE(exclusions, nullptr);
    const QStringList excluded = names(exclusions);
    for (const QString &name : { u"KWalletManager"_s, u"Proton Pass"_s, u"KeePassXC"_s })
        EXPECT_EQ(excluded.count(name), 1) << name.toStdString();
}

// A fresh profile reads voice edit from the first-run keys, right Ctrl: pinning push to talk on
// the same key moves voice edit off it for the run, and the keys page tells where it went.
TEST_F(PagesFollow, AKeyPinnedFromTheEnvironmentTakesItsKeyFromVoiceEdit)
{
    std::unique_ptr<WiredWindow> app = open(
        Environment(QHash<QString, QString> { { u"QUILLORA_PTT_KEY"_s, u"right-control"_s } }));
    const KeyRef rightControl = KeyRef::modifier(Modifier::control, KeySide::right);
    const BindingSet bindings = app->models->shortcuts.bindings();
    EXPECT_EQ(bindings[ShortcutAction::pushToTalk].keys(), KeySet { rightControl });
    EXPECT_FALSE(bindings[ShortcutAction::voiceEdit].keys().count(rightControl))
        << "voice edit would start along with push to talk";

    auto *keys = openPage<KeysSettingsPage>(SettingsPage::keys);
    ASSERT_NE(keys, nullptr);
    QStringList said;
    for (const KeyNotice &notice : keys->notices())
        said.append(notice.text);
    EXPECT_TRUE(said.filter(u"QUILLORA_PTT_KEY"_s).size() == 1)
        << said.join(u" | "_s).toStdString();
    EXPECT_EQ(said.filter(u"Voice edit"_s).size(), 1) << said.join(u" | "_s).toStdString();
}
