#include "SchemeHandler.h"

#include "support/RunTask.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Quillora;

namespace {

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SchemeHandler, DesktopEntryDeclaresTheSchemeAndQuotesOnlyWhatNeedsIt)
{
    const QByteArray entry = SchemeHandler::desktopEntry(QStringLiteral("/opt/My Apps/quillora"));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/My Apps/quillora\" %u\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=x-scheme-handler/quillora;\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));

    // A plain path goes in bare: xdg-open without a desktop environment takes the first word of
    // the line as the program, quotes included.
    EXPECT_TRUE(SchemeHandler::desktopEntry(QStringLiteral("/usr/bin/quillora"))
                    .contains("\nExec=/usr/bin/quillora %u\n"));
    EXPECT_TRUE(SchemeHandler::desktopEntry(QStringLiteral("/opt/50%/quillora"))
                    .contains("\nExec=/opt/50%%/quillora %u\n"));

    const QByteArray odd = SchemeHandler::desktopEntry(QStringLiteral("/a/$b\"c%d\\e"));
    EXPECT_TRUE(odd.contains("\nExec=\"/a/\\\\$b\\\\\"c%%d\\\\\\\\e\" %u\n")) << odd.constData();
}

TEST(SchemeHandler, InstallsTheEntryAndRegistersItWithXdgMime)
{
    QTemporaryDir home;
    // A stand-in for xdg-mime that records how it was called.
    const QString recorder = home.filePath(QStringLiteral("xdg-mime"));
    const QString calls = home.filePath(QStringLiteral("calls"));
    {
        QFile script(recorder);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$@\" >> '" + calls.toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    SchemeHandler::Options options { home.filePath(QStringLiteral("data")),
                                     QStringLiteral("/usr/bin/quillora"), recorder };
    ASSERT_TRUE(SchemeHandler::install(options));
    EXPECT_EQ(read(home.filePath(QStringLiteral("data/applications/quillora.desktop"))),
              SchemeHandler::desktopEntry(QStringLiteral("/usr/bin/quillora")));
    ASSERT_TRUE(Tests::processEventsUntil([&] { return QFile::exists(calls); }));
    ASSERT_TRUE(Tests::processEventsUntil([&] { return read(calls).endsWith('\n'); }));
    EXPECT_EQ(read(calls), "default quillora.desktop x-scheme-handler/quillora\n");
}

TEST(SchemeHandler, MissingXdgMimeIsNoFailure)
{
    QTemporaryDir home;
    SchemeHandler::Options options { home.filePath(QStringLiteral("data")),
                                     QStringLiteral("/usr/bin/quillora"),
                                     home.filePath(QStringLiteral("no-such-program")) };
    EXPECT_TRUE(SchemeHandler::install(options));
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("data/applications/quillora.desktop"))));

    // A data home that cannot hold the entry is reported.
    QFile blocker(home.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    options.dataHome = blocker.fileName();
    EXPECT_FALSE(SchemeHandler::install(options));
}

// Whoever may write the entry decides what runs for every quillora:// link: only its owner may,
// whatever the umask, and also when an earlier entry was left writable by others.
TEST(SchemeHandler, TheEntryIsNeverWritableByOthers)
{
    QTemporaryDir home;
    const QString entry = home.filePath(QStringLiteral("data/applications/quillora.desktop"));
    SchemeHandler::Options options { home.filePath(QStringLiteral("data")),
                                     QStringLiteral("/usr/bin/quillora"),
                                     home.filePath(QStringLiteral("no-such-program")) };
    const mode_t previous = ::umask(0);
    const bool first = SchemeHandler::install(options);
    const QFileDevice::Permissions fresh = QFile::permissions(entry);
    // The same entry again over one everybody may write.
    QFile::setPermissions(entry, QFileDevice::Permissions(0x6666));
    const bool again = SchemeHandler::install(options);
    ::umask(previous);
    ASSERT_TRUE(first);
    ASSERT_TRUE(again);
    const QFileDevice::Permissions othersWrite = QFileDevice::WriteGroup | QFileDevice::WriteOther;
    EXPECT_FALSE(fresh & othersWrite);
    EXPECT_FALSE(QFile::permissions(entry) & othersWrite);
    EXPECT_TRUE(QFile::permissions(entry) & QFileDevice::ReadOther);
}
