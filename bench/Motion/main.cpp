// A frame of the notes room on 500 notes while something in it moves, each frame one step of
// Qt's animation clock (moved by hand, 16 ms a step) and the window painted as the screen would
// show it:
//
// - quick open fading in (the room's picture fading out over the palette) and out (the
//   palette's picture fading out over the room);
// - the note list cross-fading from one search to another;
// - the search field's edge easing to focus and the status line dimming as the user types;
//
// beside the reference: the same window painted with nothing moving. Every run also reports its
// slowest frame (`max_ms`, main-thread CPU time); the goal is every frame under 16 ms. Run on the
// offscreen platform.

#include "Base/Clock.h"
#include "Notebook/NotebookModel.h"
#include "Notes/NoteDiskFileSystem.h"
#include "Notes/NotesPreferences.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"
#include "app/Kit/Fade.h"
#include "app/Kit/FadingPicture.h"
#include "app/Notebook/NoteSearchField.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/QuickOpenPalette.h"
#include "app/Shell/DictationKeyLabel.h"
#include "app/Shell/WindowActions.h"
#include "support/TestSpeller.h"
#include "support/ManualAnimationClock.h"
#include "support/QuietDesktop.h"
#include "support/RatioProgram.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

constexpr int noteCount = 500;
constexpr int frameMs = 16;
const QSize windowSize(1113, 700);

void driveUntil(const std::function<bool()> &done)
{
    for (; !done();)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// The main thread's own CPU time in milliseconds: a busy machine preempting it does not count.
double cpuMs()
{
    timespec t {};
    return clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0 ? t.tv_sec * 1e3 + t.tv_nsec / 1e6 : 0;
}

class ReadyNotes final : public NotebookNeeds {
public:
    bool isCaptureReady() const override { return true; }
    void setUp() override { }
};

// The room on its notes in a window of its size, and the clock its motion runs on.
struct Scene {
    QTemporaryDir dir;
    QString root = dir.filePath(u"Notes"_s);
    std::shared_ptr<NoteDiskFileSystem> disk
        = std::make_shared<NoteDiskFileSystem>(FreedesktopTrash(dir.filePath(u"Trash"_s)));
    std::unique_ptr<NotebookModel> model;
    NotesPreferences preferences { NotesSettingsStore(dir.filePath(u"settings"_s)), dir.path() };
    DictationKeyLabel key;
    Bench::QuietDesktop desktop;
    WordsModel words { dir.filePath(u"Words"_s), Clock::system() };
    WordsRoute route { words };
    ReadyNotes needs;
    WindowActions actions;
    Tests::TestSpeller spelling;
    QWidget window;
    NotebookRoom *room = nullptr;
    Tests::ManualAnimationClock clock;

    Scene()
    {
        QDir().mkpath(root);
        for (int i = 0; i < noteCount; ++i) {
            QFile file(root + u"/n%1.md"_s.arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write(
                    u"# Note %1\n\nThe plan for the garden, the budget and the call.\n"_s.arg(i)
                        .toUtf8());
        }
        NotebookEnvironment env;
        env.root = root;
        env.fileSystem = disk;
        env.indexPath = dir.filePath(u"notes.sqlite"_s);
        env.watchFolder = false;
        model = std::make_unique<NotebookModel>(env);
        model->load();
        driveUntil([&] { return model->hasLoaded() && model->isIdle() && !model->indexing(); });
        preferences.setRoot(root);
        room = new NotebookRoom(
            *model, { preferences, key, actions, desktop, route, needs, spelling.speller, {}, {} });
        actions.setCurrentRoom(Room::notes);
        // The room fills the window, as the window's content area holds it.
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(room);
        layout->setContentsMargins(QMargins());
        window.resize(windowSize);
        window.show();
        room->activate();
        driveUntil([&] { return model->isIdle(); });
        model->setSelection(model->groups().first().rows.first().id);
        driveUntil([&] { return model->isIdle(); });
        QCoreApplication::processEvents();
        window.repaint();
    }
};

Scene &scene()
{
    // Made once and kept to the end of the program: its widgets and its clock must not outlive
    // the application object, which goes first.
    static Scene *instance = new Scene;
    return *instance;
}

// Frames of one motion: `start` sets it going (outside the measurement) whenever the last one
// has ended, `moving` says whether it still runs; each measured frame is one step of the clock
// and the window's paint of what the step changed.
void frames(benchmark::State &state, const std::function<void()> &start,
            const std::function<bool()> &moving)
{
    Scene &s = scene();
    double slowest = 0;
    int count = 0;
    for (auto _ : state) {
        if (!moving()) {
            state.PauseTiming();
            start();
            s.clock.advance(0);
            s.window.repaint();
            state.ResumeTiming();
        }
        const double begin = cpuMs();
        s.clock.advance(frameMs);
        s.window.repaint();
        slowest = std::max(slowest, cpuMs() - begin);
        ++count;
    }
    state.counters["max_ms"] = slowest;
}

// Quick open fading in (under a picture of the room) or out (its picture over the room).
void quickOpenFades(benchmark::State &state, bool in)
{
    Scene &s = scene();
    QuickOpenModel &quick = s.model->quickOpen();
    QuickOpenPalette *palette = s.room->quickOpen();
    const auto toggle = [&](bool show) { show ? quick.show() : quick.hide(); };
    frames(
        state,
        [&] {
            toggle(!in);
            s.clock.advance(1000);
            toggle(in);
        },
        [&] { return in ? palette->opacity() < 1 : palette->picture()->isVisible(); });
    quick.hide();
    s.clock.advance(1000);
}

void listCrossFades(benchmark::State &state)
{
    Scene &s = scene();
    int n = 0;
    frames(
        state,
        [&] {
            s.model->setQuery(++n % 2 ? u"1"_s : u"2"_s);
            driveUntil([&] { return s.model->isIdle(); });
            QCoreApplication::processEvents();
        },
        [&] { return s.room->list()->change()->isRunning(); });
    s.model->setQuery(QString());
    driveUntil([&] { return s.model->isIdle(); });
    s.clock.advance(1000);
}

void focusAndTyping(benchmark::State &state)
{
    Scene &s = scene();
    QLineEdit *field = s.room->searchField()->field();
    bool in = false;
    frames(
        state,
        [&] {
            in = !in;
            QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut);
            QApplication::sendEvent(field, &event);
            s.model->edit(s.model->draft() + u"!"_s);
        },
        [&] {
            const double focus = FocusFade::of(field);
            return focus > 0 && focus < 1;
        });
    s.clock.advance(1000);
}

// The reference: the same window, nothing moving, painted whole.
void stillRoom(benchmark::State &state)
{
    Scene &s = scene();
    double slowest = 0;
    for (auto _ : state) {
        const double begin = cpuMs();
        s.clock.advance(frameMs);
        s.window.repaint();
        slowest = std::max(slowest, cpuMs() - begin);
    }
    state.counters["max_ms"] = slowest;
}

const std::vector<Bench::Case> motions = {
    { "QuickOpenFadesIn", [](benchmark::State &state) { quickOpenFades(state, true); } },
    { "QuickOpenFadesOut", [](benchmark::State &state) { quickOpenFades(state, false); } },
    { "ListCrossFades", listCrossFades },
    { "FocusAndTyping", focusAndTyping },
    { "StillRoom", stillRoom },
};

void printFrames(const Bench::RatioReporter &reporter)
{
    std::printf("\nA frame of the notes room on %d notes while it moves, against the same room "
                "painted still (goal: under %d ms a frame):\n",
                noteCount, frameMs);
    for (std::size_t i = 0; i + 1 < motions.size(); ++i) {
        const auto ratio = reporter.against(motions[i].name, "StillRoom");
        if (!ratio)
            continue;
        const bool fits = ratio->run < frameMs * 1000.0;
        std::printf("  %-18s %9.1f us / StillRoom %9.1f us  %6.2fx  %s\n", motions[i].name,
                    ratio->run, ratio->reference, ratio->factor(),
                    fits ? "under a frame" : "OVER A FRAME");
    }
}

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    const auto microseconds
        = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMicrosecond); };
    return Bench::ratioProgram(Bench::Program::Application::widgets, motions, microseconds,
                               printFrames);
}
