// Copies of a note made by other programs (a file manager, an export into the notes folder, a
// sync tool's conflict copy) carry the note's front matter, id included: each is listed as a note
// of its own, the original keeps its id, and nothing is written that the user did not edit.

#include "NotebookTestSupport.h"

#include "Base/Uuid.h"
#include "Notes/NoteExport.h"
#include "Notes/NoteFile.h"

#include <QtCore/QMap>

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

const QUuid originalID
    = QUuid::fromString(QStringLiteral("{6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8}"));
const QString original = QStringLiteral("Wild garden.md");
const QByteArray originalBytes = "---\nid: 6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8\n"
                                 "created: 2026-12-01T09:00:00Z\ntags: garden\n---\n\n"
                                 "# Wild garden\nTomatoes by the fence.\n";

struct CopyCase {
    const char *name;
    QString copy; // relative path of the copy
    bool exported; // written by the note export rather than a byte copy

    friend void PrintTo(const CopyCase &copyCase, std::ostream *out) { *out << copyCase.name; }
};

class NotebookCopiesTest : public NotebookFixture, public ::testing::WithParamInterface<CopyCase> {
protected:
    // The index is kept in a file, as the application keeps it: it outlives a restart.
    QString indexFile = folder.dir.filePath(QStringLiteral("notes.sqlite"));

    void start()
    {
        if (model) {
            settle();
            model.reset();
        }
        indexPath = indexFile;
        makeModel();
        model->load();
        settle();
    }
    QMap<QString, QUuid> listed() const
    {
        QMap<QString, QUuid> result;
        for (const NoteRecord &note : model->notes()) {
            EXPECT_FALSE(result.contains(note.relativePath)) << note.relativePath.toStdString();
            result.insert(note.relativePath, note.id);
        }
        return result;
    }
    QMap<QString, QByteArray> disk() const
    {
        QMap<QString, QByteArray> result;
        for (const QString &name : QDir(folder.root).entryList(QDir::Files))
            result.insert(name, readBytes(folder.at(name)));
        return result;
    }
    QSet<QUuid> ids(const QList<NoteRow> &rows) const
    {
        QSet<QUuid> result;
        for (const NoteRow &row : rows)
            result.insert(row.id);
        return result;
    }
    QSet<QUuid> listRowIDs() const
    {
        QSet<QUuid> result;
        for (const NoteGroup &group : model->groups())
            result.unite(ids(group.rows));
        return result;
    }
    void write(const QString &relative, const QString &text)
    {
        select(relative);
        ASSERT_EQ(model->selectedNote()->relativePath, relative);
        model->edit(text);
        advance(2.5);
        ASSERT_FALSE(model->isDraftDirty());
    }
};

} // namespace

TEST_P(NotebookCopiesTest, EveryCopyIsANoteOfItsOwnAndEditsLandInTheFileShown)
{
    const CopyCase &copyCase = GetParam();
    folder.put(original, originalBytes, base);
    folder.put(QStringLiteral("Other.md"), "# Other\nNothing here.\n", base + 60);
    start();
    ASSERT_EQ(listed().value(original), originalID);
    model->togglePin(originalID);

    // Another program makes the copy beside the note.
    if (copyCase.exported) {
        NoteExport::copy(folder.at(original), folder.at(copyCase.copy));
    } else {
        ASSERT_TRUE(QFile::copy(folder.at(original), folder.at(copyCase.copy)));
        setModified(folder.at(copyCase.copy), base + 120);
    }
    model->folderSync().pathsChanged({ folder.at(copyCase.copy) });
    settle();
    const QMap<QString, QByteArray> copied = disk();
    ASSERT_EQ(copied.value(copyCase.copy), originalBytes);

    // Both files are listed, once each; the note keeps its id (and its pin), the copy has its own.
    QMap<QString, QUuid> rows = listed();
    QStringList files { original, QStringLiteral("Other.md"), copyCase.copy };
    files.sort();
    ASSERT_EQ(rows.keys(), files);
    EXPECT_EQ(rows.value(original), originalID);
    const QUuid copyID = rows.value(copyCase.copy);
    EXPECT_NE(copyID, originalID);
    EXPECT_EQ(listRowIDs(), QSet<QUuid>(rows.cbegin(), rows.cend()));
    EXPECT_TRUE(model->pins().contains(originalID));

    // Search and quick open find both.
    model->setQuery(QStringLiteral("tomatoes"));
    settle();
    EXPECT_EQ(listRowIDs(), (QSet<QUuid> { originalID, copyID }));
    model->setQuery(QString());
    model->quickOpen().show();
    model->quickOpen().setQuery(QStringLiteral("fence"));
    settle();
    EXPECT_EQ(ids(model->quickOpen().rows()), (QSet<QUuid> { originalID, copyID }));
    model->quickOpen().hide();
    settle();

    // Nothing was written: listing, searching and opening a copy leave every file as it was.
    select(copyCase.copy);
    select(original);
    EXPECT_EQ(disk(), copied);

    // A restart lists the same files under the same ids.
    start();
    EXPECT_EQ(listed(), rows);
    EXPECT_EQ(disk(), copied);
    EXPECT_TRUE(model->pins().contains(originalID));

    // An edit of the note goes into the note's file, front matter kept; the copy is untouched.
    write(original, QStringLiteral("# Wild garden\nTomatoes and beans.\n"));
    QMap<QString, QByteArray> expected = copied;
    expected[original] = "---\nid: 6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8\n"
                         "created: 2026-12-01T09:00:00Z\ntags: garden\n---\n\n"
                         "# Wild garden\nTomatoes and beans.\n";
    EXPECT_EQ(disk(), expected);
    EXPECT_EQ(listed(), rows);

    // An edit of the copy goes into the copy, which now carries its own id in its front matter.
    write(copyCase.copy, QStringLiteral("# Wild garden\nTomatoes by the shed.\n"));
    expected[copyCase.copy] = "---\nid: " + uuidText(copyID).toUtf8()
        + "\ncreated: 2026-12-01T09:00:00Z\ntags: garden\n---\n\n"
          "# Wild garden\nTomatoes by the shed.\n";
    EXPECT_EQ(disk(), expected);
    EXPECT_EQ(listed(), rows);
    EXPECT_EQ(model->note(originalID)->body,
              QStringLiteral("# Wild garden\nTomatoes and beans.\n"));

    start();
    EXPECT_EQ(listed(), rows);
    EXPECT_EQ(disk(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, NotebookCopiesTest,
    ::testing::Values(
        CopyCase { "FileManagerCopy", QStringLiteral("Wild garden copy.md"), false },
        // Named so that it sorts before the note: only knowing the note keeps its id with it.
        CopyCase { "ExportIntoTheFolder", QStringLiteral("Twin copy.md"), true },
        CopyCase { "SyncConflict",
                   QStringLiteral("Wild garden.sync-conflict-20261215-101010-ABCDEF.md"), false },
        CopyCase { "ConflictedCopy", QStringLiteral("Wild garden (conflicted copy 2026-12-15).md"),
                   false }),
    [](const ::testing::TestParamInfo<CopyCase> &info) { return std::string(info.param.name); });
