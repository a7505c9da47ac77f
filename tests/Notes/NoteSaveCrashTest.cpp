// A process killed while it saves notes leaves every note whole: the old bytes or the new ones.
// The test runs this executable again as a child that saves in a loop, and kills it with SIGKILL.

#include "NoteTestFolder.h"

#include "Notes/AtomicNoteWriter.h"
#include "Notes/NoteStore.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>

#include <csignal>
#include <thread>

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

const char *childVariable = "QUILLORA_NOTE_SAVE_CHILD";
const char *stoppingChildVariable = "QUILLORA_NOTE_SAVE_STOPPING_CHILD";
constexpr int noteCount = 8;
constexpr int saveCount = 1000;

QString relativeOf(int note)
{
    return QStringLiteral("note %1.md").arg(note);
}

// Version v of a note's body; versions differ in length so a torn write cannot pass for one.
QString bodyOf(int note, int version)
{
    return QStringLiteral("# Note %1\nversion %2\n").arg(note).arg(version)
        + QString(100 + (version % 7) * 50, QLatin1Char('x')) + QLatin1Char('\n');
}

QByteArray fileOf(int note, int version)
{
    return QByteArrayLiteral("---\nid: 6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E")
        + QByteArray::number(note) + QByteArrayLiteral("\ncreated: 2024-03-05T14:07:09Z\n---\n\n")
        + bodyOf(note, version).toUtf8();
}

// The hidden files below `folder`, at any depth, whose names the note writer gives its
// temporaries.
QStringList temporariesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (AtomicNoteWriter::isTemporaryName(QFileInfo(path).fileName()))
            found.append(path);
    }
    return found;
}

// Starts this executable as a child running `test`, with the notes folder in `variable`.
void startChild(QProcess &child, const char *variable, const QString &root, const char *test)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), root);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--gtest_filter=") + QString::fromLatin1(test) });
}

} // namespace

// The child: saves the notes round after round until it is killed.
TEST(NoteSaveChild, SavesUntilKilled)
{
    const QString root = qEnvironmentVariable(childVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child of NoteSaveCrash";
    NoteStore store(root, std::make_shared<NoteDiskFileSystem>());
    writeBytes(root + QStringLiteral("/../started"), "1");
    for (int save = 1; save <= saveCount; ++save) {
        const int note = save % noteCount;
        NoteRecord record;
        record.relativePath = relativeOf(note);
        runTask(store.save(bodyOf(note, save), record));
    }
}

TEST(NoteSaveCrash, KilledDuringSavesLeavesEveryNoteWhole)
{
    for (const int delay : { 5, 60, 400 }) {
        SCOPED_TRACE(delay);
        NoteTestFolder folder;
        for (int note = 0; note < noteCount; ++note)
            folder.put(relativeOf(note), fileOf(note, 0));

        QProcess child;
        startChild(child, childVariable, folder.root, "NoteSaveChild.SavesUntilKilled");
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(processEventsUntil(
            [&] { return QFile::exists(folder.dir.filePath(QStringLiteral("started"))); },
            std::chrono::seconds(20)));
        QElapsedTimer timer;
        timer.start();
        processEventsUntil([&] { return timer.elapsed() >= delay; });
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));

        for (int note = 0; note < noteCount; ++note) {
            const QByteArray bytes = readBytes(folder.at(relativeOf(note)));
            bool whole = false;
            for (int version = 0; version <= saveCount && !whole; ++version) {
                if ((version == 0 || version % noteCount == note)
                    && bytes == fileOf(note, version)) {
                    whole = true;
                }
            }
            EXPECT_TRUE(whole) << "note " << note << " is torn: " << bytes.left(120).toStdString();
        }
        // Only the notes themselves are listed; a temporary file left by the kill stays hidden.
        EXPECT_EQ(folder.disk->enumerate(folder.root).size(), noteCount);
        // The next start takes whatever the kill left behind away.
        NoteStore store(folder.root, folder.disk);
        EXPECT_EQ(runTask(store.loadAll(QDateTime::currentDateTimeUtc())).size(), noteCount);
        EXPECT_EQ(temporariesBelow(folder.root), QStringList());
    }
}

// The child: its first save stops for good between the flushed temporary file and the rename.
TEST(NoteSaveChild, StopsBeforeRename)
{
    const QString root = qEnvironmentVariable(stoppingChildVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child of NoteSaveCrash";
    AtomicNoteWriter::Internal::setBeforeRenameHook([root](const QString &) {
        writeBytes(root + QStringLiteral("/../stopped"), "1");
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    NoteStore store(root, std::make_shared<NoteDiskFileSystem>());
    NoteRecord record;
    record.relativePath = QStringLiteral("Ideas/plan.md");
    runTask(store.save(bodyOf(1, 2), record), std::chrono::minutes(5));
}

// A write killed before its rename leaves a hidden temporary file beside the note; the next
// start removes it, and only it: the note, a user's own hidden files and temporaries of other
// programs stay.
TEST(NoteSaveCrash, TheNextStartRemovesTheTemporariesOfKilledWrites)
{
    NoteTestFolder folder;
    folder.put(QStringLiteral("Ideas/plan.md"), fileOf(1, 0));
    folder.put(QStringLiteral("top.md"), fileOf(2, 0));
    const QStringList kept
        = { QStringLiteral(".hidden.md"), QStringLiteral("Ideas/.plan.md.tmp-mine"),
            QStringLiteral(".top.md.tmp-5f0b7a2c-1d3e-4f56-8a9b-0c1d2e3f4a5b"),
            QStringLiteral(".settings.json.tmp-0123456789") };
    for (const QString &name : kept)
        folder.put(name, "keep");

    QProcess child;
    startChild(child, stoppingChildVariable, folder.root, "NoteSaveChild.StopsBeforeRename");
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(processEventsUntil(
        [&] { return QFile::exists(folder.dir.filePath(QStringLiteral("stopped"))); },
        std::chrono::seconds(20)));
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    // A leftover of an earlier kill of a write into the top folder, too.
    folder.put(QStringLiteral(".top.md.tmp-5F0B7A2C-1D3E-4F56-8A9B-0C1D2E3F4A5B"), "half");
    ASSERT_EQ(temporariesBelow(folder.root).size(), 2);

    NoteStore store(folder.root, folder.disk);
    const NotePage page
        = runTask(store.page(QDateTime::currentDateTimeUtc(), 200, std::nullopt, {}));
    EXPECT_EQ(page.notes.size(), 2);
    EXPECT_EQ(temporariesBelow(folder.root), QStringList());
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("Ideas/plan.md"))), fileOf(1, 0));
    for (const QString &name : kept)
        EXPECT_EQ(readBytes(folder.at(name)), "keep") << name.toStdString();
}
