#include "BenchMain.h"

#include "Base/Heap.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QApplication>

namespace {

std::unique_ptr<QCoreApplication> makeApplication(Quillora::Bench::Program &program, int &argc,
                                                  char **argv)
{
    using Application = Quillora::Bench::Program::Application;
    if (program.makeApplication)
        return program.makeApplication(argc, argv);
    switch (program.application) {
    case Application::none:
        return {};
    case Application::events:
        return std::make_unique<QCoreApplication>(argc, argv);
    case Application::widgets:
        return std::make_unique<QApplication>(argc, argv);
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    // Past a few hundred kilobytes freed per iteration the C library would hand the heap's top
    // back to the system and fault it in again on the next one, which reads as a step in the
    // timings; the application keeps its heap, and so does every benchmark.
    Quillora::configureHeap();
    Quillora::Bench::Program program = Quillora::Bench::program();
    if (program.application == Quillora::Bench::Program::Application::widgets)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> application = makeApplication(program, argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (program.setUp)
        program.setUp();
    benchmark::RunSpecifiedBenchmarks(program.reporter.get());
    benchmark::Shutdown();
    if (program.report)
        program.report();
    if (program.tearDown)
        program.tearDown();
    return 0;
}
