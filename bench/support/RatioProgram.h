#pragma once

#include "support/BenchMain.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Quillora::Bench {

// A benchmark a program registers by hand: the name its runs are reported under, and its body.
struct Case {
    const char *name;
    void (*function)(benchmark::State &);
};

// A program that registers `cases` by hand, each set up by `configure` (its arguments, its
// unit), prints its runs through a RatioReporter and, after the run, `report` over the times the
// reporter kept: the ratios of each piece of ours to its reference.
inline Program ratioProgram(Program::Application application, std::vector<Case> cases,
                            std::function<void(benchmark::internal::Benchmark *)> configure,
                            std::function<void(const RatioReporter &)> report)
{
    const auto reporter = std::make_shared<RatioReporter>();
    return {
        .application = application,
        .setUp =
            [cases = std::move(cases), configure = std::move(configure)] {
                for (const Case &c : cases)
                    configure(benchmark::RegisterBenchmark(c.name, c.function));
            },
        .reporter = reporter,
        .report = [reporter, report = std::move(report)] { report(*reporter); },
    };
}

} // namespace Quillora::Bench
