#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quillora::Bench {

// Prints every run as usual and keeps the mean real time per iteration of each, for the ratios a
// benchmark prints at its end. A run is found by its whole name ("PagePush/1000000") or by its
// function's name alone ("PagePush", the last run of that function).
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
            for (const auto &[name, counter] : run.counters) {
                counters[{ run.benchmark_name(), name }] = counter.value;
                counters[{ run.run_name.function_name, name }] = counter.value;
            }
        }
    }
    std::optional<double> time(const std::string &name) const
    {
        const auto it = times.find(name);
        return it == times.end() ? std::nullopt : std::optional<double>(it->second);
    }

    // A counter a run reported, by the run's name as for time().
    std::optional<double> counter(const std::string &run, const std::string &name) const
    {
        const auto it = counters.find({ run, name });
        return it == counters.end() ? std::nullopt : std::optional<double>(it->second);
    }

    // A run's time beside its reference's.
    struct Ratio {
        double run = 0;
        double reference = 0;
        double factor() const { return run / reference; }
    };
    // The times of `run` and `reference`, when both were kept and the reference took any time.
    std::optional<Ratio> against(const std::string &run, const std::string &reference) const
    {
        const auto a = time(run);
        const auto b = time(reference);
        if (!a || !b || *b <= 0)
            return std::nullopt;
        return Ratio { *a, *b };
    }
    // The time of `run` beside its own counter `reference`: a reference measured in turns with the
    // run, in its loop, and kept in the run's time unit.
    std::optional<Ratio> againstCounter(const std::string &run, const std::string &reference) const
    {
        const auto a = time(run);
        const auto b = counters.find({ run, reference });
        if (!a || b == counters.end() || b->second <= 0)
            return std::nullopt;
        return Ratio { *a, b->second };
    }

private:
    std::map<std::string, double> times;
    std::map<std::pair<std::string, std::string>, double> counters;
};

} // namespace Quillora::Bench
