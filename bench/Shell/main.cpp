// The main window's costs on the main thread, each beside a reference doing the same work the
// plain way in the same run:
// - a hover repaint over the field background (a 40-point square), against the field drawn
//   whole for every repaint;
// - the first present of the window (window, shell, home), against a stock window holding a plain
//   room shown and grabbed, and the re-entry of a room made before, against making that room
//   afresh;
// - a frame of the room transition (two cached pictures blended), against an opacity effect
//   over the live room;
// - in the wired window with its real rooms (each made once before): a change of room from its
//   key until its first frame is on screen, and every frame of the fade, against the same change
//   with animations off (a plain switch of the rooms).

#include "app/AppContext.h"
#include "Hotkeys/ShortcutsModel.h"
#include "Interface/PreferenceStore.h"
#include "Interface/ThemeStore.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"
#include "Onboarding/OnboardingProgress.h"
#include "Service/FileTokenStore.h"
#include "app/Wiring/WindowRoot.h"
#include "fake/FakePlatform.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/FieldView.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/RoomTransition.h"
#include "app/Shell/RoomView.h"
#include "app/Shell/ShellView.h"
#include "support/PlainRoom.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantAnimation>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>

using namespace Quillora;

namespace {

constexpr QSize content(984, 760);
const QRect hover(400, 300, 40, 40);

void hoverRepaintCached(benchmark::State &state)
{
    FieldView field(FieldGrade::Full);
    field.resize(content);
    QImage target(content, QImage::Format_ARGB32_Premultiplied);
    field.render(&target); // the picture is made once
    for (auto _ : state) {
        field.render(&target, hover.topLeft(), QRegion(hover));
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["renders"] = field.renders();
}
BENCHMARK(hoverRepaintCached)->Unit(benchmark::kMicrosecond);

// The reference: the whole grid stroked and masked for the same small repaint.
void hoverRepaintWholeGrid(benchmark::State &state)
{
    QImage target(content, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        p.setClipRect(hover);
        p.drawPixmap(0, 0, FieldView::picture(FieldGrade::Full, content, 1.0));
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(hoverRepaintWholeGrid)->Unit(benchmark::kMicrosecond);

// The onboarding and guide faces of a window whose benchmark measures its rooms.
class PlainFaces final : public WindowFaces {
public:
    QWidget *makeOnboarding(AppShell &, QWidget *parent) override { return new QWidget(parent); }
    QWidget *makeGuideCard(QWidget *parent) override { return new QWidget(parent); }
};

struct Window {
    Window()
    {
        OnboardingProgressFile file(folder.path());
        OnboardingProgress progress;
        progress.hasCompletedOnboarding = true;
        file.save(progress);
        readiness = std::make_unique<ReadinessStore>(std::make_shared<FakeReadinessProbe>(),
                                                     OnboardingProgressFile(folder.path()), true,
                                                     std::make_shared<ManualClock>());
        AppShell::Parts deps {
            .readiness = *readiness,
            .preferences = preferences,
            .themes = themes,
            .wordsRoute = route,
            .shortcuts = shortcuts,
            .tokens = tokens,
            .makeRoom = [](Room room, WindowModels &, QWidget *parent) -> RoomView * {
                return new Bench::PlainRoom(room, parent);
            },
            .hints = nullptr,
            .dialogs = dialogs,
        };
        shell = std::make_unique<AppShell>(std::move(deps), faces);
    }
    // A session always stored.
    struct SignedIn final : QuilloraTokenStore {
        std::optional<QuilloraTokens> load() override
        {
            return QuilloraTokens { QStringLiteral("access"), QStringLiteral("refresh"), {} };
        }
        void save(const QuilloraTokens &) override { }
        void clear() override { }
    };

    QTemporaryDir folder;
    MemoryPreferenceStore preferences;
    SignedIn tokens;
    DesktopDialogs dialogs;
    // What the window follows: the system's appearance, a route no one asks, the keys unbound.
    ThemeStore themes { preferences };
    WordsModel words { folder.path(), std::make_shared<ManualClock>() };
    WordsRoute route { words };
    ShortcutsModel shortcuts;
    std::unique_ptr<ReadinessStore> readiness;
    PlainFaces faces;
    std::unique_ptr<AppShell> shell;
};

void firstPresent(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        state.ResumeTiming();
        window->shell->present();
        window->shell->window()->grab();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(firstPresent)->Unit(benchmark::kMillisecond);

// The reference: a stock window of the same size holding a plain room, shown and grabbed.
void firstPresentPlainWindow(benchmark::State &state)
{
    QSize size;
    {
        Window made;
        made.shell->present();
        size = made.shell->window()->size();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QHBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new Bench::PlainRoom(Room::home));
        state.ResumeTiming();
        window->show();
        window->grab();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(firstPresentPlainWindow)->Unit(benchmark::kMillisecond);

void roomReentry(benchmark::State &state)
{
    Window window;
    window.shell->present();
    ShellModel &rooms = window.shell->models().shell();
    rooms.setRoom(Room::notes);
    rooms.setRoom(Room::home);
    for (auto _ : state) {
        rooms.setRoom(Room::notes);
        rooms.setRoom(Room::home);
    }
}
BENCHMARK(roomReentry)->Unit(benchmark::kMicrosecond);

// The reference: the same two rooms made afresh on each entry.
void roomFirstEntry(benchmark::State &state)
{
    QWidget host;
    host.resize(content);
    for (auto _ : state) {
        auto *notes = new Bench::PlainRoom(Room::notes, &host);
        notes->resize(content);
        notes->show();
        auto *home = new Bench::PlainRoom(Room::home, &host);
        home->resize(content);
        home->show();
        delete notes;
        delete home;
    }
}
BENCHMARK(roomFirstEntry)->Unit(benchmark::kMicrosecond);

void transitionFrameBlend(benchmark::State &state)
{
    QWidget host;
    host.resize(content);
    RoomTransition transition(&host);
    QPixmap picture(content);
    picture.fill(Qt::gray);
    transition.run({ Qt::gray, picture }, { picture, QPoint() }, { picture, QPoint() }, false);
    QImage target(content, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        transition.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(transitionFrameBlend)->Unit(benchmark::kMicrosecond);

// The reference: an opacity effect over the live room, repainted every frame.
void transitionFrameOpacityEffect(benchmark::State &state)
{
    QWidget host;
    host.resize(content);
    auto *room = new Bench::PlainRoom(Room::home, &host);
    room->resize(content);
    auto *effect = new QGraphicsOpacityEffect(room);
    effect->setOpacity(0.5);
    room->setGraphicsEffect(effect);
    QImage target(content, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        host.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(transitionFrameOpacityEffect)->Unit(benchmark::kMicrosecond);

// The application's own window over fakes of the platform: signed in, onboarding done, every
// room made once.
struct WiredShell {
    WiredShell()
    {
        OnboardingProgress progress;
        progress.hasCompletedOnboarding = true;
        OnboardingProgressFile(folder.path()).save(progress);
        FileTokenStore(folder.path())
            .save(QuilloraTokens { QStringLiteral("a1"), QStringLiteral("r1"),
                                   QDateTime::currentDateTimeUtc().addSecs(3600) });
        AppContext::Options options;
        options.dataFolder = folder.path();
        options.platform = fakes.platform();
        options.serviceURL = QUrl(QStringLiteral("http://127.0.0.1:9"));
        options.polishWithService = false;
        options.hasAccount = [] { return true; };
        context = std::make_unique<AppContext>(std::move(options));
        root = context->makeWindowRoot(nullptr);
        root->shell().present();
        for (Room room : rooms)
            go(room);
    }
    ~WiredShell()
    {
        root.reset();
        context.reset();
    }

    void go(Room room)
    {
        root->shell().models().shell().go(room);
        QApplication::processEvents();
        settle();
    }
    // Ends a running fade and paints what is left.
    void settle()
    {
        if (ShellView *view = root->shell().shellView())
            view->transition().finish();
        QApplication::processEvents();
    }
    RoomTransition &transition() { return root->shell().shellView()->transition(); }

    static constexpr std::array<Room, 6> rooms
        = { Room::home, Room::notes, Room::history, Room::dictionary, Room::snippets, Room::style };
    QTemporaryDir folder;
    FakePlatform fakes;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<Wiring::WindowRoot> root;
};

// From the room's key, pressed in the active window as the user presses it (Ctrl+1 … Ctrl+6, the
// rooms in the rail's order), until the room's first frame is painted: with the fade (argument
// 1) or as a plain switch with animations off (0), the reference.
void roomChangeToFirstFrame(benchmark::State &state)
{
    Look::setAnimationsEnabled(state.range(0) != 0);
    WiredShell shell;
    QWidget *window = shell.root->shell().window();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        state.SkipWithError("the window never became active");
    std::size_t next = 0;
    for (auto _ : state) {
        next = (next + 1) % WiredShell::rooms.size();
        QTest::keyClick(window, Qt::Key(Qt::Key_1 + int(next)), Qt::ControlModifier);
        QApplication::processEvents();
        state.PauseTiming();
        if (shell.root->shell().models().shell().room() != WiredShell::rooms[next])
            state.SkipWithError("the room's key did not change the room");
        shell.settle();
        state.ResumeTiming();
    }
    Look::setAnimationsEnabled(true);
}
BENCHMARK(roomChangeToFirstFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One frame of a fade between real rooms, painted into the window.
void roomFadeFrame(benchmark::State &state)
{
    Look::setAnimationsEnabled(true);
    WiredShell shell;
    std::size_t next = 0;
    int time = 0;
    for (auto _ : state) {
        if (!shell.transition().isRunning() || time > 200) {
            state.PauseTiming();
            shell.settle();
            next = (next + 1) % WiredShell::rooms.size();
            shell.root->shell().models().shell().go(WiredShell::rooms[next]);
            QApplication::processEvents();
            time = 0;
            state.ResumeTiming();
        }
        time += 16;
        shell.transition().animation()->setCurrentTime(time);
        QApplication::processEvents();
    }
}
BENCHMARK(roomFadeFrame)->Unit(benchmark::kMillisecond);

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    return {
        .application = Bench::Program::Application::widgets,
    };
}
