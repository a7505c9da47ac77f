// Another program writes the open note's file while the page holds words not saved yet. The page
// asks which version to keep; until the user answers, the other program's version stays on disk
// (the autosave's clock is driven past its 2 s here, so its try is part of every step), and each
// answer leaves the bytes it should. A real child process changes the file, as an editor or a
// file manager would; the answers are pressed with the pointer.

#include "support/DesktopDriving.h"
#include "support/HomeOnTheDisplay.h"
#include "support/ManualTime.h"
#include "support/QuitAnyway.h"
#include "support/WiredWindow.h"
#include "fake/FakePlatform.h"
#include "app/Kit/Buttons.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteListModel.h"
#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/NoticeBar.h"
#include "Notebook/NotebookModel.h"
#include "Notes/NoteFile.h"
#include "TerminationSignals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <unistd.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

const QString theirLine = u"Added elsewhere."_s;

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
}

class NotebookDiskX11Test : public HomeOnTheDisplay {
protected:
    void SetUp() override
    {
        HomeOnTheDisplay::SetUp();
        if (HasFatalFailure())
            return;
        notes = home.path() + u"/Documents/Quillora Notes"_s;
        ASSERT_TRUE(QDir().mkpath(notes));
        path = notes + u"/Garden plan.md"_s;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(NoteFileCodec::make(QUuid::createUuid(),
                                       QDateTime::fromSecsSinceEpoch(1765800000, Qt::UTC),
                                       u"Garden plan\n\nTomatoes\n"_s)
                       .toUtf8());
        file.close();
        // The application's clock is the test's: the autosave runs when the test moves it on.
        app = std::make_unique<WiredWindow>(
            fakes.platform(), [&](AppContext::Options &options) { options.clock = clock; });
        app->presentPastOnboarding(Room::notes);
        waitFor(
            [&] {
                room = app->shell->window()->findChild<NotebookRoom *>();
                return room && room->isVisible() && QApplication::activeWindow()
                    && room->model().selectedNote() && room->textView()
                    && room->textView()->isVisible();
            },
            "the note open in the notes room");
    }
    void TearDown() override
    {
        app.reset();
        HomeOnTheDisplay::TearDown();
    }

    static void waitFor(const std::function<bool()> &done, const char *what)
    {
        ASSERT_TRUE(processEventsUntil(done, std::chrono::seconds(8))) << what;
    }
    static void click(QWidget *widget)
    {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        ASSERT_TRUE(xdotool({ u"mousemove"_s, QString::number(at.x()), QString::number(at.y()),
                              u"click"_s, u"1"_s }));
    }
    NotebookModel &model() const { return room->model(); }

    // Types `words` at the end of the page and waits for the page to hand them to the notebook.
    void typeAtEnd(const QString &words)
    {
        click(room->textView()->viewport());
        waitFor([&] { return room->textView()->hasFocus(); }, "the page with the keys");
        ASSERT_TRUE(xdotool({ u"key"_s, u"ctrl+End"_s }));
        ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"30"_s, words }));
        waitFor([&] { return model().isDraftDirty() && model().draft().contains(words); },
                "the typed words in the notebook's draft");
    }
    // Another program, a process of its own, runs `command` in the notes folder.
    void elsewhere(const QString &command)
    {
        QProcess other;
        other.setWorkingDirectory(notes);
        other.start(u"sh"_s, { u"-c"_s, command });
        ASSERT_TRUE(other.waitForFinished(10000));
        ASSERT_EQ(other.exitCode(), 0);
    }
    void barAsks(const NoticeKind &kind)
    {
        NoticeBarView *bar = room->noticeBar();
        waitFor(
            [&] {
                return model().notice() == kind && bar->isVisible() && !bar->isMoving()
                    && bar->presence() == 1;
            },
            "the question on the bar");
    }
    // Moves the application's clock past the autosave's wait, and lets any save it starts end.
    void letTheAutosaveTry()
    {
        advanceClock(*clock, 3.0);
        waitFor([&] { return model().isIdle(); }, "the notebook idle");
    }
    void writeTheirs(const QString &command, const NoticeKind &kind)
    {
        typeAtEnd(u" and basil"_s);
        const QByteArray before = bytesOf(path);
        elsewhere(command);
        const QByteArray theirs = bytesOf(path);
        ASSERT_NE(theirs, before);
        barAsks(kind);
        letTheAutosaveTry();
        EXPECT_EQ(bytesOf(path), theirs) << "the page's words written over the other program's";
        model().saveDraft(SaveTrigger::windowClosing);
        letTheAutosaveTry();
        EXPECT_EQ(bytesOf(path), theirs) << "the page's words written over the other program's";
    }

    // Ctrl+Q, answered "Quit Anyway" with the pointer; gives the question and its detail.
    static std::pair<QString, QString> quitAnyway()
    {
        const QuitQuestion question = Tests::quitAnyway();
        EXPECT_EQ(question.exitCode, 0) << "the application did not quit";
        return { question.text, question.detail };
    }
    QString rescueFolder() const { return app->folder.path() + u"/Unsaved notes"_s; }

    QString notes;
    QString path;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakePlatform fakes;
    std::unique_ptr<WiredWindow> app;
    NotebookRoom *room = nullptr;
};

const QString appendTheirs = u"printf '\\nAdded elsewhere.\\n' >> 'Garden plan.md'"_s;

} // namespace

// Keep mine writes the page's words; Reload shows the file's and writes nothing.
TEST_F(NotebookDiskX11Test, AChangeElsewhereStaysOnDiskUntilTheUserAnswers)
{
    writeTheirs(appendTheirs, NoticeBarKind::ChangedOnDisk {});
    if (HasFailure())
        return;
    const QByteArray theirs = bytesOf(path);
    EXPECT_TRUE(theirs.endsWith("Tomatoes\n\nAdded elsewhere.\n")) << theirs.constData();
    click(room->noticeBar()->secondaryButton()); // Keep mine
    waitFor([&] { return !bytesOf(path).contains(theirLine.toUtf8()); }, "the page's words kept");
    waitFor([&] { return model().isIdle() && !model().notice(); }, "the question answered");
    const QByteArray mine = bytesOf(path);
    EXPECT_TRUE(mine.endsWith("Tomatoes and basil\n") || mine.endsWith("Tomatoes and basil"))
        << mine.constData();
    EXPECT_TRUE(mine.startsWith(theirs.left(theirs.indexOf("\n---\n") + 5)))
        << "the note keeps its identity";

    // Again, and this time Reload: the page shows the file, the file keeps its bytes.
    writeTheirs(appendTheirs, NoticeBarKind::ChangedOnDisk {});
    if (HasFailure())
        return;
    const QByteArray again = bytesOf(path);
    click(room->noticeBar()->primaryButton()); // Reload
    waitFor(
        [&] {
            return !model().notice() && model().isIdle()
                && room->textView()->toPlainText().contains(theirLine)
                && !room->textView()->toPlainText().contains(u"basil and basil"_s);
        },
        "the file's version on the page");
    letTheAutosaveTry();
    EXPECT_EQ(bytesOf(path), again);
    EXPECT_FALSE(model().isDraftDirty());
}

// A note removed elsewhere: nothing makes it again while the page asks, and Discard takes it off
// the list without writing anything.
TEST_F(NotebookDiskX11Test, ANoteRemovedElsewhereStaysRemovedAndDiscardLeavesItGone)
{
    const QUuid id = model().selectedNote()->id;
    writeTheirs(u"rm 'Garden plan.md'"_s, NoticeBarKind::DeletedWithEdits {});
    if (HasFailure())
        return;
    EXPECT_FALSE(QFile::exists(path));
    click(room->noticeBar()->secondaryButton()); // Discard
    waitFor([&] { return !model().notice() && model().isIdle() && !model().note(id); },
            "the note off the list");
    letTheAutosaveTry();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(notes).entryList({ u"*.md"_s }, QDir::Files).isEmpty());
}

// Quitting while the page asks keeps both versions: the other program's in the notes folder, the
// page's words copied to "Unsaved notes", once, and the question before quitting says where.
TEST_F(NotebookDiskX11Test, QuittingWithTheQuestionOpenKeepsBothVersions)
{
    writeTheirs(appendTheirs, NoticeBarKind::ChangedOnDisk {});
    if (HasFailure())
        return;
    const QByteArray theirs = bytesOf(path);
    const QString pageWords = model().draft();
    const auto [asked, detail] = quitAnyway();
    const QString rescue = rescueFolder();
    EXPECT_EQ(asked, u"Another program changed “Garden plan”"_s);
    EXPECT_TRUE(detail.contains(rescue)) << detail.toStdString();
    const QStringList copies = QDir(rescue).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1) << copies.join(u", "_s).toStdString();
    EXPECT_TRUE(copies.first().startsWith(u"Garden plan 2"_s)) << copies.first().toStdString();
    EXPECT_EQ(QString::fromUtf8(bytesOf(rescue + u'/' + copies.first())), pageWords);
    // Nor does the application write the note as it goes (its data folder goes with it).
    app.reset();
    EXPECT_EQ(bytesOf(path), theirs);
}

// Moving the note to the Trash while the page asks sends the other program's version there; the
// page's words are not written into it but copied aside when the application quits.
TEST_F(NotebookDiskX11Test, TrashingTheNoteWhileThePageAsksTrashesTheOtherProgramsVersion)
{
    writeTheirs(appendTheirs, NoticeBarKind::ChangedOnDisk {});
    if (HasFailure())
        return;
    const QByteArray theirs = bytesOf(path);
    const QString pageWords = model().draft();
    NoteListView *list = room->list();
    const QModelIndex row = list->items()->index(list->items()->rowOf(*model().selection()));
    const QPoint at = list->viewport()->mapToGlobal(list->visualRect(row).center());
    ASSERT_TRUE(xdotool(
        { u"mousemove"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s, u"1"_s }));
    waitFor([&] { return list->hasFocus(); }, "the list with the keys");
    ASSERT_TRUE(xdotool({ u"key"_s, u"ctrl+BackSpace"_s }));
    waitFor([&] { return model().lastTrashed() && model().isIdle() && !QFile::exists(path); },
            "the note in the Trash");
    ASSERT_TRUE(model().lastTrashed()->trashedPath);
    EXPECT_EQ(bytesOf(*model().lastTrashed()->trashedPath), theirs);
    letTheAutosaveTry();
    EXPECT_FALSE(QFile::exists(path));

    const auto [asked, detail] = quitAnyway();
    EXPECT_TRUE(asked.contains(u"“Garden plan”"_s)) << asked.toStdString();
    EXPECT_TRUE(detail.contains(rescueFolder())) << detail.toStdString();
    const QStringList copies = QDir(rescueFolder()).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1) << copies.join(u", "_s).toStdString();
    EXPECT_EQ(QString::fromUtf8(bytesOf(rescueFolder() + u'/' + copies.first())), pageWords);
    EXPECT_EQ(bytesOf(*model().lastTrashed()->trashedPath), theirs);
}

namespace {

// Where the user is when the session ends.
enum class AtTheEnd {
    // Only the page's question about the other program's version is up.
    pageAsks,
    // The user pressed Ctrl+Q as well: the question before quitting is on screen.
    quitQuestionOnScreen,
};

class SessionEndX11Test : public NotebookDiskX11Test,
                          public ::testing::WithParamInterface<AtTheEnd> { };

} // namespace

// The desktop ends the session (a logout sends SIGTERM and waits a few seconds) while the page
// asks about the other program's version: the page's words are copied to "Unsaved notes" and the
// application ends, with no question left that nobody may be there to answer; the other
// program's version stays in the notes folder.
TEST_P(SessionEndX11Test, TheSessionsEndKeepsBothVersionsAndEndsWithoutAnAnswer)
{
    writeTheirs(appendTheirs, NoticeBarKind::ChangedOnDisk {});
    if (HasFailure())
        return;
    const QByteArray theirs = bytesOf(path);
    const QString pageWords = model().draft();
    // The signals as the application's main function joins them to the window.
    TerminationSignals terminations;
    app->root->endSessionOn(terminations);

    QElapsedTimer took;
    const auto endTheSession = [&] {
        took.start();
        ::kill(::getpid(), SIGTERM);
    };
    QStringList asked;
    QTimer questions;
    questions.setInterval(50);
    QObject::connect(&questions, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || asked.contains(box->text()))
            return;
        asked.append(box->text());
        if (GetParam() == AtTheEnd::quitQuestionOnScreen && asked.size() == 1)
            endTheSession();
    });
    questions.start();
    if (GetParam() == AtTheEnd::pageAsks)
        QTimer::singleShot(0, endTheSession);
    else
        QTimer::singleShot(200, [] { xdotool({ u"key"_s, u"ctrl+q"_s }); });
    // Far beyond the few seconds a desktop waits: only an application that never ends fails.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(2); });
    const int exitCode = QCoreApplication::exec();
    const qint64 elapsed = took.isValid() ? took.elapsed() : -1;
    questions.stop();
    RecordProperty("endedAfterMilliseconds", int(elapsed));
    std::cout << "ended " << elapsed << " ms after SIGTERM\n";
    EXPECT_EQ(exitCode, 0) << "the application did not end";
    EXPECT_TRUE(took.isValid()) << "the session was never ended";
    EXPECT_EQ(asked.size(), GetParam() == AtTheEnd::pageAsks ? 0 : 1)
        << asked.join(u" / "_s).toStdString();

    const QStringList copies = QDir(rescueFolder()).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1) << copies.join(u", "_s).toStdString();
    EXPECT_EQ(QString::fromUtf8(bytesOf(rescueFolder() + u'/' + copies.first())), pageWords);
    app.reset();
    EXPECT_EQ(bytesOf(path), theirs);
}

INSTANTIATE_TEST_SUITE_P(Ends, SessionEndX11Test,
                         ::testing::Values(AtTheEnd::pageAsks, AtTheEnd::quitQuestionOnScreen),
                         [](const ::testing::TestParamInfo<AtTheEnd> &info) {
                             return std::string(info.param == AtTheEnd::pageAsks
                                                    ? "PageAsks"
                                                    : "QuitQuestionOnScreen");
                         });
