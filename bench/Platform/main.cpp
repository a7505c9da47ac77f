// The Linux backends on a private virtual desktop: a key posted through XTest until the key tap
// reports it (goal: median within 2 ms), and text inserted through the accessibility bus at the
// caret of the target application's line edit, 20 and 2,000 characters, from the call until the
// caret moved (goal: within 30 ms). Each is the whole round trip a dictation pays.

#include "DesktopSession.h"
#include "linux/FocusedElement/AtspiFocusedElement.h"
#include "linux/Keys/X11KeyTap.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>

#include <atomic>
#include <cstdio>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

constexpr KeyCode letterA = 0;

struct Desktop {
    Tests::DesktopSession session;
    QString whyNot;
    QProcess *target = nullptr;
    std::unique_ptr<AtspiFocusedElement> element;

    Desktop()
    {
        for (const QString &why : { session.startDisplay(), session.startAccessibilityBus() }) {
            if (!why.isEmpty()) {
                whyNot = why;
                return;
            }
        }
        const QString program = QStringLiteral(QUILLORA_TEST_TARGET);
        if (!QFile::exists(program)) {
            whyNot = u"the target application was not built"_s;
            return;
        }
        QProcessEnvironment xcb;
        xcb.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        target = session.spawn(program, {}, xcb);
        if (!target) {
            whyNot = u"the target application did not start"_s;
            return;
        }
        target->setProcessChannelMode(QProcess::SeparateChannels);
        element = std::make_unique<AtspiFocusedElement>();
    }

    QString ask(const QString &command)
    {
        target->write(command.toUtf8() + '\n');
        target->waitForBytesWritten(2000);
        QDeadlineTimer deadline(5000);
        while (!target->canReadLine() && !deadline.hasExpired())
            target->waitForReadyRead(100);
        return QString::fromUtf8(target->readLine()).trimmed();
    }

    // Focus reaches the accessibility tree a moment after the widget takes it.
    bool focus(const QString &field)
    {
        if (ask(u"focus "_s + field) != u"ok"_s)
            return false;
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            if (element->secureAnswer() == FocusedElement::Secure::ordinary)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
};

Desktop &desktop()
{
    static Desktop instance;
    return instance;
}

void BM_KeyObserved(benchmark::State &state)
{
    Desktop &d = desktop();
    if (!d.whyNot.isEmpty()) {
        state.SkipWithError(d.whyNot.toStdString().c_str());
        return;
    }
    X11KeyTap tap(d.session.display());
    std::atomic<int> downs = 0;
    tap.setHandler([&](const RawKeyEvent &event) {
        if (event.keycode == letterA && event.phase == RawKeyEvent::Phase::down)
            ++downs;
        return false;
    });
    if (tap.start() != ActionResult::ok) {
        state.SkipWithError("the key tap did not start");
        return;
    }
    X11KeystrokePoster poster(d.session.display());
    for (auto _ : state) {
        const int before = downs;
        poster.press(letterA, true);
        QDeadlineTimer deadline(2000);
        while (downs == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.PauseTiming();
        poster.press(letterA, false);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.ResumeTiming();
        if (downs == before) {
            state.SkipWithError("a posted key was never observed");
            break;
        }
    }
    tap.stop();
}

void BM_AccessibilityInsert(benchmark::State &state)
{
    Desktop &d = desktop();
    if (!d.whyNot.isEmpty()) {
        state.SkipWithError(d.whyNot.toStdString().c_str());
        return;
    }
    const QString text(qsizetype(state.range(0)), u'x');
    for (auto _ : state) {
        state.PauseTiming();
        const bool ready = d.ask(u"set line 0 "_s) == u"ok"_s && d.focus(u"line"_s);
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("the target's line edit did not take the focus");
            break;
        }
        // ok only once the element took the text and its caret moved.
        if (d.element->insertAtCaret(text) != ActionResult::ok) {
            state.SkipWithError("the insertion was refused");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_KeyObserved)
    ->Iterations(200)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AccessibilityInsert)
    ->Arg(20)
    ->Arg(2000)
    ->Iterations(30)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!desktop().whyNot.isEmpty())
        std::fprintf(stderr, "no virtual desktop: %s\n", qPrintable(desktop().whyNot));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
