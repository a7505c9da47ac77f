#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

class QCoreApplication;

namespace Quillora::Bench {

// What one benchmark program needs around the shared main: the application object its code
// runs under, what it sets up before anything is timed, and what it prints after the run.
struct Program {
    enum class Application {
        none,
        // A QCoreApplication: an event loop for models, stores and network replies.
        events,
        // A QApplication on the offscreen platform: widgets, painted without a display.
        widgets,
    };
    Application application = Application::none;
    // Makes the application instead of `application` (a subclass that times its events).
    std::function<std::unique_ptr<QCoreApplication>(int &argc, char **argv)> makeApplication = {};
    // Runs once the application exists and the flags are read, before the first run: fixtures
    // built outside the timings, benchmarks registered by hand.
    std::function<void()> setUp = {};
    // Prints every run in place of the reporter the flags choose, and keeps what `report` reads.
    std::shared_ptr<benchmark::BenchmarkReporter> reporter = {};
    // Prints the program's own summary after the run (ratios, peak memory).
    std::function<void()> report = {};
    // Ends what the fixtures started (a desktop's display, buses and sound server) once the
    // summary is printed, while the application still exists: nothing is left running behind.
    std::function<void()> tearDown = {};
};

// Each benchmark program defines this; the shared main asks it once, before anything else.
Program program();

} // namespace Quillora::Bench
