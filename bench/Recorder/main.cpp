// While a row records, every key event of the desktop goes from the key source through the key
// path to the row, inside the source's callback: it must stay far below a millisecond. Each figure
// stands beside the same event through the key path with no row recording.

#include "Hotkeys/KeyPath.h"
#include "Hotkeys/ShortcutsModel.h"
#include "app/KeyRecorder/ShortcutRecorderView.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

constexpr KeyCode f13 = 105;

struct Keys {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    KeyPath path { clock, Environment(QHash<QString, QString>()) };
    ShortcutsModel model;
    Keys()
    {
        path.tapStarted(u"bench"_s, true);
        model.attach(&path);
    }
    void press(KeyCode code, bool down)
    {
        clock->advance(0.01);
        path.handle(code, down ? RawKeyEvent::Phase::down : RawKeyEvent::Phase::up, false);
    }
};

} // namespace

// A row records: each press and release of a key goes to the row, which builds and judges the
// binding, speaks the verdict and redraws its well; the row then starts again.
static void keyRoutedToTheRecordingRow(benchmark::State &state)
{
    Keys keys;
    ShortcutRecorderView row(keys.model, ShortcutAction::voiceEdit, true);
    row.toggle();
    for (auto _ : state) {
        keys.press(f13, true);
        keys.press(f13, false);
        state.PauseTiming();
        row.toggle();
        row.toggle();
        state.ResumeTiming();
    }
    row.stop();
}
// A set count: the row's toggles between keys are untimed but cost far more than the key, and
// Google Benchmark would raise the count until the timed part alone filled its time, which ran
// this one benchmark for minutes.
BENCHMARK(keyRoutedToTheRecordingRow)->Iterations(2000);

// The reference: the same two events through the key path, nobody recording.
static void keyThroughThePlainKeyPath(benchmark::State &state)
{
    Keys keys;
    for (auto _ : state) {
        keys.press(f13, true);
        keys.press(f13, false);
    }
}
BENCHMARK(keyThroughThePlainKeyPath);

// One tick of the 30 Hz ticker while the ring fills.
static void tickWhileConfirming(benchmark::State &state)
{
    Keys keys;
    ShortcutRecorderView row(keys.model, ShortcutAction::voiceEdit, true);
    row.toggle();
    keys.press(f13, true);
    keys.press(f13, false);
    keys.press(f13, true);
    for (auto _ : state) {
        keys.clock->advance(0.0);
        row.tick();
    }
    row.stop();
}
BENCHMARK(tickWhileConfirming);

// The reference: the least a tick does, the machine's own step and the ring's new progress.
static void tickReference(benchmark::State &state)
{
    Keys keys;
    // Seen once, as a key the user has pressed before.
    keys.press(f13, true);
    keys.press(f13, false);
    std::unique_ptr<RecorderMachine> machine = keys.path.recorder(ShortcutAction::voiceEdit);
    ConfirmRing ring;
    machine->beginRecording(keys.clock->uptime(), {});
    machine->keyDown(KeyRef::key(f13), keys.clock->uptime());
    machine->keyUp(KeyRef::key(f13), keys.clock->uptime() + 0.1);
    machine->keyDown(KeyRef::key(f13), keys.clock->uptime() + 0.2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(machine->tick(keys.clock->uptime() + 0.3));
        ring.setProgress(machine->state().progress);
    }
}
BENCHMARK(tickReference);

Quillora::Bench::Program Quillora::Bench::program()
{
    return {
        .application = Bench::Program::Application::widgets,
    };
}
