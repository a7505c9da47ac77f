// Each JSON store of the data folder, used as the application may use it: a setter called before
// anything was loaded, or a load and then a save. A file the store cannot use is never written
// over; it is kept aside as "<name>.unreadable" with its bytes, and a secret's copy stays the
// owner's alone.

#include "Commands/CommandSettings.h"
#include "Language/LanguageSettings.h"
#include "Language/SpokenLanguage.h"
#include "Notes/NotesSettings.h"
#include "Onboarding/OnboardingProgress.h"
#include "Pill/DockPlacement.h"
#include "Pill/Notices.h"
#include "Service/FileTokenStore.h"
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
