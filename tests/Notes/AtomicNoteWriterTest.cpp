/*
 * Checks the saving of a note through a temporary file that is renamed over the target, and then
 * two helpers for changes on disk: a fence that tells the program's own writes from foreign ones,
 * and a table that picks a reaction. The save tests work on real files in a fresh temporary folder
 * and look at bytes, mode bits, extended attributes and leftovers. Two hooks, one replacing the
 * write call and one run just before the rename, let a test force a failure or look at the disk in
 * mid-save. Both outlive a single save, so the fixture resets them after each test.
 */
#include "Notes/AtomicNoteWriter.h"
#include "Notes/WriteFence.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Quillora;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // EXPECT, because googletest's fatal assertions only compile in functions returning void;
    // after a failed open the test is marked as failed and goes on with empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failure here leaves only this helper; the calling test still runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

mode_t modeOf(const QString &path)
{
    // Zeroed first, so a failed stat yields mode 0 instead of whatever was on the stack.
    struct stat st { };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

QStringList hiddenLeftovers(const QString &folder)
{
    // Names beginning with a dot are listed only with the Hidden flag; without it this would come
    // back empty even when temporary files were left.
    return QDir(folder)
        .entryList(QDir::Files | QDir::Hidden | QDir::System)
        .filter(QStringLiteral(".tmp-"));
}

class AtomicNoteWriterTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The hooks set below capture locals of the test body by reference, so they must not
        // survive it.
        AtomicNoteWriter::Internal::setWriteCall({});
        AtomicNoteWriter::Internal::setBeforeRenameHook({});
    }
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
};

} // namespace

TEST_F(AtomicNoteWriterTest, CreatesReplacesAndEmptiesWithoutLeavingTemporaryFiles)
{
    const QString target = path("plan.md");
    AtomicNoteWriter::write(QStringLiteral("a longer first text\r\n"), target);
    EXPECT_EQ(readAll(target), QByteArray("a longer first text\r\n"));
    // 21 bytes shrink to 5 and then to 0, so a tail of the earlier text would show up.
    AtomicNoteWriter::write(QStringLiteral("short"), target);
    EXPECT_EQ(readAll(target), QByteArray("short"));
    AtomicNoteWriter::write(QString(), target);
    EXPECT_EQ(QFileInfo(target).size(), 0);
    EXPECT_TRUE(hiddenLeftovers(dir.path()).isEmpty());
}

TEST_F(AtomicNoteWriterTest, TemporaryFileIsHiddenBesideTheTarget)
{
    const QString temporary = AtomicNoteWriter::temporaryPath(path("plan.md"));
    EXPECT_EQ(QFileInfo(temporary).absolutePath(), dir.path());
    EXPECT_TRUE(QFileInfo(temporary).fileName().startsWith(QStringLiteral(".plan.md.tmp-")));
    // ".plan.md.tmp-" has 13 characters; the other 36 are the length of a UUID written without
    // braces. Staying in the target's folder keeps the rename within one file system, where it can
    // be atomic.
    EXPECT_EQ(QFileInfo(temporary).fileName().size(), 13 + 36);
}

TEST_F(AtomicNoteWriterTest, MissingFolderFailsToOpen)
{
    const QString target = path("gone/plan.md");
    try {
        AtomicNoteWriter::write(QStringLiteral("x"), target);
        FAIL() << "expected a failure";
    } catch (const AtomicNoteWriter::WriteError &error) {
        EXPECT_EQ(error.kind(), AtomicNoteWriter::WriteError::Kind::cannotOpen);
        // The error carries the temporary file's path, not the target's, since that is the file
        // which could not be opened. Missing folders are not created on the way.
        EXPECT_TRUE(error.path().startsWith(path("gone/.plan.md.tmp-")));
    }
}

TEST_F(AtomicNoteWriterTest, InterruptedWriteIsRepeatedAndAWriteOfNothingFails)
{
    int calls = 0;
    AtomicNoteWriter::Internal::setWriteCall([&](int fd, const void *bytes, size_t count) {
        if (++calls == 1) {
            errno = EINTR;
            return ssize_t(-1);
        }
        return ::write(fd, bytes, count);
    });
    AtomicNoteWriter::write(QStringLiteral("hello"), path("a.md"));
    EXPECT_EQ(readAll(path("a.md")), QByteArray("hello"));
    EXPECT_EQ(calls, 2);

    // Zero bytes written is no progress; repeating the call as after EINTR could go on for ever,
    // so it has to end in an error, with the old text still in place.
    AtomicNoteWriter::Internal::setWriteCall([](int, const void *, size_t) { return ssize_t(0); });
    EXPECT_THROW(AtomicNoteWriter::write(QStringLiteral("new"), path("a.md")),
                 AtomicNoteWriter::WriteError);
    EXPECT_EQ(readAll(path("a.md")), QByteArray("hello"));
    EXPECT_TRUE(hiddenLeftovers(dir.path()).isEmpty());
}

TEST_F(AtomicNoteWriterTest, ReaderSeesTheOldFileUntilTheRename)
{
    writeRaw(path("a.md"), "old");
    QByteArray seen;
    // At this point the temporary file already holds the whole new text, while the target's name
    // still leads to the old file.
    AtomicNoteWriter::Internal::setBeforeRenameHook([&](const QString &temporary) {
        seen = readAll(path("a.md"));
        EXPECT_EQ(readAll(temporary), QByteArray("new text"));
    });
    AtomicNoteWriter::write(QStringLiteral("new text"), path("a.md"));
    EXPECT_EQ(seen, QByteArray("old"));
    EXPECT_EQ(readAll(path("a.md")), QByteArray("new text"));
}

TEST_F(AtomicNoteWriterTest, SaveKeepsPermissionsAndExtendedAttributes)
{
    const QString target = path("private.md");
    writeRaw(target, "secret");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    // Some file systems refuse user attributes, so the result decides whether the check below is
    // made. The length 4 leaves out the closing zero of "blue".
    const bool hasAttributes
        = ::setxattr(QFile::encodeName(target).constData(), "user.quillora.tag", "blue", 4, 0) == 0;

    AtomicNoteWriter::write(QStringLiteral("still secret"), target);

    EXPECT_EQ(modeOf(target), mode_t(0600));
    if (hasAttributes) {
        char value[16] = {};
        const ssize_t size = ::getxattr(QFile::encodeName(target).constData(), "user.quillora.tag",
                                        value, sizeof value);
        // getxattr gives -1 when the attribute is gone; raised to 0, that becomes an empty value
        // and a plain mismatch.
        EXPECT_EQ(QByteArray(value, int(std::max<ssize_t>(size, 0))), QByteArray("blue"));
    }
    // A new file is created with the ordinary mode.
    AtomicNoteWriter::write(QStringLiteral("x"), path("fresh.md"));
    // The umask can only be read by setting it, so it is put to 0 and straight back. A umask of
    // 027, for example, makes the expected mode 0640.
    EXPECT_EQ(modeOf(path("fresh.md")), mode_t(0644 & ~[] {
                  const mode_t mask = ::umask(0);
                  ::umask(mask);
                  return mask;
              }()));
}

TEST_F(AtomicNoteWriterTest, WritesThroughASymbolicLinkToItsTarget)
{
    QDir(dir.path()).mkdir(QStringLiteral("elsewhere"));
    const QString real = path("elsewhere/real.md");
    writeRaw(real, "old");
    const QString link = path("linked.md");
    // The link text is relative, so it has to be resolved from the link's own folder and not from
    // the working directory.
    ASSERT_TRUE(QFile::link(QStringLiteral("elsewhere/real.md"), link));

    AtomicNoteWriter::write(QStringLiteral("new"), link);

    // Renaming onto the link's own path would have put a regular file in its place.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(real), QByteArray("new"));
    EXPECT_EQ(readAll(link), QByteArray("new"));
}

TEST(WriteFence, RecognisesOnlyTheExpectedWriteOnce)
{
    WriteFence fence;
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    fence.expect(QStringLiteral("a.md"), 10, t);
    // A wrong size, a time 1500 ms off or another path is refused without using up the
    // expectation, so the match further down still succeeds. That match consumes it, and the same
    // question then gets false.
    EXPECT_FALSE(fence.isOurOwn(QStringLiteral("a.md"), 11, t));
    EXPECT_FALSE(fence.isOurOwn(QStringLiteral("a.md"), 10, t.addMSecs(1500)));
    EXPECT_FALSE(fence.isOurOwn(QStringLiteral("b.md"), 10, t));
    EXPECT_TRUE(fence.isOurOwn(QStringLiteral("a.md"), 10, t.addMSecs(-900)));
    EXPECT_FALSE(fence.isOurOwn(QStringLiteral("a.md"), 10, t.addMSecs(-900)));

    fence.expect(QStringLiteral("a.md"), 10, t);
    // A second expectation for a path replaces the first: size 10 is no longer known, while size
    // 20 passes with a time 1000 ms off.
    fence.expect(QStringLiteral("a.md"), 20, t.addSecs(5));
    EXPECT_FALSE(fence.isOurOwn(QStringLiteral("a.md"), 10, t));
    EXPECT_TRUE(fence.isOurOwn(QStringLiteral("a.md"), 20, t.addSecs(6)));
}

TEST(ExternalChange, Table)
{
    // All four combinations of the two flags are listed, each with an answer of its own.
    EXPECT_EQ(ExternalChange::decide(false, true), ExternalChangeAction::reloadSilently);
    EXPECT_EQ(ExternalChange::decide(true, true), ExternalChangeAction::askReloadOrKeep);
    EXPECT_EQ(ExternalChange::decide(true, false), ExternalChangeAction::keepTextAndOfferResave);
    EXPECT_EQ(ExternalChange::decide(false, false), ExternalChangeAction::selectNeighbour);
}
