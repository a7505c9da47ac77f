// The key path runs inside the keyboard hook for every key event: classification, token lookup
// and one arbitration step must stay far below a millisecond.

#include "Hotkeys/ChordArbiter.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <array>

using namespace Quillora;
using namespace Qt::StringLiterals;

static void classifyKeyCodes(benchmark::State &state)
{
    KeyCode code = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KeyRef::fromKeycode(code).keyClass());
        code = (code + 1) % 128;
    }
}
BENCHMARK(classifyKeyCodes);

// The reference: the least any classification does, the same answers read from a table of every
// code made before the run.
static void classifyKeyCodesReference(benchmark::State &state)
{
    std::array<KeyClass, 128> table {};
    for (KeyCode code = 0; code < 128; ++code)
        table[code] = KeyRef::fromKeycode(code).keyClass();
    KeyCode code = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table[code]);
        code = (code + 1) % 128;
    }
}
BENCHMARK(classifyKeyCodesReference);

static void tokenRoundTrip(benchmark::State &state)
{
    const KeyRef key = KeyRef::modifier(Modifier::option, KeySide::right);
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyRef::fromToken(key.token()));
}
BENCHMARK(tokenRoundTrip);

// The reference for the round trip, in the same run: the least any token table does, the same
// text made from its parts and looked up in a hash of every token.
static void tokenRoundTripReference(benchmark::State &state)
{
    QHash<QString, int> table;
    for (int code = 0; code < 128; ++code)
        table.insert(u"key-"_s + QString::number(code), code);
    table.insert(u"right-option"_s, 61);
    const QString side = u"right"_s;
    const QString name = u"option"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(table.value(side + u'-' + name));
}
BENCHMARK(tokenRoundTripReference);

static void arbitrateTypingWhileAChordIsBound(benchmark::State &state)
{
    ChordArbiter arbiter(BindingSet::defaults());
    double t = 0;
    for (auto _ : state) {
        // A letter typed between dictations: pressed, checked for swallowing, released.
        benchmark::DoNotOptimize(arbiter.consumes(0));
        benchmark::DoNotOptimize(arbiter.handle({ 0, RawKeyEvent::Phase::down, t, false }));
        benchmark::DoNotOptimize(arbiter.handle({ 0, RawKeyEvent::Phase::up, t + 0.05, false }));
        t += 0.1;
    }
}
BENCHMARK(arbitrateTypingWhileAChordIsBound);

static void holdPushToTalk(benchmark::State &state)
{
    ChordArbiter arbiter(BindingSet::defaults());
    double t = 0;
    for (auto _ : state) {
        arbiter.handle({ 61, RawKeyEvent::Phase::down, t, false });
        benchmark::DoNotOptimize(arbiter.flush(t + 0.06));
        benchmark::DoNotOptimize(arbiter.handle({ 61, RawKeyEvent::Phase::up, t + 1, false }));
        t += 2;
    }
}
BENCHMARK(holdPushToTalk);

// The reference for both arbitrations: the least a keyboard hook does with three key events, each
// looked up among the bound keys and its time kept.
static void keyEventsReference(benchmark::State &state)
{
    QSet<KeyCode> bound;
    for (KeyCode code : { KeyCode(61), KeyCode(58), KeyCode(59), KeyCode(62), KeyCode(63) })
        bound.insert(code);
    QHash<KeyCode, double> downAt;
    double t = 0;
    const KeyCode codes[] = { 0, 61 };
    int turn = 0;
    for (auto _ : state) {
        const KeyCode code = codes[++turn % 2];
        benchmark::DoNotOptimize(bound.contains(code));
        if (bound.contains(code))
            downAt.insert(code, t);
        benchmark::DoNotOptimize(bound.contains(code) && downAt.take(code) < t + 1);
        t += 0.1;
    }
}
BENCHMARK(keyEventsReference);

Quillora::Bench::Program Quillora::Bench::program()
{
    return {};
}
