#include "DesktopSession.h"
#include "TargetApplication.h"
#include "linux/Keys/X11KeyTap.h"
#include "linux/Pasteboard/QtPasteboard.h"

#include "support/OwnDisplayTarget.h"
#include "support/RunTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <X11/Xlib.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

constexpr Quillora::KeyCode letterV = 9;

// The clipboard belongs to the display this test program's own application object runs on, so
// the target application joins that display rather than a private one.
class PasteboardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered to run on a display of its own: anywhere else it would test nothing.
        ASSERT_TRUE(Tests::ownX11Display(&display));
        if (!QFile::exists(Tests::targetProgram()))
            GTEST_SKIP() << "the target application was not built";
        target = Tests::launchOnDisplay(session, display);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(pasteboard.availability().available)
            << pasteboard.availability().reason.toStdString();
    }

    // Another application's copy reaches this process as an event of its own.
    bool countMovesFrom(qint64 before)
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            Tests::processPendingEvents(1);
            if (pasteboard.changeCount() != before)
                return true;
            QThread::msleep(5);
        }
        return false;
    }

    static QByteArray utf8(const char8_t *text) { return QString::fromUtf8(text).toUtf8(); }

    Tests::DesktopSession session;
    QByteArray display;
    std::unique_ptr<Tests::TargetApplication> target;
    QtPasteboard pasteboard;
};

} // namespace

TEST_F(PasteboardFixture, AnotherApplicationsCopyIsReadInEveryFormatAndPutBackWhole)
{
    const qint64 before = pasteboard.changeCount();
    ASSERT_EQ(target->ask(u"copy Grüße aus Köln"_s), u"ok"_s);
    ASSERT_TRUE(countMovesFrom(before)) << "another application's copy went unnoticed";

    const QList<ClipboardItem> copied = pasteboard.items();
    ASSERT_EQ(copied.size(), 1);
    const auto &flavours = copied.front().flavours;
    QStringList formats;
    for (const auto &[format, bytes] : flavours)
        formats << format;
    SCOPED_TRACE(formats.join(u", "_s).toStdString());
    // The selection protocol's own questions are no content and must not be put back.
    for (const char *protocol : { "TARGETS", "TIMESTAMP", "MULTIPLE" })
        EXPECT_FALSE(flavours.count(QString::fromLatin1(protocol))) << protocol;
    ASSERT_TRUE(flavours.count(u"text/plain"_s));
    EXPECT_EQ(flavours.at(u"text/plain"_s), utf8(u8"Grüße aus Köln"));
    ASSERT_TRUE(flavours.count(u"text/html"_s));
    EXPECT_TRUE(flavours.at(u"text/html"_s).contains(utf8(u8"<b>Grüße aus Köln</b>")));
    ASSERT_TRUE(flavours.count(u"application/x-quillora-test"_s));
    EXPECT_EQ(flavours.at(u"application/x-quillora-test"_s), QByteArray("raw\0bytes", 9));

    // Our own write counts as a change once, and only once: a late echo of it would look like
    // somebody else's copy and cancel the restore.
    const qint64 beforeWriting = pasteboard.changeCount();
    ASSERT_EQ(pasteboard.writeText(u"dictated words ✓"_s), ActionResult::ok);
    const qint64 afterWriting = pasteboard.changeCount();
    EXPECT_EQ(afterWriting, beforeWriting + 1);
    EXPECT_EQ(target->ask(u"clipboard"_s), u"\"dictated words ✓\""_s);
    Tests::processPendingEvents(5);
    EXPECT_EQ(pasteboard.changeCount(), afterWriting);

    // Put back, the other application reads every format byte for byte.
    ASSERT_EQ(pasteboard.writeItems(copied), ActionResult::ok);
    EXPECT_GT(pasteboard.changeCount(), afterWriting);
    // The other application learns of the new owner when its display server tells it; until
    // then it may still answer with what it last knew (the dictated words).
    std::map<QString, QByteArray> seen;
    QDeadlineTimer deadline(30000);
    do {
        seen = target->clipboardFormats();
        if (std::all_of(flavours.cbegin(), flavours.cend(),
                        [&seen](const auto &flavour) { return seen.count(flavour.first) > 0; }))
            break;
        Tests::processPendingEvents(1);
        QThread::msleep(5);
    } while (!deadline.hasExpired());
    for (const auto &[format, bytes] : flavours) {
        SCOPED_TRACE(format.toStdString());
        ASSERT_TRUE(seen.count(format));
        EXPECT_EQ(seen.at(format), bytes);
    }
    EXPECT_EQ(pasteboard.items(), copied);

    // A copy over content this process owns moves the count too, so a pending restore stands
    // down instead of overwriting it.
    const qint64 afterRestoring = pasteboard.changeCount();
    ASSERT_EQ(target->ask(u"copy newer"_s), u"ok"_s);
    EXPECT_TRUE(countMovesFrom(afterRestoring)) << "a copy over our own content went unnoticed";
}

TEST_F(PasteboardFixture, PuttingBackNothingLeavesTheClipboardEmpty)
{
    ASSERT_EQ(pasteboard.writeText(u"to be cleared"_s), ActionResult::ok);
    ASSERT_EQ(target->ask(u"clipboard"_s), u"\"to be cleared\""_s);
    const qint64 before = pasteboard.changeCount();
    ASSERT_EQ(pasteboard.writeItems({ ClipboardItem {} }), ActionResult::ok);
    EXPECT_GT(pasteboard.changeCount(), before);
    EXPECT_TRUE(pasteboard.items().isEmpty());
    EXPECT_EQ(target->ask(u"clipboard"_s), u"\"\""_s);
}

TEST_F(PasteboardFixture, PastedTextLandsInTheFocusedFieldAndTheOldClipboardComesBack)
{
    X11KeystrokePoster poster(display);
    ASSERT_TRUE(poster.isAvailable());
    ASSERT_EQ(target->ask(u"set line 3 Hi !"_s), u"ok"_s);
    ASSERT_EQ(target->ask(u"focus line"_s), u"ok"_s);
    const qint64 before = pasteboard.changeCount();
    ASSERT_EQ(target->ask(u"copy what was there"_s), u"ok"_s);
    ASSERT_TRUE(countMovesFrom(before));

    const QList<ClipboardItem> kept = pasteboard.items();
    ASSERT_EQ(pasteboard.writeText(u"there, naïve 👋"_s), ActionResult::ok);
    ASSERT_EQ(poster.post(letterV, { Keycode::leftControl }), ActionResult::ok);
    // The target asks this process for the text after the keys reach it; only then may the old
    // content go back, or the old content is what gets pasted.
    QString line;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        line = target->text(u"line"_s);
        if (line != u"Hi !"_s)
            break;
        QThread::msleep(5);
    }
    EXPECT_EQ(line, u"Hi there, naïve 👋!"_s);

    ASSERT_EQ(pasteboard.writeItems(kept), ActionResult::ok);
    EXPECT_EQ(target->ask(u"clipboard"_s), u"\"what was there\""_s);
    EXPECT_EQ(target->text(u"line"_s), u"Hi there, naïve 👋!"_s);
}
