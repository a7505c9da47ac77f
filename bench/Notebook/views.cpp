// The notebook room's views over a folder of 10,000 notes, each beside a reference doing the same
// work in the same run:
//
// - scrolling the note list with every note listed, one wheel step and the painted viewport per
//   frame, beside a stock QListView over a QStandardItemModel of the same 10,000 titles and
//   previews;
// - a search keystroke: one character typed into the room's search field until the list shows
//   its hits, painted, beside the index's own answer and beside raw SQLite FTS5 running the same
//   query on the same index file;
// - the room's first rows: the room made over the loaded notebook as the window's Ctrl+2 makes it,
//   shown and painted with the first rows of its list, beside a stock QListView made over the
//   same rows (its model made outside the measurement), shown and painted in the same window;
// - the quick-open palette appearing: its command (what its shortcut runs) to the painted window
//   with the palette and its 12 newest notes, beside a stock overlay of a line edit and a
//   QListView of 12 rows shown and painted over the same window.
//
// Every frame's main-thread CPU time is also kept, so each run reports its slowest frame
// (`max_ms`): a frame over 16 ms is a dropped frame of the window. Run on the offscreen platform.

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NoteSearchField.h"
#include "Notebook/NotebookModel.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/QuickOpenPalette.h"
#include "Notes/Index/FTSQuery.h"
#include "Notes/Index/NoteIndex.h"
#include "Notes/NoteDiskFileSystem.h"
#include "app/Shell/DictationKeyLabel.h"
#include "app/Shell/WindowActions.h"
#include "Base/Clock.h"
#include "Notes/NotesPreferences.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"
#include "support/TestSpeller.h"
#include "support/QuietDesktop.h"
#include "support/AwaitTask.h"
#include "support/RatioProgram.h"
#include "support/VariedNote.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QStringListModel>
#include <QtGui/QStandardItemModel>
#include <QtGui/QTextBlock>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>

#include <SQLiteCpp/SQLiteCpp.h>

#include "RoomWindow.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

constexpr int noteCount = 10'000;
// The window's content with the room in it, and the note list's column.
const QSize windowSize(1113, 700);
const QSize listSize(NotebookRoom::indexWidth, 600);

// The note list's verbs, which a scroll never performs.
class NoVerbs final : public NoteRoomActions {
public:
    void renameNote(const QUuid &) override { }
    void exportNote(const QUuid &) override { }
    void reveal(const QString &) override { }
};

// Runs the event loop until `done`.
void driveUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// The slowest frame of a run, in milliseconds of the main thread's own CPU time, so that a busy
// machine preempting it does not count.
class Frames {
public:
    void start() { m_start = threadMilliseconds(); }
    void stop() { m_max = std::max(m_max, threadMilliseconds() - m_start); }
    void report(benchmark::State &state) const { state.counters["max_ms"] = m_max; }

private:
    static double threadMilliseconds()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    double m_start = 0;
    double m_max = 0;
};

// Two rare words the searches type: one note in 100 holds the first, one in 200 the second.
const QString rareA = u"quartz"_s;
const QString rareB = u"harbour"_s;

struct Folder : Bench::DiskFolder {
    std::unique_ptr<NotebookModel> model;

    Folder()
    {
        static const char *words[] = { "meeting", "budget", "plan", "garden", "review",  "draft",
                                       "call",    "travel", "idea", "list",   "project", "note" };
        QRandomGenerator random(42);
        disk->createDirectory(root);
        for (int i = 0; i < noteCount; ++i) {
            QString body = u"# Note %1\n\n"_s.arg(i);
            for (int w = 0; w < 60; ++w) {
                body += QString::fromLatin1(words[random.bounded(12)]) + u' ';
                if (w == 30 && i % 100 == 7)
                    body += rareA + u' ';
                if (w == 40 && i % 200 == 11)
                    body += rareB + u' ';
                if (w % 15 == 14)
                    body += u'\n';
            }
            // Plain writes: building the folder is not what is measured, and a synced write
            // per note would take minutes.
            QFile file(root + u"/n%1.md"_s.arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write(body.toUtf8());
        }
        NotebookEnvironment env;
        env.root = root;
        env.fileSystem = disk;
        env.indexPath = indexPath;
        env.watchFolder = false;
        model = std::make_unique<NotebookModel>(env);
        // The first start indexes every note; the benchmarks start from a full index.
        model->load();
        driveUntil([&] { return model->hasLoaded() && model->isIdle() && !model->indexing(); });
    }

    // Every note listed, as after scrolling to the end of the list.
    void loadAll()
    {
        while (model->hasMoreNotes()) {
            model->loadMoreNotes();
            driveUntil([&] { return model->isIdle(); });
        }
    }
};

Folder &folder()
{
    static Folder instance;
    return instance;
}

// One wheel notch down (three lines, as the desktop scrolls), then the viewport painted; at the
// end the list goes back to its top outside the measurement.
void scrollFrames(benchmark::State &state, QListView &list)
{
    list.resize(listSize);
    list.show();
    QCoreApplication::processEvents();
    QWidget *viewport = list.viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    Frames frames;
    for (auto _ : state) {
        if (list.verticalScrollBar()->value() >= list.verticalScrollBar()->maximum()) {
            state.PauseTiming();
            list.verticalScrollBar()->setValue(0);
            viewport->repaint();
            state.ResumeTiming();
        }
        frames.start();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        viewport->repaint();
        frames.stop();
    }
    frames.report(state);
    state.counters["rows"] = list.model()->rowCount();
}

void noteListScroll(benchmark::State &state)
{
    Folder &f = folder();
    f.loadAll();
    NoVerbs verbs;
    NoteListView list(*f.model, verbs);
    QCoreApplication::processEvents();
    scrollFrames(state, list);
}

void stockListScroll(benchmark::State &state)
{
    Folder &f = folder();
    f.loadAll();
    QStandardItemModel items;
    for (const NoteRecord &note : f.model->notes()) {
        QString preview = note.body.section(u'\n', 2, 2);
        items.appendRow(new QStandardItem(note.title + u'\n' + preview));
    }
    QListView list;
    list.setModel(&items);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    scrollFrames(state, list);
}

// The room in a window of its size, on the notebook; its commands answer the window's actions.
struct Window : Bench::RoomWindow {
    Window()
        : RoomWindow(*folder().model, folder().root, windowSize)
    {
        driveUntil([&] { return folder().model->isIdle(); });
        QCoreApplication::processEvents();
    }
};

// The room made, shown and painted over the loaded notebook, every note listed.
void roomFirstRows(benchmark::State &state)
{
    Folder &f = folder();
    f.loadAll();
    Frames frames;
    int rows = 0;
    for (auto _ : state) {
        frames.start();
        auto w = std::make_unique<Window>();
        w->window.repaint();
        frames.stop();
        state.PauseTiming();
        rows = w->room->list()->model()->rowCount();
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    frames.report(state);
    state.counters["rows"] = rows;
}

void stockFirstRows(benchmark::State &state)
{
    Folder &f = folder();
    f.loadAll();
    QStringList titles;
    for (const NoteRecord &note : f.model->notes())
        titles.append(note.title + u'\n' + note.body.section(u'\n', 2, 2));
    QStringListModel items(titles);
    Frames frames;
    for (auto _ : state) {
        frames.start();
        auto window = std::make_unique<QWidget>();
        auto *row = new QHBoxLayout(window.get());
        row->setContentsMargins(0, 0, 0, 0);
        auto *list = new QListView;
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setFixedWidth(NotebookRoom::indexWidth);
        list->setModel(&items);
        row->addWidget(list);
        row->addStretch();
        window->resize(windowSize);
        window->show();
        QCoreApplication::processEvents();
        window->repaint();
        frames.stop();
        state.PauseTiming();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    frames.report(state);
    state.counters["rows"] = items.rowCount();
}

// Types `word` but its last character outside the measurement (each character searches), then
// the last character is the measured keystroke: to the list showing its hits, painted.
void searchKeystroke(benchmark::State &state)
{
    Folder &f = folder();
    // Hits are shown among the loaded notes: every note is loaded, so every hit is listed.
    f.loadAll();
    NotebookModel &model = *f.model;
    Window w;
    QLineEdit *field = w.focusedSearchField(state);
    if (!field)
        return;
    Frames frames;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString word = ++round % 2 ? rareA : rareB;
        field->selectAll();
        QTest::keyClicks(field, word.left(word.size() - 1));
        driveUntil([&] { return model.isIdle(); });
        QCoreApplication::processEvents();
        bool answered = false;
        auto connection
            = QObject::connect(&model, &NotebookModel::groupsChanged, [&] { answered = true; });
        state.ResumeTiming();
        frames.start();
        QTest::keyClick(field, word.back().toLatin1());
        driveUntil([&] { return answered && model.isIdle(); });
        QCoreApplication::processEvents();
        w.room->list()->viewport()->repaint();
        frames.stop();
        QObject::disconnect(connection);
    }
    frames.report(state);
    state.counters["hits"] = w.room->list()->model()->rowCount();
    field->clear();
    model.setQuery(QString());
    driveUntil([&] { return model.isIdle(); });
}

// The index's own answer for the same word.
void indexSearch(benchmark::State &state)
{
    Folder &f = folder();
    int round = 0;
    for (auto _ : state) {
        const QString word = ++round % 2 ? rareA : rareB;
        auto hits = Bench::await(f.model->index().search(word, NotebookModel::searchLimit));
        benchmark::DoNotOptimize(hits);
    }
}

// Raw FTS5: the same query on the same index file, read on this thread.
void rawFts5Search(benchmark::State &state)
{
    Folder &f = folder();
    SQLite::Database db(f.indexPath.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db,
                            "SELECT note.id, note.path, note.title, note.body, note_fts.rank\n"
                            "FROM note_fts\n"
                            "JOIN note ON note.rowid = note_fts.rowid\n"
                            "WHERE note_fts MATCH ?\n"
                            "ORDER BY note_fts.rank\n"
                            "LIMIT ?");
    int round = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        const QString word = ++round % 2 ? rareA : rareB;
        query.reset();
        query.bind(1, FTSQuery::pattern(word).value_or(QString()).toStdString());
        query.bind(2, NotebookModel::searchLimit);
        while (query.executeStep()) {
            benchmark::DoNotOptimize(query.getColumn(3).getText());
            ++rows;
        }
    }
    benchmark::DoNotOptimize(rows);
}

// The palette's command (what its shortcut runs) to the window painted with it; it is closed
// again outside the measurement.
void quickOpenAppears(benchmark::State &state)
{
    Folder &f = folder();
    NotebookModel &model = *f.model;
    Window w;
    Frames frames;
    for (auto _ : state) {
        frames.start();
        w.actions.trigger(MenuCommand::openNoteQuickly, WindowActions::Via::key);
        driveUntil([&] {
            return w.room->quickOpen()->isVisible() && !model.quickOpen().rows().isEmpty();
        });
        w.window.repaint();
        frames.stop();
        state.PauseTiming();
        model.quickOpen().hide();
        QCoreApplication::processEvents();
        w.window.repaint();
        state.ResumeTiming();
    }
    frames.report(state);
    state.counters["rows"] = double(model.quickOpen().rows().size());
}

// The reference: a stock overlay of a line edit over a QListView of the same 12 notes, shown
// with the caret in the field and the window painted.
void stockOverlayAppears(benchmark::State &state)
{
    Folder &f = folder();
    Window w;
    QStandardItemModel items;
    for (const NoteRecord &note : f.model->notes().mid(0, 12))
        items.appendRow(new QStandardItem(note.title + u'\n' + note.body.section(u'\n', 2, 2)));
    QWidget overlay(w.room);
    overlay.setGeometry(w.room->rect());
    auto *column = new QVBoxLayout(&overlay);
    column->setContentsMargins(276, 96, 276, 0);
    auto *field = new QLineEdit;
    column->addWidget(field);
    auto *list = new QListView;
    list->setModel(&items);
    column->addWidget(list);
    column->addStretch();
    overlay.hide();
    Frames frames;
    for (auto _ : state) {
        frames.start();
        overlay.show();
        overlay.raise();
        field->setFocus();
        QCoreApplication::processEvents();
        w.window.repaint();
        frames.stop();
        state.PauseTiming();
        overlay.hide();
        QCoreApplication::processEvents();
        w.window.repaint();
        state.ResumeTiming();
    }
    frames.report(state);
}

// A notes folder of a short note and a long varied one of `size` characters, and the room over it
// in a window, showing the short note.
struct LongNoteWindow {
    Bench::DiskFolder folder;
    std::unique_ptr<NotebookModel> model;
    std::unique_ptr<Bench::RoomWindow> window;
    QUuid shortNote;
    QUuid longNote;
    QString longStart;

    explicit LongNoteWindow(qsizetype size)
    {
        folder.disk->createDirectory(folder.root);
        const auto put = [&](const QString &name, const QString &text) {
            QFile file(folder.root + u'/' + name);
            if (file.open(QIODevice::WriteOnly))
                file.write(text.toUtf8());
        };
        const QString note = Bench::variedNote(size);
        longStart = note.section(u'\n', 0, 0).remove(u'#').trimmed();
        put(u"Long note.md"_s, note);
        put(u"Short note.md"_s, u"# Short note\n\nMilk and bread.\n"_s);
        model = folder.makeNotebook();
        model->load();
        driveUntil([&] { return model->hasLoaded() && model->isIdle() && !model->indexing(); });
        for (const NoteRecord &record : model->notes())
            (record.relativePath == u"Long note.md"_s ? longNote : shortNote) = record.id;
        window = std::make_unique<Bench::RoomWindow>(*model, folder.root, windowSize);
        if (!QTest::qWaitForWindowExposed(&window->window))
            std::fprintf(stderr, "the window was never exposed: nothing is painted\n");
        showShortNote();
    }

    // The page as the window shows it, the long note's head included.
    NoteBodyTextView *page() const { return window->room->findChild<NoteBodyTextView *>(); }

    bool shows(const QString &start) const
    {
        const NoteBodyTextView *view = page();
        return view && view->isVisible() && view->document()->firstBlock().text().startsWith(start);
    }

    void showShortNote()
    {
        model->setSelection(shortNote);
        driveUntil(
            [&] { return model->isIdle() && window->room->textView() && shows(u"Short"_s); });
        window->window.repaint();
    }
};

// A click on the long note in the list to its first frame: the room shows the note at its top
// (what is in view) and paints the window. Outside the measurement the whole note comes in, then
// the short note is shown again.
void roomNoteOpen(benchmark::State &state, qsizetype size)
{
    LongNoteWindow w(size);
    Frames frames;
    for (auto _ : state) {
        frames.start();
        w.model->setSelection(w.longNote);
        driveUntil([&] { return w.shows(w.longStart); });
        w.window->window.repaint();
        frames.stop();
        state.PauseTiming();
        driveUntil([&] {
            return w.window->room->textView() && w.model->isIdle()
                && w.page()->document()->characterCount() >= size / 2;
        });
        w.showShortNote();
        state.ResumeTiming();
    }
    frames.report(state);
}

// The reference: a stock QTextEdit in a window of the same size reading the same note's file and
// taking its bytes with setPlainText, painted, as the room reads the note's file on its click.
void stockNoteOpen(benchmark::State &state, qsizetype size)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"Long note.md"_s);
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(Bench::variedNote(size).toUtf8());
    }
    QTextEdit edit;
    edit.resize(windowSize);
    edit.show();
    if (!QTest::qWaitForWindowExposed(&edit))
        std::fprintf(stderr, "the window was never exposed: nothing is painted\n");
    Frames frames;
    for (auto _ : state) {
        frames.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the note's file cannot be read");
            break;
        }
        edit.setPlainText(QString::fromUtf8(file.readAll()));
        edit.repaint();
        frames.stop();
        state.PauseTiming();
        edit.setPlainText(u"Short note\n\nMilk and bread."_s);
        edit.repaint();
        state.ResumeTiming();
    }
    frames.report(state);
}

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    Bench::Program program = Bench::ratioProgram(
        Bench::Program::Application::widgets,
        {
            { "NoteListScroll", noteListScroll },
            { "StockListScroll", stockListScroll },
            { "RoomFirstRows", roomFirstRows },
            { "StockFirstRows", stockFirstRows },
            { "SearchKeystroke", searchKeystroke },
            { "IndexSearch", indexSearch },
            { "RawFts5Search", rawFts5Search },
            { "QuickOpenAppears", quickOpenAppears },
            { "StockOverlayAppears", stockOverlayAppears },
        },
        [](benchmark::internal::Benchmark *benchmark) { benchmark->Unit(benchmark::kMicrosecond); },
        [](const Bench::RatioReporter &reporter) {
            std::printf("\n%d notes; each view's time against its reference:\n", noteCount);
            const std::pair<const char *, const char *> pairs[] = {
                { "NoteListScroll", "StockListScroll" },
                { "RoomFirstRows", "StockFirstRows" },
                { "SearchKeystroke", "IndexSearch" },
                { "SearchKeystroke", "RawFts5Search" },
                { "IndexSearch", "RawFts5Search" },
                { "QuickOpenAppears", "StockOverlayAppears" },
                { "RoomNoteOpen100k", "StockNoteOpen100k" },
                { "RoomNoteOpen1M", "StockNoteOpen1M" },
                { "RoomNoteOpen4M", "StockNoteOpen4M" },
            };
            for (const auto &[view, reference] : pairs)
                if (const auto ratio = reporter.against(view, reference))
                    std::printf("  %-16s %9.1f us / %-19s %9.1f us  %6.2fx\n", view, ratio->run,
                                reference, ratio->reference, ratio->factor());
        });
    // A note's open is timed to its head on screen, but each turn then waits, untimed, for the
    // whole page to be made: left to choose its own count the run would open the 4 MB note for
    // many minutes. Ten opens of each size, the stock ones too, give the figure.
    program.setUp = [setUp = std::move(program.setUp)] {
        setUp();
        const std::pair<const char *, qsizetype> sizes[]
            = { { "100k", 100'000 }, { "1M", 1'000'000 }, { "4M", 4'000'000 } };
        for (const auto &[name, size] : sizes) {
            benchmark::RegisterBenchmark(
                (std::string("RoomNoteOpen") + name).c_str(),
                [size](benchmark::State &state) { roomNoteOpen(state, size); })
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(10);
            benchmark::RegisterBenchmark(
                (std::string("StockNoteOpen") + name).c_str(),
                [size](benchmark::State &state) { stockNoteOpen(state, size); })
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(10);
        }
    };
    return program;
}
