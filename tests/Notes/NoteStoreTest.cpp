/*
 * These tests run a NoteStore over real files in a temporary folder and compare what it returns
 * with the bytes on disk. A typical test puts files through NoteTestFolder, gets records from the
 * store, hands such a record to save, rename, trash or another call, and then reads the folder
 * directly. Records are snapshots: after a rename or restore, the returned record has to be used
 * for the next step, since the old one still names the old path. The last write the store
 * remembers is checked along the way, because calls that write set it and some others clear it.
 */
#include "NoteTestFolder.h"

#include "Notes/FreedesktopTrash.h"
#include "Notes/NoteFileName.h"
#include "Notes/NoteIdentities.h"
#include "Notes/NoteStore.h"

#include "Base/Uuid.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

// A fixed clock handed to the store, so results do not depend on when the tests run. It lies well
// after `base`, from which the file times are counted up, so files dated that way are in the past
// as seen from `now`.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'765'497'600, Qt::UTC);
const qint64 base = 1'700'000'000;

// Puts `id` into the block exactly as spelled, so a test can tell whether the store keeps the
// letters it found. The body follows the blank line without an added line end; what the caller
// passes is what the file ends with.
QByteArray withBlock(const char *id, const QByteArray &body)
{
    return QByteArrayLiteral("---\nid: ") + id
        + QByteArrayLiteral("\ncreated: 2024-03-05T14:07:09Z\n---\n\n") + body;
}

class NoteStoreTest : public ::testing::Test {
protected:
    // Has to stay declared before `store`: members are built in the order of declaration, and the
    // store's initializer reads `folder.root` and `folder.disk`.
    NoteTestFolder folder;
    NoteStore store { folder.root, folder.disk };

    // Loads the whole folder on each call and picks one note by its path, so it sees files put or
    // changed since the last call. A missing note is recorded as a failure but does not stop the
    // test; the caller goes on with an empty record, and later failures may only follow from that.
    NoteRecord load(const QString &relative)
    {
        const auto all = runTask(store.loadAll(now));
        for (const NoteRecord &record : all) {
            if (record.relativePath == relative)
                return record;
        }
        ADD_FAILURE() << "not loaded: " << relative.toStdString();
        return {};
    }
    // Keeps the order of the records, so comparing its result with a list checks sorting as well
    // as membership.
    QStringList paths(const QList<NoteRecord> &records)
    {
        QStringList result;
        for (const NoteRecord &record : records)
            result.append(record.relativePath);
        return result;
    }
};

} // namespace

TEST_F(NoteStoreTest, NoteFilesRoundTripThroughTheStoreByteForByte)
{
    // Each row holds something a save could easily normalise away: an unknown key and an id in
    // small letters, CRLF line ends, a byte order mark, a missing last line end, a block whose id
    // is no UUID, nested folders, and no content at all.
    const QList<std::pair<QString, QByteArray>> files = {
        { QStringLiteral("front.md"),
          withBlock("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8", "# Plan\nsteps\n") },
        { QStringLiteral("extra keys.md"),
          "---\nid: 6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e9\ntags: [x]\ncreated: "
          "2024-03-05T14:07:09Z\n---\n\nBody" },
        { QStringLiteral("crlf.md"), "# Windows\r\nline one\r\nline two\r\n" },
        { QStringLiteral("bom.md"), "\xEF\xBB\xBF# Marked\nbody" },
        { QStringLiteral("no newline.md"), "last line without an end" },
        { QStringLiteral("broken block.md"), "---\nid: nope\n---\nbody\n" },
        { QStringLiteral("Ideas/2024/deep.md"), "deep\n" },
        { QStringLiteral("empty.md"), "" },
    };
    for (const auto &[relative, bytes] : files)
        folder.put(relative, bytes);

    // The body goes back unchanged, so whatever loading splits off or converts has to be put back
    // by saving. A byte that differs here means that opening and saving a note alters a file the
    // user did not edit.
    for (const auto &[relative, bytes] : files) {
        SCOPED_TRACE(relative.toStdString());
        const NoteRecord record = load(relative);
        runTask(store.save(record.body, record));
        EXPECT_EQ(readBytes(folder.at(relative)), bytes);
    }

    // A new body goes behind the block exactly as it was found.
    const NoteRecord extra = load(QStringLiteral("extra keys.md"));
    // Ids are compared as values, so the small letters in the file equal the capitals here. The
    // bytes checked below still have the small letters: reading an id must not lead to rewriting
    // it.
    EXPECT_EQ(extra.id, *parseUuid(QStringLiteral("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E9")));
    runTask(store.save(QStringLiteral("New"), extra));
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("extra keys.md"))),
              QByteArray("---\nid: 6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e9\ntags: [x]\ncreated: "
                         "2024-03-05T14:07:09Z\n---\n\nNew"));
    EXPECT_EQ(load(QStringLiteral("crlf.md")).title, QStringLiteral("Windows"));
    // A file without text still needs a title to show, so the store falls back to a fixed one.
    EXPECT_EQ(load(QStringLiteral("empty.md")).title, QStringLiteral("Untitled"));
}

TEST_F(NoteStoreTest, RecordsCarryStableIdsAndDates)
{
    folder.put(QStringLiteral("Ideas/plan.md"), "plan", base);
    // The ending is matched with its case, so this file is no note; that is why loadAll returns a
    // single record below.
    folder.put(QStringLiteral("upper.MD"), "not a note", base);
    const NoteRecord first = load(QStringLiteral("Ideas/plan.md"));
    // Without front matter there is nowhere in the file to read an id from, so it is derived from
    // the relative path, and the creation date falls back to the modification time. Loading again
    // therefore gives the same id without anything having been written into the file.
    EXPECT_EQ(first.id, NoteStore::stableID(QStringLiteral("Ideas/plan.md")));
    EXPECT_EQ(first.created, QDateTime::fromSecsSinceEpoch(base, Qt::UTC));
    EXPECT_EQ(first.modified, first.created);
    EXPECT_EQ(first.size, 4);
    EXPECT_EQ(load(QStringLiteral("Ideas/plan.md")).id, first.id);
    EXPECT_EQ(runTask(store.loadAll(now)).size(), 1);
    // A literal result pins the derivation itself. If the algorithm changed, the comparisons with
    // stableID above would still pass, while notes known by their old path ids, such as pinned
    // ones, would no longer be found.
    EXPECT_EQ(NoteStore::stableID(QStringLiteral("abc")),
              *parseUuid(QStringLiteral("e71fa219-0541-574b-fcd4-a107a2e99215")));
}

TEST_F(NoteStoreTest, PagesNewestFirstWithPinnedNotesFoundWhereverTheyAre)
{
    // Names are padded to three digits and times rise by one second, so n202.md is the newest and
    // n000.md the oldest. With a page limit of 200, the three oldest, n002.md to n000.md, fall
    // outside the first page.
    for (int i = 0; i < 203; ++i)
        folder.put(QStringLiteral("n%1.md").arg(i, 3, 10, QLatin1Char('0')), "note", base + i);
    // The two oldest notes are pinned: one without front matter, one with.
    folder.put(QStringLiteral("n000.md"), "pinned by path", base);
    const char *pinnedId = "0F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8";
    folder.put(QStringLiteral("n001.md"), withBlock(pinnedId, "pinned by id"), base + 1);
    // An unreadable file among the newest.
    folder.put(QStringLiteral("n150.md"), "\xFF\xFE not utf-8", base + 150);

    // The first pin can be matched from the path alone, while the second stands only inside the
    // file. That difference is what the path hint in the next call is for.
    const QSet<QUuid> pins { NoteStore::stableID(QStringLiteral("n000.md")),
                             *parseUuid(QString::fromLatin1(pinnedId)) };
    const NotePage first
        = runTask(store.page(now, 200, std::nullopt, pins, { QStringLiteral("n001.md") }));
    EXPECT_TRUE(first.hasMore);
    // The page covers 200 files, n202.md down to n003.md. The unreadable n150.md uses up one of
    // these places without being replaced, which leaves 199 notes, and the two pinned notes are
    // appended behind them.
    ASSERT_EQ(first.notes.size(), 199 + 2);
    EXPECT_EQ(first.notes.first().relativePath, QStringLiteral("n202.md"));
    EXPECT_EQ(first.notes.at(198).relativePath, QStringLiteral("n003.md"));
    EXPECT_EQ(paths(first.notes.mid(199)),
              (QStringList { QStringLiteral("n000.md"), QStringLiteral("n001.md") }));
    // The boundary of the next page comes from the by-date part only, not from the pinned extras.
    EXPECT_EQ(first.nextBefore,
              (NotePageCursor { QDateTime::fromSecsSinceEpoch(base + 3, Qt::UTC),
                                QStringLiteral("n003.md") }));

    // Without the index's hint the note with front matter is not found by its path.
    const NotePage unhinted = runTask(store.page(now, 200, std::nullopt, pins));
    EXPECT_EQ(paths(unhinted.notes.mid(199)), QStringList { QStringLiteral("n000.md") });

    // Continuing from n003.md lists the three remaining notes by date. The pinned ones are among
    // them in their normal places and are not appended a second time.
    const NotePage second = runTask(store.page(now, 200, first.nextBefore, pins));
    EXPECT_FALSE(second.hasMore);
    EXPECT_EQ(paths(second.notes),
              (QStringList { QStringLiteral("n002.md"), QStringLiteral("n001.md"),
                             QStringLiteral("n000.md") }));

    // The note at `before` itself is not on that page.
    const NotePage older
        = runTask(store.page(now, 200,
                             NotePageCursor { QDateTime::fromSecsSinceEpoch(base + 1, Qt::UTC),
                                              QStringLiteral("n001.md") },
                             {}));
    EXPECT_EQ(paths(older.notes), QStringList { QStringLiteral("n000.md") });

    NoteTestFolder empty;
    NoteStore emptyStore(empty.root, empty.disk);
    // With nothing to list there is no last note to continue from, so the cursor is absent as
    // well.
    const NotePage none = runTask(emptyStore.page(now, 200, std::nullopt, {}));
    EXPECT_TRUE(none.notes.isEmpty());
    EXPECT_FALSE(none.hasMore);
    EXPECT_EQ(none.nextBefore, std::nullopt);
}

// A folder copied or restored in one go gives many notes one modification time; a page that ends
// among them must not lose the rest.
TEST_F(NoteStoreTest, PagesEndingAmongNotesOfOneTimeLoseNoneOfThem)
{
    folder.put(QStringLiteral("newest.md"), "newest", base + 10);
    for (int i = 0; i < 7; ++i)
        folder.put(QStringLiteral("same%1.md").arg(i), "same time", base + 5);
    folder.put(QStringLiteral("oldest.md"), "oldest", base);
    // The order the store has to give: newest first, and by path among equal times. Without the
    // second rule the seven equal notes would have no fixed order, and a cursor could not say
    // which of them were already listed.
    const QStringList all { QStringLiteral("newest.md"), QStringLiteral("same0.md"),
                            QStringLiteral("same1.md"),  QStringLiteral("same2.md"),
                            QStringLiteral("same3.md"),  QStringLiteral("same4.md"),
                            QStringLiteral("same5.md"),  QStringLiteral("same6.md"),
                            QStringLiteral("oldest.md") };
    EXPECT_EQ(paths(runTask(store.loadAll(now))), all);

    // The limits make pages end at different points. With 3 the first page stops at same1.md,
    // inside the group, so the next has to begin with same2.md although both have the same time.
    // With 8 it ends exactly behind the group.
    for (const qsizetype limit : { 1, 2, 3, 4, 8 }) {
        SCOPED_TRACE(limit);
        // A pinned note of the shared time beyond the first page is kept as an extra there,
        // and listed again in its place by a later page.
        const QUuid pinned = NoteStore::stableID(QStringLiteral("same6.md"));
        NotePage page = runTask(store.page(now, limit, std::nullopt, { pinned }));
        // same6.md is the eighth note in order, so a limit of 8 already includes it by date and it
        // must not appear twice.
        const QStringList extra
            = limit < 8 ? QStringList { QStringLiteral("same6.md") } : QStringList {};
        EXPECT_EQ(paths(page.notes), all.first(limit) + extra);
        // Collects the notes listed by date, leaving out the pinned extra of the first page, which
        // would otherwise be counted twice once its own place comes up.
        QStringList listed = all.first(limit);
        // Even one note per page needs just nine pages, so the bound of 20 is reached only if the
        // cursor stops advancing; the test then fails instead of running forever.
        for (int pages = 1; page.hasMore && pages < 20; ++pages) {
            ASSERT_TRUE(page.nextBefore);
            page = runTask(store.page(now, limit, page.nextBefore, { pinned }));
            EXPECT_LE(page.notes.size(), limit);
            listed += paths(page.notes);
        }
        EXPECT_FALSE(page.hasMore);
        EXPECT_EQ(listed, all);
    }
}

TEST_F(NoteStoreTest, NewNotesNeverOverwriteAFileOfTheGeneratedName)
{
    const NoteRecord created = runTask(store.newNote(now, QStringLiteral("# First\n")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}\\.md$"))
                    .match(created.relativePath)
                    .hasMatch());
    // A new note's id comes neither from its path nor from the UUID that gave the file its name.
    // Both checks are needed, since the name is the first eight digits of a generated UUID.
    EXPECT_NE(created.id, NoteStore::stableID(created.relativePath));
    EXPECT_FALSE(uuidText(created.id).startsWith(created.relativePath.first(8)));
    EXPECT_EQ(created.title, QStringLiteral("First"));
    EXPECT_EQ(store.lastWrite(),
              (NoteLastWrite { created.relativePath, created.size, created.modified }));

    // The generator repeats the name of an existing file.
    folder.put(QStringLiteral("ABCDEF12.md"), "older note");
    // The first value gives the taken name ABCDEF12. The clash is settled by adding a number, not
    // by drawing another name, so two values are enough; a third draw would call takeFirst on an
    // empty list.
    QList<QUuid> sequence { *parseUuid(QStringLiteral("ABCDEF12-0000-4000-8000-000000000001")),
                            *parseUuid(QStringLiteral("11111111-0000-4000-8000-000000000002")) };
    NoteStore repeating(folder.root, folder.disk, [&] { return sequence.takeFirst(); });
    const NoteRecord second = runTask(repeating.newNote(now, QStringLiteral("second")));
    EXPECT_EQ(second.relativePath, QStringLiteral("ABCDEF12 2.md"));
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("ABCDEF12.md"))), QByteArray("older note"));
}

TEST_F(NoteStoreTest, SaveNeverOverwritesANoteItCannotReadAndRewritesAGoneOne)
{
    folder.put(QStringLiteral("binary.md"), "\xFF\xFE not text");
    NoteRecord record;
    record.relativePath = QStringLiteral("binary.md");
    // The save has to fail before it touches the file, so the test checks the old bytes and also
    // that no last write was recorded.
    EXPECT_ANY_THROW(runTask(store.save(QStringLiteral("replacement"), record)));
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("binary.md"))), QByteArray("\xFF\xFE not text"));
    EXPECT_EQ(store.lastWrite(), std::nullopt);

    // A missing file, unlike an unreadable one, holds nothing that could be lost, so the save
    // creates it together with its folder. The record has no front matter, so the file gets the
    // bare body, and the id follows from the path.
    record.relativePath = QStringLiteral("Gone/away.md");
    const NoteRecord again = runTask(store.save(QStringLiteral("back"), record));
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("Gone/away.md"))), QByteArray("back"));
    EXPECT_EQ(again.id, NoteStore::stableID(QStringLiteral("Gone/away.md")));
    EXPECT_EQ(again.created, again.modified);

    // Saving the same body twice gives identical files.
    runTask(store.save(QStringLiteral("back"), again));
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("Gone/away.md"))), QByteArray("back"));
}

// A saved note's record holds the very text it was given (the page's draft), not a second copy
// read back from what was written behind its front matter.
TEST_F(NoteStoreTest, ASavedRecordSharesTheWordsItWasGiven)
{
    for (const QString &relative : { QStringLiteral("front.md"), QStringLiteral("plain.md") }) {
        SCOPED_TRACE(relative.toStdString());
        folder.put(relative,
                   relative == u"front.md"
                       ? withBlock("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8", "# Plan\nsteps\n")
                       : QByteArray("# Plan\nsteps\n"));
        const QString words = QStringLiteral("# Plan\nsteps and more steps\n").repeated(50);
        const NoteRecord saved = runTask(store.save(words, load(relative)));
        EXPECT_EQ(saved.body, words);
        // QString shares its data between copies until one of them is changed, so equal addresses
        // prove that no second buffer was made. The equality check before it would pass for a copy
        // too.
        EXPECT_EQ(saved.body.constData(), words.constData());
        EXPECT_EQ(load(relative).body, words);
    }
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("front.md"))),
              withBlock("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8",
                        QStringLiteral("# Plan\nsteps and more steps\n").repeated(50).toUtf8()));
}

TEST_F(NoteStoreTest, Renames)
{
    folder.put(QStringLiteral("Ideas/plan.md"), "plain");
    folder.put(QStringLiteral("Ideas/taken.md"), "other");
    folder.put(QStringLiteral("front.md"), withBlock("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8", "x"));
    const NoteRecord plan = load(QStringLiteral("Ideas/plan.md"));

    // Spaces around the name and a typed extension are dropped before comparing, so these three
    // all mean the present name. Such a rename returns the same record and counts as no write.
    for (const QString &same :
         { QStringLiteral("plan"), QStringLiteral("plan.md"), QStringLiteral("  plan  ") })
        EXPECT_EQ(runTask(store.rename(plan, same)), plan);
    EXPECT_EQ(store.lastWrite(), std::nullopt);
    EXPECT_THROW(runTask(store.rename(plan, QStringLiteral(" .. "))), NoteRenameError);

    // A slash in the typed name becomes a dash, so a rename keeps the note in its folder. The id
    // changes because this note has no front matter and its id follows the path; front.md below
    // keeps its own.
    const NoteRecord moved = runTask(store.rename(plan, QStringLiteral("a/b")));
    EXPECT_EQ(moved.relativePath, QStringLiteral("Ideas/a-b.md"));
    EXPECT_NE(moved.id, plan.id);
    EXPECT_EQ(moved.body, QStringLiteral("plain"));
    EXPECT_EQ(store.lastWrite()->path, QStringLiteral("Ideas/a-b.md"));

    const NoteRecord clash = runTask(store.rename(moved, QStringLiteral("taken")));
    EXPECT_EQ(clash.relativePath, QStringLiteral("Ideas/taken 2.md"));
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("Ideas/taken.md"))), QByteArray("other"));

    const NoteRecord front = load(QStringLiteral("front.md"));
    EXPECT_EQ(runTask(store.rename(front, QStringLiteral("Renamed"))).id, front.id);

    // A "/" joined to the letter before it (U+0D4E) does not move the note into a folder, and
    // dots that hid an extension do not make a name ending in ".md.md".
    const NoteRecord joined = runTask(store.rename(clash, QString::fromUtf16(u"a\u0D4E/b")));
    EXPECT_EQ(joined.relativePath, QString::fromUtf16(u"Ideas/a\u0D4E-b.md"));
    // Removing the dot at the end uncovers an ".md" that was not at the end before. It has to be
    // stripped after that, and the dot then left at the end of "x." has to go as well, or the name
    // would not come out as x.md.
    const NoteRecord dotted = runTask(store.rename(joined, QStringLiteral("x..md.")));
    EXPECT_EQ(dotted.relativePath, QStringLiteral("Ideas/x.md"));
}

TEST_F(NoteStoreTest, BodyOfLineEndsAloneIsUntitled)
{
    folder.put(QStringLiteral("cr.md"), "\r");
    // Line ends here are lone carriage returns. The title comes from the first line with text, so
    // the two empty lines are skipped, and the heading mark is taken off.
    folder.put(QStringLiteral("mac.md"), "\r\r# Plan\rsteps\r");
    EXPECT_EQ(load(QStringLiteral("cr.md")).title, QStringLiteral("Untitled"));
    EXPECT_EQ(load(QStringLiteral("mac.md")).title, QStringLiteral("Plan"));
}

TEST_F(NoteStoreTest, Duplicates)
{
    folder.put(QStringLiteral("Ideas/plan.md"),
               withBlock("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8", "on disk"));
    const NoteRecord plan = load(QStringLiteral("Ideas/plan.md"));
    // With no text given, the copy takes the note's own text. It must not take over the id or the
    // creation date from the front matter, or two notes would answer to one id.
    const NoteRecord copy = runTask(store.duplicate(plan, std::nullopt, now));
    EXPECT_EQ(copy.relativePath, QStringLiteral("Ideas/plan 2.md"));
    EXPECT_EQ(copy.body, QStringLiteral("on disk"));
    EXPECT_NE(copy.id, plan.id);
    EXPECT_EQ(copy.created, now);
    // Text the caller passes wins over what is on disk. The name moves on to "plan 3" because the
    // first copy already took "plan 2", and the original file stays as it was.
    const NoteRecord given = runTask(store.duplicate(plan, QStringLiteral("unsaved"), now));
    EXPECT_EQ(given.relativePath, QStringLiteral("Ideas/plan 3.md"));
    EXPECT_EQ(given.body, QStringLiteral("unsaved"));
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("Ideas/plan.md"))),
              withBlock("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8", "on disk"));
}

TEST_F(NoteStoreTest, TrashAndRestoreThroughTheFreedesktopTrash)
{
    folder.put(QStringLiteral("Ideas/plan.md"), "plan body");
    const NoteRecord plan = load(QStringLiteral("Ideas/plan.md"));
    // Makes another note the last one written, so that trashing plan.md can be seen to leave that
    // memory alone.
    const NoteRecord other = runTask(store.newNote(now, QStringLiteral("other")));

    const NoteTrashReceipt receipt = runTask(store.trash(plan));
    EXPECT_EQ(store.lastWrite()->path, other.relativePath); // another note's write stays
    ASSERT_TRUE(receipt.trashedPath);
    EXPECT_EQ(*receipt.trashedPath, folder.trash + QStringLiteral("/files/plan.md"));
    EXPECT_EQ(receipt.originalPath, folder.at(QStringLiteral("Ideas/plan.md")));
    EXPECT_FALSE(QFileInfo::exists(folder.at(QStringLiteral("Ideas/plan.md"))));
    const auto info = FreedesktopTrash::info(*receipt.trashedPath);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->originalPath, folder.at(QStringLiteral("Ideas/plan.md")));
    // The deletion date comes from the system clock and not from `now`, so it is compared with the
    // current time, with a few seconds of slack for a slow run.
    EXPECT_LE(std::llabs(info->deletionDate.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_TRUE(
        readBytes(folder.trash + QStringLiteral("/info/plan.md.trashinfo")).contains("Path=/"));

    // A second note of the same name does not clash in the Trash.
    folder.put(QStringLiteral("plan.md"), "root plan");
    const NoteTrashReceipt second = runTask(store.trash(load(QStringLiteral("plan.md"))));
    EXPECT_NE(second.trashedPath, receipt.trashedPath);

    // The folder went away meanwhile, and a new plan.md was made in the root.
    QDir(folder.at(QStringLiteral("Ideas"))).removeRecursively();
    // Restoring creates the missing folder again, removes the trashinfo entry along with the
    // trashed file, and counts as a write of the restored note.
    const NoteRecord back = runTask(store.restore(receipt));
    EXPECT_EQ(back.relativePath, QStringLiteral("Ideas/plan.md"));
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("Ideas/plan.md"))), QByteArray("plan body"));
    EXPECT_FALSE(QFileInfo::exists(folder.trash + QStringLiteral("/info/plan.md.trashinfo")));
    EXPECT_EQ(store.lastWrite()->path, QStringLiteral("Ideas/plan.md"));

    // The place is taken now: it comes back beside the newcomer.
    folder.put(QStringLiteral("plan.md"), "newcomer");
    // A file already in the old place is not replaced; the note takes the next free name. Its id
    // then follows the new path, as it has no front matter to keep one in.
    const NoteRecord beside = runTask(store.restore(second));
    EXPECT_EQ(beside.relativePath, QStringLiteral("plan 2.md"));
    EXPECT_EQ(beside.id, NoteStore::stableID(QStringLiteral("plan 2.md")));

    EXPECT_ANY_THROW(runTask(store.restore(receipt))); // not in the Trash any more
    // A receipt without a trashed path gives the store nothing to look for, which is reported with
    // an error type of its own.
    NoteTrashReceipt unknown = receipt;
    unknown.trashedPath.reset();
    EXPECT_THROW(runTask(store.restore(unknown)), NoteRestoreError);

    const NoteTrashReceipt own = runTask(store.trash(beside));
    EXPECT_EQ(store.lastWrite(), std::nullopt); // the trashed note was the last one written
    EXPECT_TRUE(own.trashedPath);
}

TEST_F(NoteStoreTest, RestoreAfterAFolderChangeComesBackIntoTheCurrentFolder)
{
    folder.put(QStringLiteral("Ideas/plan.md"), "plan body");
    const NoteTrashReceipt receipt = runTask(store.trash(load(QStringLiteral("Ideas/plan.md"))));
    const QString newRoot = folder.dir.filePath(QStringLiteral("New Notes"));
    // Passing false switches folders without moving notes. The receipt still holds the absolute
    // path in the old folder, so restoring has to carry over just the part below the old root.
    runTask(store.relocate(newRoot, false));

    const NoteRecord back = runTask(store.restore(receipt));
    EXPECT_EQ(back.relativePath, QStringLiteral("Ideas/plan.md"));
    EXPECT_EQ(readBytes(newRoot + QStringLiteral("/Ideas/plan.md")), QByteArray("plan body"));
    EXPECT_FALSE(QFileInfo::exists(folder.at(QStringLiteral("Ideas/plan.md"))));
    EXPECT_EQ(store.lastWrite()->path, QStringLiteral("Ideas/plan.md"));
}

TEST_F(NoteStoreTest, MovingHundredsOfNotesWithAFailureHalfWay)
{
    // Wraps the real disk, so moves that are not refused really happen and the files can be
    // checked on both sides afterwards.
    auto faulty = std::make_shared<FaultyFileSystem>(folder.disk);
    NoteStore moving(folder.root, faulty);
    for (int i = 0; i < 300; ++i)
        folder.put(QStringLiteral("Sub%1/n%2.md").arg(i % 3).arg(i),
                   QByteArray("note ") + QByteArray::number(i));
    folder.put(QStringLiteral(".hidden.md"), "hidden");
    folder.put(QStringLiteral("other.txt"), "not a note");
    const QString newRoot = folder.dir.filePath(QStringLiteral("Moved"));
    writeBytes(newRoot + QStringLiteral("/Sub0/n0.md"), "note 0"); // identical
    writeBytes(newRoot + QStringLiteral("/Sub1/n1.md"), "changed elsewhere"); // conflict
    // Half way through, the disk starts refusing moves.
    int moves = 0;
    // Counts the moves attempted: the first 150 go through and each later one is refused. The
    // counter is captured by reference and has to outlive the calls made through `moving`.
    faulty->failMove = [&](const QString &) { return ++moves > 150; };

    const NotesFolderRelocation result = runTask(moving.relocate(newRoot + QLatin1Char('/'), true));
    EXPECT_EQ(moving.root(), newRoot + QLatin1Char('/'));
    EXPECT_EQ(result.alreadyThere, QStringList { QStringLiteral("Sub0/n0.md") });
    EXPECT_EQ(result.conflicts, QStringList { QStringLiteral("Sub1/n1.md") });
    // Of 300 notes, n0 and n1 are settled without a move, the one being identical and the other in
    // conflict. That leaves 298: 150 are moved and 148 fail.
    EXPECT_EQ(result.moved.size(), 150);
    EXPECT_EQ(result.failed.size(), 300 - 2 - 150);
    EXPECT_TRUE(result.needsAttention());
    for (const QString &path : result.moved)
        EXPECT_FALSE(QFileInfo::exists(folder.at(path))) << path.toStdString();
    for (const QString &path : result.failed)
        EXPECT_TRUE(QFileInfo::exists(folder.at(path))) << path.toStdString();
    // In a conflict both versions stay where they are, since neither may be lost. For the
    // identical note the old copy is removed, because the new folder already has the same bytes.
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("Sub1/n1.md"))), QByteArray("note 1"));
    EXPECT_EQ(readBytes(newRoot + QStringLiteral("/Sub1/n1.md")), QByteArray("changed elsewhere"));
    EXPECT_FALSE(QFileInfo::exists(folder.at(QStringLiteral("Sub0/n0.md"))));
    EXPECT_TRUE(QFileInfo::exists(folder.at(QStringLiteral(".hidden.md"))));
    EXPECT_TRUE(QFileInfo::exists(folder.at(QStringLiteral("other.txt"))));

    // Once the disk takes moves again, the rest follows.
    faulty->failMove = {};
    // The store's root is already the new folder even though moves failed, so the old folder has
    // to be named here. The 148 failed notes follow, and the conflict is reported again because it
    // is still unresolved. With the 150 moved earlier and the two that were already there, the new
    // folder holds 300.
    const NotesFolderRelocation rest = runTask(moving.resumeMove(folder.root));
    EXPECT_EQ(rest.moved.size(), result.failed.size());
    EXPECT_EQ(rest.conflicts, QStringList { QStringLiteral("Sub1/n1.md") });
    EXPECT_EQ(runTask(moving.loadAll(now)).size(), 300);
}

TEST_F(NoteStoreTest, RelocatingToTheSameFolderOrWithoutMovingChangesNoNote)
{
    folder.put(QStringLiteral("a.md"), "a");
    runTask(store.newNote(now, QStringLiteral("b")));
    // A slash at the end does not make it a different folder, so nothing is moved and the last
    // write is kept. A real change of folder, below, clears it, since its path was relative to the
    // old root.
    EXPECT_TRUE(runTask(store.relocate(folder.root + QStringLiteral("/"), true)).isEmpty());
    EXPECT_TRUE(store.lastWrite());
    const QString other = folder.dir.filePath(QStringLiteral("Other"));
    EXPECT_TRUE(runTask(store.relocate(other, false)).isEmpty());
    EXPECT_EQ(store.root(), other);
    EXPECT_EQ(store.lastWrite(), std::nullopt);
    EXPECT_TRUE(QFileInfo(other).isDir());
    EXPECT_TRUE(QFileInfo::exists(folder.at(QStringLiteral("a.md"))));
}

TEST_F(NoteStoreTest, ReadsNamedNotesAsTheyAreNowLeavingOutWhatCannotBeRead)
{
    folder.put(QStringLiteral("a.md"), "# A\n", base);
    folder.put(QStringLiteral("Ideas/b.md"), withBlock("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8", "B"),
               base + 1);
    folder.put(QStringLiteral("bad.md"), "\xff\xfe not text");
    // The result follows the order asked for, not the dates. The missing and the unreadable note
    // are left out without failing the others, so callers must match records by path and not by
    // position.
    const QList<NoteRecord> records
        = runTask(store.read({ QStringLiteral("Ideas/b.md"), QStringLiteral("gone.md"),
                               QStringLiteral("bad.md"), QStringLiteral("a.md") }));
    EXPECT_EQ(paths(records),
              (QStringList { QStringLiteral("Ideas/b.md"), QStringLiteral("a.md") }));
    EXPECT_EQ(records.first(), load(QStringLiteral("Ideas/b.md")));
    EXPECT_EQ(records.last().title, QStringLiteral("A"));
}

TEST_F(NoteStoreTest, CopiesCarryingANotesIdAnswerToIdsOfTheirOwn)
{
    // A folder met for the first time: the copies are newer and listed first; the note whose
    // name the others extend keeps the id, whatever order the files come in.
    const QUuid id = QUuid::fromString(QStringLiteral("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8"));
    const QByteArray bytes = "---\nid: 6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8\ntags: x\n"
                             "created: 2024-03-05T14:07:09Z\n---\n\n# Plan\n";
    const QStringList copies { QStringLiteral("Plan copy.md"),
                               QStringLiteral("Plan (conflicted copy 2026-12-15).md"),
                               QStringLiteral("Plan.sync-conflict-20261215-101010-ABCDEF.md") };
    // The original gets the oldest time and the copies later ones, a minute apart. Listed newest
    // first, the copies come before Plan.md, so giving the id to the first file met would give it
    // to the wrong one.
    folder.put(QStringLiteral("Plan.md"), bytes, base);
    for (qsizetype i = 0; i < copies.size(); ++i)
        folder.put(copies.at(i), bytes, base + 60 * (i + 1));

    const auto ids = [](const QList<NoteRecord> &records) {
        QHash<QString, QUuid> result;
        for (const NoteRecord &record : records)
            result.insert(record.relativePath, record.id);
        return result;
    };
    const QHash<QString, QUuid> first = ids(runTask(store.loadAll(now)));
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first.value(QStringLiteral("Plan.md")), id);
    for (const QString &copy : copies)
        EXPECT_EQ(first.value(copy), NoteIdentities::freshID(id, copy)) << copy.toStdString();
    EXPECT_EQ(ids(runTask(store.read(QStringList(copies) << QStringLiteral("Plan.md")))), first);
    // A new store that has not loaded the folder has to reach the same ids through read alone;
    // otherwise a copy would change its identity at each start.
    NoteStore restarted { folder.root, folder.disk };
    EXPECT_EQ(ids(runTask(restarted.read(QStringList(copies) << QStringLiteral("Plan.md")))),
              first);

    // Renamed, a copy keeps its id; saved, it writes that id into its front matter, nothing else.
    const NoteRecord copy = load(copies.first());
    // The id given to a copy was worked out from its path, so the store has to carry it over a
    // rename; working it out again for the new name would give a different one. Until the save
    // below, the file itself still contains the original's id.
    const NoteRecord renamed = runTask(store.rename(copy, QStringLiteral("Plan 2")));
    EXPECT_EQ(renamed.id, copy.id);
    const NoteRecord saved = runTask(store.save(QStringLiteral("# Plan\nmore\n"), renamed));
    EXPECT_EQ(saved.id, copy.id);
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("Plan 2.md"))),
              "---\nid: " + uuidText(copy.id).toUtf8()
                  + "\ntags: x\ncreated: 2024-03-05T14:07:09Z\n---\n\n# Plan\nmore\n");
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("Plan.md"))), bytes);
    EXPECT_EQ(load(QStringLiteral("Plan.md")).id, id);
    EXPECT_EQ(load(QStringLiteral("Plan 2.md")).id, copy.id);
}
