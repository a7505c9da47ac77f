#include "Base/Files.h"
#include "Base/FilesTestHooks.h"

#include "support/LocalPeers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quillora;

namespace {

class FilesTest : public testing::Test {
protected:
    void TearDown() override
    {
        Files::Internal::setBeforeRenameHook({});
        Files::Internal::setKeepAsideHook({});
        ::umask(m_previousUmask);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static mode_t modeOf(const QString &file)
    {
        struct stat st { };
        if (::stat(QFile::encodeName(file).constData(), &st) != 0)
            return 0;
        return st.st_mode & 07777;
    }

    static void writePlain(const QString &file, const QByteArray &data, mode_t mode)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
    }

    QStringList folderEntries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A permissive umask makes a missing restriction visible.
    const mode_t m_previousUmask = ::umask(0);
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FilesTest, WritesCreatesFoldersAndReadsBack)
{
    const QString target = path(QStringLiteral("a/b/settings.json"));
    EXPECT_EQ(Files::readIfExists(target), std::nullopt);

    Files::writeAtomically(target, "first");
    EXPECT_EQ(Files::readIfExists(target), QByteArray("first"));
    Files::writeAtomically(target, QByteArray());
    EXPECT_EQ(Files::readIfExists(target), QByteArray());
    Files::writeAtomically(target, "second");
    EXPECT_EQ(Files::readIfExists(target), QByteArray("second"));

    // No temporary file is left behind.
    EXPECT_EQ(QDir(path(QStringLiteral("a/b"))).entryList(QDir::Files | QDir::Hidden),
              QStringList { QStringLiteral("settings.json") });
}

TEST_F(FilesTest, KeepsTheTargetsPermissionBits)
{
    struct Case {
        mode_t before;
        mode_t after;
    };
    // The owner's reading and writing stay, so a file written is one that can be read back.
    const Case cases[]
        = { { 0640, 0640 }, { 0604, 0604 }, { 0755, 0755 }, { 0000, 0600 }, { 0044, 0644 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        const QString target = path(QStringLiteral("kept"));
        writePlain(target, "old", c.before);
        Files::writeAtomically(target, "new");
        EXPECT_EQ(modeOf(target), c.after);
        EXPECT_EQ(Files::readIfExists(target), QByteArray("new"));
    }
}

TEST_F(FilesTest, NewFilesAndFoldersAreTheOwnersAloneWhateverTheUmask)
{
    for (const mode_t mask : { mode_t(0000), mode_t(0022), mode_t(0077), mode_t(0277) }) {
        SCOPED_TRACE(mask);
        const QString top = path(QStringLiteral("mask-%1").arg(mask, 0, 8));
        ::umask(mask);
        Files::writeAtomically(top + QStringLiteral("/inner/settings.json"), "{}");
        Files::ensureFolder(top + QStringLiteral("/other/deeper"));
        ::umask(0);
        EXPECT_EQ(modeOf(top), mode_t(0700));
        EXPECT_EQ(modeOf(top + QStringLiteral("/inner")), mode_t(0700));
        EXPECT_EQ(modeOf(top + QStringLiteral("/inner/settings.json")), mode_t(0600));
        EXPECT_EQ(modeOf(top + QStringLiteral("/other")), mode_t(0700));
        EXPECT_EQ(modeOf(top + QStringLiteral("/other/deeper")), mode_t(0700));
    }
    // A folder that exists keeps its mode.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    Files::writeAtomically(path(QStringLiteral("top.json")), "{}");
    EXPECT_EQ(modeOf(m_dir.path()), mode_t(0755));
}

TEST_F(FilesTest, ALinkedFileIsWrittenAndKeptAsideThroughTheLink)
{
    // The user keeps the real file elsewhere and links it into the folder.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("elsewhere")));
    const QString real = path(QStringLiteral("elsewhere/real.json"));
    const QString link = path(QStringLiteral("settings.json"));
    writePlain(real, "old", 0640);
    ASSERT_TRUE(QFile::link(QStringLiteral("elsewhere/real.json"), link));

    Files::writeAtomically(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Files::readIfExists(real), QByteArray("new"));
    EXPECT_EQ(modeOf(real), mode_t(0640));
    EXPECT_EQ(QDir(path(QStringLiteral("elsewhere"))).entryList(QDir::Files | QDir::Hidden),
              QStringList { QStringLiteral("real.json") });

    // An unusable linked file is kept beside itself; the link stays and the next write makes
    // the linked file anew.
    EXPECT_EQ(Files::keepAsideUnreadable(link), real + QStringLiteral(".unreadable"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    Files::writeAtomically(link, "fresh");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Files::readIfExists(real), QByteArray("fresh"));
    EXPECT_EQ(Files::readIfExists(real + QStringLiteral(".unreadable")), QByteArray("new"));

    // A dangling link: its target is created.
    const QString dangling = path(QStringLiteral("dangling.json"));
    ASSERT_TRUE(QFile::link(QStringLiteral("elsewhere/made.json"), dangling));
    Files::writeAtomically(dangling, "made");
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(Files::readIfExists(path(QStringLiteral("elsewhere/made.json"))), QByteArray("made"));
}

// A folder's own links are followed only while they stay inside it: a link leading out (directly,
// through a folder that is a link, or through a second link) is written over and kept aside as
// the link itself, and the file it leads to keeps its bytes.
TEST_F(FilesTest, LinksWithinAFolderAreFollowedOnlyInsideIt)
{
    struct Case {
        const char *name;
        // The link's target, relative to the folder "data" beside "outside".
        QString target;
        bool inside;
    };
    const Case cases[] = {
        { "a file in the folder", QStringLiteral("synced/real.json"), true },
        { "a file outside", QStringLiteral("../outside/real.json"), false },
        { "a file behind a folder that is a link out", QStringLiteral("out/real.json"), false },
        { "a link in the folder leading out", QStringLiteral("relay.json"), false },
        { "a dangling link out", QStringLiteral("../outside/made.json"), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir top;
        const QString data = top.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/synced")));
        ASSERT_TRUE(QDir().mkpath(top.filePath(QStringLiteral("outside"))));
        // The user's own folders, which nobody else may change: their links are followed.
        const QStringList folders
            = { data, data + QStringLiteral("/synced"), top.filePath(QStringLiteral("outside")) };
        for (const QString &made : folders)
            ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0700), 0);
        writePlain(data + QStringLiteral("/synced/real.json"), "theirs", 0600);
        writePlain(top.filePath(QStringLiteral("outside/real.json")), "theirs", 0600);
        ASSERT_TRUE(QFile::link(QStringLiteral("../outside"), data + QStringLiteral("/out")));
        ASSERT_TRUE(QFile::link(QStringLiteral("../outside/real.json"),
                                data + QStringLiteral("/relay.json")));
        const QString link = data + QStringLiteral("/settings.json");
        ASSERT_TRUE(QFile::link(c.target, link));
        const QString lands = QFileInfo(data + u'/' + c.target).absoluteFilePath();
        const QByteArray before = QFile::exists(lands) ? *Files::readIfExists(lands) : "<none>";

        EXPECT_EQ(Files::resolveLinksWithin(link, data) == link, !c.inside);
        Files::writeAtomically(link, "ours", {}, data);
        EXPECT_EQ(Files::readIfExists(link), QByteArray("ours"));
        EXPECT_EQ(QFileInfo(link).isSymLink(), c.inside);
        const QString kept = Files::keepAsideUnreadable(link, {}, data);
        if (c.inside) {
            EXPECT_EQ(kept, QDir::cleanPath(lands) + QStringLiteral(".unreadable"));
        } else {
            EXPECT_EQ(kept, link + QStringLiteral(".unreadable"));
            EXPECT_EQ(QFile::exists(lands) ? *Files::readIfExists(lands) : "<none>", before);
            EXPECT_EQ(QDir(top.filePath(QStringLiteral("outside")))
                          .entryList(QDir::Files | QDir::Hidden | QDir::System),
                      QStringList { QStringLiteral("real.json") });
        }
    }
}

// Links that someone else could have aimed: another user's link, and any link in a folder others
// can write. Writing, keeping aside, reading and removing never reach the file they point to.
TEST_F(FilesTest, ALinkSomeoneElseCouldHaveMadeLeadsNowhere)
{
    if (!Tests::canBeAnotherUser())
        GTEST_SKIP() << "being another user needs root";
    // The other user may pass through the test's folder, as through a home folder.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0711), 0);
    const QString victim = path(QStringLiteral("victim"));
    struct Case {
        const char *name;
        mode_t folderMode;
        bool madeByOtherUser;
    };
    const Case cases[] = {
        { "another user's link in a folder open to all", 0777, true },
        { "another user's link in a folder that is ours again", 0700, true },
        { "our own link in a folder open to all", 0777, false },
        { "our own link in a folder our group may write", 0770, false },
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writePlain(victim, "secret", 0600);
        const QString folder = path(QStringLiteral("case-%1").arg(++number));
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        const QString link = folder + QStringLiteral("/preferences.json");
        const auto plant = [&] {
            if (c.madeByOtherUser)
                return Tests::makeLinkAsOtherUser(QFile::encodeName(victim),
                                                  QFile::encodeName(link));
            return QFile::link(victim, link);
        };
        ASSERT_TRUE(plant());
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);

        EXPECT_EQ(Files::resolveLinks(link), link);
        EXPECT_THROW(Files::readIfExists(link), Files::FileError);
        // Kept aside: the link moves, the file it names stays where and what it was.
        EXPECT_EQ(Files::keepAsideUnreadable(link), link + QStringLiteral(".unreadable"));
        EXPECT_TRUE(QFileInfo(link + QStringLiteral(".unreadable")).isSymLink());
        EXPECT_EQ(Files::readIfExists(victim), QByteArray("secret"));

        // Written: the link is replaced by a file of our own.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        ASSERT_TRUE(plant());
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        Files::writeAtomically(link, "window frame");
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_EQ(Files::readIfExists(link), QByteArray("window frame"));
        EXPECT_EQ(modeOf(link), mode_t(0600));
        EXPECT_EQ(Files::readIfExists(victim), QByteArray("secret"));
        EXPECT_EQ(modeOf(victim), mode_t(0600));
        EXPECT_FALSE(QFileInfo::exists(victim + QStringLiteral(".unreadable")));
    }
}

// What an earlier version left open (under a umask of 000) and what another user put there is
// taken back; nothing outside the folder is touched, not even through the user's own links.
TEST_F(FilesTest, NarrowingMakesAnOpenFolderTheOwnersAlone)
{
    if (!Tests::canBeAnotherUser())
        GTEST_SKIP() << "being another user needs root";
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0711), 0);
    const QString folder = path(QStringLiteral("Quillora"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder + QStringLiteral("/inner")).constData(), 0777), 0);
    writePlain(folder + QStringLiteral("/words.json"), "[]", 0666);
    writePlain(folder + QStringLiteral("/inner/cache.json"), "{}", 0644);
    const QString outside = path(QStringLiteral("shared.json"));
    writePlain(outside, "{}", 0644);
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/style.json")));
    const QString victim = path(QStringLiteral("victim"));
    writePlain(victim, "secret", 0600);
    ASSERT_TRUE(Tests::makeLinkAsOtherUser(
        QFile::encodeName(victim), QFile::encodeName(folder + QStringLiteral("/usage.json"))));

    const Files::Narrowing narrowing = Files::narrowToOwner(folder);
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_EQ(modeOf(folder + QStringLiteral("/inner")), mode_t(0700));
    EXPECT_EQ(modeOf(folder + QStringLiteral("/words.json")), mode_t(0600));
    EXPECT_EQ(modeOf(folder + QStringLiteral("/inner/cache.json")), mode_t(0600));
    EXPECT_EQ(narrowing.narrowed, 4);
    // The user's own link stays, and what it points to keeps its mode.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/style.json")).isSymLink());
    EXPECT_EQ(modeOf(outside), mode_t(0644));
    // The other user's link is kept aside, its target untouched.
    EXPECT_EQ(narrowing.keptAside,
              QStringList { folder + QStringLiteral("/usage.json.unreadable") });
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/usage.json")).isSymLink());
    EXPECT_EQ(Files::readIfExists(victim), QByteArray("secret"));
    EXPECT_TRUE(narrowing.failures.isEmpty()) << narrowing.failures.join(u'\n').toStdString();

    // Done once, nothing is left to do.
    const Files::Narrowing again = Files::narrowToOwner(folder);
    EXPECT_EQ(again.narrowed, 0);
    EXPECT_TRUE(again.keptAside.isEmpty());
}

TEST_F(FilesTest, TheKeptCopyOfASecretIsTheOwnersAlone)
{
    struct Case {
        const char *name;
        bool secret;
        mode_t before;
        mode_t kept;
    };
    const Case cases[] = {
        { "secret readable by all", true, 0644, 0600 },
        { "secret nobody may read", true, 0000, 0600 },
        { "plain file keeps its mode", false, 0644, 0644 },
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QStringLiteral("session-%1.json").arg(++index));
        writePlain(target, "damaged", c.before);
        const QString aside = Files::keepAsideUnreadable(target, { .secret = c.secret });
        EXPECT_EQ(modeOf(aside), c.kept);
    }
}

TEST_F(FilesTest, LeftoversOfKilledWritesAreRemovedAndNothingElse)
{
    const QString folder = m_dir.path();
    writePlain(path(QStringLiteral("session.json")), "tokens", 0600);
    writePlain(path(QStringLiteral(".session.json.tmp-3k9x1z")), "half the tokens", 0600);
    writePlain(path(QStringLiteral(".session.json.tmp-0")), "", 0600);
    // Not ours to remove: another file's, another name's, a folder and a link.
    writePlain(path(QStringLiteral(".usage.json.tmp-3k9x1z")), "other", 0600);
    writePlain(path(QStringLiteral(".session.json.tmp-NOTOURS")), "user", 0600);
    writePlain(path(QStringLiteral(".session.json.tmp-")), "user", 0600);
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral(".session.json.tmp-dir")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("session.json")),
                            path(QStringLiteral(".session.json.tmp-link"))));

    EXPECT_EQ(Files::removeLeftoverTemporaries(folder, QStringLiteral("session.json")), 2);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                         | QDir::NoDotAndDotDot,
                                     QDir::Name),
              (QStringList {
                  QStringLiteral(".session.json.tmp-"), QStringLiteral(".session.json.tmp-NOTOURS"),
                  QStringLiteral(".session.json.tmp-dir"), QStringLiteral(".session.json.tmp-link"),
                  QStringLiteral(".usage.json.tmp-3k9x1z"), QStringLiteral("session.json") }));
}

TEST_F(FilesTest, SecretsAreNeverReadableByOthers)
{
    struct Case {
        const char *name;
        bool existing;
        mode_t existingMode;
    };
    const Case cases[] = {
        { "new file", false, 0 },
        { "existing world-readable file", true, 0644 },
        { "existing group-writable file", true, 0660 },
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QStringLiteral("token-%1").arg(++index));
        if (c.existing)
            writePlain(target, "old", c.existingMode);

        // The bytes are already in the temporary file when the hook runs.
        mode_t temporaryMode = 0;
        QString temporaryFolder;
        QByteArray temporaryContent;
        Files::Internal::setBeforeRenameHook([&](const QString &temporary) {
            temporaryMode = modeOf(temporary);
            temporaryFolder = QFileInfo(temporary).absolutePath();
            QFile f(temporary);
            if (f.open(QIODevice::ReadOnly))
                temporaryContent = f.readAll();
        });
        Files::writeAtomically(target, "s3cret", { .secret = true });
        Files::Internal::setBeforeRenameHook({});
        Files::Internal::setKeepAsideHook({});

        EXPECT_EQ(temporaryMode, mode_t(0600));
        EXPECT_EQ(temporaryFolder, QFileInfo(target).absolutePath());
        EXPECT_EQ(temporaryContent, QByteArray("s3cret"));
        EXPECT_EQ(modeOf(target), mode_t(0600));
        EXPECT_EQ(Files::readIfExists(target), QByteArray("s3cret"));
    }
}

TEST_F(FilesTest, AFailedWriteLeavesTheTargetUntouched)
{
    const QString target = path(QStringLiteral("store.json"));
    writePlain(target, "precious", 0644);

    Files::Internal::setBeforeRenameHook(
        [](const QString &) { throw Files::FileError(QStringLiteral("disk full")); });
    EXPECT_THROW(Files::writeAtomically(target, "replacement"), Files::FileError);
    Files::Internal::setBeforeRenameHook({});

    EXPECT_EQ(Files::readIfExists(target), QByteArray("precious"));
    EXPECT_EQ(modeOf(target), mode_t(0644));
    EXPECT_EQ(folderEntries(), QStringList { QStringLiteral("store.json") });
}

TEST_F(FilesTest, UnwritableLocationsFailWithAReadableError)
{
    // The parent "folder" is a file, so neither the folder nor the temporary file can exist.
    writePlain(path(QStringLiteral("blocker")), "x", 0644);
    try {
        Files::writeAtomically(path(QStringLiteral("blocker/inner.json")), "data");
        FAIL() << "expected a FileError";
    } catch (const Files::FileError &error) {
        EXPECT_FALSE(error.description().isEmpty());
    }
    EXPECT_EQ(Files::readIfExists(path(QStringLiteral("blocker"))), QByteArray("x"));

    // A folder in place of the target is not replaced.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.json")));
    EXPECT_THROW(Files::writeAtomically(path(QStringLiteral("folder.json")), "data"),
                 Files::FileError);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder.json"))).isDir());
    EXPECT_THROW(Files::readIfExists(path(QStringLiteral("folder.json"))), Files::FileError);
}

TEST_F(FilesTest, UnreadableFileIsAnErrorNotAbsence)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files regardless of their mode";
    const QString target = path(QStringLiteral("locked.json"));
    writePlain(target, "data", 0000);
    EXPECT_THROW(Files::readIfExists(target), Files::FileError);
}

TEST_F(FilesTest, KeepAsideMovesTheFileAndNumbersLaterCopies)
{
    const QString target = path(QStringLiteral("history.json"));
    const QString aside = target + QStringLiteral(".unreadable");
    const QString second = target + QStringLiteral(".unreadable.2");
    const QString third = target + QStringLiteral(".unreadable.3");

    EXPECT_EQ(Files::keepAsideUnreadable(target), QString()); // nothing there: nothing happens
    EXPECT_FALSE(QFileInfo::exists(aside));

    writePlain(target, "broken 1", 0644);
    EXPECT_EQ(Files::keepAsideUnreadable(target), aside);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(Files::readIfExists(aside), QByteArray("broken 1"));

    // A second incident never destroys the copy the first one kept.
    writePlain(target, "broken 2", 0600);
    EXPECT_EQ(Files::keepAsideUnreadable(target), second);
    EXPECT_EQ(Files::readIfExists(aside), QByteArray("broken 1"));
    EXPECT_EQ(Files::readIfExists(second), QByteArray("broken 2"));
    EXPECT_EQ(modeOf(second), mode_t(0600));

    // A name taken by anything, even a folder, is skipped.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("history.json.unreadable.3")));
    writePlain(target, "broken 4", 0644);
    EXPECT_EQ(Files::keepAsideUnreadable(target), target + QStringLiteral(".unreadable.4"));
    EXPECT_TRUE(QFileInfo(third).isDir());

    // The next save starts a fresh file.
    Files::writeAtomically(target, "fresh");
    EXPECT_EQ(Files::readIfExists(target), QByteArray("fresh"));
    EXPECT_EQ(Files::readIfExists(aside), QByteArray("broken 1"));
    EXPECT_EQ(Files::readIfExists(second), QByteArray("broken 2"));
}

TEST_F(FilesTest, KeepAsideThatCannotMoveTheFileFailsAndKeepsIt)
{
    // When the file cannot be moved aside the caller must learn of it, or its next save would
    // destroy the only copy. A name at the file system's length limit leaves no room for the
    // suffix.
    const QString target = path(QString(250, QLatin1Char('n')) + QStringLiteral(".json"));
    writePlain(target, "damaged", 0644);

    EXPECT_THROW(Files::keepAsideUnreadable(target), Files::FileError);
    EXPECT_EQ(Files::readIfExists(target), QByteArray("damaged"));

    // The test seam fails it the same way for names that fit.
    const QString other = path(QStringLiteral("notes.json"));
    writePlain(other, "damaged", 0644);
    Files::Internal::setKeepAsideHook(
        [](const QString &) { throw Files::FileError(QStringLiteral("refused")); });
    EXPECT_THROW(Files::keepAsideUnreadable(other), Files::FileError);
    EXPECT_EQ(Files::readIfExists(other), QByteArray("damaged"));
}

TEST_F(FilesTest, EnsureFolderCreatesParentsAndRejectsFiles)
{
    const QString nested = path(QStringLiteral("x/y/z"));
    Files::ensureFolder(nested);
    EXPECT_TRUE(QFileInfo(nested).isDir());
    Files::ensureFolder(nested); // already there

    writePlain(path(QStringLiteral("plain")), "x", 0644);
    EXPECT_THROW(Files::ensureFolder(path(QStringLiteral("plain"))), Files::FileError);
}
