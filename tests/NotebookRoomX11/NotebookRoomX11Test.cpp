#include "Notes/NoteTestFolder.h"

#include "Interface/PreferenceStore.h"
#include "Interface/Strings.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteEditorView.h"
#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NoteSearchField.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/NotebookStates.h"
#include "app/Notebook/NoticeBar.h"
#include "app/Kit/Buttons.h"
#include "Notes/NotesPreferences.h"
#include "app/Shell/DictationKeyLabel.h"
#include "app/Shell/WindowActions.h"
#include "support/AtRest.h"
#include "support/RunTask.h"
#include "support/TestNotebookJoins.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(u"xdotool"_s, arguments);
    if (!process.waitForStarted(5000))
        return false;
    // The pointer's gestures can start a drag that runs its own event loop here: keep this
    // process's events flowing while xdotool works.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000))
        return false;
    return process.exitCode() == 0;
}

void shoot(const QString &name)
{
    // What the display shows once the window has painted its last change.
    EXPECT_TRUE(waitForRest()) << "a motion of the window that never ends";
    const QString folder = QCoreApplication::applicationDirPath() + u"/gallery"_s;
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u"/x11-notes-"_s + name
                                                         + u".png"_s);
}

// The second X client: a window that takes a drop and writes what it was given.
class DropTarget final : public QWidget {
public:
    explicit DropTarget(QString out)
        : m_out(std::move(out))
    {
        setAcceptDrops(true);
        setWindowTitle(u"Drop here"_s);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        QStringList lines;
        for (const QUrl &url : event->mimeData()->urls())
            lines.append(url.toString());
        event->acceptProposedAction();
        QFile file(m_out);
        if (file.open(QIODevice::WriteOnly))
            file.write(lines.join(u'\n').toUtf8());
        QCoreApplication::quit();
    }

private:
    QString m_out;
};

class NotebookRoomX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb"_s)
            GTEST_FAIL() << "needs the X display the test runs on";
        ASSERT_FALSE(QStandardPaths::findExecutable(u"xdotool"_s).isEmpty());
        Strings::use(InterfaceLocale::English);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        folder.put(u"plan.md"_s, "# Launch plan\nShip it on Tuesday.\n", now - 60);
        folder.put(u"tea.md"_s, "# Tea order\nGreen tea, forty tins.\n", now - 3600);
        for (int i = 0; i < 12; ++i)
            folder.put(u"m%1.md"_s.arg(i), u"# Meeting %1\nThe weekly call.\n"_s.arg(i).toUtf8(),
                       now - 86400 * (i + 1));
        preferences = std::make_unique<NotesPreferences>(
            NotesSettingsStore(settings.filePath(u"s"_s)), settings.path());
        ASSERT_TRUE(preferences->setRoot(folder.root));
        model = std::make_unique<NotebookModel>(
            Tests::roomNotebook(folder.root, folder.disk, defaults));
        key.setText(u"F5"_s);
        joins = std::make_unique<TestNotebookJoins>(*preferences, key);
        NotebookJoins made = joins->joins(actions);
        made.seams.askName = [this](QWidget *, const QString &current) {
            asked.append(current);
            return std::optional<QString>();
        };
        room = new NotebookRoom(*model, made);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(room);
        window.setGeometry(10, 10, 900, 640);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        actions.setCurrentRoom(Room::notes);
        room->activate();
        settle();
        model->setSelection(std::nullopt);
        settle();
    }
    void TearDown() override
    {
        delete room;
        room = nullptr;
        if (model)
            settle();
    }
    void settle()
    {
        ASSERT_TRUE(processEventsUntil([&] { return model->isIdle(); }));
        QTest::qWait(50);
    }
    // The note listed right after the one at `relative`; empty when there is none.
    QString listedAfter(const QString &relative) const
    {
        bool found = false;
        for (const NoteListItem &item : room->list()->items()->allRows()) {
            if (item.kind != NoteListItem::Kind::note)
                continue;
            const std::optional<NoteRecord> note = model->note(item.row.id);
            if (!note)
                continue;
            if (found)
                return note->relativePath;
            found = note->relativePath == relative;
        }
        return {};
    }

    QPoint rowCentre(const QString &relative)
    {
        for (const NoteRecord &note : model->notes()) {
            if (note.relativePath == relative) {
                NoteListView *list = room->list();
                const QModelIndex index = list->items()->index(list->items()->rowOf(note.id));
                return list->viewport()->mapToGlobal(list->visualRect(index).center());
            }
        }
        ADD_FAILURE() << "no row for " << relative.toStdString();
        return {};
    }
    bool clickAt(const QPoint &global, int button = 1)
    {
        return xdotool({ u"mousemove"_s, QString::number(global.x()), QString::number(global.y()),
                         u"sleep"_s, u"0.1"_s, u"click"_s, QString::number(button) });
    }

    NoteTestFolder folder;
    QTemporaryDir settings;
    MemoryPreferenceStore defaults;
    std::unique_ptr<NotesPreferences> preferences;
    std::unique_ptr<NotebookModel> model;
    DictationKeyLabel key;
    WindowActions actions;
    std::unique_ptr<TestNotebookJoins> joins;
    QWidget window;
    NotebookRoom *room = nullptr;
    QStringList asked;
};

} // namespace

// A click opens a note, typing reaches its page, the search filters as typed and Escape empties
// it, the keys step the list, and a right click offers the note's menu.
TEST_F(NotebookRoomX11Test, AUserOpensTypesSearchesAndStepsThroughNotes)
{
    shoot(u"first-open"_s);
    ASSERT_TRUE(clickAt(rowCentre(u"tea.md"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return room->textView() && room->textView()->isVisible(); }));
    EXPECT_EQ(model->selectedNote()->relativePath, u"tea.md"_s);
    EXPECT_TRUE(room->list()->hasFocus());

    // Into the page, at its end.
    const QRect page = room->textView()->geometry();
    ASSERT_TRUE(clickAt(room->textView()->parentWidget()->mapToGlobal(
        QPoint(page.center().x(), page.bottom() - 40))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return room->textView()->hasFocus(); }));
    ASSERT_TRUE(xdotool({ u"key"_s, u"ctrl+End"_s }));
    ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u" By Friday."_s }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->draft().contains(u"By Friday."_s); }, 5000));
    shoot(u"typing"_s);

    // The search.
    QLineEdit *field = room->searchField()->field();
    ASSERT_TRUE(clickAt(field->mapToGlobal(field->rect().center())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"30"_s, u"tea"_s }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return model->query() == u"tea"_s && model->isIdle()
            && room->list()->model()->rowCount() == 2;
    }));
    shoot(u"search"_s);
    ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"30"_s, u"zzz"_s }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return room->emptySearch()->isVisible(); }));
    shoot(u"search-empty"_s);
    ASSERT_TRUE(xdotool({ u"key"_s, u"Escape"_s }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->query().isEmpty() && !field->hasFocus(); }));
    settle();
    int notes = 0;
    for (const NoteListItem &item : room->list()->items()->allRows())
        notes += item.kind == NoteListItem::Kind::note;
    EXPECT_EQ(notes, 14);

    // Up and Down through the list.
    ASSERT_TRUE(clickAt(rowCentre(u"plan.md"_s)));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model->selectedNote()->relativePath == u"plan.md"_s; }));
    // Down goes to the note listed next. Whether the note written to above is listed first
    // depends on whether its save came before the list was regrouped (clearing the search), so
    // the next note is read off the list as it stands.
    const QString next = listedAfter(u"plan.md"_s);
    ASSERT_FALSE(next.isEmpty());
    ASSERT_TRUE(xdotool({ u"key"_s, u"Down"_s }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->selectedNote()->relativePath == next; }));
    ASSERT_TRUE(xdotool({ u"key"_s, u"Up"_s }));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model->selectedNote()->relativePath == u"plan.md"_s; }));
    ASSERT_TRUE(xdotool({ u"key"_s, u"Return"_s }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked.first(), u"plan"_s);

    // The row's menu, from a right click.
    ASSERT_TRUE(clickAt(rowCentre(u"tea.md"_s), 3));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    EXPECT_EQ(menu->actions().size(), 8);
    shoot(u"row-menu"_s);
    ASSERT_TRUE(xdotool({ u"key"_s, u"Escape"_s }));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
}

// Another program rewrites the open note while the user has a selection in it: the page takes
// the new text and the selection stays on the same words, its anchor where it was.
TEST_F(NotebookRoomX11Test, AnotherProgramRewritingTheOpenNoteLeavesTheSelectionWhereItWas)
{
    for (const NoteRecord &note : model->notes()) {
        if (note.relativePath == u"plan.md"_s)
            model->setSelection(note.id);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return room->textView() && room->textView()->isVisible(); }));
    settle();
    NoteBodyTextView *page = room->textView();
    const QString shown = page->toPlainText();
    const qsizetype tuesday = shown.indexOf(u"Tuesday"_s);
    ASSERT_GE(tuesday, 0);
    // "Tuesday" selected from its end back to its start, as Shift+Left would leave it.
    QTextCursor cursor(page->document());
    cursor.setPosition(int(tuesday + 7));
    cursor.setPosition(int(tuesday), QTextCursor::KeepAnchor);
    page->setTextCursor(cursor);

    // The other writer is another process; the title line grows in front of the selection.
    const QString path = folder.at(u"plan.md"_s);
    QProcess writer;
    writer.start(u"sh"_s,
                 { u"-c"_s,
                   u"printf '# Launch plan, revised\nShip it on Tuesday.\nThen rest.\n' > \"$0\""_s,
                   path });
    ASSERT_TRUE(writer.waitForFinished(10000));
    ASSERT_EQ(writer.exitCode(), 0);
    model->folderSync().pathsChanged({ path });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return room->textView()->toPlainText().contains(u"Then rest."_s); }, 5000));
    settle();

    page = room->textView();
    const QString now = page->toPlainText();
    const qsizetype moved = now.indexOf(u"Tuesday"_s);
    ASSERT_GE(moved, 0);
    EXPECT_EQ(page->textCursor().selectedText(), u"Tuesday"_s);
    EXPECT_EQ(page->textCursor().anchor(), moved + 7);
    EXPECT_EQ(page->textCursor().position(), moved);
}

// Delete from a row's menu: the notice rises along the page's foot with Undo, which brings the
// note back and lets the bar sink away.
TEST_F(NotebookRoomX11Test, AUserDeletesANoteAndUndoesItFromTheNotice)
{
    ASSERT_TRUE(clickAt(rowCentre(u"tea.md"_s), 3));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QAction *remove = menu->actions().constLast();
    ASSERT_EQ(remove->text(), u"Delete"_s);
    ASSERT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(remove).center())));
    NoticeBarView *bar = room->noticeBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->notice() && !bar->isMoving(); }, 5000));
    EXPECT_FALSE(QFile::exists(folder.at(u"tea.md"_s)));
    EXPECT_EQ(bar->presence(), 1.0);
    EXPECT_EQ(bar->geometry().bottom() + 1, room->pageColumn()->height());
    shoot(u"trashed"_s);

    QAbstractButton *undo = bar->primaryButton();
    ASSERT_TRUE(clickAt(undo->mapToGlobal(undo->rect().center())));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(folder.at(u"tea.md"_s)) && !model->notice(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isMoving() && !bar->isVisible(); }, 5000));
    EXPECT_EQ(bar->presence(), 0.0);
    shoot(u"restored"_s);
}

// A row dragged onto another application hands it the note's file.
TEST_F(NotebookRoomX11Test, ARowDraggedOutGivesAnotherApplicationTheNoteFile)
{
    QTemporaryDir exchange;
    const QString out = exchange.filePath(u"dropped.txt"_s);
    QProcess target;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUILLORA_DROP_OUT"_s, out);
    target.setProcessEnvironment(environment);
    target.start(QCoreApplication::applicationFilePath(),
                 { u"--gtest_also_run_disabled_tests"_s,
                   u"--gtest_filter=NotebookRoomX11Helper.DISABLED_DropTarget"_s });
    ASSERT_TRUE(target.waitForStarted(5000));
    // The target says it is on screen by writing an empty file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out + u".ready"_s); }, 15000));

    const QPoint start = rowCentre(u"plan.md"_s);
    const QPoint end(1100, 300); // the target's window
    QStringList gesture { u"mousemove"_s,
                          QString::number(start.x()),
                          QString::number(start.y()),
                          u"sleep"_s,
                          u"0.2"_s,
                          u"mousedown"_s,
                          u"1"_s,
                          u"sleep"_s,
                          u"0.2"_s };
    for (int step = 1; step <= 12; ++step) {
        const QPoint p = start + (end - start) * step / 12;
        gesture << u"mousemove"_s << QString::number(p.x()) << QString::number(p.y()) << u"sleep"_s
                << u"0.05"_s;
    }
    gesture << u"sleep"_s << u"0.3"_s << u"mouseup"_s << u"1"_s;
    ASSERT_TRUE(xdotool(gesture));
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.state() == QProcess::NotRunning; }, 15000))
        << target.readAllStandardError().toStdString();
    QFile dropped(out);
    ASSERT_TRUE(dropped.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(dropped.readAll()),
              QUrl::fromLocalFile(folder.at(u"plan.md"_s)).toString());
    // The note stays where it is.
    EXPECT_TRUE(QFile::exists(folder.at(u"plan.md"_s)));
}

// Not a test of its own: the second X client of the drag above, started by it.
TEST(NotebookRoomX11Helper, DISABLED_DropTarget)
{
    const QString out = qEnvironmentVariable("QUILLORA_DROP_OUT");
    ASSERT_FALSE(out.isEmpty());
    DropTarget target(out);
    target.setGeometry(1000, 200, 240, 240);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    QFile ready(out + u".ready"_s);
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    QTimer::singleShot(20000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_TRUE(QFile::exists(out));
}
