/*
 * Drives the quick open palette in a real X window, with keys and clicks sent by the xdotool
 * program instead of calls into the widgets. The fixture fills a notebook, shows and focuses a
 * window, and puts the palette and a signal spy on it. Input arrives through the X server in its
 * own time, so the test waits for a visible result after each step before it sends the next.
 */
#include "Notebook/NotebookTestSupport.h"

#include "app/Notebook/QuickOpenPalette.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class QuickOpenOnTheDesktop : public NotebookFixture {
protected:
    void SetUp() override
    {
        // The skip returns from here before the model and the palette exist, but TearDown still
        // runs; its check of model and the null default of palette are there for this case.
        if (QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "needs an X display";
        ASSERT_FALSE(QStandardPaths::findExecutable(u"xdotool"_s).isEmpty());
        putNotes(15);
        makeModel();
        model->load();
        settle();
        room.setWindowTitle(u"Notebook"_s);
        room.resize(900, 700);
        room.show();
        ASSERT_TRUE(processEventsUntil([&] { return room.isVisible(); }));
        // The window id as a decimal string, passed to xdotool as the target of each key, text and
        // pointer move.
        wid = QString::number(room.winId());
        xdotool({ u"windowfocus"_s, u"--sync"_s, wid });
        processEventsUntil([&] { return room.isActiveWindow(); }, std::chrono::seconds(30));
        palette = new QuickOpenPalette(model->quickOpen(), &room);
        chosen = std::make_unique<QSignalSpy>(palette, &QuickOpenPalette::noteChosen);
    }
    void TearDown() override
    {
        // The palette goes first, while the window that is its parent and the model are still
        // there. Deleting it also takes it off the parent's list of children, so room does not
        // delete it again.
        delete palette;
        if (model)
            NotebookFixture::TearDown();
    }

    // False when the program cannot start, takes over five seconds or exits with an error. The
    // wait does not turn this process's event loop, so the window handles the input only
    // afterwards.
    static bool xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.start(u"xdotool"_s, arguments);
        return process.waitForFinished(5000) && process.exitCode() == 0;
    }
    // A failed ASSERT leaves only this helper; the test itself goes on and then fails at its next
    // wait.
    void key(const QString &keys)
    {
        ASSERT_TRUE(xdotool({ u"key"_s, u"--window"_s, wid, keys }));
        settle();
        processPendingEvents();
    }
    void type(const QString &text)
    {
        ASSERT_TRUE(xdotool({ u"type"_s, u"--window"_s, wid, u"--delay"_s, u"20"_s, text }));
    }
    QUuid idOf(const QString &path) const { return byPath(path)->id; }

    QWidget room;
    QString wid;
    QuickOpenPalette *palette = nullptr;
    std::unique_ptr<QSignalSpy> chosen;
};

} // namespace

// Typed words search the notes, Return opens the hit; the arrows walk the newest notes; a click
// on the backdrop closes the palette without opening anything.
TEST_F(QuickOpenOnTheDesktop, AUserFindsAndOpensNotesFromTheKeyboard)
{
    palette->open();
    ASSERT_TRUE(
        processEventsUntil([&] { return palette->field()->hasFocus(); }, std::chrono::seconds(30)));
    type(u"word7"_s);
    // Both conditions are needed: the text shows that all the keys have arrived, the single row
    // that the search has caught up with them.
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        return palette->field()->text() == u"word7"_s && palette->list()->model()->rowCount() == 1;
    }));
    room.grab().save(QCoreApplication::applicationDirPath()
                     + u"/gallery/desktop-quick-open-typed.png"_s);
    key(u"Return"_s);
    // xdotool returns once the server has the keys; they reach this process in their order,
    // but maybe only after a later turn of a busy machine.
    ASSERT_TRUE(processEventsUntil([&] { return chosen->size() == 1; }));
    EXPECT_EQ(chosen->at(0).at(0).value<QUuid>(), idOf(u"n0007.md"_s));
    EXPECT_FALSE(palette->isVisible());

    palette->open();
    ASSERT_TRUE(
        processEventsUntil([&] { return palette->field()->hasFocus(); }, std::chrono::seconds(30)));
    // Two steps down from the first row reach the third: n0014, n0013, n0012.
    key(u"Down"_s);
    key(u"Down"_s);
    key(u"Return"_s);
    ASSERT_TRUE(processEventsUntil([&] { return chosen->size() == 2; }));
    EXPECT_EQ(chosen->at(1).at(0).value<QUuid>(), idOf(u"n0012.md"_s)) << "the third newest";

    palette->open();
    settle();
    // The point is relative to the window, near the lower left corner of its 900 by 700 area and
    // away from the palette's own content.
    ASSERT_TRUE(
        xdotool({ u"mousemove"_s, u"--window"_s, wid, u"40"_s, u"650"_s, u"click"_s, u"1"_s }));
    ASSERT_TRUE(
        processEventsUntil([&] { return !palette->isVisible(); }, std::chrono::seconds(30)));
    EXPECT_EQ(chosen->size(), 2) << "the backdrop opens nothing";
}
