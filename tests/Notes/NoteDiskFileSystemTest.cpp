/*
 * Runs the disk-backed note store against real temporary folders: listing, stat, folder creation,
 * moving, reading, trashing and the modes of new folders. Most tests plant files by relative path
 * through a shared test folder, call the store with absolute paths, and compare its answers with
 * the raw bytes on disk. Errors are expected as exceptions, of whatever type, whereas listing a
 * missing folder just gives an empty list.
 */
#include "NoteTestFolder.h"

#include "Notes/FreedesktopTrash.h"
#include "Notes/NotesPreferences.h"

#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Quillora;
using namespace Quillora::Tests;

TEST(NoteDiskFileSystem, ListsNoteFilesAtAnyDepthButNothingHidden)
{
    NoteTestFolder folder;
    // The last argument is the modification time in seconds, compared again below; the other files
    // are planted without one.
    folder.put(QStringLiteral("a.md"), "a", 1'700'000'000);
    folder.put(QStringLiteral("Ideas/2024/plan.md"), "deep");
    // From here to the folder named "notes.md" nothing may be listed: the extension is matched
    // with its case, a dot hides a file or all that lies below a folder, and a folder is no note
    // whatever its name.
    folder.put(QStringLiteral("plan.MD"), "upper");
    folder.put(QStringLiteral(".plan.md"), "hidden");
    folder.put(QStringLiteral(".plan.md.tmp-6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8"), "temporary");
    folder.put(QStringLiteral(".hidden/inside.md"), "in a hidden folder");
    folder.put(QStringLiteral("readme.txt"), "text");
    QDir(folder.root).mkpath(QStringLiteral("notes.md"));
    ASSERT_TRUE(
        QFile::link(folder.at(QStringLiteral("a.md")), folder.at(QStringLiteral("link.md"))));

    QList<NoteFileStat> listed = folder.disk->enumerate(folder.root);
    // Sorting frees the checks from the order of the listing. Capitals sort before small letters,
    // so "Ideas/…" comes ahead of "a.md".
    std::sort(listed.begin(), listed.end(),
              [](const auto &x, const auto &y) { return x.path < y.path; });
    ASSERT_EQ(listed.size(), 3);
    // No time was set for this file, so its own is put into the expected value and only path and
    // size (4 bytes of "deep") are really compared.
    EXPECT_EQ(listed.at(0),
              (NoteFileStat { folder.at(QStringLiteral("Ideas/2024/plan.md")), 4,
                              listed.at(0).modified }));
    EXPECT_EQ(listed.at(1),
              (NoteFileStat { folder.at(QStringLiteral("a.md")), 1,
                              QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC) }));
    EXPECT_EQ(listed.at(2).path, folder.at(QStringLiteral("link.md")));
    EXPECT_EQ(folder.disk->stat(folder.at(QStringLiteral("a.md"))), listed.at(1));

    EXPECT_TRUE(folder.disk->enumerate(folder.dir.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_ANY_THROW(folder.disk->stat(folder.at(QStringLiteral("missing.md"))));
}

TEST(NoteDiskFileSystem, FolderMoveAndExistence)
{
    NoteTestFolder folder;
    const QString sub = folder.at(QStringLiteral("x/y"));
    folder.disk->createDirectory(sub);
    // Creating a folder that exists is no error, and missing parents such as "x" are made too; a
    // plain file in the way does throw, as checked below.
    folder.disk->createDirectory(sub);
    EXPECT_TRUE(folder.disk->exists(sub));
    EXPECT_FALSE(folder.disk->exists(folder.at(QStringLiteral("nothing"))));
    folder.put(QStringLiteral("file"), "f");
    EXPECT_ANY_THROW(folder.disk->createDirectory(folder.at(QStringLiteral("file"))));

    folder.put(QStringLiteral("one.md"), "one");
    folder.put(QStringLiteral("two.md"), "two");
    // A bare rename would silently replace "two.md", so the move has to refuse and leave both
    // files as they were.
    EXPECT_ANY_THROW(folder.disk->move(folder.at(QStringLiteral("one.md")),
                                       folder.at(QStringLiteral("two.md"))));
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("one.md"))), QByteArray("one"));
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("two.md"))), QByteArray("two"));
    folder.disk->move(folder.at(QStringLiteral("one.md")), folder.at(QStringLiteral("x/one.md")));
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("x/one.md"))), QByteArray("one"));
}

TEST(NoteDiskFileSystem, ContentsKeepAByteOrderMarkAndRefuseInvalidText)
{
    NoteTestFolder folder;
    folder.put(QStringLiteral("bom.md"), "\xEF\xBB\xBFtext");
    // The mark stays as U+FEFF at the start of the text, so the text still stands for the same
    // bytes as the file.
    EXPECT_EQ(folder.disk->contents(folder.at(QStringLiteral("bom.md"))),
              QStringLiteral("\uFEFFtext"));
    // C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte. Throwing avoids
    // replacement characters, which a later save would write over the real bytes.
    folder.put(QStringLiteral("bad.md"), "\xC3\x28");
    EXPECT_ANY_THROW(folder.disk->contents(folder.at(QStringLiteral("bad.md"))));
    EXPECT_ANY_THROW(folder.disk->contents(folder.at(QStringLiteral("missing.md"))));
}

TEST(NoteDiskFileSystem, TrashRecordIsPercentEncodedAndReadBack)
{
    NoteTestFolder folder;
    folder.put(QStringLiteral("Ideas/plan 100% sure.md"), "x");
    const auto trashed
        = folder.disk->moveToTrash(folder.at(QStringLiteral("Ideas/plan 100% sure.md")));
    ASSERT_TRUE(trashed);
    // The record's own file name stays as it is; only the path inside it is encoded, a space as
    // %20 and "%" as %25.
    const QByteArray record
        = readBytes(folder.trash + QStringLiteral("/info/plan 100% sure.md.trashinfo"));
    EXPECT_TRUE(record.startsWith("[Trash Info]\nPath="));
    EXPECT_TRUE(record.contains("plan%20100%25%20sure.md\nDeletionDate=")) << record.toStdString();
    // Reading the record has to undo the encoding and give the full original path, which restoring
    // a note depends on.
    EXPECT_EQ(FreedesktopTrash::info(*trashed)->originalPath,
              folder.at(QStringLiteral("Ideas/plan 100% sure.md")));
    EXPECT_ANY_THROW(folder.disk->moveToTrash(folder.at(QStringLiteral("missing.md"))));
}

// Under a umask of 000 the folders made for notes and for the Trash still keep other users out:
// the documents folders may be read by others but never written, the Trash is the owner's alone.
TEST(NoteDiskFileSystem, FoldersMadeUnderAnOpenUmaskAreNeverWritableByOthers)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString trash = home + QStringLiteral("/.local/share/Trash");
    // The umask belongs to the whole process; the guard puts it back even when an ASSERT leaves
    // the test early.
    const mode_t before = ::umask(0);
    const auto restore = qScopeGuard([before] { ::umask(before); });

    // Neither the home folder nor the Trash exists yet, so the folders checked below are all made
    // by the code under test.
    const QString root = NotesFolderAccess::ensureDefaultFolderExists(home);
    NoteDiskFileSystem disk { FreedesktopTrash(trash) };
    disk.createDirectory(root + QStringLiteral("/Ideas/2026"));
    const QString note = root + QStringLiteral("/Ideas/2026/plan.md");
    disk.write(QStringLiteral("# Plan\n"), note);
    ASSERT_TRUE(disk.moveToTrash(note));

    struct Case {
        QString folder;
        int mode;
    };
    // With a umask of 0, a folder requested with 0777 would end up as 0777, so these modes must
    // come from the code itself. Parents made along the way, such as "Ideas", count as well.
    const Case cases[] = {
        { home + QStringLiteral("/Documents"), 0755 },
        { root, 0755 },
        { root + QStringLiteral("/Ideas"), 0755 },
        { root + QStringLiteral("/Ideas/2026"), 0755 },
        { trash, 0700 },
        { trash + QStringLiteral("/files"), 0700 },
        { trash + QStringLiteral("/info"), 0700 },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.folder.toStdString());
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(row.folder).constData(), &st), 0);
        EXPECT_EQ(int(st.st_mode & 07777), row.mode);
    }
}
