/*
 * Covers the voice command settings from the file on disk up to the decision whether commands may
 * run. The store tests write JSON by hand or through save, then load it again to check defaults,
 * per-key fallbacks, translated application identifiers and failures. The policy tests feed
 * settings and an application identifier to CommandPolicy::decide and check the reason text of
 * each outcome. The preferences tests put CommandPreferences on top of the same store and watch
 * its signals, its saved file and its write error.
 */
#include "Base/Json.h"
#include "Commands/CommandPreferences.h"
#include "Commands/CommandSettings.h"
#include "support/Files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// Gives each test its own temporary folder, removed with the fixture. The settings directory is a
// subfolder that the fixture itself does not create, which lets tests place a plain file at that
// path to make saving fail.
class CommandSettingsStoreTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on with an unusable
    // folder path.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString directory() const { return folder.path() + u"/Quillora"_s; }
    // Builds a new store on each call, so a load after a save has to get its values from the file
    // and not from the object that saved them.
    CommandSettingsStore store() const { return CommandSettingsStore(directory()); }
    QString filePath() const { return store().filePath(); }

    QTemporaryDir folder;
};

// With nothing stored, load must return the full defaults without failing. The lists are checked
// by literal identifiers as well, so that an accidental edit to the default sets is noticed.
TEST_F(CommandSettingsStoreTest, NoFileGivesTheDefaults)
{
    const CommandSettings settings = store().load();
    EXPECT_FALSE(settings.isEnabled);
    EXPECT_EQ(settings.scope.blocked, CommandPolicy::defaultBlockedBundleIDs());
    // The terminals and password managers of Linux desktops by the identifiers their windows
    // are known by here, and nothing another desktop calls them.
    for (const QString &blocked :
         { u"dev.warp.Warp"_s, u"hyper"_s, u"kitty"_s, u"org.wezfurlong.wezterm"_s,
           u"org.keepassxc.KeePassXC"_s, u"1password"_s, u"org.gnome.Terminal"_s,
           u"org.kde.konsole"_s, u"xterm"_s, u"Alacritty"_s, u"foot"_s, u"com.gexperts.Tilix"_s,
           u"xfce4-terminal"_s, u"terminator"_s }) {
        EXPECT_TRUE(settings.scope.blocked.contains(blocked)) << blocked.toStdString();
    }
    // Identifiers are compared as exact strings, so the same terminal can have one spelling that
    // belongs here and one that doesn't: "kitty" is in the set, "net.kovidgoyal.kitty" is not.
    for (const QString &elsewhere :
         { u"com.apple.Terminal"_s, u"com.googlecode.iterm2"_s, u"dev.warp.Warp-Stable"_s,
           u"co.zeit.hyper"_s, u"net.kovidgoyal.kitty"_s, u"com.github.wez.wezterm"_s,
           u"org.alacritty"_s }) {
        EXPECT_FALSE(settings.scope.blocked.contains(elsewhere)) << elsewhere.toStdString();
    }
    EXPECT_FALSE(settings.scope.blocked.contains(u"com.apple.keychainaccess"_s));
    EXPECT_FALSE(settings.scope.blocked.contains(u"org.xfce.mousepad"_s))
        << "an editor is an ordinary application";
    // Chat applications by the desktop ids their windows are known by on Linux: the flatpak's and
    // the distribution package's where they differ, and nothing another desktop calls them.
    for (const QString &chat :
         { u"com.slack.Slack"_s, u"slack"_s, u"com.discordapp.Discord"_s, u"discord"_s,
           u"org.signal.Signal"_s, u"signal-desktop"_s, u"org.telegram.desktop"_s,
           u"im.riot.Riot"_s, u"element-desktop"_s, u"org.zulip.Zulip"_s,
           u"com.mattermost.Desktop"_s, u"teams-for-linux"_s, u"whatsapp-for-linux"_s }) {
        EXPECT_TRUE(settings.chatAppBundleIDs.contains(chat)) << chat.toStdString();
    }
    for (const QString &elsewhere :
         { u"com.tinyspeck.slackmacgap"_s, u"com.hnc.Discord"_s, u"com.apple.MobileSMS"_s,
           u"ru.keepcoder.Telegram"_s, u"com.tdesktop.Telegram"_s,
           u"org.whispersystems.signal-desktop"_s, u"com.microsoft.teams2"_s,
           u"net.whatsapp.WhatsApp"_s }) {
        EXPECT_FALSE(settings.chatAppBundleIDs.contains(elsewhere)) << elsewhere.toStdString();
    }
    EXPECT_EQ(settings.vocabulary, CommandVocabulary::defaultVocabulary());
    EXPECT_TRUE(settings.requiresMinimumContext);
    // The default lies inside the range from 0 to 2 that loading enforces on stored values.
    EXPECT_DOUBLE_EQ(settings.settleDelay, 0.08);
    EXPECT_EQ(settings, CommandSettings::defaults());
}

// Bad values have two outcomes. A settleDelay or chatAppBundleIDs of the wrong type gives up the
// whole file, so a valid "isEnabled": true beside it is lost too. A bad scope or vocabulary falls
// back alone and its neighbours are still read. A delay of the right type but out of range is
// clamped: 5 becomes 2 and -1 becomes 0.
TEST_F(CommandSettingsStoreTest, EachKeyFallsBackByItsOwnRule)
{
    struct Case {
        const char *name;
        const char *json;
        std::function<void(CommandSettings &)> expectedChange; // applied to the defaults
    };
    const std::vector<Case> cases = {
        { "onlyEnabled", R"({"isEnabled": true})", [](CommandSettings &s) { s.isEnabled = true; } },
        { "delayAboveTwo", R"({"settleDelay": 5})", [](CommandSettings &s) { s.settleDelay = 2; } },
        { "delayNegative", R"({"settleDelay": -1})",
          [](CommandSettings &s) { s.settleDelay = 0; } },
        { "delayAsString", R"({"isEnabled": true, "settleDelay": "0.5"})",
          [](CommandSettings &) {} },
        { "enabledAsNumber", R"({"isEnabled": 1})", [](CommandSettings &) {} },
        { "chatNotStrings", R"({"isEnabled": true, "chatAppBundleIDs": [1]})",
          [](CommandSettings &) {} },
        { "scopeWithoutBlocked",
          R"({"isEnabled": true, "scope": {}, "requiresMinimumContext": false})",
          [](CommandSettings &s) {
              // A scope object without "blocked" keeps the default scope, while the keys on either
              // side of it still take effect.
              s.isEnabled = true;
              s.requiresMinimumContext = false;
          } },
        { "scopeNotObject", R"({"isEnabled": true, "scope": [1]})",
          [](CommandSettings &s) { s.isEnabled = true; } },
        { "emptySetsMeanEmpty", R"({"scope": {"blocked": []}, "chatAppBundleIDs": []})",
          [](CommandSettings &s) {
              // An empty list that is present is a choice and blocks nothing, unlike a missing or
              // null scope, which means the defaults. Confusing the two would bring back blocks
              // the user had removed.
              s.scope = CommandScope::everywhere();
              s.chatAppBundleIDs.clear();
          } },
        { "duplicatesCollapse", R"({"chatAppBundleIDs": ["a", "a", "b"], "scope": null})",
          [](CommandSettings &s) {
              // The list is read into a set, so the second "a" disappears. The null scope beside
              // it counts as absent and leaves the default scope in place.
              s.chatAppBundleIDs = { u"a"_s, u"b"_s };
          } },
        { "vocabularyNotObject", R"({"isEnabled": true, "vocabulary": 3})",
          [](CommandSettings &s) { s.isEnabled = true; } },
        { "vocabularyEntriesNotArray", R"({"isEnabled": true, "vocabulary": {"entries": "x"}})",
          [](CommandSettings &s) { s.isEnabled = true; } },
        { "vocabularyBadRow",
          R"({"vocabulary": {"entries": [{"phrase": "go"}, {"phrase": "go go", "command": "tab", "isEnabled": true}]}})",
          [](CommandSettings &s) {
              // The first row has neither a command nor an isEnabled flag and is dropped by
              // itself. The second is complete, so the vocabulary becomes that single entry
              // instead of the defaults.
              s.vocabulary = CommandVocabulary { { { u"go go"_s, VoiceCommand::tab, true } } };
          } },
        { "notAnObject", R"([1, 2])", [](CommandSettings &) {} },
        { "notJson", "{isEnabled: true", [](CommandSettings &) {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tests::writeFile(filePath(), c.json);
        // Starts from fresh defaults on each pass, since the cases share one file path and each
        // describes just its own difference.
        CommandSettings expected = CommandSettings::defaults();
        c.expectedChange(expected);
        EXPECT_EQ(store().load(), expected);
        // Loading never rewrites the file.
        EXPECT_EQ(Tests::readFile(filePath()), QByteArray(c.json));
    }
}

// Five stored identifiers become eight. Slack, Telegram and Signal each turn into two, because
// their packages use different desktop ids, and the other two pass through unchanged.
TEST_F(CommandSettingsStoreTest, AStoredChatListReadsAsTheApplicationsItMeant)
{
    // A list an earlier version wrote: another desktop's identifiers become the desktop ids of
    // the same applications; one the user added and one with no counterpart stay as stored.
    Tests::writeFile(filePath(),
                     R"({"chatAppBundleIDs": ["com.tinyspeck.slackmacgap", "com.tdesktop.Telegram",
                 "org.whispersystems.signal-desktop", "com.apple.MobileSMS", "org.example.Chat"]})");
    const CommandSettings settings = store().load();
    EXPECT_EQ(settings.chatAppBundleIDs,
              (QSet<QString> { u"com.slack.Slack"_s, u"slack"_s, u"org.telegram.desktop"_s,
                               u"telegramdesktop"_s, u"org.signal.Signal"_s, u"signal-desktop"_s,
                               u"com.apple.MobileSMS"_s, u"org.example.Chat"_s }));
    EXPECT_TRUE(settings.treatsReturnAsSend(u"com.slack.Slack"_s));
    EXPECT_FALSE(settings.treatsReturnAsSend(u"com.discordapp.Discord"_s))
        << "a stored list is the user's: defaults it left out stay out";

    // The list saved again holds only the identifiers read.
    store().save(settings);
    // The saved list goes through the translation a second time here. Equality shows that
    // identifiers already translated are left alone, so repeated loading and saving doesn't make
    // the list grow.
    EXPECT_EQ(store().load().chatAppBundleIDs, settings.chatAppBundleIDs);
}

TEST_F(CommandSettingsStoreTest, AStoredBlockedListReadsAsTheTerminalsItMeant)
{
    // Another desktop's terminals become this desktop's: its system terminal the desktops' own,
    // a terminal of both the same terminal by its desktop id here. One the user added stays.
    Tests::writeFile(filePath(),
                     R"({"scope": {"blocked": ["com.apple.Terminal", "net.kovidgoyal.kitty",
                 "com.github.wez.wezterm", "org.alacritty", "co.zeit.hyper",
                 "dev.warp.Warp-Stable", "org.example.Shell"]}})");
    // Checked by membership and not as a whole set, because one stored system terminal stands for
    // several terminals here, while the others each have a direct counterpart.
    const QSet<QString> blocked = store().load().scope.blocked;
    for (const QString &meant :
         { u"org.gnome.Terminal"_s, u"org.gnome.Console"_s, u"org.kde.konsole"_s,
           u"xfce4-terminal"_s, u"xterm"_s, u"kitty"_s, u"org.wezfurlong.wezterm"_s, u"Alacritty"_s,
           u"hyper"_s, u"dev.warp.Warp"_s, u"org.example.Shell"_s }) {
        EXPECT_TRUE(blocked.contains(meant)) << meant.toStdString();
    }
    // The old identifiers are replaced, not kept beside the new ones.
    EXPECT_FALSE(blocked.contains(u"com.apple.Terminal"_s));
    EXPECT_FALSE(blocked.contains(u"net.kovidgoyal.kitty"_s));
    EXPECT_FALSE(blocked.contains(u"foot"_s)) << "a stored list is the user's";
}

TEST_F(CommandSettingsStoreTest, SaveThenLoadGivesTheSameSettingsWithSortedKeys)
{
    // Each field gets a value that differs from its default, so a key lost in saving or loading
    // shows up as a difference instead of being hidden by the fallback. The delay 0.25 is exact in
    // binary, so comparing it after the round trip is reliable.
    CommandSettings settings;
    settings.isEnabled = true;
    settings.scope = CommandScope::everywhereExcept({ u"com.example.b"_s, u"com.example.a"_s });
    settings.chatAppBundleIDs = { u"chat.one"_s };
    settings.vocabulary = CommandVocabulary { { { u"ship it"_s, VoiceCommand::submit, true },
                                                { u"nope"_s, VoiceCommand::scratch, false } } };
    settings.requiresMinimumContext = false;
    settings.settleDelay = 0.25;
    store().save(settings);
    EXPECT_EQ(store().load(), settings);

    const QJsonObject json = Json::parseObject(Tests::readFile(filePath()));
    EXPECT_EQ(json.keys(),
              (QStringList { u"chatAppBundleIDs"_s, u"isEnabled"_s, u"requiresMinimumContext"_s,
                             u"scope"_s, u"settleDelay"_s, u"vocabulary"_s }));
    // QJsonObject::keys() returns sorted keys whatever the file looks like, so the order in the
    // file itself has to be checked by positions in the raw bytes.
    const QByteArray text = Tests::readFile(filePath());
    EXPECT_LT(text.indexOf("\"chatAppBundleIDs\""), text.indexOf("\"isEnabled\""));
    EXPECT_LT(text.indexOf("\"settleDelay\""), text.indexOf("\"vocabulary\""));
}

// Saving over content that can't be decoded would destroy what the user may have edited by hand.
// The old bytes therefore end up unchanged under the same name with ".unreadable" added, and the
// settings file is then written anew.
TEST_F(CommandSettingsStoreTest, SaveKeepsAnUndecodableFileAside)
{
    Tests::writeFile(filePath(), "{ not json");
    store().save(CommandSettings::defaults());
    QFile aside(store().filePath() + u".unreadable"_s);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));
    EXPECT_EQ(store().load(), CommandSettings::defaults());
}

// A file of zero bytes holds nothing worth keeping, so it is treated like a missing file and
// simply overwritten.
TEST_F(CommandSettingsStoreTest, EmptyFileGivesTheDefaultsAndIsNotKeptAside)
{
    Tests::writeFile(filePath(), QByteArray());
    EXPECT_EQ(store().load(), CommandSettings::defaults());
    // Differs from the defaults on purpose: the last load would otherwise succeed even if nothing
    // had been written.
    CommandSettings changed = CommandSettings::defaults();
    changed.isEnabled = true;
    store().save(changed);
    EXPECT_FALSE(QFile::exists(store().filePath() + u".unreadable"_s));
    EXPECT_EQ(store().load(), changed);
}

// A plain file that already has the folder's name makes creating the folder impossible. The store
// must throw then, since CommandPreferences has to learn of the failure to report it.
TEST_F(CommandSettingsStoreTest, SaveFailsWhenTheFolderCannotBeMade)
{
    QFile blocker(folder.path() + u"/Quillora"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    EXPECT_THROW(store().save(CommandSettings::defaults()), Error);
}

// The rules apply in a fixed order: switched off, unknown application, own window, blocked
// application, and otherwise run. A reason further down shows just when those above it do not
// apply.
TEST(CommandPolicy, FirstApplicableRuleDecides)
{
    // Default construction already brings the default blocked and chat lists, which the terminal
    // and chat checks below rely on; the enabled flag is the one thing changed.
    CommandSettings on;
    on.isEnabled = true;
    const CommandSettings off;
    struct Case {
        const char *name;
        // Points at the locals on and off above, which must outlive the table.
        const CommandSettings *settings;
        std::optional<QString> bundleID;
        CommandDecision expected;
    };
    // The first two rows fix the precedence: with commands off, neither a missing application nor
    // a blocked terminal changes the reason given.
    const std::vector<Case> cases = {
        { "offWithoutApp", &off, std::nullopt, CommandDecision::skippedDisabled() },
        { "offInTerminal", &off, u"org.gnome.Terminal"_s, CommandDecision::skippedDisabled() },
        { "unknownApp", &on, std::nullopt, CommandDecision::skippedUnknownApp() },
        { "ownWindow", &on, u"dev.brackwater.quillora"_s, CommandDecision::skippedOwnWindow() },
        { "terminal", &on, u"org.gnome.Terminal"_s,
          CommandDecision::skippedAppNotAllowed(u"org.gnome.Terminal"_s) },
        { "chatRuns", &on, u"com.slack.Slack"_s, CommandDecision::run() },
        { "editorRuns", &on, u"com.example.editor"_s, CommandDecision::run() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandPolicy::decide(*c.settings, c.bundleID), c.expected);
    }
    // An identifier counts as a chat when it is in the stored set. Without an application the
    // answer is false, so Return is treated as in an ordinary window.
    EXPECT_TRUE(on.treatsReturnAsSend(u"com.slack.Slack"_s));
    EXPECT_TRUE(on.treatsReturnAsSend(u"signal-desktop"_s));
    EXPECT_FALSE(on.treatsReturnAsSend(std::nullopt));
    EXPECT_FALSE(on.treatsReturnAsSend(u"com.apple.Terminal"_s));
}

// A blocked decision carries the identifier, so its message can fall back to it when no display
// name is known: "Terminal" if given, otherwise "com.apple.Terminal". The other skip reasons are
// fixed sentences, and run has no reason even when a name is passed.
TEST(CommandDecision, ReasonsNameTheApplicationOrItsIdentifier)
{
    const auto blocked = CommandDecision::skippedAppNotAllowed(u"com.apple.Terminal"_s);
    EXPECT_EQ(blocked.reason(u"Terminal"_s), u"Voice commands are not enabled for Terminal."_s);
    EXPECT_EQ(blocked.reason(std::nullopt),
              u"Voice commands are not enabled for com.apple.Terminal."_s);
    EXPECT_EQ(CommandDecision::run().reason(u"X"_s), std::nullopt);
    EXPECT_EQ(CommandDecision::skippedDisabled().reason(std::nullopt),
              u"Voice commands are turned off in Settings."_s);
    EXPECT_EQ(CommandDecision::skippedUnknownApp().reason(std::nullopt),
              u"Voice commands need to know which app is in front."_s);
    EXPECT_EQ(CommandDecision::skippedOwnWindow().reason(std::nullopt),
              u"Voice commands don't run inside Quillora's own window."_s);
}

// Reuses the folder and store helpers while giving these tests a suite name of their own.
class CommandPreferencesTest : public CommandSettingsStoreTest { };

// Setting an equal value does nothing at all. The missing file also shows that constructing the
// preferences doesn't write the defaults to disk.
TEST_F(CommandPreferencesTest, EqualValueNeitherNotifiesNorWrites)
{
    CommandPreferences preferences(store());
    QSignalSpy changed(&preferences, &CommandPreferences::settingsChanged);
    preferences.setSettings(CommandSettings::defaults());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(store().filePath()));
}

TEST_F(CommandPreferencesTest, ChangeNotifiesAndSavesAtOnce)
{
    CommandPreferences preferences(store());
    QSignalSpy changed(&preferences, &CommandPreferences::settingsChanged);
    CommandSettings settings = preferences.settings();
    settings.isEnabled = true;
    preferences.setSettings(settings);
    EXPECT_EQ(changed.count(), 1);
    // Read through a new store straight after the call, which shows that the save is finished
    // before setSettings returns and is not put off to a timer.
    EXPECT_EQ(store().load(), settings);
    EXPECT_EQ(preferences.lastWriteError(), std::nullopt);
}

// A failed write must not undo the user's choice: the new value stays in force in memory and the
// error stays readable until a later save succeeds.
TEST_F(CommandPreferencesTest, FailedSaveKeepsTheValueAndReportsUntilASaveWorks)
{
    CommandPreferences preferences(store());
    QSignalSpy errors(&preferences, &CommandPreferences::lastWriteErrorChanged);
    // A plain file in place of the settings folder makes the next save fail.
    QFile blocker(directory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    CommandSettings settings = preferences.settings();
    settings.settleDelay = 1.5;
    preferences.setSettings(settings);
    EXPECT_EQ(preferences.settings(), settings);
    ASSERT_TRUE(preferences.lastWriteError().has_value());
    EXPECT_FALSE(preferences.lastWriteError()->isEmpty());
    EXPECT_EQ(errors.count(), 1);

    // Clears the way so the folder can be made, then changes another field. The change is needed,
    // because an equal value would be ignored and no second save would be tried.
    ASSERT_TRUE(QFile::remove(directory()));
    settings.isEnabled = true;
    preferences.setSettings(settings);
    EXPECT_EQ(preferences.lastWriteError(), std::nullopt);
    // The signal reports both the appearance of the error and its clearing, one emission each.
    EXPECT_EQ(errors.count(), 2);
    // The file now holds the delay from the failed attempt as well as the new flag, because the
    // later save writes the complete settings.
    EXPECT_EQ(store().load(), settings);
}

} // namespace
