// The settings room's costs beside references doing the same work without it:
// - entering the room (the index made, laid out and drawn) beside a column of twelve kit rows;
// - recomputing every index value beside reading the same settings from their models;
// - opening a page in its frame (a fresh view each visit) beside making the page alone;
// - an update check against a signed feed on 127.0.0.1 beside two plain GETs of the same files.

#include "Base/Clock.h"
#include "Interface/PreferenceStore.h"
#include "Interface/ThemeStore.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Rows.h"
#include "app/Kit/Rules.h"
#include "app/Kit/fake/FakeDesktopSettings.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/WindowModels.h"
#include "support/SeededModels.h"
#include "Updates/UpdateController.h"
#include "support/AwaitTask.h"
#include "support/FakeUpdateFeed.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <QCoro/QCoroNetworkReply>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

#include <ctime>

using namespace Quillora;

namespace {

// Members are built in declaration order, whatever the order of the initializer list, so each one
// must stay below those it is given: `window` and `themes` after `preferences`, `appearance` after
// `desktop` and `themes`. The benchmarks that use this struct make it before their timed loop, so
// its construction is not measured.
struct Models {
    Models()
        : themes(preferences)
        , notes(NotesSettingsStore(folder.path()), folder.path())
        , readiness(FakeReadinessProbe::allGranted(), OnboardingProgressFile(folder.path()), true,
                    Clock::system())
        , appearance(desktop, themes)
    {
    }
    // Declared first so that it is destroyed last: the directory is removed only after `notes` and
    // `readiness`, which were given its path, are gone.
    QTemporaryDir folder;
    MemoryPreferenceStore preferences;
    DesktopDialogs dialogs;
    WindowModels window { preferences, dialogs };
    ThemeStore themes;
    NotesPreferences notes;
    ReadinessStore readiness;
    FakeDesktopSettings desktop;
    Appearance appearance;
    // The rest of the application's models.
    Tests::SeededModels seeded { Tests::SeededModels::State::empty };
    // Must stay last, since the lambda reads members declared above it. It swaps three of the
    // seeded owners for this struct's own objects, so values computed through `app` and direct
    // reads of `notes` and `readiness` concern the same models. The addresses taken here point
    // into this object, which therefore has to stay where it was built.
    AppModels app = [this] {
        Tests::SeededModels::Owners owners = seeded.owners();
        owners.themes = &themes;
        owners.notes = &notes;
        owners.readiness = &readiness;
        return seeded.models(owners);
    }();
};

// Shared by the room and its reference column, so both draw over the same 984 by 760 area.
const QSize roomSize(984, 760);

// The thread's own processor time in milliseconds: a busy machine preempting the thread does not
// count as the window being held.
double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds are both brought to milliseconds: 1 s and 250,000,000 ns give 1000 +
    // 250 = 1250.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Beside the time, the window thread's own processor time from the room's making to its first
// frame (`main_cpu_ms`, per entry; taking the room down is not counted).
void enterRoom(benchmark::State &state)
{
    Models models;
    QImage target(roomSize, QImage::Format_ARGB32_Premultiplied);
    double cpu = 0;
    int entered = 0;
    for (auto _ : state) {
        const double start = threadMilliseconds();
        // Made and destroyed inside the loop body, so the benchmark's own time includes the
        // teardown, while `cpu` is summed before it.
        std::unique_ptr<SettingsRoomView> room(
            SettingsPages::makeRoom(models.app, models.window, nullptr));
        room->resize(roomSize);
        room->activate();
        // The room is never shown; `render` lays out and paints a hidden widget straight into the
        // image.
        room->render(&target);
        cpu += threadMilliseconds() - start;
        ++entered;
        benchmark::DoNotOptimize(target.constBits());
    }
    // An average worked out by hand: 30 ms over 10 entries reports 3. The test avoids dividing by
    // zero when the loop never ran.
    state.counters["main_cpu_ms"] = entered ? cpu / entered : 0;
}
BENCHMARK(enterRoom)->Unit(benchmark::kMillisecond);

void referenceTwelveRows(benchmark::State &state)
{
    Models models;
    QImage target(roomSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Owns the layout and, through it, the header and rows, so they are all freed at the end
        // of each iteration and that cost is timed, as it is for the room.
        QWidget column;
        auto *box = new QVBoxLayout(&column);
        box->addWidget(new PageHeader(QStringLiteral("Settings"), QStringLiteral("Title"), {}));
        for (int i = 0; i < 12; ++i) {
            Row::Options options;
            box->addWidget(new Row(
                options, [] {},
                new TokenLabel(QStringLiteral("A page"), style::TypeStyle::Body,
                               style::surface().textBody)));
        }
        column.resize(roomSize);
        column.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(referenceTwelveRows)->Unit(benchmark::kMillisecond);

void recomputeValues(benchmark::State &state)
{
    Models models;
    for (auto _ : state) {
        // One iteration covers the whole index, so the reported time is for all pages together,
        // not for one.
        for (const SettingsPage page : allSettingsPages)
            benchmark::DoNotOptimize(SettingsPages::value(page, models.app));
    }
}
BENCHMARK(recomputeValues)->Unit(benchmark::kMicrosecond);

void referenceReadSettings(benchmark::State &state)
{
    Models models;
    for (auto _ : state) {
        // Twelve passes of two reads make 24 reads per iteration. The count is fixed here and does
        // not follow `allSettingsPages`.
        for (int i = 0; i < 12; ++i) {
            benchmark::DoNotOptimize(models.notes.settings().rootPath);
            benchmark::DoNotOptimize(models.readiness.readiness().problems());
        }
    }
}
BENCHMARK(referenceReadSettings)->Unit(benchmark::kMicrosecond);

void openPage(benchmark::State &state)
{
    Models models;
    // Made and activated once, outside the loop, so only the visits to the page are timed.
    std::unique_ptr<SettingsRoomView> room(
        SettingsPages::makeRoom(models.app, models.window, nullptr));
    room->resize(roomSize);
    room->activate();
    QImage target(roomSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        room->route().open(SettingsPage::about);
        room->render(&target);
        state.PauseTiming();
        // Going back is left out of the time, but it must happen so that the next iteration opens
        // the page anew rather than finding it already open.
        room->route().back();
        state.ResumeTiming();
    }
}
BENCHMARK(openPage)->Unit(benchmark::kMillisecond);

void referenceMakePageAlone(benchmark::State &state)
{
    Models models;
    QImage target(roomSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The same page that `openPage` visits, made without a room around it. The two benchmarks
        // must name the same page to be comparable.
        std::unique_ptr<SettingsPageView> page(
            SettingsPages::entry(SettingsPage::about)->make(models.app, models.window, nullptr));
        // Smaller than the image, so only part of `target` is painted.
        page->resize(QSize(888, 700));
        page->render(&target);
    }
}
BENCHMARK(referenceMakePageAlone)->Unit(benchmark::kMillisecond);

void updateCheck(benchmark::State &state)
{
    Tests::FakeUpdateFeed feed;
    feed.serve(QStringLiteral("9.0.0"));
    UpdateConfiguration configuration;
    configuration.feed = feed.feedURL();
    // Address and key both come from the fake feed, so the client is set up for the very server it
    // asks.
    configuration.publicKey = feed.publicKey();
    UpdateFeedClient client(Clock::system(), configuration);
    for (auto _ : state)
        benchmark::DoNotOptimize(Bench::await(client.fetch()));
}
BENCHMARK(updateCheck)->Unit(benchmark::kMillisecond);

// `url` is taken by value so that the coroutine keeps its own copy while suspended. `network` is
// only a reference and must outlive the task.
QCoro::Task<QByteArray> plainGet(QNetworkAccessManager &network, QUrl url)
{
    // Held in the coroutine's frame, so the reply survives the wait and is deleted once its body
    // has been read.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    QNetworkReply *r = reply.get();
    co_await qCoro(r).waitForFinished();
    co_return r->readAll();
}

void referenceTwoGets(benchmark::State &state)
{
    Tests::FakeUpdateFeed feed;
    feed.serve(QStringLiteral("9.0.0"));
    // One manager serves all iterations, which keeps its setup out of the time.
    QNetworkAccessManager network;
    for (auto _ : state) {
        // The second request starts only after the first has been awaited, so the time is the sum
        // of both.
        benchmark::DoNotOptimize(Bench::await(plainGet(network, feed.feedURL())));
        benchmark::DoNotOptimize(
            Bench::await(plainGet(network, feed.server.url(Tests::FakeUpdateFeed::signaturePath))));
    }
}
BENCHMARK(referenceTwoGets)->Unit(benchmark::kMillisecond);

} // namespace

// Defined outside the unnamed namespace because it is a member of `Quillora::Bench`. Widgets need
// a `QApplication` before the first one is made, hence the application kind; animations are turned
// off for the whole program.
Quillora::Bench::Program Quillora::Bench::program()
{
    return {
        .application = Bench::Program::Application::widgets,
        .setUp = [] { Look::setAnimationsEnabled(false); },
    };
}
