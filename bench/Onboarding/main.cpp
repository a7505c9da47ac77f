// Onboarding's costs, each beside a reference doing the same work in the same run:
// - a step change (the new screen built, laid out and painted), against a repaint of the same
//   view with no change;
// - a frame of the step transition (the screen under its fade and slide), against a frame of
//   the same screen at rest;
// - the first paint of the onboarding window, against a page of plain labels with the same
//   texts;
// - each cheap probe on the main thread through the desktop's real answers (the sound server,
//   the accessibility bus, the X key tap), against the same probe over answers held in memory;
// - the process's CPU while the hearing screen polls hot at 4 Hz, against the same event loop
//   with nothing polling; and with the window hidden, where the store runs no timer at all.
//
// The probes need a desktop: the program starts its own (Xvfb, a session bus with the
// accessibility bus, PulseAudio with a null sink) and says so when one cannot start.

#include "Account/AccountStore.h"
#include "DesktopSession.h"
#include "Hotkeys/ShortcutsModel.h"
#include "app/Kit/Appearance.h"
#include "app/Onboarding/OnboardingView.h"
#include "support/QuietDesktop.h"
#include "Onboarding/PracticeBridge.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Pill/PillStage.h"
#include "Platform.h"
#include "Service/FileTokenStore.h"
#include "Service/QuilloraSession.h"
#include "app/Engines/Readiness/SystemReadinessProbe.h"
#include "fake/FakePermissions.h"
#include "fake/FakeSpeechRecognizer.h"
#include "linux/Permissions/LinuxPermissions.h"
#include "support/AwaitTask.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using R = Requirement;
using S = RequirementStatus;

constexpr QSize windowSize(984, 760);

const OnboardingStep cycle[]
    = { OnboardingStep::welcome,     OnboardingStep::hearYou, OnboardingStep::typeForYou,
        OnboardingStep::feelYourKey, OnboardingStep::yourKey, OnboardingStep::tryIt,
        OnboardingStep::allSet };

// Every requirement granted but the speech model, so the hearing screen shows its rows.
class TableProbe final : public ReadinessProbe {
public:
    QCoro::Task<S> status(R requirement) override
    {
        co_return requirement == R::speechModel ? S::unavailable(LinuxReadiness::notInstalled)
                                                : S::granted();
    }
    void setFunctionalChecks(FunctionalChecks) override { }
};

// A window that names the key and keeps every dictation; nothing closes it or ends the bench.
class BenchHost final : public OnboardingHost {
public:
    QString keyName() const override { return u"Right Ctrl"_s; }
    bool keepsHistory() const override { return true; }
    void closeWindow() override { }
    void reevaluateAccountGate() override { }
    void quit() override { }
};

// The onboarding window over a store answering from a table, signed out with nowhere to sign in.
struct Window {
    Window()
    {
        Bench::await(store.refreshAll());
        env.words = LinuxPermissions(nullptr, nullptr, nullptr, nullptr).words();
        env.installFolder = u"/opt/quillora"_s;
        env.pillStage.make = [](int height, QWidget *parent) -> QWidget * {
            return new PillStage(height, parent);
        };
        env.pillStage.show
            = [](QWidget *stage, const PillState &state, std::optional<float> level) {
                  auto *pill = static_cast<PillStage *>(stage);
                  pill->setState(state);
                  pill->setLevel(level);
              };
    }
    std::unique_ptr<OnboardingView> make()
    {
        auto view = std::make_unique<OnboardingView>(env);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(windowSize);
        view->show();
        return view;
    }

    QTemporaryDir folder;
    ReadinessStore store { std::make_shared<TableProbe>(),
                           OnboardingProgressFile(folder.filePath(u"onboarding.json"_s)), true,
                           Clock::system() };
    PracticeBridge bridge;
    ShortcutsModel shortcuts;
    QNetworkAccessManager network;
    QuilloraSession session { QUrl(u"http://127.0.0.1:9"_s),
                              std::make_shared<FileTokenStore>(folder.path()), u"Bench"_s,
                              &network };
    AccountStore account { session, Environment(), u"Bench"_s, std::nullopt, {} };
    Bench::QuietDesktop desktop;
    BenchHost host;
    OnboardingEnvironment env { desktop, store, account, bridge, shortcuts, host };
};

// Lays out what the change asked for, then paints the window as its next frame would.
void paint(QWidget &view, QImage &target)
{
    QCoreApplication::sendPostedEvents();
    view.render(&target);
    benchmark::DoNotOptimize(target.constBits());
}

void stepChange(benchmark::State &state)
{
    Look::setAnimationsEnabled(false);
    Window window;
    auto view = window.make();
    QImage target(windowSize, QImage::Format_ARGB32_Premultiplied);
    size_t at = 0;
    for (auto _ : state) {
        window.store.setStep(cycle[++at % std::size(cycle)]);
        paint(*view, target);
    }
    Look::setAnimationsEnabled(true);
}
BENCHMARK(stepChange)->Unit(benchmark::kMillisecond);

// The reference: the same view painted again, no screen built.
void stepRepaint(benchmark::State &state)
{
    Look::setAnimationsEnabled(false);
    Window window;
    auto view = window.make();
    window.store.setStep(OnboardingStep::hearYou);
    QImage target(windowSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view->update();
        paint(*view, target);
    }
    Look::setAnimationsEnabled(true);
}
BENCHMARK(stepRepaint)->Unit(benchmark::kMillisecond);

// One frame in the middle of the fade and slide.
void transitionFrame(benchmark::State &state)
{
    Look::setAnimationsEnabled(true);
    Window window;
    auto view = window.make();
    window.store.setStep(OnboardingStep::hearYou);
    QVariantAnimation *transition = view->transition();
    transition->pause();
    QImage target(windowSize, QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        transition->setCurrentTime(40 + (frame++ % 140));
        paint(*view, target);
    }
    state.counters["duration_ms"] = transition->duration();
}
BENCHMARK(transitionFrame)->Unit(benchmark::kMillisecond);

// The reference: a frame of the same screen at rest, without the effect (a plain repaint).
BENCHMARK(stepRepaint)->Name("restingFrame")->Unit(benchmark::kMillisecond);

// The window made and painted for the first time, at the welcome.
// The thread's own processor time in milliseconds: a busy machine preempting the thread does not
// count as the window being held.
double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Beside the time, the window thread's own processor time for the view's making and first paint
// (`main_cpu_ms`, per paint).
void firstPaint(benchmark::State &state)
{
    Look::setAnimationsEnabled(false);
    Window window;
    QImage target(windowSize, QImage::Format_ARGB32_Premultiplied);
    double cpu = 0;
    int painted = 0;
    for (auto _ : state) {
        const double start = threadMilliseconds();
        auto view = window.make();
        paint(*view, target);
        cpu += threadMilliseconds() - start;
        ++painted;
        state.PauseTiming();
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    Look::setAnimationsEnabled(true);
    state.counters["main_cpu_ms"] = painted ? cpu / painted : 0;
}
BENCHMARK(firstPaint)->Unit(benchmark::kMillisecond);

// The reference: a page of plain labels carrying the welcome's texts and the rail's titles.
void firstPaintPlainLabels(benchmark::State &state)
{
    QImage target(windowSize, QImage::Format_ARGB32_Premultiplied);
    const QStringList texts = { u"Welcome"_s,
                                u"Hearing"_s,
                                u"Typing"_s,
                                u"Key access"_s,
                                u"Your key"_s,
                                u"Try it"_s,
                                u"Done"_s,
                                u"Hold a key, speak, let go."_s,
                                u"Your words appear wherever the cursor is."_s,
                                u"Continue"_s };
    for (auto _ : state) {
        QWidget page;
        page.setAttribute(Qt::WA_DontShowOnScreen);
        auto *column = new QVBoxLayout(&page);
        for (const QString &text : texts)
            column->addWidget(new QLabel(text, &page));
        page.resize(windowSize);
        page.show();
        paint(page, target);
    }
}
BENCHMARK(firstPaintPlainLabels)->Unit(benchmark::kMillisecond);

// Nobody signed in; accessibility that is off reads plainly denied.
struct SignedOut final : SystemReadinessProbe::Session {
    bool isSignedIn() const override { return false; }
    RequirementStatus accessibilityWhenOff() const override { return RequirementStatus::denied(); }
};

// The desktop the real probes ask, and the probes over it.
struct Desktop {
    Tests::DesktopSession session;
    QNetworkAccessManager network;
    QString whyNot;
    std::optional<Platform> platform;
    std::shared_ptr<SystemReadinessProbe> probe;
    // The first answer of each cheap requirement in this process, in milliseconds.
    std::map<R, double> firstMs;

    Desktop()
    {
        for (const QString &why : { session.startDisplay(), session.startAccessibilityBus(),
                                    session.startSoundServer() }) {
            if (!why.isEmpty()) {
                whyNot = why;
                return;
            }
        }
        platform = createPlatform();
        SystemReadinessProbe::Parts probing { .permissions = platform->permissions,
                                              .recognizer = platform->speech,
                                              .session = std::make_shared<SignedOut>(),
                                              .serviceBaseURL = {},
                                              .network = network,
                                              .clock = Clock::system() };
        probe = std::make_shared<SystemReadinessProbe>(std::move(probing), QString(), QUrl());
        for (const R requirement : { R::microphone, R::accessibility, R::inputMonitoring }) {
            QElapsedTimer timer;
            timer.start();
            Bench::await(probe->status(requirement));
            firstMs[requirement] = double(timer.nsecsElapsed()) / 1e6;
        }
    }
};

// Made on first use, by the first benchmark that needs it, and ended with the program.
std::unique_ptr<Desktop> &madeDesktop()
{
    static std::unique_ptr<Desktop> made;
    return made;
}

Desktop &desktop()
{
    std::unique_ptr<Desktop> &made = madeDesktop();
    if (!made)
        made = std::make_unique<Desktop>();
    return *made;
}

const R cheap[] = { R::microphone, R::accessibility, R::inputMonitoring };

void cheapProbe(benchmark::State &state)
{
    const R requirement = cheap[state.range(0)];
    state.SetLabel(requirementName(requirement).toStdString());
    Desktop &d = desktop();
    if (!d.whyNot.isEmpty()) {
        state.SkipWithError(qPrintable(d.whyNot));
        return;
    }
    S status = S::unknown();
    for (auto _ : state)
        status = Bench::await(d.probe->status(requirement));
    state.counters["granted"] = status.isGranted() ? 1 : 0;
    state.counters["first_ms"] = d.firstMs[requirement];
}
BENCHMARK(cheapProbe)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The reference: the same probe over answers held in memory.
void cheapProbeInMemory(benchmark::State &state)
{
    const R requirement = cheap[state.range(0)];
    state.SetLabel(requirementName(requirement).toStdString());
    QNetworkAccessManager network;
    SystemReadinessProbe::Parts probing { .permissions = std::make_shared<FakePermissions>(),
                                          .recognizer = std::make_shared<FakeSpeechRecognizer>(),
                                          .session = std::make_shared<SignedOut>(),
                                          .serviceBaseURL = {},
                                          .network = network,
                                          .clock = Clock::system() };
    SystemReadinessProbe probe(std::move(probing), QString(), QUrl());
    for (auto _ : state)
        benchmark::DoNotOptimize(Bench::await(probe.status(requirement)));
}
BENCHMARK(cheapProbeInMemory)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for `seconds`; the process's CPU over that time, in percent of one core.
double cpuPercentOver(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    const double before = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    loop.exec();
    return 100.0 * (cpuSeconds() - before) / (double(wall.nsecsElapsed()) / 1e9);
}

constexpr double pollSeconds = 3.0;

// The hearing screen on screen with the microphone hot: the store's timer at 0.25 s, the real
// probes answering.
void hotPolling(benchmark::State &state)
{
    Desktop &d = desktop();
    if (!d.whyNot.isEmpty()) {
        state.SkipWithError(qPrintable(d.whyNot));
        return;
    }
    QTemporaryDir folder;
    ReadinessStore store(d.probe, OnboardingProgressFile(folder.filePath(u"onboarding.json"_s)),
                         true, Clock::system());
    store.showRequirements(&store, { R::microphone, R::speechRecognition, R::speechModel });
    store.windowDidAppear();
    store.startHotPeriod(R::microphone);
    double cpu = 0;
    for (auto _ : state)
        cpu = cpuPercentOver(pollSeconds);
    state.counters["cpu_percent"] = cpu;
    state.counters["timer"] = store.isTimerRunning() ? 1 : 0;
}
BENCHMARK(hotPolling)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kSecond);

// With the window hidden the store polls nothing and runs no timer.
void hiddenWindow(benchmark::State &state)
{
    Desktop &d = desktop();
    if (!d.whyNot.isEmpty()) {
        state.SkipWithError(qPrintable(d.whyNot));
        return;
    }
    QTemporaryDir folder;
    ReadinessStore store(d.probe, OnboardingProgressFile(folder.filePath(u"onboarding.json"_s)),
                         true, Clock::system());
    store.showRequirements(&store, { R::microphone, R::speechRecognition, R::speechModel });
    store.startHotPeriod(R::microphone);
    double cpu = 0;
    for (auto _ : state)
        cpu = cpuPercentOver(pollSeconds);
    state.counters["cpu_percent"] = cpu;
    state.counters["timer"] = store.isTimerRunning() ? 1 : 0;
}
BENCHMARK(hiddenWindow)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kSecond);

// The reference: the same event loop for the same time with no store at all.
void idleEventLoop(benchmark::State &state)
{
    double cpu = 0;
    for (auto _ : state)
        cpu = cpuPercentOver(pollSeconds);
    state.counters["cpu_percent"] = cpu;
}
BENCHMARK(idleEventLoop)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    return {
        .application = Bench::Program::Application::widgets,
        .tearDown = [] { madeDesktop().reset(); },
    };
}
