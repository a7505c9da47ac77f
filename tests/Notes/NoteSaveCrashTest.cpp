// A process killed while it saves notes leaves every note whole: the old bytes or the new ones.
// The test runs this executable again as a child that saves in a loop, and kills it with SIGKILL.

#include "NoteTestFolder.h"

#include "Notes/NoteStore.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>

#include <csignal>

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

const char *childVariable = "QUILLORA_NOTE_SAVE_CHILD";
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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), folder.root);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    { QStringLiteral("--gtest_filter=NoteSaveChild.SavesUntilKilled") });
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
    }
}
