// The notebook model over a folder of 10,000 notes on disk: start-up to the first page, a search
// keystroke to its results, an outside change to the refreshed list, and the quick-open palette,
// each beside what the store or the index alone takes for the same work.
//
// Besides the time to the result, every run reports `main_max_ms`: the longest stretch the main
// thread was busy in one go (one call into the model or one pass of the event loop), counted in
// the thread's own CPU time so that a busy machine preempting it does not count. A stretch over
// 16 ms is a dropped frame of the window.

#include "Notebook/NotebookModel.h"
#include "Notes/Index/NoteIndex.h"
#include "Notes/NoteDiskFileSystem.h"
#include "DiskNotebook.h"
#include "support/RatioProgram.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace Quillora;

namespace {

constexpr int noteCount = 10'000;

// The longest main-thread stretch seen since the last reset, in milliseconds, and how many
// stretches went over a frame.
double longestStretch = 0;
int stretchesOverAFrame = 0;
constexpr double frameMilliseconds = 16;

double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

template<typename F> void onMain(F &&work)
{
    const double start = threadMilliseconds();
    work();
    const double stretch = threadMilliseconds() - start;
    longestStretch = std::max(longestStretch, stretch);
    if (stretch > frameMilliseconds)
        ++stretchesOverAFrame;
}

// Runs the event loop, one pass at a time, until `done`.
void driveUntil(const std::function<bool()> &done)
{
    while (!done())
        onMain([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}

template<typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    auto run = [&]() -> QCoro::Task<> { result = co_await std::move(task); };
    auto started = run();
    driveUntil([&] { return result.has_value(); });
    return std::move(*result);
}

struct Fixture : Bench::DiskFolder {
    std::unique_ptr<NotebookModel> model;

    Fixture()
    {
        static const char *words[] = { "meeting", "budget", "plan", "garden", "review",  "draft",
                                       "call",    "travel", "idea", "list",   "project", "note" };
        QRandomGenerator random(42);
        disk->createDirectory(root);
        for (int i = 0; i < noteCount; ++i) {
            QString body = QStringLiteral("# Note %1\n\n").arg(i);
            for (int w = 0; w < 60; ++w) {
                body += QString::fromLatin1(words[random.bounded(12)]) + QLatin1Char(' ');
                if (w % 15 == 14)
                    body += QStringLiteral("\n");
            }
            disk->write(body, root + QStringLiteral("/n%1.md").arg(i));
        }
        // The first start indexes every note; the benchmarks start from a full index.
        model = makeNotebook();
        model->load();
        driveUntil([&] { return model->hasLoaded() && model->isIdle() && !model->indexing(); });
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void reportStretch(benchmark::State &state)
{
    state.counters["main_max_ms"] = longestStretch;
    state.counters["over_16ms"] = stretchesOverAFrame;
}

void startUp(benchmark::State &state)
{
    Fixture &f = fixture();
    longestStretch = 0;
    stretchesOverAFrame = 0;
    for (auto _ : state) {
        std::unique_ptr<NotebookModel> model;
        onMain([&] {
            model = f.makeNotebook();
            model->load();
        });
        driveUntil([&] { return !model->groups().isEmpty(); });
        state.PauseTiming();
        // The index check that follows the first page is not part of the start-up; it must not
        // stall the loop either, so it is measured with the rest.
        driveUntil([&] { return model->isIdle(); });
        model.reset();
        state.ResumeTiming();
    }
    reportStretch(state);
}

void storePage(benchmark::State &state)
{
    Fixture &f = fixture();
    longestStretch = 0;
    stretchesOverAFrame = 0;
    for (auto _ : state) {
        NotePage page = await(
            f.model->store().page(QDateTime::currentDateTimeUtc(), 200, std::nullopt, {}, {}));
        benchmark::DoNotOptimize(page);
    }
    reportStretch(state);
}

void searchKeystroke(benchmark::State &state)
{
    Fixture &f = fixture();
    NotebookModel &model = *f.model;
    longestStretch = 0;
    stretchesOverAFrame = 0;
    int round = 0;
    double firstRows = 0;
    for (auto _ : state) {
        // Alternating texts, so each keystroke is a change that searches.
        const QString text = ++round % 2 ? QStringLiteral("budget") : QStringLiteral("garden");
        bool answered = false;
        const auto start = std::chrono::steady_clock::now();
        auto connection = QObject::connect(&model, &NotebookModel::groupsChanged, [&] {
            if (!answered)
                firstRows += std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
            answered = true;
        });
        onMain([&] { model.setQuery(text); });
        driveUntil([&] { return answered && model.isIdle(); });
        QObject::disconnect(connection);
    }
    onMain([&] { model.setQuery(QString()); });
    reportStretch(state);
    // From the keystroke to the first rows listed, before every match is scored.
    state.counters["first_rows_ms"] = firstRows / double(std::max<int>(round, 1));
}

void indexSearch(benchmark::State &state)
{
    Fixture &f = fixture();
    longestStretch = 0;
    stretchesOverAFrame = 0;
    int round = 0;
    for (auto _ : state) {
        const QString text = ++round % 2 ? QStringLiteral("budget") : QStringLiteral("garden");
        auto hits = await(f.model->index().search(text, NotebookModel::searchLimit));
        benchmark::DoNotOptimize(hits);
    }
    reportStretch(state);
}

void outsideChange(benchmark::State &state)
{
    Fixture &f = fixture();
    NotebookModel &model = *f.model;
    const QString path = f.root + QStringLiteral("/outside.md");
    longestStretch = 0;
    stretchesOverAFrame = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString body = QStringLiteral("# Outside\n\nround %1\n").arg(++round);
        f.disk->write(body, path);
        state.ResumeTiming();
        onMain([&] { model.folderSync().pathsChanged({ path }); });
        driveUntil([&] {
            for (const NoteRecord &note : model.notes()) {
                if (note.relativePath == QStringLiteral("outside.md"))
                    return note.body == body;
            }
            return false;
        });
        // The index catching up comes after the list; its main-thread stretches still count.
        state.PauseTiming();
        driveUntil([&] { return model.isIdle(); });
        state.ResumeTiming();
    }
    reportStretch(state);
}

void quickOpenBlank(benchmark::State &state)
{
    Fixture &f = fixture();
    NotebookModel &model = *f.model;
    longestStretch = 0;
    stretchesOverAFrame = 0;
    for (auto _ : state) {
        onMain([&] { model.quickOpen().show(); });
        benchmark::DoNotOptimize(model.quickOpen().rows());
        onMain([&] { model.quickOpen().hide(); });
    }
    reportStretch(state);
}

void quickOpenQuery(benchmark::State &state)
{
    Fixture &f = fixture();
    NotebookModel &model = *f.model;
    model.quickOpen().show();
    longestStretch = 0;
    stretchesOverAFrame = 0;
    int round = 0;
    for (auto _ : state) {
        const QString text = ++round % 2 ? QStringLiteral("travel") : QStringLiteral("review");
        bool answered = false;
        auto connection = QObject::connect(&model.quickOpen(), &QuickOpenModel::rowsChanged,
                                           [&] { answered = true; });
        onMain([&] { model.quickOpen().setQuery(text); });
        driveUntil([&] { return answered && model.isIdle(); });
        QObject::disconnect(connection);
    }
    model.quickOpen().hide();
    reportStretch(state);
}

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    return Bench::ratioProgram(
        Bench::Program::Application::events,
        {
            { "StartUp", startUp },
            { "StorePage", storePage },
            { "SearchKeystroke", searchKeystroke },
            { "IndexSearch", indexSearch },
            { "OutsideChange", outsideChange },
            { "QuickOpenBlank", quickOpenBlank },
            { "QuickOpenQuery", quickOpenQuery },
        },
        [](benchmark::internal::Benchmark *benchmark) { benchmark->Unit(benchmark::kMillisecond); },
        [](const Bench::RatioReporter &reporter) {
            std::printf("\n%d notes; the model's time against the store or index alone:\n",
                        noteCount);
            const std::pair<const char *, const char *> pairs[] = {
                { "StartUp", "StorePage" },
                { "SearchKeystroke", "IndexSearch" },
                { "OutsideChange", "StorePage" },
                { "QuickOpenQuery", "IndexSearch" },
            };
            for (const auto &[model, alone] : pairs)
                if (const auto ratio = reporter.against(model, alone))
                    std::printf("  %-16s / %-12s %6.2fx\n", model, alone, ratio->factor());
        });
}
