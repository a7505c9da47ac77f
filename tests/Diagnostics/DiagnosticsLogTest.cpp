/*
 * Exercises the diagnostics log through its static calls and reads back both places a line can go:
 * the file on disk and Qt's message stream. The fixture gives each test a temporary folder, a
 * clock moved by hand and a message handler that collects what Qt would print. A test first builds
 * a log object, usually with enable, and the static calls then reach that object for as long as it
 * lives. The environment switch, the configuration and the line format are checked without the
 * fixture.
 */
#include "Base/Clock.h"
#include "Base/Environment.h"
#include "Diagnostics/DiagnosticsLog.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <QtCore/QDir>
#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// Global because a Qt message handler is a plain function and cannot carry fixture state. It has
// no lock, so it suits tests that log from one thread.
QStringList capturedMessages;

void captureHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages.append(message);
}

class DiagnosticsLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The 456 milliseconds are there to be dropped: lines written at this moment read
        // 08:15:02Z.
        clock = std::make_shared<ManualClock>(
            1000.0, QDateTime(QDate(2025, 1, 31), QTime(8, 15, 2, 456), Qt::UTC));
        // The file sits two folders down, so the first line must create them.
        path = folder.path() + u"/Library/Quillora/diag.log"_s;
        capturedMessages.clear();
        previousHandler = qInstallMessageHandler(captureHandler);
    }
    void TearDown() override
    {
        // The handler is process-wide, so the saved one must come back or later tests would keep
        // feeding this list. This also undoes a handler that a test installed itself.
        qInstallMessageHandler(previousHandler);
        log.reset();
    }
    void enable(bool on = true)
    {
        // The old log is gone before the next one is built, so the fixture never holds two at
        // once.
        log.reset();
        log.emplace(DiagnosticsLog::Configuration { on, path, clock });
    }
    // A missing file and an empty one both give an empty string, so tests that care about absence
    // ask QFile::exists instead.
    QString fileText() const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock;
    QString path;
    QtMessageHandler previousHandler = nullptr;
    std::optional<DiagnosticsLog> log;
};

TEST(DiagnosticsSwitch, OnlyExactlyOneTurnsDiagnosticsOn)
{
    // The value is compared whole, without trimming or reading it as a number: " 1" and "01" both
    // stay off, as does an unset variable.
    const std::vector<std::pair<std::optional<QString>, bool>> cases = {
        { u"1"_s, true },   { u"true"_s, false }, { u" 1"_s, false },  { u"1 "_s, false },
        { u"01"_s, false }, { u""_s, false },     { u"yes"_s, false }, { std::nullopt, false },
    };
    for (const auto &[value, expected] : cases) {
        SCOPED_TRACE(value.value_or(u"<unset>"_s).toStdString());
        EXPECT_EQ(diagnosticsSwitchIsOn(value), expected);
    }
}

TEST_F(DiagnosticsLogTest, FirstLineCreatesFolderAndFileLaterLinesAppend)
{
    enable();
    DiagnosticsLog::diag(u"begin · ignored, a session is already running"_s);
    // 61 seconds move both the minute and the second: 08:15:02 becomes 08:16:03.
    clock->advance(61);
    DiagnosticsLog::diag(u"state · idle"_s);
    EXPECT_EQ(fileText(),
              u"2025-01-31T08:15:02Z begin · ignored, a session is already running\n"
              u"2025-01-31T08:16:03Z state · idle\n"_s);
}

TEST_F(DiagnosticsLogTest, ExistingFileIsAppendedToNeverOverwritten)
{
    // QFile creates no folders on open, so the earlier file needs its folder made first.
    QDir().mkpath(folder.path() + u"/Library/Quillora"_s);
    {
        // The inner scope closes the file, so its line is on disk before the log appends.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("2025-01-30T10:00:00Z signin ◆ earlier line\n");
    }
    enable();
    DiagnosticsLog::diag(u"trigger · beginDictation"_s);
    EXPECT_EQ(fileText(),
              u"2025-01-30T10:00:00Z signin ◆ earlier line\n"
              u"2025-01-31T08:15:02Z trigger · beginDictation\n"_s);
}

TEST_F(DiagnosticsLogTest, OffWritesNothingAnywhere)
{
    enable(false);
    DiagnosticsLog::diag(u"state · idle"_s);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(capturedMessages.isEmpty());
}

TEST_F(DiagnosticsLogTest, PercentSignIsWrittenCharacterForCharacter)
{
    enable();
    // Read as a printf format, these marks would be replaced or misread. The file and the message
    // stream must both carry them unchanged, each behind its own prefix.
    const QString message = u"mic · level 100% %@ %d %s"_s;
    DiagnosticsLog::diag(message);
    EXPECT_EQ(fileText(), u"2025-01-31T08:15:02Z "_s + message + u"\n"_s);
    ASSERT_EQ(capturedMessages.size(), 1);
    EXPECT_EQ(capturedMessages.front(), u"Quillora ◆ "_s + message);
}

TEST_F(DiagnosticsLogTest, AlwaysLinesAppearWithDiagnosticsOff)
{
    enable(false);
    DiagnosticsLog::always(u"inserted RAW fallback"_s);
    ASSERT_EQ(capturedMessages.size(), 1);
    EXPECT_EQ(capturedMessages.front(), u"Quillora: inserted RAW fallback"_s);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(DiagnosticsLogTest, RecordedLinesAreWrittenEvenWithDiagnosticsOff)
{
    enable(false);
    DiagnosticsLog::record(u"signin ◆ callback accepted"_s);
    // Recorded lines pass the switch while this one is dropped, so the file ends up with a single
    // line.
    DiagnosticsLog::diag(u"state · idle"_s);
    EXPECT_EQ(fileText(), u"2025-01-31T08:15:02Z signin ◆ callback accepted\n"_s);
    EXPECT_TRUE(capturedMessages.isEmpty());
}

TEST_F(DiagnosticsLogTest, ConcurrentWritersNeverLoseOrInterleaveLines)
{
    // The replacement also keeps the worker threads away from the unlocked capturedMessages list.
    qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &) {}); // no 800 lines of output
    enable();
    constexpr int threads = 8;
    constexpr int linesPerThread = 100;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < linesPerThread; ++i) {
                // Thread and line number make each message unique, so a lost or repeated line
                // shows up in the count of distinct lines.
                const QString message = u"worker · %1 line %2"_s.arg(t).arg(i);
                // Odd lines go through diag and even ones through record, so both paths compete
                // for the same file.
                if (i % 2)
                    DiagnosticsLog::diag(message);
                else
                    DiagnosticsLog::record(message);
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();

    const QStringList lines = fileText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), threads * linesPerThread);
    QSet<QString> distinct;
    for (const QString &line : lines) {
        // The clock stands still, so the lines share one timestamp, and a line broken into by
        // another would fail this prefix or the count.
        ASSERT_TRUE(line.startsWith(u"2025-01-31T08:15:02Z worker · "_s)) << line.toStdString();
        distinct.insert(line);
    }
    EXPECT_EQ(distinct.size(), threads * linesPerThread);
}

TEST_F(DiagnosticsLogTest, TheLogInForceIsTheLatestAliveAndNoneWritesNothing)
{
    const QString otherPath = folder.path() + u"/other.log"_s;
    {
        DiagnosticsLog outer(DiagnosticsLog::Configuration { true, path, clock });
        {
            DiagnosticsLog inner(DiagnosticsLog::Configuration { true, otherPath, clock });
            DiagnosticsLog::record(u"inner"_s);
        }
        // With inner destroyed, outer is in force again, so this line goes to the first file.
        DiagnosticsLog::record(u"outer"_s);
    }
    // Both logs are gone by now; the exact file contents below prove that neither call wrote
    // anything.
    DiagnosticsLog::record(u"nobody"_s);
    DiagnosticsLog::diag(u"nobody"_s);
    EXPECT_EQ(fileText(), u"2025-01-31T08:15:02Z outer\n"_s);
    QFile other(otherPath);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("2025-01-31T08:15:02Z inner\n"));
}

TEST(DiagnosticsLogConfiguration, TheSwitchComesFromTheEnvironmentAndTheFileFromTheFolder)
{
    const auto on = DiagnosticsLog::fromEnvironment(Environment({ { u"QUILLORA_DIAG"_s, u"1"_s } }),
                                                    u"/data/Quillora"_s);
    EXPECT_TRUE(on.enabled);
    EXPECT_EQ(on.filePath, u"/data/Quillora/diag.log"_s);
    EXPECT_FALSE(DiagnosticsLog::fromEnvironment(Environment(), u"/data"_s).enabled);
}

TEST(DiagnosticsLogFormat, TimeIsUtcWithSecondsAndZoneLetter)
{
    // One hour ahead of UTC: 09:15:02.999 becomes 08:15:02Z, and the 999 milliseconds are cut off,
    // not rounded up to 03.
    const QDateTime local = QDateTime(QDate(2025, 1, 31), QTime(9, 15, 2, 999), QTimeZone(3600));
    EXPECT_EQ(DiagnosticsLog::formatLine(local, u"x"_s), QByteArray("2025-01-31T08:15:02Z x\n"));
}

} // namespace
