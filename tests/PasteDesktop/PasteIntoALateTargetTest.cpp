#include "DesktopSession.h"
#include "TargetApplication.h"
#include "app/Engines/Insertion/TextInserter.h"
#include "linux/Keys/X11KeyTap.h"
#include "linux/Pasteboard/QtPasteboard.h"
#include "unavailable/UnavailableFocusedElement.h"
#include "unavailable/UnavailableWorkspace.h"

#include "Base/Clock.h"
#include "support/OwnDisplayTarget.h"
#include "support/RunTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <X11/Xlib.h>

// Readable failure output for texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

bool pumpUntil(const std::function<bool()> &done)
{
    return Tests::processEventsUntil(done);
}

// A plain editor with no accessibility text: the words go by paste, through this program's own
// clipboard on its display, to the test target there. The target holds each paste until the
// test lets it ask for the clipboard. The inserter's clock moves by hand.
class PasteIntoALateTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Tests::ownX11Display(&display));
        ASSERT_TRUE(pasteboard->availability().available)
            << pasteboard->availability().reason.toStdString();
        ASSERT_TRUE(poster->isAvailable());
    }

    std::unique_ptr<Tests::TargetApplication> launch(const QStringList &arguments)
    {
        return Tests::launchOnDisplay(session, display, arguments);
    }

    QString plainText()
    {
        const QList<ClipboardItem> items = pasteboard->items();
        if (items.isEmpty())
            return {};
        const auto found = items.front().flavours.find(u"text/plain"_s);
        return found == items.front().flavours.end() ? QString() : QString::fromUtf8(found->second);
    }

    Tests::DesktopSession session;
    QByteArray display;
    std::shared_ptr<QtPasteboard> pasteboard = std::make_shared<QtPasteboard>();
    std::shared_ptr<X11KeystrokePoster> poster = std::make_shared<X11KeystrokePoster>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TextInserter inserter {
        { std::make_shared<UnavailableFocusedElement>(u"a plain editor"_s), pasteboard, poster,
          std::make_shared<UnavailableWorkspace>(u"no window is in front"_s), clock }
    };
};

} // namespace

// The dictation's words are on the clipboard until the target has taken them, however long the
// target takes to ask: a clipboard manager reading them meanwhile does not count. Once the target
// has them, the user's earlier clipboard comes back in every format.
TEST_F(PasteIntoALateTarget, TheTargetFindsTheDictatedWordsAndThenTheUsersClipboardComesBack)
{
    // Another client that reads every new clipboard content at once, as a clipboard manager does.
    const std::unique_ptr<Tests::TargetApplication> manager = launch({});
    ASSERT_TRUE(manager) << "the target application was not built";
    // Its window takes the focus as it starts: only then may the editor take it away.
    ASSERT_TRUE(pumpUntil([&] { return manager->ask(u"active"_s) == u"1"_s; }));
    const std::unique_ptr<Tests::TargetApplication> editor = launch({ u"--slow-paste"_s });
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->ask(u"set line 0 "_s), u"ok"_s);
    ASSERT_EQ(editor->ask(u"focus line"_s), u"ok"_s);
    // The keys go where the display's focus is once the editor's window has it.
    ASSERT_TRUE(pumpUntil(
        [&] { return editor->ask(u"active"_s) == u"1"_s && manager->ask(u"active"_s) == u"0"_s; }));
    const qint64 beforeCopy = pasteboard->changeCount();
    ASSERT_EQ(manager->ask(u"copy clipboard words from before the dictation"_s), u"ok"_s);
    ASSERT_TRUE(pumpUntil([&] { return pasteboard->changeCount() != beforeCopy; }));
    const std::map<QString, QByteArray> before = manager->clipboardFormats();
    ASSERT_TRUE(before.count(u"text/html"_s));

    const QString words = u"The coffee machine is working again."_s;
    const auto record = inserter.insert(words);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->method, InsertionMethod::paste);
    const qint64 written = pasteboard->changeCount();
    ASSERT_TRUE(pumpUntil([&] { return editor->ask(u"held-pastes"_s) == u"1"_s; }))
        << "the keys the manager got: " << manager->ask(u"keys"_s).toStdString();

    // The manager copies the new content; the target still waits, far longer than a paste
    // normally takes.
    EXPECT_EQ(manager->ask(u"clipboard"_s), u"\"The coffee machine is working again.\""_s);
    clock->advance(5);
    Tests::processPendingEvents(3);
    EXPECT_EQ(pasteboard->changeCount(), written) << "the clipboard went back before the paste";
    EXPECT_EQ(plainText(), words);

    ASSERT_EQ(editor->ask(u"paste-now"_s), u"1"_s);
    EXPECT_EQ(editor->text(u"line"_s), words);
    // Taken: the user's clipboard comes back at once, without the clock moving.
    ASSERT_TRUE(pumpUntil([&] { return pasteboard->changeCount() != written; }));
    // The other clients learn of the new owner when the display tells them.
    std::map<QString, QByteArray> after;
    EXPECT_TRUE(pumpUntil([&] {
        after = manager->clipboardFormats();
        return std::all_of(before.begin(), before.end(), [&](const auto &format) {
            return after.count(format.first) && after.at(format.first) == format.second;
        });
    }));
    for (const auto &[format, bytes] : before) {
        SCOPED_TRACE(format.toStdString());
        ASSERT_TRUE(after.count(format));
        EXPECT_EQ(after.at(format), bytes);
    }
    EXPECT_EQ(editor->text(u"line"_s), words);
}
