/*
 * Checks the note settings from the stored JSON up to the live preferences. Decoding turns JSON
 * into settings, the store loads and saves them as a file, and NotesPreferences keeps the current
 * value, writes changes through its store and signals them. CapturePolicy reads the same settings
 * to decide whether a dictation becomes a note. Much of the checking concerns bad input and failed
 * writes: what falls back, what throws, and what must survive on disk or in memory.
 */
#include "Notes/NotesPreferences.h"
#include "Notes/NotesSettings.h"

#include "Base/Json.h"
#include "Base/PasswordManagers.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Kind = NoteCaptureDecision::Kind;

// Takes the route of parsing and then fromJson, so a wrong type inside a well-formed object
// surfaces as the DecodeError the tests expect.
NotesSettings decoded(const char *json)
{
    return NotesSettings::fromJson(Json::parseObject(QByteArray(json)));
}

using Quillora::Tests::writeFile;

} // namespace

TEST(CapturePolicy, Decisions)
{
    NotesSettings on = NotesSettings::defaultSettings();
    NotesSettings off = on;
    off.capturesEveryDictation = false;
    NotesSettings ownExcluded = on;
    ownExcluded.excludedBundleIDs.insert(CapturePolicy::ownBundleID);
    const auto own = std::optional<QString>(CapturePolicy::ownBundleID);
    const auto keepass = std::optional<QString>(QStringLiteral("org.keepassxc.KeePassXC"));

    // The order of the rules shows in these cases. A secure field wins over everything, even the
    // own application; the own application then wins over both the switch and the exclusion list.
    EXPECT_EQ(CapturePolicy::decide(on, own, true).kind, Kind::skippedSecureField);
    EXPECT_EQ(CapturePolicy::decide(off, own, false).kind, Kind::capture);
    EXPECT_EQ(CapturePolicy::decide(ownExcluded, own, false).kind, Kind::capture);
    // With no known application the exclusion list cannot apply, so the switch alone decides.
    EXPECT_EQ(CapturePolicy::decide(on, std::nullopt, false).kind, Kind::capture);
    EXPECT_EQ(CapturePolicy::decide(off, std::nullopt, false).kind, Kind::skippedCaptureOff);
    // This application is excluded as well, but the switch is looked at first and gives the
    // reason.
    EXPECT_EQ(CapturePolicy::decide(off, keepass, false).kind, Kind::skippedCaptureOff);
    // The decision carries the identifier along, which reason() needs later for its text.
    EXPECT_EQ(CapturePolicy::decide(on, keepass, false),
              (NoteCaptureDecision { Kind::skippedExcludedApp, *keepass }));
    // Identifiers are compared case-sensitively, so the lower-case spelling is not excluded.
    EXPECT_EQ(CapturePolicy::decide(on, QStringLiteral("org.keepassxc.keepassxc"), false).kind,
              Kind::capture);

    const NoteCaptureDecision excluded { Kind::skippedExcludedApp, *keepass };
    // Without a display name the text falls back to the identifier held in the decision.
    EXPECT_EQ(excluded.reason(std::nullopt),
              QStringLiteral("org.keepassxc.KeePassXC is on the excluded list in Settings."));
    EXPECT_EQ(excluded.reason(QStringLiteral("KeePassXC")),
              QStringLiteral("KeePassXC is on the excluded list in Settings."));
    // A default decision has nothing to explain, so it gives no reason.
    EXPECT_EQ(NoteCaptureDecision {}.reason(std::nullopt), std::nullopt);
}

// The password managers a Linux user has are excluded by their desktop ids; a list an earlier
// version stored with another desktop's identifiers reads as the applications it meant.
TEST(NotesSettings, PasswordManagersAreExcludedByTheirLinuxIdentifiers)
{
    const QSet<QString> &defaults = CapturePolicy::defaultExclusions();
    for (const QString &identifier :
         { u"org.keepassxc.KeePassXC"_s, u"org.gnome.seahorse.Application"_s,
           u"org.kde.kwalletmanager5"_s, u"com.bitwarden.desktop"_s, u"1password"_s, u"enpass"_s,
           u"proton-pass"_s })
        EXPECT_TRUE(defaults.contains(identifier)) << identifier.toStdString();
    // Each default must have a known name and none may be an Apple identifier, so an entry added
    // to the defaults needs a name as well.
    for (const QString &identifier : defaults) {
        EXPECT_FALSE(identifier.startsWith(u"com.apple."_s)) << identifier.toStdString();
        EXPECT_TRUE(PasswordManagers::nameOf(identifier)) << identifier.toStdString();
    }
    EXPECT_EQ(PasswordManagers::nameOf(u"org.keepassxc.KeePassXC"_s), u"KeePassXC"_s);

    // Four stored identifiers become six: the first stands for the Seahorse entry and both KWallet
    // ones, the next two for one each, and the unknown org.example.Diary is kept as it is.
    const QSet<QString> earlier
        = decoded(
              R"({"excludedBundleIDs": ["com.apple.keychainaccess", "com.agilebits.onepassword7",
                                  "in.sinew.Enpass-Desktop", "org.example.Diary"]})")
              .excludedBundleIDs;
    EXPECT_EQ(earlier,
              (QSet<QString> { u"org.gnome.seahorse.Application"_s, u"org.kde.kwalletmanager5"_s,
                               u"org.kde.kwalletmanager"_s, u"1password"_s, u"enpass"_s,
                               u"org.example.Diary"_s }));
}

TEST(NotesSettings, DecodingToleratesPerKeyAsTheFileFormatSays)
{
    const NotesSettings defaults = NotesSettings::defaultSettings();
    NotesSettings expected = defaults;
    expected.formatsAsYouType = false;
    // stylesMarkdown is read as a stand-by for formatsAsYouType: false turns formatting off when
    // the newer key is absent, but the line below shows formatsAsYouType winning when both are
    // there.
    EXPECT_EQ(decoded(R"({"stylesMarkdown": false})"), expected);
    EXPECT_TRUE(decoded(R"({"formatsAsYouType": true, "stylesMarkdown": false})").formatsAsYouType);

    // An unknown choice falls back to its default without spoiling its neighbours:
    // playsDictationCues in the same object is still read as false.
    NotesSettings fallbacks
        = decoded(R"({"retention": "days7", "cueLoudness": "loud", "playsDictationCues": false})");
    EXPECT_EQ(fallbacks.retention, RetentionPolicy::keepForever);
    EXPECT_EQ(fallbacks.cueLoudness, CueLoudness::normal);
    EXPECT_FALSE(fallbacks.playsDictationCues);
    // For these two keys even a number in place of the text falls back and does not throw.
    EXPECT_EQ(decoded(R"({"retention": 30, "cueLoudness": 2})").retention,
              RetentionPolicy::keepForever);
    // An empty list is a choice to exclude nothing and stays empty; null counts as no choice and
    // brings the defaults back.
    EXPECT_TRUE(decoded(R"({"excludedBundleIDs": []})").excludedBundleIDs.isEmpty());
    EXPECT_EQ(decoded(R"({"excludedBundleIDs": null})").excludedBundleIDs,
              CapturePolicy::defaultExclusions());

    // These keys are strict: a value of the wrong type rejects the whole object. The rootBookmark
    // case is a string, so there the content itself is refused.
    for (const char *bad :
         { R"({"capturesEveryDictation": "yes"})", R"({"excludedBundleIDs": [1]})",
           R"({"rootBookmark": "***"})", R"({"rootPath": 4})", R"({"microphoneUID": false})",
           R"({"stylesMarkdown": 1})" }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(decoded(bad), Json::DecodeError);
    }
}

TEST(NotesSettingsStore, SavesSortedAndLoadsBackAndKeepsAnUnreadableFileAside)
{
    QTemporaryDir dir;
    // Neither folder level exists yet, so loading must manage without a file and saving has to
    // create the path.
    NotesSettingsStore store(dir.filePath(QStringLiteral("missing/Quillora")));
    EXPECT_EQ(store.load(), NotesSettings::defaultSettings());

    NotesSettings settings = NotesSettings::defaultSettings();
    settings.rootBookmark = QByteArray("/home/u/My Notes");
    settings.rootPath = QStringLiteral("/home/u/My Notes");
    settings.microphoneUID = QStringLiteral("alsa:usb");
    settings.cueLoudness = CueLoudness::faint;
    settings.retention = RetentionPolicy::days90;
    store.save(settings);
    EXPECT_EQ(store.load(), settings);
    QFile file(store.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Keys are written in alphabetical order, checked on two pairs by position. The older
    // stylesMarkdown key is read but not written back.
    EXPECT_LT(bytes.indexOf("capturesEveryDictation"), bytes.indexOf("cueLoudness"));
    EXPECT_LT(bytes.indexOf("microphoneUID"), bytes.indexOf("rootPath"));
    EXPECT_FALSE(bytes.contains("stylesMarkdown"));

    // Valid JSON that fails to decode, because of the "yes". The path in it serves as a mark to
    // find the old content by.
    writeFile(store.filePath(), R"({"capturesEveryDictation": "yes", "rootPath": "/kept"})");
    // A fresh store on the same folder, so nothing remembered by the first can help. Loading gives
    // defaults, and the save that follows must not cost the user the old file, which has to be
    // found beside it.
    NotesSettingsStore again(store.directory());
    EXPECT_EQ(again.load(), NotesSettings::defaultSettings());
    again.save(NotesSettings::defaultSettings());
    QFile aside(store.filePath() + QStringLiteral(".unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_TRUE(aside.readAll().contains("/kept"));
}

TEST(NotesPreferences, SavesRealChangesAndRemembersTheLastFailure)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    NotesPreferences preferences(NotesSettingsStore(dir.filePath(QStringLiteral("data"))), home);
    QSignalSpy settingsSpy(&preferences, &NotesPreferences::settingsChanged);
    QSignalSpy errorSpy(&preferences, &NotesPreferences::lastWriteErrorChanged);

    // Setting an equal value is no change: it neither signals nor creates the file.
    preferences.setSettings(NotesSettings::defaultSettings());
    EXPECT_EQ(settingsSpy.count(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("data/notes.json"))));

    NotesSettings changed = preferences.settings();
    changed.formatsAsYouType = false;
    preferences.setSettings(changed);
    EXPECT_EQ(settingsSpy.count(), 1);
    // Read through a separate store, which shows that the change reached the disk and not just
    // memory.
    EXPECT_EQ(NotesSettingsStore(dir.filePath(QStringLiteral("data"))).load(), changed);

    // The data folder becomes a file: saves fail, the value stays in memory, one notification.
    QDir(dir.filePath(QStringLiteral("data"))).removeRecursively();
    // With a plain file at that path the store cannot create its folder, which makes the saves
    // below fail, for root as well.
    writeFile(dir.filePath(QStringLiteral("data")), "not a folder");
    changed.playsDictationCues = false;
    preferences.setSettings(changed);
    changed.cueLoudness = CueLoudness::soft;
    preferences.setSettings(changed);
    EXPECT_EQ(preferences.settings(), changed);
    EXPECT_TRUE(preferences.lastWriteError());
    // Two saves failed but the error was announced once, since the second failure changed nothing
    // about it.
    EXPECT_EQ(errorSpy.count(), 1);

    // A folder change that cannot be recorded is refused.
    const QString before = preferences.root();
    EXPECT_EQ(before, NotesFolder::defaultRoot(home));
    // Unlike setSettings, which keeps the new value in memory when saving fails, setRoot returns
    // false and leaves both root and settings as they were.
    EXPECT_FALSE(preferences.setRoot(dir.filePath(QStringLiteral("chosen"))));
    EXPECT_EQ(preferences.root(), before);
    EXPECT_EQ(preferences.settings().rootPath, std::nullopt);

    QFile::remove(dir.filePath(QStringLiteral("data")));
    // The trailing slash is dropped before the path is kept, so root() and rootPath agree on one
    // spelling.
    EXPECT_TRUE(preferences.setRoot(dir.filePath(QStringLiteral("chosen/"))));
    EXPECT_EQ(preferences.root(), dir.filePath(QStringLiteral("chosen")));
    EXPECT_EQ(preferences.settings().rootPath, dir.filePath(QStringLiteral("chosen")));
    EXPECT_EQ(preferences.lastWriteError(), std::nullopt);
    // One signal for the failure and one for its clearing; the refused setRoot in between added
    // none.
    EXPECT_EQ(errorSpy.count(), 2);
    NotesPreferences reloaded(NotesSettingsStore(dir.filePath(QStringLiteral("data"))), home);
    EXPECT_EQ(reloaded.root(), dir.filePath(QStringLiteral("chosen")));
}

TEST(NotesPreferences, FolderStatesFromTheDisk)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    NotesPreferences preferences(NotesSettingsStore(dir.filePath(QStringLiteral("data"))), home);
    // The home folder was never created, so the default root inside it is missing. The same object
    // reports ready once the folder exists, so the state is taken from the disk at each call.
    EXPECT_EQ(preferences.folderState(), NotesFolderState::missing);
    EXPECT_EQ(NotesFolderAccess::ensureDefaultFolderExists(home), NotesFolder::defaultRoot(home));
    EXPECT_EQ(preferences.folderState(), NotesFolderState::ready);

    writeFile(dir.filePath(QStringLiteral("plain")), "file");
    const NotesFolderFacts plain = NotesFolderAccess::facts(dir.filePath(QStringLiteral("plain")));
    EXPECT_TRUE(plain.exists);
    EXPECT_FALSE(plain.isDirectory);
    EXPECT_EQ(NotesFolder::state(plain), NotesFolderState::notAFolder);

    // Root may write regardless of permission bits, so the read-only case would not show for it.
    if (::geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("locked"));
        // Mode 0500 lets the owner list and enter the folder but not write to it, which is
        // readOnly and not permissionDenied.
        QDir().mkpath(locked);
        ::chmod(QFile::encodeName(locked).constData(), 0500);
        EXPECT_EQ(NotesFolder::state(NotesFolderAccess::facts(locked)), NotesFolderState::readOnly);
        ::chmod(QFile::encodeName(locked).constData(), 0700);
    }
    EXPECT_FALSE(
        NotesFolderAccess::volumeIsMounted(QStringLiteral("/media/nobody/NoSuchDisk/Notes")));
    // /media itself is not a place on a removable disk, so it counts as mounted, unlike a path
    // below a disk name that is absent.
    EXPECT_TRUE(NotesFolderAccess::volumeIsMounted(QStringLiteral("/media")));
    EXPECT_TRUE(NotesFolderAccess::volumeIsMounted(dir.path()));
}
