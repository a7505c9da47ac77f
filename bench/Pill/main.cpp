// What the pill costs while someone speaks: one level reading taken in and the panel painted,
// beside painting alone in the same run (the difference is the ribbon's own work), a frame
// halfway through its motions beside a still one, and the live
// preview's tokens for dictations of growing length, fitted to a complexity so a quadratic step
// shows up.

#include "Dictation/PolishPreview.h"
#include "Pill/PillGeometry.h"
#include "app/Pill/PillPainter.h"
#include "app/Pill/PillViewModel.h"
#include "Pill/PreviewTokens.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cmath>

using namespace Quillora;

namespace {

constexpr double start = 1000;

struct Frame {
    PillViewModel model;
    QImage image;
    double now = start;

    Frame()
        : image(PillGeometry::panelSize(PillEdge::bottom).toSize(),
                QImage::Format_ARGB32_Premultiplied)
    {
        model.state = PillState::listening();
        model.edge = PillEdge::bottom;
        model.phaseStart = start - 1;
        model.ribbon.beginSession(start - 4);
        for (int i = 0; i <= 400; ++i)
            model.ribbon.push(0.2 + 0.1 * std::sin(i * 0.3), start - 4 + i * 0.01);
    }

    void paint()
    {
        image.fill(Qt::transparent);
        QPainter p(&image);
        PillPainter::paint(p, model, {}, now);
    }
};

void paintOnly(benchmark::State &state)
{
    Frame frame;
    for (auto _ : state) {
        frame.now += 1.0 / 60;
        frame.paint();
        benchmark::DoNotOptimize(frame.image.constBits());
    }
}
BENCHMARK(paintOnly)->Unit(benchmark::kMicrosecond);

// One frame of the pill halfway through its motions, beside paintOnly (a still frame) as its
// reference: the body stretching as the hover controls come in, dimming (the body drawn as one
// layer at its opacity), the chip lighting and the hands-free ring breathing. A frame must stay
// well under a display frame's 16 ms.
void animationFrame(benchmark::State &state)
{
    Frame frame;
    frame.model.state = PillState::locked();
    frame.model.isClusterRevealed = true;
    frame.model.isNoteTarget = true;
    PillFrame eased = PillFrame::settled(frame.model, {});
    eased.length = 107;
    eased.notebookEnd = 0.5;
    eased.cluster = 0.5;
    eased.bodyOpacity = 0.8;
    eased.chipHover = 0.5;
    eased.ringOpacity = 0.7;
    for (auto _ : state) {
        frame.now += 1.0 / 60;
        eased.length = eased.length < 150 ? eased.length + 0.5 : 60;
        frame.image.fill(Qt::transparent);
        QPainter p(&frame.image);
        PillPainter::paint(p, frame.model, {}, frame.now, nullptr, &eased);
        p.end();
        benchmark::DoNotOptimize(frame.image.constBits());
    }
}
BENCHMARK(animationFrame)->Unit(benchmark::kMicrosecond);

void levelUpdateToRepaint(benchmark::State &state)
{
    Frame frame;
    int step = 0;
    for (auto _ : state) {
        frame.now += 1.0 / 60;
        frame.model.ribbon.push(0.2 + 0.1 * std::sin(++step * 0.3), frame.now);
        frame.paint();
        benchmark::DoNotOptimize(frame.image.constBits());
    }
}
BENCHMARK(levelUpdateToRepaint)->Unit(benchmark::kMicrosecond);

PolishPreview previewOf(int words)
{
    PolishPreview preview;
    for (int i = 0; i < words; ++i) {
        QString &side = i < words * 3 / 4 ? preview.polished : preview.pendingRaw;
        side += QStringLiteral("word%1 ").arg(i % 97);
    }
    return preview;
}

void previewTokens(benchmark::State &state)
{
    const PolishPreview preview = previewOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PreviewDiff::tokens(preview));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(previewTokens)
    ->RangeMultiplier(2)
    ->Range(250, 2000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// The reference: the same text split into its words by the stock string, with no diff between
// the polished part and the part still raw.
void previewTokensReference(benchmark::State &state)
{
    const PolishPreview preview = previewOf(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(preview.polished.split(u' ', Qt::SkipEmptyParts));
        benchmark::DoNotOptimize(preview.pendingRaw.split(u' ', Qt::SkipEmptyParts));
    }
}
BENCHMARK(previewTokensReference)
    ->RangeMultiplier(2)
    ->Range(250, 2000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    return {
        .application = Bench::Program::Application::widgets,
    };
}
