// Opening a page in the browser through xdg-open, as it answers on a plain desktop: at once when
// nothing can open the page or a running browser took it, never while a browser it started runs.

#include "Browser.h"

#include "support/RunTask.h"

#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(Browser, TheAnswerIsWhatXdgOpenSaysOrThatThePageIsOpenAfterAMoment)
{
    QTemporaryDir folder;
    struct Case {
        const char *name;
        QByteArray script; // the stand-in for xdg-open; none: the program is missing
        bool opened;
    };
    const Case cases[] = {
        { "no browser", "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3",
          false },
        { "a running browser took it", "exit 0", true },
        { "a browser it started keeps running", "exec sleep 30", true },
        { "no xdg-open", {}, false },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const QString program = folder.filePath(QString::fromLatin1(row.name).replace(u' ', u'-'));
        if (!row.script.isEmpty()) {
            QFile file(program);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + row.script + "\n");
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QObject context;
        std::optional<bool> answer;
        int answers = 0;
        Browser::open(QUrl(u"https://accounts.example/link?challenge=c&state=s"_s),
                      { program, 300 }, &context, [&](bool opened) {
                          answer = opened;
                          ++answers;
                      });
        ASSERT_TRUE(Tests::processEventsUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, row.opened);
        Tests::processEventsUntil([] { return false; }, std::chrono::milliseconds(400));
        EXPECT_EQ(answers, 1);
    }
}

// The answer goes to its receiver only while the receiver is there.
TEST(Browser, NoAnswerReachesAGoneReceiver)
{
    QTemporaryDir folder;
    const QString program = folder.filePath(u"xdg-open"_s);
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nsleep 0.2; exit 3\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    int answers = 0;
    {
        QObject context;
        Browser::open(QUrl(u"https://accounts.example/link"_s), { program, 3000 }, &context,
                      [&](bool) { ++answers; });
    }
    Tests::processEventsUntil([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_EQ(answers, 0);
}
