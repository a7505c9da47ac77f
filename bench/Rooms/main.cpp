// Opening a room as the window does (made by the registry, laid out at the window's content size
// and painted once), for the home room with half a year of usage read from its file and for the
// history room, each beside a plain room taking the same path; and a hover repaint of the
// activity map as the pointer crosses to the next square, beside painting the same 182 squares
// with nothing else. Goals: a room opens in under 100 ms, a hover repaint under 2 ms.

#include "Base/Clock.h"
#include "Interface/PreferenceStore.h"
#include "Interface/ThemeStore.h"
#include "Kit/Appearance.h"
#include "Kit/Heatmap.h"
#include "Kit/fake/FakeDesktopSettings.h"
#include "Onboarding/ReadinessStore.h"
#include "Registry/RoomRegistry.h"
#include "Shell/AppModels.h"
#include "Shell/DictationKeyLabel.h"
#include "Shell/RoomView.h"
#include "Shell/WindowModels.h"
#include "Usage/UsageHeatmap.h"
#include "Usage/UsageLedger.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>

#include <QCoro/QCoroTask>

using namespace Quillora;

namespace {

const QSize content(880, 640);

// The models a window's rooms are made from, with half a year of usage in the data folder.
struct Setting {
    Setting()
    {
        probe = std::shared_ptr<FakeReadinessProbe>(FakeReadinessProbe::allGranted());
        readiness = std::make_unique<ReadinessStore>(probe, OnboardingProgressFile(folder.path()),
                                                     true, Clock::system());
        QCoro::waitFor(readiness->refreshAll());
        key.setText(QStringLiteral("F5"));
        const UsageLedger ledger(folder.path() + u'/' + UsageLedger::filename(),
                                 LocalCalendar::current());
        const QDateTime now = QDateTime::currentDateTime();
        for (int day = 0; day < 182; day += 1 + day % 3)
            ledger.record(100 + (day * 37) % 900, 60 + day, now.addDays(-day));
        app.readiness = readiness.get();
        app.dictationKey = &key;
        app.dataFolder = folder.path();
    }

    QTemporaryDir folder;
    FakeDesktopSettings desktop;
    MemoryPreferenceStore preferences;
    ThemeStore themes { preferences };
    Appearance appearance { desktop, &themes };
    std::shared_ptr<FakeReadinessProbe> probe;
    std::unique_ptr<ReadinessStore> readiness;
    DictationKeyLabel key;
    AppModels app;
};

// Makes the room, activates it (where it loads), lays it out and paints its first frame.
void open(benchmark::State &state,
          const std::function<RoomView *(Setting &, WindowModels &, QWidget *)> &make)
{
    Setting setting;
    QImage frame(content, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        WindowModels window(setting.preferences);
        QWidget page;
        page.resize(content);
        RoomView *room = make(setting, window, &page);
        room->resize(content);
        room->activate();
        room->ensurePolished();
        if (room->layout())
            room->layout()->activate();
        room->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void openRoom(benchmark::State &state)
{
    const Room room = state.range(0) == 0 ? Room::home : Room::history;
    open(state, [room](Setting &setting, WindowModels &window, QWidget *parent) {
        return RoomRegistry::makeRoom(room, setting.app, window, parent);
    });
    state.SetLabel(Rooms::rawValue(room).toStdString());
}
BENCHMARK(openRoom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reference: a plain room through the same path.
void openPlainRoom(benchmark::State &state)
{
    open(state, [](Setting &, WindowModels &, QWidget *parent) {
        return new PlaceholderRoom(Room::home, parent);
    });
}
BENCHMARK(openPlainRoom)->Unit(benchmark::kMillisecond);

QList<UsageDay> halfAYear(qint64 &busiest, std::optional<QDateTime> &first)
{
    QList<UsageDay> days;
    const QDateTime today = QDateTime(QDate::currentDate(), QTime(0, 0));
    for (int i = 0; i < 182; i += 1 + i % 3) {
        const qint64 words = 100 + (i * 37) % 900;
        days.append(UsageDay { today.addDays(-i), 3, words, 60.0 + i });
        busiest = std::max(busiest, words);
        first = today.addDays(-i);
    }
    return days;
}

void move(QWidget &widget, QPointF point)
{
    QMouseEvent event(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The pointer moves one square on and the part of the map it marks dirty is painted.
void heatmapHover(benchmark::State &state)
{
    Setting setting;
    Heatmap map;
    qint64 busiest = 0;
    std::optional<QDateTime> first;
    QList<UsageDay> days = halfAYear(busiest, first);
    map.setDays(std::move(days), busiest, first);
    map.resize(map.sizeHint());
    const QRect dirty = map.gridRect().adjusted(-2, -2, 2, 2).toAlignedRect();
    QImage frame(map.size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        const int column = step % map.weeks();
        const int row = (step / map.weeks()) % 7;
        ++step;
        move(map, QPointF(column * UsageHeatmap::pitch + 6, row * UsageHeatmap::pitch + 6));
        map.render(&frame, dirty.topLeft(), QRegion(dirty));
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(std::to_string(map.weeks()) + " weeks");
}
BENCHMARK(heatmapHover)->Unit(benchmark::kMicrosecond);

// The reference: the same squares filled and outlined with the same painter, no map around them.
void paintSquares(benchmark::State &state)
{
    Setting setting;
    const QSize size(int(UsageHeatmap::gridWidth(26)) + 4, int(UsageHeatmap::gridHeight()) + 4);
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(frame.rect(), Qt::white);
        for (int w = 0; w < 26; ++w) {
            for (int d = 0; d < 7; ++d) {
                QPainterPath path;
                path.addRoundedRect(QRectF(w * UsageHeatmap::pitch + 2, d * UsageHeatmap::pitch + 2,
                                           UsageHeatmap::cellSide, UsageHeatmap::cellSide),
                                    2, 2);
                p.fillPath(path, QColor(0, 0, 0, 40 + (w + d + step) % 4 * 40));
                if ((w * 7 + d) % 26 == step % 26)
                    p.strokePath(path, QPen(Qt::black, 1));
            }
        }
        ++step;
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(paintSquares)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
