// Each JSON store of the data folder, used as the application may use it: a setter called before
// anything was loaded, or a load and then a save. A file the store cannot use is never written
// over; it is kept aside as "<name>.unreadable" with its bytes, and a secret's copy stays the
// owner's alone. A store that is a link to a file outside the data folder never writes there: the
// link is replaced by a file of the store's own (kept aside first when unusable).

#include "Commands/CommandSettings.h"
#include "Language/LanguageSettings.h"
#include "Language/SpokenLanguage.h"
#include "Notes/NotesSettings.h"
#include "Onboarding/OnboardingProgress.h"
#include "Pill/DockPlacement.h"
#include "Pill/Notices.h"
#include "Service/FileTokenStore.h"
#include "Spelling/Speller.h"
#include "Shortcuts/SeenKeyRegistry.h"
#include "Shortcuts/ShortcutBinding.h"
#include "Shortcuts/ShortcutStore.h"
#include "Style/StyleSettingsStore.h"
#include "StyleRoom/StylePreviewCacheStore.h"
#include "Usage/UsageLedger.h"
#include "Words/Snippet.h"
#include "Words/VocabularySync.h"
#include "Words/WordList.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

struct StoreCase {
    const char *name;
    QString fileName;
    // Makes a fresh store on the folder and saves something with it, loading first or not.
    std::function<void(const QString &folder, bool loadFirst)> save;
    bool secret = false;
};

QuilloraTokens someTokens()
{
    return { u"access"_s, u"refresh"_s, QDateTime::fromSecsSinceEpoch(2'000'000'000, Qt::UTC) };
}

std::vector<StoreCase> stores()
{
    return {
        { "style settings", StyleSettings::filename(),
          [](const QString &folder, bool loadFirst) {
              StyleSettingsStore store(folder);
              if (loadFirst)
                  store.load();
              store.save(StyleSettings::defaults());
          } },
        { "style previews", StylePreviewCache::filename(),
          [](const QString &folder, bool loadFirst) {
              StylePreviewCacheStore store(folder);
              if (loadFirst)
                  store.load(QDateTime::currentDateTimeUtc());
              store.save(StylePreviewCache());
          } },
        { "session tokens", u"session.json"_s,
          [](const QString &folder, bool loadFirst) {
              FileTokenStore store(folder);
              if (loadFirst)
                  store.load();
              store.save(someTokens());
          },
          true },
        { "onboarding progress", OnboardingProgress::fileName,
          [](const QString &folder, bool loadFirst) {
              OnboardingProgressFile store(folder);
              if (loadFirst)
                  store.load();
              store.save(OnboardingProgress());
          } },
        { "last-synced vocabulary", VocabularySyncStateStore::filename,
          [](const QString &folder, bool loadFirst) {
              VocabularySyncStateStore store(folder);
              if (loadFirst)
                  store.load();
              store.save(VocabularyWire());
          } },
        { "shortcut bindings", ShortcutStore::filename,
          [](const QString &folder, bool loadFirst) {
              ShortcutFileStore store(folder);
              if (loadFirst)
                  store.load();
              store.saveBindings(BindingSet::defaults());
          } },
        { "seen keys", SeenKeyRegistry::fileName,
          [](const QString &folder, bool loadFirst) {
              ShortcutFileStore store(folder);
              if (loadFirst)
                  store.load();
              store.saveSeenKeys(SeenKeyRegistry());
          } },
        { "notice budgets", NoticeBudgetStore::fileName,
          [](const QString &folder, bool) {
              NoticeBudgetStore(folder).shouldShow(u"voiceCommand"_s);
          } },
        { "dock placements", DockPlacementStore::fileName,
          [](const QString &folder, bool loadFirst) {
              DockPlacementStore store(folder);
              if (loadFirst)
                  store.load();
              store.save(DockLayout());
          } },
        { "notes settings", NotesSettings::filename,
          [](const QString &folder, bool loadFirst) {
              NotesSettingsStore store(folder);
              if (loadFirst)
                  store.load();
              store.save(NotesSettings::defaultSettings());
          } },
        { "voice commands", CommandSettings::filename,
          [](const QString &folder, bool loadFirst) {
              CommandSettingsStore store(folder);
              if (loadFirst)
                  store.load();
              store.save(CommandSettings::defaults());
          } },
        { "spoken languages", LanguageSettings::filename,
          [](const QString &folder, bool loadFirst) {
              LanguageStore store(folder);
              const SpokenLanguage english(u"en-US"_s);
              if (loadFirst)
                  store.load(english);
              store.save(LanguageSettings::defaults(english));
          } },
        { "snippets", SnippetStore::filename,
          [](const QString &folder, bool) { SnippetStore(folder).save({}); } },
        { "vocabulary", WordStore::filename,
          [](const QString &folder, bool) { WordStore(folder).save(WordList::empty()); } },
        { "usage", UsageLedger::filename(),
          [](const QString &folder, bool) {
              UsageLedger(folder + u"/usage.json"_s, LocalCalendar::current())
                  .record(3, 1.0, QDateTime::currentDateTimeUtc());
          } },
    };
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

mode_t modeOf(const QString &path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(StoreFiles, NoStoreWritesOverAFileItCannotUse)
{
    const QByteArray unusable[] = { "{\"not json", "42", "\"a string\"" };
    for (const StoreCase &store : stores()) {
        for (const bool loadFirst : { false, true }) {
            for (const QByteArray &bytes : unusable) {
                SCOPED_TRACE(std::string(store.name)
                             + (loadFirst ? ", loaded first" : ", saved first") + ", content "
                             + bytes.toStdString());
                QTemporaryDir folder;
                const QString path = folder.filePath(store.fileName);
                {
                    QFile file(path);
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                    file.write(bytes);
                }
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
                store.save(folder.path(), loadFirst);
                EXPECT_EQ(contentOf(path + u".unreadable"_s), bytes);
                EXPECT_NE(contentOf(path), bytes);
                if (store.secret) {
                    EXPECT_EQ(modeOf(path + u".unreadable"_s), mode_t(0600));
                }
            }
        }
    }
}

// A usable file is simply written over, and nothing is kept aside.
TEST(StoreFiles, AUsableFileIsNotKeptAside)
{
    for (const StoreCase &store : stores()) {
        SCOPED_TRACE(store.name);
        QTemporaryDir folder;
        store.save(folder.path(), true);
        const QString path = folder.filePath(store.fileName);
        ASSERT_TRUE(QFile::exists(path));
        store.save(folder.path(), false);
        store.save(folder.path(), true);
        EXPECT_FALSE(QFile::exists(path + u".unreadable"_s));
    }
}

namespace {

// What lies in a folder, the names and the bytes behind them.
QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    QMap<QString, QByteArray> found;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        found.insert(name, contentOf(folder + u'/' + name));
    return found;
}

} // namespace

// The user linked a store to a file elsewhere (a dotfiles folder, another disk): that file is
// read, but no store writes it, keeps it aside beside itself or leaves temporaries there; the
// link gives way to a file of the store's own, and an unusable one is kept aside as a link first.
TEST(StoreFiles, NoStoreWritesThroughALinkOutOfTheDataFolder)
{
    for (const StoreCase &store : stores()) {
        for (const bool loadFirst : { false, true }) {
            for (const bool usable : { true, false }) {
                SCOPED_TRACE(std::string(store.name)
                             + (loadFirst ? ", loaded first" : ", saved first")
                             + (usable ? ", usable" : ", unusable"));
                QTemporaryDir folder;
                QTemporaryDir elsewhere;
                const QString linked = elsewhere.filePath(store.fileName);
                if (usable) {
                    // What the store itself writes, with a little more that changes nothing.
                    store.save(elsewhere.path(), false);
                    QFile file(linked);
                    ASSERT_TRUE(file.open(QIODevice::Append));
                    file.write("\n\n");
                } else {
                    QFile file(linked);
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                    file.write("{\"not json");
                }
                const QMap<QString, QByteArray> before = contentsOf(elsewhere.path());
                const QString path = folder.filePath(store.fileName);
                ASSERT_TRUE(QFile::link(linked, path));
                store.save(folder.path(), loadFirst);
                EXPECT_EQ(contentsOf(elsewhere.path()), before);
                if (usable) {
                    EXPECT_FALSE(QFileInfo::exists(path + u".unreadable"_s));
                } else {
                    EXPECT_EQ(contentOf(path + u".unreadable"_s), before.value(store.fileName));
                    EXPECT_FALSE(QFileInfo(path).isSymLink());
                    EXPECT_NE(contentOf(path), before.value(store.fileName));
                }
                if (QFileInfo(path).isSymLink()) {
                    // Left as it was: only a store that wrote nothing may keep the link.
                    EXPECT_EQ(QFileInfo(path).symLinkTarget(), linked);
                } else if (store.secret) {
                    EXPECT_EQ(modeOf(path), mode_t(0600));
                }
            }
        }
    }
}

namespace {

struct ForgetCase {
    const char *name;
    QString fileName;
    std::function<void(const QString &folder)> forget;
};

std::vector<ForgetCase> forgettingStores()
{
    return {
        { "session tokens (signing out)", u"session.json"_s,
          [](const QString &folder) { FileTokenStore(folder).clear(); } },
        { "last-synced vocabulary", VocabularySyncStateStore::filename,
          [](const QString &folder) { VocabularySyncStateStore(folder).clear(); } },
        { "usage (cleared)", UsageLedger::filename(),
          [](const QString &folder) {
              UsageLedger(folder + u"/usage.json"_s, LocalCalendar::current()).clear();
          } },
    };
}

} // namespace

// Forgetting is a change like any save: an unusable file is kept aside rather than destroyed, and
// a link out of the data folder goes itself, the file it points to untouched.
TEST(StoreFiles, AStoreThatForgetsKeepsAnUnusableFileAsideAndLeavesLinkedFilesAlone)
{
    for (const ForgetCase &store : forgettingStores()) {
        SCOPED_TRACE(store.name);
        {
            QTemporaryDir folder;
            const QString path = folder.filePath(store.fileName);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("{\"not json");
            file.close();
            store.forget(folder.path());
            EXPECT_EQ(contentOf(path + u".unreadable"_s), QByteArray("{\"not json"));
        }
        {
            QTemporaryDir folder;
            QTemporaryDir elsewhere;
            const QString linked = elsewhere.filePath(store.fileName);
            QFile file(linked);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("{\"not json");
            file.close();
            ASSERT_TRUE(QFile::link(linked, folder.filePath(store.fileName)));
            store.forget(folder.path());
            EXPECT_EQ(contentOf(linked), QByteArray("{\"not json"));
            EXPECT_EQ(contentsOf(elsewhere.path()).keys(), QStringList { store.fileName });
        }
    }
}

namespace {

class NoDictionaries final : public SpellingDictionaries {
public:
    QString missingDictionary(const QString &) const override { return {}; }
    bool isCorrect(const QString &, QStringView) override { return true; }
    QStringList suggestions(const QString &, const QString &) override { return {}; }
};

} // namespace

// The personal spelling list is a store of the data folder too: one it cannot read is kept aside
// before the first added word is written, and a link out of the folder is not written through.
TEST(StoreFiles, ThePersonalSpellingListFollowsTheSameRule)
{
    NoDictionaries dictionaries;
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"spelling-dictionary.txt"_s);
        // Unreadable as a list: a folder where the file should be, holding a file.
        ASSERT_TRUE(QDir().mkpath(path));
        QFile inside(path + u"/words"_s);
        ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
        inside.write("kept");
        inside.close();
        Speller speller(dictionaries, path);
        EXPECT_TRUE(speller.add(u"Quillora"_s));
        EXPECT_EQ(contentOf(path + u".unreadable/words"_s), QByteArray("kept"));
        EXPECT_EQ(contentOf(path), QByteArray("Quillora\n"));
    }
    {
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QString linked = elsewhere.filePath(u"words.txt"_s);
        QFile file(linked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Brackwater\n");
        file.close();
        const QString path = folder.filePath(u"spelling-dictionary.txt"_s);
        ASSERT_TRUE(QFile::link(linked, path));
        Speller speller(dictionaries, path);
        EXPECT_TRUE(speller.add(u"Quillora"_s));
        EXPECT_EQ(contentOf(linked), QByteArray("Brackwater\n"));
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(contentOf(path), QByteArray("Brackwater\nQuillora\n"));
    }
}
