/*
 * Pins down the rules for a notes folder that work on values and path texts: which state follows
 * from a set of facts, how a change of folder is worded, which paths may become the root, and
 * which sync service a path belongs to. Apart from one test that needs a real symbolic link, the
 * inputs are plain values, and the paths need not exist.
 */
#include "Notes/NotesFolder.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace Quillora;

TEST(NotesFolder, StatesFromFacts)
{
    struct Case {
        NotesFolderFacts facts;
        NotesFolderState state;
    };
    // The rows fix the order of precedence. The last flag alone separates the first two rows, and
    // the last row shows it outranks the rest: four true flags still give volumeNotMounted. After
    // that the first false flag, read from the left, names the state.
    const QList<Case> cases = {
        { { false, false, false, false, false }, NotesFolderState::volumeNotMounted },
        { { false, false, false, false, true }, NotesFolderState::missing },
        { { true, false, true, true, true }, NotesFolderState::notAFolder },
        { { true, true, false, true, true }, NotesFolderState::permissionDenied },
        { { true, true, true, false, true }, NotesFolderState::readOnly },
        { { true, true, true, true, true }, NotesFolderState::ready },
        { { true, true, true, true, false }, NotesFolderState::volumeNotMounted },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(NotesFolderStates::rawValue(c.state).toStdString());
        EXPECT_EQ(NotesFolder::state(c.facts), c.state);
    }
    // Raw values are case-sensitive: the capitalised spelling is no state at all.
    EXPECT_EQ(NotesFolderStates::fromRawValue(QStringLiteral("Ready")), std::nullopt);
    EXPECT_EQ(NotesFolderStates::fromRawValue(QStringLiteral("ready")), NotesFolderState::ready);
    // Runs over the full list of states, so a state added to allCases that allows capture without
    // being ready fails here.
    for (const NotesFolderState state : NotesFolderStates::allCases())
        EXPECT_EQ(NotesFolderStates::canCapture(state), state == NotesFolderState::ready);
}

TEST(NotesFolder, ChangeChoiceTexts)
{
    using C = NotesFolderChangeChoice;
    // The first number counts notes in the old folder, the second those in the new one. With
    // nothing to move there is no first choice, just the plain way on.
    EXPECT_EQ(NotesFolder::changeChoice(0, 0),
              (C { std::nullopt, QStringLiteral("Start the new folder empty") }));
    EXPECT_EQ(NotesFolder::changeChoice(2, 0),
              (C { QStringLiteral("Move 2 notes to the new folder"),
                   QStringLiteral("Leave them and start the new folder empty") }));
    // One note changes two words: "note" in the first text and "it" for "them" in the second.
    EXPECT_EQ(NotesFolder::changeChoice(1, 0),
              (C { QStringLiteral("Move 1 note to the new folder"),
                   QStringLiteral("Leave it and start the new folder empty") }));
    EXPECT_EQ(NotesFolder::changeChoice(12, 1),
              (C { QStringLiteral("Move 12 notes to the new folder"),
                   QStringLiteral("Leave them and use the 1 note already there") }));
    EXPECT_EQ(NotesFolder::changeChoice(0, 3),
              (C { std::nullopt, QStringLiteral("Use the 3 notes already there") }));
}

TEST(NotesFolder, PathRules)
{
    const QString notes = QStringLiteral("/home/u/Notes");
    // Neither a folder inside the current root nor one containing it is accepted, so the old and
    // new roots cannot be nested.
    EXPECT_FALSE(NotesFolder::canBecomeRoot(QStringLiteral("/home/u/Notes/Sub"), notes));
    EXPECT_FALSE(NotesFolder::canBecomeRoot(QStringLiteral("/home/u"), notes));
    // "Notes 2" begins with the same characters as the root but is its sibling, so the comparison
    // has to respect whole path components.
    EXPECT_TRUE(NotesFolder::canBecomeRoot(QStringLiteral("/home/u/Notes 2"), notes));
    EXPECT_TRUE(NotesFolder::canBecomeRoot(QStringLiteral("/home/u/Notes/"), notes));

    EXPECT_TRUE(NotesFolder::isSameFolder(QStringLiteral("/a/b/"), QStringLiteral("/a/b")));
    // The two spellings count as different folders here, while relativePath below treats
    // /private/var and /var as the same place.
    EXPECT_FALSE(
        NotesFolder::isSameFolder(QStringLiteral("/private/var/x"), QStringLiteral("/var/x")));

    EXPECT_EQ(NotesFolder::relativePath(QStringLiteral("/private/var/t/Notes/a.md"),
                                        QStringLiteral("/var/t/Notes")),
              QStringLiteral("a.md"));
    // The root has no path relative to itself: the answer is nullopt, not an empty string.
    EXPECT_EQ(
        NotesFolder::relativePath(QStringLiteral("/var/t/Notes"), QStringLiteral("/var/t/Notes")),
        std::nullopt);
    EXPECT_EQ(NotesFolder::relativePath(QStringLiteral("/var/t/NotesOld/a.md"),
                                        QStringLiteral("/var/t/Notes")),
              std::nullopt);
    EXPECT_EQ(NotesFolder::relativePath(QStringLiteral("/var/t/Notes/Projects/plan.md"),
                                        QStringLiteral("/var/t/Notes/")),
              QStringLiteral("Projects/plan.md"));
    EXPECT_EQ(NotesFolder::defaultRoot(QStringLiteral("/home/u")),
              QStringLiteral("/home/u/Documents/Quillora Notes"));
}

TEST(NotesFolder, RelativePathThroughALinkedSpellingOfTheRoot)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("real"));
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("link"))));
    // Canonical form also resolves links in the temporary path itself, leaving the link's name as
    // the spelling to be matched. No a.md is created, so the answer cannot depend on the note
    // being on disk.
    const QString canonical = QDir(dir.filePath(QStringLiteral("real"))).canonicalPath();
    EXPECT_EQ(NotesFolder::relativePath(canonical + QStringLiteral("/a.md"),
                                        dir.filePath(QStringLiteral("link"))),
              QStringLiteral("a.md"));
}

TEST(NotesFolder, SyncedFolders)
{
    EXPECT_EQ(NotesFolder::syncedFolder(
                  QStringLiteral("/Users/u/Library/Mobile Documents/com~apple~CloudDocs/Notes")),
              SyncedFolder::iCloudDrive);
    EXPECT_EQ(NotesFolder::syncedFolder(
                  QStringLiteral("/Users/u/Library/CloudStorage/OneDrive-Personal/Notes")),
              SyncedFolder::oneDrive);
    // A folder named exactly Dropbox is enough, wherever it lies; "Dropbox (Old)" below shows that
    // a mere prefix is not.
    EXPECT_EQ(NotesFolder::syncedFolder(QStringLiteral("/Volumes/Data/Dropbox/Notes")),
              SyncedFolder::dropbox);
    EXPECT_EQ(NotesFolder::syncedFolder(QStringLiteral("/Users/u/Dropbox (Old)/Notes")),
              std::nullopt);
    EXPECT_EQ(
        SyncedFolders::notice(SyncedFolder::dropbox),
        QStringLiteral("This folder is synced by Dropbox. Notes are plain files, so that works — "
                       "but if Dropbox changes a note while it is open, Quillora will reload "
                       "it, and two machines editing the same note at once is resolved by "
                       "Dropbox, not by Quillora."));
}
