// A pasted log is a note of one paragraph of megabytes. Opened from the notes list of the wired
// window with the pointer, it shows, the misspelled words in view are underlined, the list fills
// around it, the page is drawn without a layout of the whole paragraph, and spell checking asks
// the dictionary about the words around what is in view, never about the paragraph's. (How long
// the window's thread is held either way is the spelling benchmark's to tell.)

#include "support/DesktopDriving.h"
#include "support/WiredWindow.h"

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/PageLayout.h"
#include "fake/FakePlatform.h"
#include "Editor/ParagraphPieces.h"
#include "Notebook/NotebookModel.h"
#include "Spelling/CheckableText.h"
#include "Spelling/Speller.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

const QStringList dictionary { u"the"_s,    u"request"_s,  u"from"_s, u"was"_s,  u"received"_s,
                               u"and"_s,    u"answered"_s, u"in"_s,   u"time"_s, u"ERROR"_s,
                               u"worker"_s, u"Shopping"_s, u"list"_s, u"Milk"_s, u"bread"_s };

// A log pasted as one paragraph of `size` characters or a little more; "recieved" is misspelled
// all through it.
QByteArray pastedLog(qsizetype size)
{
    QByteArray log;
    log.reserve(size + 200);
    for (int i = 0; log.size() < size; ++i)
        log += "ERROR worker " + QByteArray::number(i)
            + " the request from 10.0.0.7 was recieved and answered in time ";
    return log + '\n';
}

// A home folder of its own for the profile the application makes, with a notes folder to put
// notes in; the process's HOME comes back when it goes.
class NotesHome final {
public:
    NotesHome()
    {
        qputenv("HOME", QFile::encodeName(m_home.path()));
        QDir().mkpath(notes);
    }
    ~NotesHome() { qputenv("HOME", m_savedHome); }
    NotesHome(const NotesHome &) = delete;
    NotesHome &operator=(const NotesHome &) = delete;

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile note(notes + u'/' + name);
        EXPECT_TRUE(note.open(QIODevice::WriteOnly));
        note.write(bytes);
    }

private:
    const QByteArray m_savedHome = qgetenv("HOME");
    QTemporaryDir m_home;

public:
    const QString notes = m_home.path() + u"/Documents/Quillora Notes"_s;
};

NotebookRoom *notebookRoom(const WiredWindow &app)
{
    return app.shell->window() ? app.shell->window()->findChild<NotebookRoom *>() : nullptr;
}

struct Opened {
    // The words the dictionary was asked about, and how many the log's paragraph has.
    int wordsAsked = 0;
    qsizetype logWords = 0;
    QStringList underlined;
    bool underlinesInView = true;
    qsizetype listed = 0;
    // The most characters one layout the page was drawn with held.
    qsizetype longestLayout = -1;
    // The characters of the longest block of the page: the piece of the paragraph Qt lays out.
    int longestBlock = -1;
};

// The wired window on a fresh profile whose notes folder holds the pasted log and `others` short
// notes; the log opened with a click on its row, until its page shows, the list is filled and the
// notebook has settled.
Opened openLog(qsizetype size, bool checked, int others)
{
    Opened result;
    const NotesHome home;
    for (int i = 0; i < others; ++i)
        home.write(u"Shopping %1.md"_s.arg(i), "Shopping list\n\nMilk and bread.\n");
    const QByteArray log = pastedLog(size);
    home.write(u"Pasted log.md"_s, log);
    FakePlatform fakes;
    if (checked)
        fakes.spelling->addWords(u"en-US"_s, dictionary);
    WiredWindow app(fakes.platform());
    EXPECT_EQ(app.context->parts().speller.checkedLanguages().isEmpty(), !checked);
    app.presentPastOnboarding(Room::notes);
    NotebookRoom *room = nullptr;
    EXPECT_TRUE(processEventsUntil([&] {
        room = notebookRoom(app);
        return room && room->isVisible() && room->model().notes().size() == others + 1;
    })) << (room ? room->isVisible() : -1)
        << " " << (room ? room->model().notes().size() : -1);
    if (!room)
        return result;
    NotebookModel &model = room->model();
    NoteListView *list = room->list();
    QPoint row;
    for (const NoteRecord &note : model.notes()) {
        if (note.relativePath == u"Pasted log.md"_s) {
            const QModelIndex index = list->items()->index(list->items()->rowOf(note.id));
            row = list->viewport()->mapToGlobal(list->visualRect(index).center());
        }
    }

    EXPECT_TRUE(xdotool({ u"mousemove"_s, QString::number(row.x()), QString::number(row.y()),
                          u"click"_s, u"1"_s }));
    const auto settled = [&] {
        NoteBodyTextView *page = room->textView();
        return page && page->isVisible() && page->document()->characterCount() >= log.size() - 1
            && model.isIdle() && (!checked || !page->spellingMarks().isEmpty());
    };
    // A guard against a page that never settles, well inside the program's time-out: the Debug
    // build on two busy cores takes seconds to open and index the 5 MiB note.
    EXPECT_TRUE(processEventsUntil(settled, std::chrono::seconds(120)))
        << "page " << (room->textView() ? room->textView()->document()->characterCount() : -1)
        << " of " << log.size() << ", idle " << model.isIdle() << ", row " << row.x() << ","
        << row.y();
    processPendingEvents();
    result.wordsAsked = fakes.spelling->checks();
    result.logWords = CheckableText::words(QString::fromUtf8(log)).size();
    NoteBodyTextView *page = room->textView();
    if (!page)
        return result;
    if (const auto *layout = qobject_cast<PageLayout *>(page->document()->documentLayout()))
        result.longestLayout = layout->longestLayout();
    for (QTextBlock block = page->document()->firstBlock(); block.isValid(); block = block.next())
        result.longestBlock = std::max(result.longestBlock, block.length());
    const QString text = page->document()->toRawText();
    const QRect shown = page->viewport()->rect();
    const int top = page->cursorForPosition(shown.topLeft()).position();
    const int bottom = page->cursorForPosition(shown.bottomRight()).position();
    for (const auto &[from, to] : page->spellingMarks())
        result.underlined.append(text.mid(from, to - from));
    // Every word in view is underlined or right.
    bool anyInView = page->spellingMarks().isEmpty();
    for (const auto &[from, to] : page->spellingMarks())
        anyInView = anyInView || (from >= top && to <= bottom);
    result.underlinesInView = anyInView;
    result.listed = model.notes().size();
    return result;
}

} // namespace

// Each size on its own, so each has its time-out to itself: opening the page of a 5 MiB paragraph
// and indexing it take a while in the Debug build on a loaded machine.
class LongNote : public testing::TestWithParam<qsizetype> { };

TEST_P(LongNote, APastedLogOpensWithTheWordsInViewCheckedAndTheListFilled)
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        GTEST_FAIL() << "needs the X display the test runs on";
    constexpr int others = 40;
    const qsizetype size = GetParam();
    const Opened unchecked = openLog(size, false, others);
    EXPECT_TRUE(unchecked.underlined.isEmpty());
    const Opened checked = openLog(size, true, others);
    EXPECT_FALSE(checked.underlined.isEmpty());
    EXPECT_EQ(QSet<QString>(checked.underlined.begin(), checked.underlined.end()),
              QSet { u"recieved"_s });
    EXPECT_TRUE(checked.underlinesInView);
    EXPECT_EQ(checked.listed, others + 1);
    // The page was drawn from layouts of a few thousand characters each; Qt never broke the
    // paragraph into lines whole: the page holds it as pieces of a few lines.
    for (const Opened &opened : { unchecked, checked }) {
        EXPECT_GT(opened.longestLayout, 0);
        EXPECT_LE(opened.longestLayout, PageLayout::longBlock);
        EXPECT_LE(opened.longestBlock, 2 * ParagraphPieces::pieceCharacters + 1);
    }
    // What is in view is checked, not the paragraph: the words asked about are a screen's and the
    // margin around it, the same for 1 and 5 MiB.
    EXPECT_EQ(unchecked.wordsAsked, 0);
    EXPECT_GT(checked.wordsAsked, 0);
    EXPECT_LT(checked.wordsAsked, 10'000) << "of " << checked.logWords;
    std::printf("%lld characters: %d of the paragraph's %lld words asked about\n", qlonglong(size),
                checked.wordsAsked, qlonglong(checked.logWords));
}

// The page's maker held busy until released: a page queued behind it waits.
class HeldWorkers final {
public:
    explicit HeldWorkers(QThreadPool &pool)
    {
        m_count = pool.maxThreadCount();
        for (int i = 0; i < m_count; ++i) {
            pool.start([this] {
                m_started.release();
                m_release.acquire();
            });
        }
        m_started.acquire(m_count);
    }
    ~HeldWorkers() { release(); }
    HeldWorkers(const HeldWorkers &) = delete;
    HeldWorkers &operator=(const HeldWorkers &) = delete;

    void release() { m_release.release(std::exchange(m_count, 0)); }

private:
    int m_count = 0;
    QSemaphore m_started;
    QSemaphore m_release;
};

// The wired window on the notes room of a home holding a pasted log of a megabyte and a shopping
// list, opened on the shopping list. A note this long is read into its page away from the window's
// thread, by the page maker the tests hold busy to choose when the page comes back.
class LongNoteOpening : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb"_s)
            GTEST_FAIL() << "needs the X display the test runs on";
        home.write(u"Pasted log.md"_s, pastedLog(qsizetype(1) << 20));
        home.write(u"Shopping.md"_s, shopping);
        // The shopping list is the newer note: the room opens on it.
        QFile log(home.notes + u"/Pasted log.md"_s);
        ASSERT_TRUE(log.open(QIODevice::ReadWrite));
        ASSERT_TRUE(log.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                    QFileDevice::FileModificationTime));
        log.close();
        app.emplace(fakes.platform());
        app->presentPastOnboarding(Room::notes);
        ASSERT_TRUE(processEventsUntil([&] {
            room = notebookRoom(*app);
            return room && room->isVisible() && room->model().notes().size() == 2
                && room->model().isIdle() && shows(u"Shopping list"_s);
        }));
        making = room->findChild<QThreadPool *>(u"pageMaking"_s);
        ASSERT_NE(making, nullptr);
    }

    bool shows(const QString &start) const
    {
        NoteBodyTextView *page = room->textView();
        return page && page->isVisible() && page->document()->toPlainText().startsWith(start);
    }

    // The page as the window shows it, also while it holds a long note's head (which the room
    // does not give out as its open page).
    bool pageShows(const QString &start) const
    {
        const auto *page = room->findChild<NoteBodyTextView *>();
        return page && page->isVisible() && page->document()->toPlainText().startsWith(start);
    }

    // Clicks the log in the list, until its head shows on the page (which the room does not give
    // out as its open page meanwhile); the page, or none.
    NoteBodyTextView *clickLogToItsHead() const
    {
        if (!click(u"Pasted log.md"_s) || !processEventsUntil([&] {
                return selected(u"Pasted log.md"_s) && pageShows(u"ERROR worker 0 the request"_s);
            }))
            return nullptr;
        EXPECT_EQ(room->textView(), nullptr);
        return room->findChild<NoteBodyTextView *>();
    }

    // Clicks the note's row in the list.
    bool click(const QString &path) const
    {
        NoteListView *list = room->list();
        for (const NoteRecord &note : room->model().notes()) {
            if (note.relativePath != path)
                continue;
            const QModelIndex index = list->items()->index(list->items()->rowOf(note.id));
            const QPoint at = list->viewport()->mapToGlobal(list->visualRect(index).center());
            return xdotool({ u"mousemove"_s, QString::number(at.x()), QString::number(at.y()),
                             u"click"_s, u"1"_s });
        }
        return false;
    }

    bool selected(const QString &path) const
    {
        const auto note = room->model().selectedNote();
        return note && note->relativePath == path;
    }

    // Notes in `shown` the start of every page shown from now on.
    void recordShownPages()
    {
        QObject::connect(room->textView(), &NoteBodyTextView::pageShown, room, [this] {
            shown.append(room->textView()->document()->toPlainText().left(20));
        });
    }

    const QByteArray shopping = "Shopping list\n\nMilk and bread.\n";
    const NotesHome home;
    FakePlatform fakes;
    std::optional<WiredWindow> app;
    NotebookRoom *room = nullptr;
    QThreadPool *making = nullptr;
    QStringList shown;
};

// The user clicks another note before the log's page comes back. The page shows the note clicked
// last, never the log that came in after it.
TEST_F(LongNoteOpening, ANoteLeftWhileItIsReadNeverTakesThePage)
{
    NotebookModel &model = room->model();
    HeldWorkers held(*making);
    ASSERT_TRUE(click(u"Pasted log.md"_s));
    ASSERT_TRUE(processEventsUntil([&] { return selected(u"Pasted log.md"_s); }));
    processPendingEvents();
    ASSERT_TRUE(click(u"Shopping.md"_s));
    ASSERT_TRUE(processEventsUntil(
        [&] { return selected(u"Shopping.md"_s) && shows(u"Shopping list"_s); }));
    recordShownPages();
    held.release();
    making->waitForDone();
    processPendingEvents();
    ASSERT_TRUE(processEventsUntil([&] { return model.isIdle(); }));
    EXPECT_TRUE(selected(u"Shopping.md"_s));
    EXPECT_EQ(room->textView()->document()->toPlainText(), u"Shopping list\nMilk and bread."_s);
    EXPECT_EQ(model.draft(), QString::fromUtf8(shopping));
    for (const QString &page : std::as_const(shown))
        EXPECT_EQ(page, u"Shopping list\nMilk a"_s);
}

// Another program writes the log while its page is being made: the page that shows holds the new
// words, never the version that was being read.
TEST_F(LongNoteOpening, ALogWrittenOnDiskWhileItIsReadShowsItsNewWords)
{
    NotebookModel &model = room->model();
    HeldWorkers held(*making);
    ASSERT_TRUE(click(u"Pasted log.md"_s));
    ASSERT_TRUE(processEventsUntil([&] { return selected(u"Pasted log.md"_s); }));
    processPendingEvents();
    home.write(u"Pasted log.md"_s, "Rotated at midnight\n\n" + pastedLog(qsizetype(1) << 20));
    ASSERT_TRUE(
        processEventsUntil([&] { return model.draft().startsWith(u"Rotated at midnight"_s); }));
    recordShownPages();
    held.release();
    ASSERT_TRUE(processEventsUntil([&] { return shows(u"Rotated at midnight"_s); }));
    making->waitForDone();
    processPendingEvents();
    EXPECT_TRUE(selected(u"Pasted log.md"_s));
    EXPECT_TRUE(shows(u"Rotated at midnight"_s));
    for (const QString &page : std::as_const(shown))
        EXPECT_EQ(page, u"Rotated at midnight\n"_s);
}

// Counts the keys that type text pressed on a widget, before it sees them.
class KeyPresses final : public QObject {
public:
    explicit KeyPresses(QWidget &widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::KeyPress
            && !static_cast<QKeyEvent *>(event)->text().isEmpty();
        return false;
    }
};

// The log's head shows as soon as it is clicked, while the whole log is still being made. A click
// on it gives the page the keys and places the caret; what is typed there waits and lands there on
// the whole note, which is what the draft and the file then hold: the head never stands in for the
// note.
TEST_F(LongNoteOpening, TheLogsHeadShowsAtOnceAndWhatIsTypedOnItLandsOnTheWholeLog)
{
    NotebookModel &model = room->model();
    const QString log = QString::fromLatin1(pastedLog(qsizetype(1) << 20));
    HeldWorkers held(*making);
    NoteBodyTextView *page = clickLogToItsHead();
    ASSERT_NE(page, nullptr);
    EXPECT_LT(page->document()->characterCount(), log.size() / 8);

    // A click in the head's third line puts the caret there.
    QTextCursor third(page->document());
    third.setPosition(200);
    const QPoint inView = page->cursorRect(third).center();
    const int clicked = page->cursorForPosition(inView).position();
    ASSERT_GT(clicked, 150);
    const QPoint on = page->viewport()->mapToGlobal(inView);
    ASSERT_TRUE(xdotool(
        { u"mousemove"_s, QString::number(on.x()), QString::number(on.y()), u"click"_s, u"1"_s }));
    ASSERT_TRUE(processEventsUntil([&] { return page->hasFocus(); }));
    const KeyPresses keys(*page);
    ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"30"_s, u"Hello "_s }));
    ASSERT_TRUE(processEventsUntil([&] { return keys.count == 6; }));
    processPendingEvents();
    EXPECT_TRUE(pageShows(u"ERROR worker 0 the request"_s));
    EXPECT_EQ(model.draft(), log);

    held.release();
    const QString typed = log.left(clicked) + u"Hello "_s + log.mid(clicked);
    ASSERT_TRUE(processEventsUntil([&] {
        return page->document()->characterCount() > log.size()
            && page->document()->toPlainText().startsWith(typed.left(clicked + 6));
    }));
    ASSERT_TRUE(processEventsUntil([&] { return model.draft() == typed; }));
    const auto onDisk = [&] {
        QFile file(home.notes + u"/Pasted log.md"_s);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(processEventsUntil([&] { return onDisk() == typed; }));
}

// The head scrolled with the wheel: the whole log opens at the same place.
TEST_F(LongNoteOpening, TheWholeLogOpensWhereItsHeadWasScrolledTo)
{
    HeldWorkers held(*making);
    NoteBodyTextView *page = clickLogToItsHead();
    ASSERT_NE(page, nullptr);
    const QPoint on = page->viewport()->mapToGlobal(page->viewport()->rect().center());
    ASSERT_TRUE(xdotool({ u"mousemove"_s, QString::number(on.x()), QString::number(on.y()),
                          u"click"_s, u"--repeat"_s, u"3"_s, u"5"_s }));
    ASSERT_TRUE(processEventsUntil([&] { return page->verticalScrollBar()->value() > 0; }));
    processPendingEvents();
    const int scrolled = page->verticalScrollBar()->value();
    const int atTop = page->cursorForPosition(QPoint(8, 8)).position();
    held.release();
    ASSERT_TRUE(processEventsUntil(
        [&] { return page->document()->characterCount() > (qsizetype(1) << 20); }));
    processPendingEvents();
    EXPECT_EQ(page->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(page->cursorForPosition(QPoint(8, 8)).position(), atTop);
}

// Once the log's page shows, the page alone holds the log's blocks: any copy kept aside stays
// shared with the page's, so the first key typed copies every block of the note, and the copy
// stays while the note is open.
TEST_F(LongNoteOpening, AnOpenedLogsBlocksAreHeldByThePageAlone)
{
    ASSERT_TRUE(click(u"Pasted log.md"_s));
    ASSERT_TRUE(processEventsUntil(
        [&] { return selected(u"Pasted log.md"_s) && shows(u"ERROR worker 0"_s); }));
    making->waitForDone();
    processPendingEvents();
    EXPECT_TRUE(room->textView()->noteDocument().blocks.isDetached());
}

INSTANTIATE_TEST_SUITE_P(OneAndFiveMebibytes, LongNote,
                         testing::Values(qsizetype(1) << 20, qsizetype(5) << 20));
