// The settings pages' costs beside references doing the same work without them:
// - each page made, laid out and drawn, as every visit makes it afresh, beside a column of as many
//   plain labels;
// - the privacy page over a history of 100,000 dictations: the page shown (before its count) and
//   the count filled in, beside counting the same database directly;
// - the microphone list read and shown again with ten devices, beside filling a plain combo box
//   with the same names.

#include "Commands/CommandPreferences.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Rules.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/PrivacySettingsPage.h"
#include "app/Settings/Pages/SoundSettingsView.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/WindowDialogs.h"
#include "Usage/UsageModel.h"
#include "support/SeededModels.h"
#include "support/AwaitTask.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include <SQLiteCpp/SQLiteCpp.h>

#include <ctime>

using namespace Quillora;

namespace {

const QSize pageSize(600, 1200);

struct Models {
    Models()
        : notes(NotesSettingsStore(folder.path()), folder.path())
        , commands(CommandSettingsStore(folder.path()))
        , readiness(FakeReadinessProbe::allGranted(), OnboardingProgressFile(folder.path()), true,
                    Clock::system())
    {
        CommandSettings settings = commands.settings();
        settings.isEnabled = true;
        commands.setSettings(settings);
        for (int i = 0; i < 10; ++i)
            devices.append({ QStringLiteral("mic.%1").arg(i),
                             QStringLiteral("Microphone %1").arg(i), 1, i == 0 });
        seeded.desktop.devices = devices;
    }
    QTemporaryDir folder;
    UsageModel usage { folder.filePath(QStringLiteral("usage.json")) };
    NotesPreferences notes;
    CommandPreferences commands;
    ReadinessStore readiness;
    QList<AudioDeviceFacts> devices;
    DesktopDialogs dialogs;
    // The rest of the application's models, and the desktop's recording devices.
    Tests::SeededModels seeded { Tests::SeededModels::State::empty };
    DesktopActions &desktop = seeded.desktop;
    AppModels app = [this] {
        Tests::SeededModels::Owners owners = seeded.owners();
        owners.notes = &notes;
        owners.commands = &commands;
        owners.readiness = &readiness;
        owners.usage = &usage;
        AppModels models = seeded.models(owners);
        models.dataFolder = folder.path();
        return models;
    }();
};

void draw(QWidget &widget, QImage &target)
{
    widget.resize(pageSize);
    if (widget.layout())
        widget.layout()->activate();
    widget.render(&target);
    benchmark::DoNotOptimize(target.constBits());
}

// The thread's own processor time in milliseconds: a busy machine preempting the thread does not
// count as the window being held.
double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Beside the time, the window thread's own processor time for the page's making and first frame
// (`main_cpu_ms`, per visit; taking the page down is not counted).
void makePage(benchmark::State &state, SettingsPage page)
{
    Models models;
    QImage target(pageSize, QImage::Format_ARGB32_Premultiplied);
    const SettingsPageEntry entry = *SettingsPages::entry(page);
    double cpu = 0;
    int made = 0;
    for (auto _ : state) {
        const double start = threadMilliseconds();
        std::unique_ptr<SettingsPageView> view(
            entry.make(models.app, models.seeded.window, nullptr));
        draw(*view, target);
        cpu += threadMilliseconds() - start;
        ++made;
    }
    state.counters["main_cpu_ms"] = made ? cpu / made : 0;
}

void makeConnectors(benchmark::State &state)
{
    makePage(state, SettingsPage::connectors);
}
BENCHMARK(makeConnectors)->Unit(benchmark::kMillisecond);

void makePrivacy(benchmark::State &state)
{
    makePage(state, SettingsPage::privacy);
}
BENCHMARK(makePrivacy)->Unit(benchmark::kMillisecond);

void makeSound(benchmark::State &state)
{
    makePage(state, SettingsPage::sound);
}
BENCHMARK(makeSound)->Unit(benchmark::kMillisecond);

void makeVoiceCommands(benchmark::State &state)
{
    makePage(state, SettingsPage::voiceCommands);
}
BENCHMARK(makeVoiceCommands)->Unit(benchmark::kMillisecond);

void makePermissions(benchmark::State &state)
{
    makePage(state, SettingsPage::permissions);
}
BENCHMARK(makePermissions)->Unit(benchmark::kMillisecond);

// Every page of the index, made through the registry as a visit makes it.
void makeEveryPage(benchmark::State &state)
{
    const SettingsPage page = allSettingsPages[std::size_t(state.range(0))];
    makePage(state, page);
    state.SetLabel(SettingsPages::rawValue(page).toStdString());
}
BENCHMARK(makeEveryPage)
    ->DenseRange(0, int(allSettingsPages.size()) - 1)
    ->Unit(benchmark::kMillisecond);

// As many labels as the voice commands page shows, in one column.
void referenceLabelColumn(benchmark::State &state)
{
    QImage target(pageSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        for (int i = 0; i < 40; ++i) {
            auto *label = new QLabel(QStringLiteral("A line of a settings page, number %1").arg(i));
            label->setWordWrap(true);
            layout->addWidget(label);
        }
        draw(column, target);
    }
}
BENCHMARK(referenceLabelColumn)->Unit(benchmark::kMillisecond);

// A history of 100,000 dictations for the privacy page.
struct BigHistory {
    BigHistory()
    {
        path = folder.filePath(QStringLiteral("history.sqlite"));
        {
            HistoryService service(path);
            Bench::await(service.store());
        }
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        db.exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO dictation (id, text, raw_text, captured_at, app_name) "
            "SELECT 'id-' || i, 'some dictated text', 'some dictated text', i, 'Editor' FROM n");
        history = std::make_unique<HistoryService>(path);
        Bench::await(history->store());
    }
    QTemporaryDir folder;
    QString path;
    std::unique_ptr<HistoryService> history;
};

BigHistory &bigHistory()
{
    static BigHistory history;
    return history;
}

PrivacySettingsPage::Models privacyModels(Models &models)
{
    PrivacySettingsPage::Models privacy { models.desktop, models.readiness,      models.notes,
                                          models.usage,   *bigHistory().history, models.dialogs };
    privacy.historyPath = bigHistory().path;
    privacy.diagnosticsPath = models.folder.filePath(QStringLiteral("diag.log"));
    return privacy;
}

// The page as it appears: everything but the count, which follows from the event loop.
void privacyShownAt100k(benchmark::State &state)
{
    Models models;
    QImage target(pageSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        PrivacySettingsPage page(privacyModels(models));
        draw(page, target);
    }
}
BENCHMARK(privacyShownAt100k)->Unit(benchmark::kMillisecond);

// The count filled in: the one step of the event loop that runs it and redraws the row.
void privacyCountAt100k(benchmark::State &state)
{
    Models models;
    for (auto _ : state) {
        state.PauseTiming();
        PrivacySettingsPage page(privacyModels(models));
        state.ResumeTiming();
        while (!page.historyCounted())
            QCoreApplication::processEvents();
    }
}
BENCHMARK(privacyCountAt100k)->Unit(benchmark::kMillisecond);

void referenceCountAt100k(benchmark::State &state)
{
    HistoryStore *store = bigHistory().history->openedStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(Bench::await(store->count()));
}
BENCHMARK(referenceCountAt100k)->Unit(benchmark::kMillisecond);

// The microphone list read and shown again.
void microphoneList(benchmark::State &state)
{
    Models models;
    SoundSettingsView::Models sound { models.desktop, models.notes, models.readiness };
    SoundSettingsView page(sound);
    for (auto _ : state)
        page.refresh();
}
BENCHMARK(microphoneList)->Unit(benchmark::kMicrosecond);

void referenceComboBox(benchmark::State &state)
{
    Models models;
    QComboBox box;
    for (auto _ : state) {
        box.clear();
        for (const AudioDeviceFacts &device : models.devices)
            box.addItem(device.name, device.uid);
        box.setCurrentIndex(0);
    }
}
BENCHMARK(referenceComboBox)->Unit(benchmark::kMicrosecond);

// The index redrawn after a setting changed: every value read again.
void indexValuesAfterAChange(benchmark::State &state)
{
    Models models;
    for (auto _ : state) {
        for (const SettingsPageEntry &entry : SettingsPages::all())
            benchmark::DoNotOptimize(SettingsPages::value(entry.page, models.app));
    }
}
BENCHMARK(indexValuesAfterAChange)->Unit(benchmark::kMicrosecond);

// The reference: as many plain reads of the settings behind the values, nothing made of them.
void referenceReadValues(benchmark::State &state)
{
    Models models;
    const auto count = SettingsPages::all().size();
    for (auto _ : state) {
        for (auto i = count; i > 0; --i) {
            benchmark::DoNotOptimize(models.notes.settings().rootPath);
            benchmark::DoNotOptimize(models.readiness.readiness().problems());
        }
    }
}
BENCHMARK(referenceReadValues)->Unit(benchmark::kMicrosecond);

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    return {
        .application = Bench::Program::Application::widgets,
        .setUp = [] { Look::setAnimationsEnabled(false); },
    };
}
