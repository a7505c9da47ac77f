// The main window's costs on the main thread, each beside a reference doing the same work the
// plain way in the same run:
// - a hover repaint over the field background (a 40-point square), against the field drawn
//   whole for every repaint;
// - the first present of the window (window, shell, home), and the re-entry of a room made
//   before, against making that room afresh;
// - a frame of the room transition (two cached pictures blended), against an opacity effect
//   over the live room.

#include "Interface/PreferenceStore.h"
#include "Kit/FieldView.h"
#include "Onboarding/ReadinessStore.h"
#include "Shell/AppShell.h"
#include "Shell/RoomTransition.h"
#include "Shell/RoomView.h"
#include "Shell/ShellView.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>

using namespace Quillora;

namespace {

constexpr QSize content(984, 760);
const QRect hover(400, 300, 40, 40);

void hoverRepaintCached(benchmark::State &state)
{
    FieldView field(FieldGrade::Full);
    field.resize(content);
    QImage target(content, QImage::Format_ARGB32_Premultiplied);
    field.render(&target); // the picture is made once
    for (auto _ : state) {
        field.render(&target, hover.topLeft(), QRegion(hover));
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["renders"] = field.renders();
}
BENCHMARK(hoverRepaintCached)->Unit(benchmark::kMicrosecond);

// The reference: the whole grid stroked and masked for the same small repaint.
void hoverRepaintWholeGrid(benchmark::State &state)
{
    QImage target(content, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        p.setClipRect(hover);
        p.drawPixmap(0, 0, FieldView::picture(FieldGrade::Full, content, 1.0));
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(hoverRepaintWholeGrid)->Unit(benchmark::kMicrosecond);

struct Window {
    Window()
    {
        OnboardingProgressFile file(folder.path());
        OnboardingProgress progress;
        progress.hasCompletedOnboarding = true;
        file.save(progress);
        readiness = std::make_unique<ReadinessStore>(std::make_shared<FakeReadinessProbe>(),
                                                     OnboardingProgressFile(folder.path()), true,
                                                     std::make_shared<ManualClock>());
        AppShell::Dependencies deps;
        deps.readiness = readiness.get();
        deps.preferences = &preferences;
        deps.hasAccount = [] { return true; };
        shell = std::make_unique<AppShell>(std::move(deps));
    }
    QTemporaryDir folder;
    MemoryPreferenceStore preferences;
    std::unique_ptr<ReadinessStore> readiness;
    std::unique_ptr<AppShell> shell;
};

void firstPresent(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        state.ResumeTiming();
        window->shell->present();
        window->shell->window()->grab();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(firstPresent)->Unit(benchmark::kMillisecond);

void roomReentry(benchmark::State &state)
{
    Window window;
    window.shell->present();
    ShellModel &rooms = window.shell->models().shell();
    rooms.setRoom(Room::notes);
    rooms.setRoom(Room::home);
    for (auto _ : state) {
        rooms.setRoom(Room::notes);
        rooms.setRoom(Room::home);
    }
}
BENCHMARK(roomReentry)->Unit(benchmark::kMicrosecond);

// The reference: the same two rooms made afresh on each entry.
void roomFirstEntry(benchmark::State &state)
{
    QWidget host;
    host.resize(content);
    for (auto _ : state) {
        auto *notes = new PlaceholderRoom(Room::notes, &host);
        notes->resize(content);
        notes->show();
        auto *home = new PlaceholderRoom(Room::home, &host);
        home->resize(content);
        home->show();
        delete notes;
        delete home;
    }
}
BENCHMARK(roomFirstEntry)->Unit(benchmark::kMicrosecond);

void transitionFrameBlend(benchmark::State &state)
{
    QWidget host;
    host.resize(content);
    RoomTransition transition(&host);
    QPixmap picture(content);
    picture.fill(Qt::gray);
    transition.run(picture, picture, picture, false);
    QImage target(content, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        transition.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(transitionFrameBlend)->Unit(benchmark::kMicrosecond);

// The reference: an opacity effect over the live room, repainted every frame.
void transitionFrameOpacityEffect(benchmark::State &state)
{
    QWidget host;
    host.resize(content);
    auto *room = new PlaceholderRoom(Room::home, &host);
    room->resize(content);
    auto *effect = new QGraphicsOpacityEffect(room);
    effect->setOpacity(0.5);
    room->setGraphicsEffect(effect);
    QImage target(content, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        host.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(transitionFrameOpacityEffect)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
