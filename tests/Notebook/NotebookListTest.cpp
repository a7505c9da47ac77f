#include "NotebookTestSupport.h"

#include <QtCore/QJsonArray>

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

class NotebookListTest : public NotebookFixture {
protected:
    QStringList paths() const
    {
        QStringList result;
        for (const NoteRecord &note : model->notes())
            result.append(note.relativePath);
        return result;
    }
    bool hasDuplicateRows() const
    {
        const QStringList ids = rowIDs();
        return QSet<QString>(ids.begin(), ids.end()).size() != ids.size();
    }
    // Another program writes a note file.
    void outsideWrite(const QString &relative, const QByteArray &bytes, qint64 modified)
    {
        folder.put(relative, bytes, modified);
        model->folderSync().pathsChanged({ folder.at(relative) });
        settle();
    }
};

} // namespace

TEST_F(NotebookListTest, EmptyFolderLoadsNothing)
{
    makeModel();
    model->load();
    settle();
    EXPECT_TRUE(model->hasLoaded());
    EXPECT_TRUE(model->notes().isEmpty());
    EXPECT_TRUE(model->groups().isEmpty());
    EXPECT_FALSE(model->hasMoreNotes());
    EXPECT_FALSE(model->selection());
    EXPECT_FALSE(model->indexing());
}

TEST_F(NotebookListTest, PagesOfTwoHundredUntilTheFolderIsExhausted)
{
    loadNotes(450);
    EXPECT_EQ(model->notes().size(), 200);
    EXPECT_TRUE(model->hasMoreNotes());
    fs->holdListing();
    model->loadMoreNotes();
    model->loadMoreNotes(); // a second request while the first runs does nothing
    fs->releaseListing();
    settle();
    EXPECT_EQ(model->notes().size(), 400);
    model->loadMoreNotes();
    settle();
    EXPECT_EQ(model->notes().size(), 450);
    EXPECT_FALSE(model->hasMoreNotes());
    EXPECT_FALSE(hasDuplicateRows());
}

TEST_F(NotebookListTest, PagingAcrossNotesOfOneTimeListsEachOnce)
{
    // Restored from a backup in one go: every note has the same modification time.
    for (int i = 0; i < 230; ++i) {
        folder.put(QStringLiteral("n%1.md").arg(i, 4, 10, QLatin1Char('0')),
                   QStringLiteral("# Note %1\n").arg(i).toUtf8(), base);
    }
    makeModel();
    model->load();
    settle();
    EXPECT_EQ(model->notes().size(), 200);
    EXPECT_TRUE(model->hasMoreNotes());
    model->loadMoreNotes();
    settle();
    EXPECT_EQ(model->notes().size(), 230);
    EXPECT_FALSE(model->hasMoreNotes());
    EXPECT_FALSE(hasDuplicateRows());
}

TEST_F(NotebookListTest, AReloadKeepsTheOpenNoteBeyondTheFirstPageAndItsDraft)
{
    loadNotes(250);
    model->loadMoreNotes();
    settle();
    select(QStringLiteral("n0003.md")); // only on the second page
    model->edit(QStringLiteral("# Note 3\nkept words"));

    // Another program adds a note: the list reloads its first page.
    outsideWrite(QStringLiteral("fresh.md"), "# Fresh\n", base + 60 * 1000);
    EXPECT_TRUE(byPath(QStringLiteral("fresh.md")));
    ASSERT_TRUE(model->selectedNote());
    EXPECT_EQ(model->selectedNote()->relativePath, QStringLiteral("n0003.md"));
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 3\nkept words"));
    EXPECT_TRUE(model->isDraftDirty());
    advance(2.5);
    EXPECT_EQ(file(QStringLiteral("n0003.md")), QStringLiteral("# Note 3\nkept words"));

    // Paging on from the reloaded first page lists the kept note once.
    while (model->hasMoreNotes()) {
        model->loadMoreNotes();
        settle();
    }
    EXPECT_EQ(model->notes().size(), 251);
    EXPECT_FALSE(hasDuplicateRows());
}

TEST_F(NotebookListTest, ADirtyDraftIsSavedWhenAReloadLosesItsNote)
{
    loadNotes(3);
    const NoteRecord open = *model->selectedNote();
    model->edit(QStringLiteral("# Note 2\nwords"));
    // Renamed by another program: the open note's record goes from the list.
    QFile::rename(folder.at(open.relativePath), folder.at(QStringLiteral("moved.md")));
    model->load();
    settle();
    // The words went to the record the page had open; nothing was dropped.
    EXPECT_EQ(file(open.relativePath), QStringLiteral("# Note 2\nwords"));
    EXPECT_FALSE(model->isDraftDirty());
}

TEST_F(NotebookListTest, ReloadingTheOpenNoteKeepsPinsSearchAndPaging)
{
    loadNotes(210);
    const NoteRecord pinned = *byPath(QStringLiteral("n0100.md"));
    model->togglePin(pinned.id);
    EXPECT_EQ(defaults.value(NotebookModel::pinnedNotesKey),
              QJsonValue(QJsonArray { pinned.id.toString(QUuid::WithoutBraces).toUpper() }));
    ASSERT_EQ(model->groups().first().header, NoteGrouping::pinnedHeader);

    // The open note changes on disk with no unsaved edits: the page takes the new text.
    const NoteRecord open = *model->selectedNote();
    outsideWrite(open.relativePath, "# Note 209\nfrom elsewhere\n", base + 60 * 209 + 5);
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 209\nfrom elsewhere\n"));
    EXPECT_FALSE(model->isDraftDirty());
    EXPECT_EQ(model->groups().first().header, NoteGrouping::pinnedHeader);
    EXPECT_FALSE(hasDuplicateRows());
    model->loadMoreNotes();
    settle();
    EXPECT_EQ(model->notes().size(), 210);
    EXPECT_FALSE(hasDuplicateRows());

    // With a search shown, the reload keeps the results.
    model->setQuery(QStringLiteral("word5 "));
    settle();
    ASSERT_EQ(model->groups().size(), 1);
    EXPECT_EQ(model->groups().first().id, QStringLiteral("results"));
    outsideWrite(open.relativePath, "# Note 209\nagain\n", base + 60 * 209 + 10);
    ASSERT_EQ(model->groups().size(), 1);
    EXPECT_EQ(model->groups().first().id, QStringLiteral("results"));
    EXPECT_EQ(model->groups().first().rows.size(), 1);
}

TEST_F(NotebookListTest, StaleFilesAreIndexedWhetherLoadedOrNot)
{
    putNotes(205);
    makeModel();
    std::vector<std::optional<IndexingProgress>> progress;
    QObject::connect(model.get(), &NotebookModel::indexingChanged, model.get(),
                     [&] { progress.push_back(model->indexing()); });
    model->load();
    settle();
    EXPECT_FALSE(byPath(QStringLiteral("n0001.md"))); // not on the first page
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), (IndexingProgress { 0, 205 }));
    EXPECT_EQ(progress.back(), std::nullopt);
    EXPECT_EQ(progress.at(progress.size() - 2), (IndexingProgress { 205, 205 }));
    const QList<SearchHit> hits = runTask(model->index().search(QStringLiteral("word1 "), 10));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.first().path, QStringLiteral("n0001.md"));
}

TEST_F(NotebookListTest, SearchSteppingAndPageSize)
{
    putNotes(5);
    defaults.setValue(NotebookModel::documentStepKey, 7);
    makeModel();
    EXPECT_EQ(model->stepIndex(), 7);
    model->load();
    settle();
    model->setQuery(QStringLiteral("  word3 "));
    settle();
    ASSERT_EQ(model->groups().size(), 1);
    EXPECT_EQ(model->groups().first().header, QStringLiteral("1 result"));
    EXPECT_EQ(model->selectedNote()->relativePath, QStringLiteral("n0004.md")); // unchanged
    model->setQuery(QStringLiteral("   "));
    settle();
    EXPECT_EQ(rowIDs().size(), 5);

    model->step(-1); // at the first row already
    EXPECT_EQ(model->selectedNote()->relativePath, QStringLiteral("n0004.md"));
    model->step(10);
    EXPECT_EQ(model->selectedNote()->relativePath, QStringLiteral("n0000.md"));

    model->setStepIndex(3);
    model->setStepIndex(3);
    EXPECT_EQ(defaults.value(NotebookModel::documentStepKey), QJsonValue(3));
}

// In a large notebook the list shows the best matches among the notes written last before every
// match is scored, then the whole list; a search overtaken by a later keystroke shows nothing.
TEST_F(NotebookListTest, SearchListsTheNotesWrittenLastFirstAndDropsAnOvertakenSearch)
{
    recentSearchSpan = 2;
    loadNotes(6);
    QList<qsizetype> counts;
    QObject::connect(model.get(), &NotebookModel::groupsChanged, model.get(), [&] {
        qsizetype rows = 0;
        for (const NoteGroup &group : model->groups())
            rows += group.rows.size();
        counts.append(rows);
    });
    model->setQuery(QStringLiteral("word1"));
    model->setQuery(QStringLiteral("note"));
    settle();
    EXPECT_EQ(counts, (QList<qsizetype> { 2, 6 }));
}

// Search and quick open look at every note, not only the 200 newest that are loaded: a word in
// an older note is found, its row opens it, and the word being typed matches as a prefix.
TEST_F(NotebookListTest, SearchAndQuickOpenFindNotesOlderThanTheLoadedOnes)
{
    putNotes(205);
    folder.put(QStringLiteral("shopping.md"), QByteArray("# Shopping plan\nmilk\n"), base - 600);
    makeModel();
    model->load();
    settle();
    ASSERT_FALSE(byPath(QStringLiteral("n0002.md"))) << "the oldest are not loaded";

    model->setQuery(QStringLiteral("word2 "));
    settle();
    ASSERT_EQ(model->groups().size(), 1);
    EXPECT_EQ(model->groups().first().header, QStringLiteral("1 result"));
    const NoteRow found = model->groups().first().rows.first();
    EXPECT_EQ(found.path, QStringLiteral("n0002.md"));
    model->setSelection(found.id);
    ASSERT_TRUE(model->selectedNote());
    EXPECT_EQ(model->selectedNote()->relativePath, QStringLiteral("n0002.md"));
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 2\nword2\n"));

    QuickOpenModel &palette = model->quickOpen();
    palette.show();
    palette.setQuery(QStringLiteral("shop"));
    settle();
    ASSERT_EQ(palette.rows().size(), 1);
    EXPECT_EQ(palette.rows().first().title, QStringLiteral("Shopping plan"));
    palette.openSelection();
    settle();
    ASSERT_TRUE(model->selectedNote());
    EXPECT_EQ(model->selectedNote()->relativePath, QStringLiteral("shopping.md"));
}

// The rows of a search are made beside it over the notes as they were asked about. A note saved
// while the search runs, whichever lands first, is listed under its new title.
TEST_F(NotebookListTest, ANoteSavedWhileASearchRunsIsListedAsSaved)
{
    loadNotes(6);
    select(QStringLiteral("n0003.md"));
    model->edit(QStringLiteral("# Garden\nword3 fresh"));
    model->saveDraft(SaveTrigger::blur);
    model->setQuery(QStringLiteral("word"));
    settle();
    ASSERT_EQ(model->groups().size(), 1);
    EXPECT_EQ(model->groups().first().header, QStringLiteral("6 results"));
    const QList<NoteRow> rows = model->groups().first().rows;
    const auto saved = std::find_if(rows.cbegin(), rows.cend(), [](const NoteRow &row) {
        return row.path == QStringLiteral("n0003.md");
    });
    ASSERT_NE(saved, rows.cend());
    EXPECT_EQ(saved->title, QStringLiteral("Garden"));
    EXPECT_FALSE(hasDuplicateRows());
}

TEST_F(NotebookListTest, OutsideChangesFollowTheTable)
{
    loadNotes(3);
    const NoteRecord open = *model->selectedNote();

    // Our own save, then the watcher's report of it: recognised once.
    model->edit(QStringLiteral("# Note 2\nmine"));
    model->saveDraft(SaveTrigger::blur);
    settle();
    const QString ownPath = folder.at(open.relativePath);
    model->edit(QStringLiteral("# Note 2\nmine, more"));
    model->folderSync().pathsChanged({ ownPath });
    settle();
    EXPECT_FALSE(model->notice());
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 2\nmine, more"));
    // The same report again is foreign: with unsaved edits the page asks.
    model->folderSync().pathsChanged({ ownPath });
    settle();
    EXPECT_EQ(model->notice(), NoticeKind(NoticeBarKind::ChangedOnDisk {}));
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 2\nmine, more"));

    // Deleted elsewhere with unsaved edits: the page keeps them.
    QFile::remove(ownPath);
    model->folderSync().pathsChanged({ ownPath });
    settle();
    EXPECT_EQ(model->notice(), NoticeKind(NoticeBarKind::DeletedWithEdits {}));
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 2\nmine, more"));
    model->keepPageVersion(); // the notice's save action
    settle();
    EXPECT_EQ(file(open.relativePath), QStringLiteral("# Note 2\nmine, more"));

    // Files that are not notes are ignored.
    folder.put(QStringLiteral("x.MD"), "x");
    folder.put(QStringLiteral("x.txt"), "x");
    model->folderSync().pathsChanged(
        { folder.at(QStringLiteral("x.MD")), folder.at(QStringLiteral("x.txt")) });
    settle();
    EXPECT_EQ(model->notes().size(), 3);
}

TEST_F(NotebookListTest, ARoutedDictationIsOneWriteOrIsRescued)
{
    loadNotes(1);
    const int before = fs->writes;
    model->writeDictation(QStringLiteral("  Buy milk. "), NoteTarget::openNote); // no page shown
    settle();
    EXPECT_EQ(fs->writes - before, 1);
    ASSERT_TRUE(model->selectedNote());
    EXPECT_EQ(model->selectedNote()->body, QStringLiteral("Buy milk.\n"));
    EXPECT_EQ(model->draft(), QStringLiteral("Buy milk.\n"));
    EXPECT_EQ(model->notes().size(), 2);

    model->writeDictation(QStringLiteral(" \n "), NoteTarget::newNote);
    settle();
    EXPECT_EQ(model->notes().size(), 2);

    fs->failWrites = true;
    model->writeDictation(QStringLiteral("Call Ana."), NoteTarget::newNote);
    settle();
    EXPECT_EQ(rescued, QStringList { QStringLiteral("Call Ana.\n") });
    EXPECT_EQ(model->notice(), NoticeKind(NoticeBarKind::SaveFailed { QStringLiteral("Notes") }));
    EXPECT_EQ(folder.disk->enumerate(folder.root).size(), 2); // no empty note left behind
}

TEST_F(NotebookListTest, StoredPreferencesOfTheWrongTypeAreIgnored)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    struct Case {
        const char *name;
        QJsonValue pins;
        QJsonValue step;
        QSet<QUuid> expectedPins;
        int expectedStep;
    };
    const int defaultStep = 2;
    const Case cases[] = {
        { "as written", QJsonArray { id }, 1, { QUuid::fromString(id) }, 1 },
        { "entries that are no ids",
          QJsonArray { 4, QStringLiteral("not an id"), id },
          0,
          { QUuid::fromString(id) },
          0 },
        { "a text where a list belongs", id, QStringLiteral("3"), {}, defaultStep },
        { "a fraction", QJsonArray {}, 2.5, {}, defaultStep },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setValue(NotebookModel::pinnedNotesKey, c.pins);
        defaults.setValue(NotebookModel::documentStepKey, c.step);
        makeModel();
        EXPECT_EQ(model->pins().ids(), c.expectedPins);
        EXPECT_EQ(model->stepIndex(), c.expectedStep);
        model.reset();
    }
}
