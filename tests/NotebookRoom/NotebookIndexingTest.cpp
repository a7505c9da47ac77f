// A large notes folder indexed while the room is in use: the room answers, and quick open finds
// notes by title before their words are indexed.

#include "NotebookRoomFixture.h"

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// The rows the palette lists, by their notes' paths.
QStringList paletteRows(QuickOpenModel &palette)
{
    QStringList paths;
    for (const NoteRow &row : palette.rows())
        paths.append(row.path);
    return paths;
}

} // namespace

// A folder of many notes indexed on a first start: the room answers and quick open finds a note
// by its title while the notes' words are still being indexed. Reading one old note's words is
// held on the store's worker, so the indexing stays part way for as long as the test looks.
TEST_F(NotebookRoomTest, QuickOpenFindsATitleWhileTheFolderIsStillIndexed)
{
    putNotes(900);
    // A few batches: titles first, then the words, batch by batch.
    indexBatch = 250;
    // The first read of "n0007.md" gives its title; the second, its words for the index.
    fs->holdRead(QStringLiteral("n0007.md"), 2);
    auto release = qScopeGuard([&] { fs->releaseRead(); });
    makeRoom(1240, 760, false);
    ASSERT_TRUE(processEventsUntil([&] { return fs->waitingToRead > 0; }))
        << "the index never asked for the held note's words";
    ASSERT_TRUE(model->indexing());
    EXPECT_LT(model->indexing()->done, model->indexing()->total);

    // The room answers meanwhile: the newest notes are listed and a click opens one.
    ASSERT_TRUE(processEventsUntil([&] { return rowIndex(u"n0897.md"_s).isValid(); }));
    const QModelIndex row = rowIndex(u"n0897.md"_s);
    list().scrollTo(row);
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().visualRect(row).center());
    ASSERT_TRUE(processEventsUntil([&] {
        return model->selectedNote() && model->selectedNote()->relativePath == u"n0897.md"_s
            && room->textView() && room->textView()->toPlainText().contains(u"word897"_s);
    }));

    // Open Note…, then the old note's title typed: the palette lists it, though its words are
    // not searchable yet.
    ASSERT_TRUE(actions.trigger(MenuCommand::openNoteQuickly));
    QLineEdit *field = room->quickOpen()->field();
    ASSERT_TRUE(processEventsUntil([&] { return field->isVisible(); }));
    QTest::keyClicks(field, u"Note 7"_s);
    ASSERT_TRUE(processEventsUntil([&] {
        return paletteRows(model->quickOpen()).contains(u"n0007.md"_s);
    })) << "found: "
        << paletteRows(model->quickOpen()).join(u", "_s).toStdString();
    field->selectAll();
    QTest::keyClicks(field, u"word7"_s);
    ASSERT_TRUE(processEventsUntil([&] { return model->quickOpen().isIdle(); }));
    EXPECT_FALSE(paletteRows(model->quickOpen()).contains(u"n0007.md"_s));
    ASSERT_TRUE(model->indexing()) << "the folder was indexed while the words were held";

    // Once its words are read the indexing ends, and the words find the note too.
    fs->releaseRead();
    ASSERT_TRUE(processEventsUntil([&] { return !model->indexing() && model->isIdle(); }));
    field->selectAll();
    QTest::keyClicks(field, u"word7 "_s);
    ASSERT_TRUE(processEventsUntil([&] {
        return model->quickOpen().isIdle()
            && paletteRows(model->quickOpen()) == QStringList { u"n0007.md"_s };
    })) << "found: "
        << paletteRows(model->quickOpen()).join(u", "_s).toStdString();
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] {
        return model->selectedNote() && model->selectedNote()->relativePath == u"n0007.md"_s;
    }));
}
