/*
 * Exports, names and renames notes without a user at the dialogs. Callbacks in a Seams value stand
 * in for the file chooser, the name prompt and the alert, and the tests compare what the alert was
 * given. Exports run on real files in a temporary folder, so links and permissions behave as the
 * file system makes them. A rename goes to a callback that reports through done: a reason when
 * refused, nullopt when accepted. The last test passes empty seams, so the real sheet opens and is
 * rejected.
 */
#include "Interface/Strings.h"
#include "Notes/NoteExport.h"
#include "app/Shell/NoteCommands.h"
#include "support/Files.h"
#include "support/ModalAnswers.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(NoteExport, NeverOntoTheNoteItselfNeverHalfWritten)
{
    QTemporaryDir folder;
    const QString note = folder.filePath(u"Groceries.md"_s);
    const QByteArray body = "---\ntags: [home]\n---\n# Groceries\nmilk\n";
    Tests::writeFile(note, body);
    QFile::link(note, folder.filePath(u"link.md"_s));
    // A hard link is a second name for the same file, so resolving paths, which is enough for the
    // symbolic link above, can't reveal that it is the note.
    ASSERT_EQ(::link(QFile::encodeName(note).constData(),
                     QFile::encodeName(folder.filePath(u"hard.md"_s)).constData()),
              0);
    const QString locked = folder.filePath(u"locked"_s);
    QDir().mkpath(locked);
    // Read and execute without write: the folder can still be entered and listed, but no file can
    // be created in it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root bypasses permission bits, so the read-only case is expected to succeed when the tests
    // run as root.
    const bool rootIgnoresModes = ::geteuid() == 0;

    struct Case {
        const char *name;
        QString destination;
        bool exports;
    };
    // Nothing here creates the folder named out, so the first case also requires the export to
    // make missing folders.
    const std::vector<Case> cases = {
        { "a new file", folder.filePath(u"out/copy.md"_s), true },
        { "over an existing file", folder.filePath(u"existing.md"_s), true },
        { "the note's own path", note, false },
        { "the note through a link", folder.filePath(u"link.md"_s), false },
        { "a hard link to the note", folder.filePath(u"hard.md"_s), false },
        { "a read-only folder", locked + u"/copy.md"_s, rootIgnoresModes },
        { "under a file, not a folder", folder.filePath(u"plain.txt/copy.md"_s), false },
    };
    Tests::writeFile(folder.filePath(u"existing.md"_s), "old export");
    Tests::writeFile(folder.filePath(u"plain.txt"_s), "a file");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList alerts;
        NoteCommands::Seams seams;
        seams.chooseFile = [&c](QWidget *, const QString &) { return c.destination; };
        seams.alert = [&alerts](QWidget *, const QString &message, const QString &reason) {
            alerts.append(message);
            // The reason differs with the failure, so only its presence is checked, while the
            // message is compared in full.
            EXPECT_FALSE(reason.isEmpty());
        };
        const bool exported = NoteCommands::exportNote(nullptr, note, u"Groceries"_s, seams);
        EXPECT_EQ(exported, c.exports);
        // Checked for successful exports and refusals alike: a write through either link would
        // land in the note's own bytes.
        EXPECT_EQ(Tests::readFile(note), body) << "the note is intact";
        if (c.exports) {
            EXPECT_EQ(Tests::readFile(c.destination), body) << "a byte copy, front matter included";
            EXPECT_TRUE(alerts.isEmpty());
        } else {
            EXPECT_EQ(alerts, QStringList { u"Couldn't export this note"_s });
        }
        // Nothing half-written is left beside the destination.
        const QDir beside = QFileInfo(c.destination).dir();
        // For the path under plain.txt there is no such folder, so the list is empty and nothing
        // is checked.
        for (const QString &name : beside.entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.contains(u".tmp"_s) || name.startsWith(u'.')) << name.toStdString();
    }
    // Without write permission an ordinary user could not delete entries in this folder when the
    // temporary directory is cleaned up.
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A cancelled dialog writes and says nothing.
    NoteCommands::Seams cancel;
    int alerts = 0;
    // A cancel is nullopt, distinct from any chosen path.
    cancel.chooseFile = [](QWidget *, const QString &) { return std::nullopt; };
    cancel.alert = [&alerts](QWidget *, const QString &, const QString &) { ++alerts; };
    EXPECT_FALSE(NoteCommands::exportNote(nullptr, note, u"Groceries"_s, cancel));
    EXPECT_EQ(alerts, 0);
}

TEST(NoteExport, TheProposedNameIsTheTitleMadeSafe)
{
    // A slash would split the name into folders, so it becomes a hyphen.
    EXPECT_EQ(NoteExport::proposedName(u"Plans / 2027"_s), u"Plans - 2027.md"_s);
    // Blanks and dots alone leave no usable name, so the fallback is proposed, as for a null
    // title.
    EXPECT_EQ(NoteExport::proposedName(u"  ..  "_s), u"Untitled.md"_s);
    EXPECT_EQ(NoteExport::proposedName(QString()), u"Untitled.md"_s);
}

TEST(NoteCommands, ARenameTheStoreRefusesIsShownAndACancelChangesNothing)
{
    QStringList shown;
    NoteCommands::Seams seams;
    seams.alert = [&shown](QWidget *, const QString &message, const QString &reason) {
        shown.append(message + u": "_s + reason);
    };
    QStringList asked;
    const NoteCommands::Rename rename = [&asked](const QString &name, auto done) {
        asked.append(name);
        // Three blanks trim to nothing and are refused with a reason; "Shopping" gets nullopt.
        // done runs before the callback returns, so the results can be checked straight after each
        // call.
        done(name.trimmed().isEmpty() ? std::optional(u"That name has nothing in it."_s)
                                      : std::nullopt);
    };
    seams.askName = [](QWidget *, const QString &) { return std::optional(u"   "_s); };
    // True means a name was submitted, not that it was accepted: this rename is refused and still
    // returns true.
    EXPECT_TRUE(NoteCommands::renameNote(nullptr, u"Groceries"_s, rename, seams));
    EXPECT_EQ(shown, QStringList { u"Couldn't rename this note: That name has nothing in it."_s });
    seams.askName = [](QWidget *, const QString &) { return std::optional(u"Shopping"_s); };
    EXPECT_TRUE(NoteCommands::renameNote(nullptr, u"Groceries"_s, rename, seams));
    // Still the one alert from the refusal; the accepted rename adds none.
    EXPECT_EQ(shown.size(), 1);
    seams.askName = [](QWidget *, const QString &) { return std::optional<QString>(); };
    EXPECT_FALSE(NoteCommands::renameNote(nullptr, u"Groceries"_s, rename, seams));
    // The blanks arrive untrimmed, leaving the judgement to the callback, and the cancelled prompt
    // never reaches it.
    EXPECT_EQ(asked, (QStringList { u"   "_s, u"Shopping"_s }));
}

// The rename sheet as a user meets it in German: its Cancel is the interface's word, as on every
// other sheet; the sheet's own English texts stay.
TEST(NoteCommands, TheRenameSheetCancelsInTheInterfaceLanguage)
{
    const auto restore = qScopeGuard([] { Strings::use(InterfaceLocale::English); });
    Strings::use(InterfaceLocale::German);
    const auto buttons = Tests::rejectNextModal();
    QWidget window;
    window.show();
    const NoteCommands::Rename rename = [](const QString &, auto) {};
    // Rejecting the sheet returns false, as a nullopt from askName does above.
    EXPECT_FALSE(NoteCommands::renameNote(&window, u"Groceries"_s, rename, {}));
    EXPECT_TRUE(buttons->contains(u"Abbrechen"_s)) << buttons->join(u", "_s).toStdString();
    EXPECT_TRUE(buttons->contains(u"Rename"_s)) << buttons->join(u", "_s).toStdString();
    EXPECT_FALSE(buttons->contains(u"Cancel"_s)) << buttons->join(u", "_s).toStdString();
}
