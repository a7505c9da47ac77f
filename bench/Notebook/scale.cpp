// The notebook room over a folder of 30,000 notes on disk, each beside a reference doing the same
// work in the same run:
//
// - indexing the whole folder on a fresh profile: the room shown over a new notebook until every
//   note is searchable, beside raw SQLite FTS5 inserting the same titles and bodies into the same
//   schema (one transaction, one prepared statement);
// - a search key: the last letter of a word typed into the room's search field until the list
//   shows its results, painted as the window paints them, beside a plain key into a stock
//   QTextEdit, painted, the two typed in turns. Both are timed in the interface thread's own CPU
//   time, so a busy machine preempting it does not count, and both keys come after a typist's
//   pause, as keys come to a window: a key repeated in a tight loop finds its code and data
//   still in the processor's caches and costs a fraction of the same key after a pause.
//
// Every pass of the event loop is timed too: `main_max_ms` is the longest stretch the interface
// thread was busy in one go (a stretch over 16 ms is a dropped frame of the window).
// Run on the offscreen platform.

#include "app/Kit/FadingPicture.h"
#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NoteSearchField.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Shell/DictationKeyLabel.h"
#include "app/Shell/WindowActions.h"
#include "Base/Clock.h"
#include "Notebook/NotebookModel.h"
#include "Notes/Index/NoteIndex.h"
#include "Notes/NoteDiskFileSystem.h"
#include "Notes/NotesPreferences.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"
#include "support/AwaitTask.h"
#include "support/QuietDesktop.h"
#include "support/RatioReporter.h"
#include "support/TestSpeller.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTextEdit>

#include <SQLiteCpp/SQLiteCpp.h>

#include "RoomWindow.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

constexpr int noteCount = 30'000;
// The pause before each timed key: a brisk typist's, 80 words a minute.
constexpr int typistPauseMs = 150;
const QSize windowSize(1113, 700);

double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The interface thread's CPU time, in all and its longest single stretch.
struct Stretches {
    double total = 0;
    double longest = 0;
    int overAFrame = 0;

    template<typename F> void run(F &&work)
    {
        const double start = threadMilliseconds();
        work();
        const double spent = threadMilliseconds() - start;
        total += spent;
        longest = std::max(longest, spent);
        if (spent > 16)
            ++overAFrame;
    }
    // Passes of the event loop until `done`; the loop sleeps while nothing happens, as the
    // application's does, so a wait costs no CPU.
    void driveUntil(const std::function<bool()> &done)
    {
        while (!done())
            run([] {
                QCoreApplication::processEvents(QEventLoop::AllEvents
                                                | QEventLoop::WaitForMoreEvents);
            });
    }
    void report(benchmark::State &state) const
    {
        state.counters["main_max_ms"] = longest;
        state.counters["over_16ms"] = overAFrame;
        state.counters["main_cpu_ms"] = total;
    }
};

// The words of the notes: a dozen common ones, and in one note in 300 a rarer pair.
QString bodyOf(int i, QRandomGenerator &random)
{
    static const char *words[] = { "meeting", "budget", "plan", "garden", "review",  "draft",
                                   "call",    "travel", "idea", "list",   "project", "note" };
    QString body = u"# Note %1\n\n"_s.arg(i);
    for (int w = 0; w < 120; ++w) {
        body += QString::fromLatin1(words[random.bounded(12)]) + u' ';
        if (w == 50 && i % 300 == 7)
            body += u"lighthouse keeper "_s;
        if (w % 15 == 14)
            body += u'\n';
    }
    return body;
}

struct Folder : Bench::DiskFolder {
    // What the notes hold, as the raw inserts take it.
    QList<std::pair<QString, QString>> titlesAndBodies;

    Folder()
    {
        QRandomGenerator random(42);
        disk->createDirectory(root);
        for (int i = 0; i < noteCount; ++i) {
            const QString body = bodyOf(i, random);
            titlesAndBodies.append({ u"Note %1"_s.arg(i), body });
            // Plain writes: building the folder is not what is measured.
            QFile file(root + u"/n%1.md"_s.arg(i, 5, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(body.toUtf8());
        }
    }

    void forgetIndex() const
    {
        for (const char *suffix : { "", "-wal", "-shm" })
            QFile::remove(indexPath + QLatin1StringView(suffix));
    }
};

Folder &folder()
{
    static Folder instance;
    return instance;
}

// The room in a window of its size over `model`, shown as the window's Ctrl+2 shows it: its
// activation starts the notebook.
struct Window : Bench::RoomWindow {
    explicit Window(NotebookModel &model)
        : RoomWindow(model, folder().root, windowSize)
    {
    }
};

bool indexed(const NotebookModel &model)
{
    return model.hasLoaded() && model.isIdle() && !model.indexing();
}

// A fresh profile: the room shown over a new notebook until the whole folder is indexed.
void indexFolder(benchmark::State &state)
{
    Folder &f = folder();
    Stretches main;
    double firstRows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.forgetIndex();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<NotebookModel> model;
        std::unique_ptr<Window> w;
        main.run([&] {
            model = f.makeNotebook();
            w = std::make_unique<Window>(*model);
        });
        main.driveUntil([&] { return !model->groups().isEmpty(); });
        firstRows
            += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count();
        main.driveUntil([&] { return indexed(*model); });
        state.PauseTiming();
        w.reset();
        model.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    main.report(state);
    state.counters["first_rows_ms"] = firstRows / double(std::max<qint64>(state.iterations(), 1));
    state.counters["notes"] = noteCount;
}

// The same titles and bodies into the same schema by hand: one transaction, statements prepared
// once, in WAL mode with the same synchronous setting.
void rawFts5Inserts(benchmark::State &state)
{
    Folder &f = folder();
    const QString path = f.dir.filePath(u"raw.sqlite"_s);
    for (auto _ : state) {
        state.PauseTiming();
        for (const char *suffix : { "", "-wal", "-shm" })
            QFile::remove(path + QLatin1StringView(suffix));
        state.ResumeTiming();
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("PRAGMA journal_mode = WAL");
        db.exec("PRAGMA synchronous = NORMAL");
        for (const Migration &step : NoteIndexSchema::migrations())
            step.apply(db);
        SQLite::Transaction transaction(db);
        SQLite::Statement note(
            db,
            "INSERT INTO note (id, path, title, body, created_at, "
            "modified_at, file_size, file_mtime) VALUES (?, ?, ?, ?, 0, 0, 0, 0)");
        SQLite::Statement fts(db, "INSERT INTO note_fts (rowid, title, body) VALUES (?, ?, ?)");
        int i = 0;
        for (const auto &[title, body] : std::as_const(f.titlesAndBodies)) {
            const std::string titleText = title.toStdString();
            const std::string bodyText = body.toStdString();
            note.reset();
            note.bind(1, std::to_string(i));
            note.bind(2, "n" + std::to_string(i) + ".md");
            note.bind(3, titleText);
            note.bind(4, bodyText);
            note.exec();
            fts.reset();
            fts.bind(1, db.getLastInsertRowid());
            fts.bind(2, titleText);
            fts.bind(3, bodyText);
            fts.exec();
            ++i;
        }
        transaction.commit();
    }
    state.counters["notes"] = noteCount;
}

// The notebook indexed (the index the folder's indexing left), its room shown.
struct IndexedRoom {
    std::unique_ptr<NotebookModel> model;
    std::unique_ptr<Window> window;
    IndexedRoom()
    {
        Stretches quiet;
        model = folder().makeNotebook();
        window = std::make_unique<Window>(*model);
        quiet.driveUntil([&] { return indexed(*model); });
    }
};

// A search key beside a plain key, typed in turns, each after a typist's pause. Timed in runs of
// their own, a plain key costs from one run to the next anything between half and nine tenths of
// a millisecond on a shared machine, and the ratio of two runs says more about the runs than
// about the keys; in turns, each key finds the machine as the other found it.
//
// - The search key, timed: a word typed but its last letter outside the measurement, then the
//   last letter, a refinement of the query, to the list showing its results, painted as the
//   window paints them. Common words: the list shows its 200 best notes with their excerpts.
// - The plain key, its reference: a letter into a stock QTextEdit holding a page of text, in a
//   window of its own, painted. Its mean is the counter `plain_key_ms`.
void searchKey(benchmark::State &state)
{
    IndexedRoom r;
    NotebookModel &model = *r.model;
    QLineEdit *field = r.window->focusedSearchField(state);
    if (!field)
        return;
    QTextEdit edit;
    edit.resize(600, 400);
    edit.setPlainText(folder().titlesAndBodies.first().second.repeated(4));
    edit.show();
    edit.setFocus();
    // Each key goes to the active window, as the user's would.
    const auto activate = [](QWidget *widget) {
        QApplication::setActiveWindow(widget->window());
        QCoreApplication::processEvents();
    };
    Stretches main;
    double plainKeys = 0;
    int round = 0;
    for (auto _ : state) {
        activate(field);
        const QString word = ++round % 2 ? u"budget"_s : u"garden"_s;
        Stretches outside;
        field->selectAll();
        QTest::keyClicks(field, word.left(word.size() - 1));
        // The list's cross-fade from the word before ends first: a user types the next letter
        // after it.
        outside.driveUntil(
            [&] { return model.isIdle() && !r.window->room->list()->change()->isRunning(); });
        QTest::qWait(typistPauseMs);
        Stretches key;
        key.run([&] { QTest::keyClick(field, word.back().toLatin1()); });
        key.driveUntil([&] { return model.isIdle(); });
        // What the key changed is painted as the window paints it.
        key.run([] { QCoreApplication::processEvents(); });
        state.SetIterationTime(key.total / 1e3);
        main.total += key.total;
        main.longest = std::max(main.longest, key.longest);
        main.overAFrame += key.overAFrame;

        activate(&edit);
        QTest::qWait(typistPauseMs);
        Stretches plain;
        plain.run([&] {
            QTest::keyClick(&edit, Qt::Key_A);
            QCoreApplication::processEvents();
        });
        plainKeys += plain.total;
    }
    main.report(state);
    state.counters["plain_key_ms"] = plainKeys / double(std::max<qint64>(state.iterations(), 1));
    state.counters["rows"] = r.window->room->list()->model()->rowCount();
    field->clear();
    Stretches quiet;
    quiet.driveUntil([&] { return model.isIdle(); });
}

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    const auto reporter = std::make_shared<Bench::RatioReporter>();
    return {
        .application = Bench::Program::Application::widgets,
        .setUp =
            [] {
                using Function = void (*)(benchmark::State &);
                struct Case {
                    const char *name;
                    Function function;
                };
                // Indexing the folder takes seconds: one run says enough.
                for (const Case &c : { Case { "IndexFolder", indexFolder },
                                       Case { "RawFts5Inserts", rawFts5Inserts } })
                    benchmark::RegisterBenchmark(c.name, c.function)
                        ->Unit(benchmark::kMillisecond)
                        ->Iterations(1)
                        ->UseRealTime();
                // The keys are timed in the interface thread's CPU time.
                benchmark::RegisterBenchmark("SearchKey", searchKey)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(40)
                    ->UseManualTime();
            },
        .reporter = reporter,
        .report =
            [reporter] {
                std::printf("\n%d notes; each piece of the notebook against its reference:\n",
                            noteCount);
                const auto print = [](const char *piece, const char *reference,
                                      std::optional<Bench::RatioReporter::Ratio> ratio) {
                    if (ratio)
                        std::printf("  %-12s %10.2f ms / %-15s %10.2f ms  %6.2fx\n", piece,
                                    ratio->run, reference, ratio->reference, ratio->factor());
                };
                print("IndexFolder", "RawFts5Inserts",
                      reporter->against("IndexFolder", "RawFts5Inserts"));
                print("SearchKey", "plain key",
                      reporter->againstCounter("SearchKey", "plain_key_ms"));
            },
    };
}
