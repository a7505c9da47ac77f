// The dictation engine's own overhead: a 10-minute dictation fed as 20 ms chunks of 16 kHz mono
// s16 audio, through a transcriber that settles a segment every 2 s of audio (with a partial every
// 200 ms) and a polisher that answers at once. What is measured is the controller, the transcript
// fold and the live polish bookkeeping; the fakes do next to nothing.
// QUILLORA_BENCH_SECONDS shortens the dictation for a quick look. A second benchmark measures the
// release of the key to the text reaching the insertion layer, with and without the coordinator.

#include "app/Engines/Coordinator/Coordinator.h"
#include "app/Engines/Coordinator/DictationStatus.h"
#include "fake/FakePlatform.h"

#include "Base/Clock.h"
#include "Commands/CommandPreferences.h"
#include "History/HistoryService.h"
#include "Hotkeys/KeyPath.h"
#include "Notes/NotesSettings.h"
#include "Onboarding/PracticeBridge.h"
#include "Pill/Notices.h"
#include "Pipeline/DictationController.h"
#include "Recordings/KeptRecordings.h"
#include "Style/StyleProfile.h"
#include "Usage/UsageLedger.h"
#include "Usage/UsageModel.h"
#include "Words/Snippet.h"
#include "Words/WordList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using namespace Quillora;

constexpr int bytesPerSecond = 16000 * 2;
constexpr int chunkBytes = bytesPerSecond / 50; // 20 ms
const int dictationSeconds = qEnvironmentVariableIntValue("QUILLORA_BENCH_SECONDS") > 0
    ? qEnvironmentVariableIntValue("QUILLORA_BENCH_SECONDS")
    : 600;

class InstantTranscriber final : public TranscriptionService {
public:
    QCoro::Task<AsyncStream<TranscriptUpdate>> startSession() override
    {
        co_return AsyncStream<TranscriptUpdate>(
            m_stream); // a copy: the promise moves from what it is given
    }

    QCoro::Task<> send(QByteArray audio) override
    {
        m_bytes += audio.size();
        if (m_bytes - m_lastFinal >= 2 * bytesPerSecond) {
            m_lastFinal = m_bytes;
            m_stream.yield(TranscriptUpdate(u"segment "_s + QString::number(++m_segments)
                                                + u" with a handful of spoken words in it"_s,
                                            true));
        } else if (m_bytes - m_lastPartial >= bytesPerSecond / 5) {
            m_lastPartial = m_bytes;
            m_stream.yield(TranscriptUpdate(u"segment with a hand"_s, false));
        }
        co_return;
    }

    QCoro::Task<> endSession() override
    {
        m_stream.finish();
        co_return;
    }

private:
    AsyncStream<TranscriptUpdate> m_stream;
    qsizetype m_bytes = 0;
    qsizetype m_lastFinal = 0;
    qsizetype m_lastPartial = 0;
    int m_segments = 0;
};

class InstantPolisher final : public PolishService {
public:
    AsyncStream<QString> polish(const QString &transcript, const PolishContext &) override
    {
        AsyncStream<QString> stream;
        QString text = transcript;
        if (!text.isEmpty())
            text[0] = text[0].toUpper();
        stream.yield(text + u"."_s);
        stream.finish();
        return stream;
    }
};

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long maxResidentKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Argument 1: with the live polisher; 0: raw transcript only (the controller and the fold alone).
void BM_TenMinuteDictation(benchmark::State &state)
{
    const bool polishing = state.range(0) != 0;
    const QByteArray chunk(chunkBytes, '\x01');
    const PolishContext context {
        StyleProfile::clean(), SpokenLanguage(u"en-US"_s), std::nullopt, {}, {}, std::nullopt, false
    };
    qsizetype inserted = 0;
    int previews = 0;
    double cpu = 0;
    long audioSeconds = 0;

    for (auto _ : state) {
        DictationController controller(
            [](const SessionRequest &) { return std::make_shared<InstantTranscriber>(); },
            polishing ? std::optional(DictationController::PolisherFactory(
                [](const SessionRequest &) { return std::make_shared<InstantPolisher>(); }))
                      : std::nullopt);
        QObject::connect(&controller, &DictationController::insertionReady,
                         [&](const QString &text, InsertionQuality) { inserted = text.size(); });
        QObject::connect(&controller, &DictationController::previewChanged,
                         [&](const PolishPreview &) { ++previews; });

        const double before = cpuSeconds();
        SessionRequest request;
        request.context = context;
        controller.begin(std::move(request));
        for (int second = 0; second < dictationSeconds; ++second) {
            for (int i = 0; i < 50; ++i)
                controller.feed(chunk);
            QCoreApplication::processEvents();
        }
        controller.handle(DictationTrigger::endDictation);
        for (int round = 0; round < 10 && inserted == 0; ++round)
            QCoreApplication::processEvents();
        cpu += cpuSeconds() - before;
        audioSeconds += dictationSeconds;
        if (inserted == 0)
            state.SkipWithError("the dictation inserted nothing");
    }

    // The reference the table sets it beside: the dictation's own length, in the run's unit.
    state.counters["audio_ms"]
        = benchmark::Counter(1000.0 * double(audioSeconds) / double(state.iterations()));
    state.counters["cpu_ms_per_audio_s"] = benchmark::Counter(1000.0 * cpu / double(audioSeconds));
    state.counters["cpu_share_of_realtime_pct"]
        = benchmark::Counter(100.0 * cpu / double(audioSeconds));
    state.counters["inserted_chars"] = benchmark::Counter(double(inserted));
    state.counters["previews"] = benchmark::Counter(double(previews) / double(state.iterations()));
    state.counters["maxrss_kb"] = benchmark::Counter(double(maxResidentKilobytes()));
}
BENCHMARK(BM_TenMinuteDictation)->ArgName("polish")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A transcriber that holds its last settled segment until the session ends, and then answers at
// once: what the release waits for is the coordinator and the controller, not a peer.
class SaidTranscriber final : public TranscriptionService {
public:
    QCoro::Task<AsyncStream<TranscriptUpdate>> startSession() override
    {
        co_return AsyncStream<TranscriptUpdate>(m_stream);
    }
    QCoro::Task<> send(QByteArray) override { co_return; }
    QCoro::Task<> endSession() override
    {
        m_stream.finish();
        co_return;
    }
    void say(const QString &text) { m_stream.yield(TranscriptUpdate(text, true)); }

private:
    AsyncStream<TranscriptUpdate> m_stream;
};

// A text field that notes when a text reached it: the moment the words are the user's, before
// the history and the usage counts are written.
class TimedField final : public FocusedElement {
public:
    Availability availability() const override { return Availability::yes(); }
    Secure secureAnswer() override { return Secure::ordinary; }
    ActionResult insertAtCaret(const QString &) override
    {
        if (!arrivedAt)
            arrivedAt = std::chrono::steady_clock::now();
        return ActionResult::ok;
    }
    std::optional<std::chrono::steady_clock::time_point> arrivedAt;
};

// What a dictation reads and tells: the words and snippets held in memory, the stores of the run,
// every other setting as a first run has it.
class MemorySources final : public DictationSources {
public:
    MemorySources(WordList words, QList<Snippet> snippets, CommandPreferences &commands,
                  UsageModel &usage, HistoryService &history, NoticeBudgetStore &budgets,
                  PracticeBridge &practice)
        : m_words(std::move(words))
        , m_snippets(std::move(snippets))
        , m_commands(commands)
        , m_usage(usage)
        , m_history(history)
        , m_budgets(budgets)
        , m_practice(practice)
    {
    }

    WordList words() const override { return m_words; }
    QList<Snippet> snippets() const override { return m_snippets; }
    StyleSettings styleSettings() const override { return StyleSettings::defaults(); }
    NotesSettings notesSettings() const override { return NotesSettings::defaultSettings(); }
    const CommandSettings &commandSettings() const override { return m_commands.settings(); }
    bool hasAccount() const override { return true; }
    bool isInstallSane() const override { return true; }
    LanguageChoice language(const std::optional<QString> &) const override
    {
        return { SpokenLanguage::system(QLocale()), u"systemDefault"_s };
    }
    void recordLanguage(const SpokenLanguage &, const std::optional<QString> &) override { }
    SpeechAssetState prepareSpeechAsset(const SpokenLanguage &) override
    {
        return SpeechAssetState::installed;
    }
    std::optional<SpokenLanguage> outputLanguage() const override { return std::nullopt; }
    bool formatsStructure() const override { return false; }
    UsageModel &usage() override { return m_usage; }
    HistoryService &history() override { return m_history; }
    NoticeBudgetStore &noticeBudgets() override { return m_budgets; }
    PracticeBridge &practice() override { return m_practice; }

private:
    WordList m_words;
    QList<Snippet> m_snippets;
    CommandPreferences &m_commands;
    UsageModel &m_usage;
    HistoryService &m_history;
    NoticeBudgetStore &m_budgets;
    PracticeBridge &m_practice;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, std::size_t(share * double(values.size())));
    return values[index];
}

// From the key's release to the finished text reaching the insertion layer (the focused field),
// through the coordinator (command plan, snippets, corrections) with peers that answer at once.
// The controller alone, release to its insert signal, runs beside it for the ratio. The history
// and usage writes that follow the insertion are not part of it.
// Argument 1: through the coordinator; 0: the controller alone.
void BM_ReleaseToInsertion(benchmark::State &state)
{
    const bool throughCoordinator = state.range(0) != 0;
    QTemporaryDir folder;
    auto clock = std::make_shared<ManualClock>();
    FakePlatform fake;
    fake.workspace->setFrontBundleID(u"org.example.editor"_s);
    auto field = std::make_shared<TimedField>();
    WordStore words(folder.path(), clock);
    SnippetStore snippets(folder.path(), clock);
    CommandPreferences commands { CommandSettingsStore(folder.path()) };
    HistoryService history(std::nullopt);
    NoticeBudgetStore budgets(folder.path());
    std::shared_ptr<SaidTranscriber> transcriber;
    DictationStatus status;
    KeptRecordings kept(folder.path() + u"/Recordings"_s, clock);
    UsageModel usage(folder.path() + u'/' + UsageLedger::filename());
    PracticeBridge practice;
    // As the owning models hand them over: held in memory, not read from the files.
    MemorySources sources { words.load(), snippets.load(), commands, usage,
                            history,      budgets,         practice };
    KeyPath keyPath(clock, Environment());
    NotebookSlot notebook;
    Platform platform = fake.platform();
    platform.focusedElement = field;
    std::unique_ptr<Coordinator> coordinator;
    DictationController controller(
        [&](const SessionRequest &) {
            transcriber = std::make_shared<SaidTranscriber>();
            return transcriber;
        },
        DictationController::PolisherFactory(
            [](const SessionRequest &) { return std::make_shared<InstantPolisher>(); }));
    bool delivered = false;
    std::chrono::steady_clock::time_point deliveredAt;
    QObject::connect(&controller, &DictationController::insertionReady,
                     [&](const QString &, InsertionQuality) {
                         delivered = true;
                         deliveredAt = std::chrono::steady_clock::now();
                     });
    if (throughCoordinator) {
        coordinator = std::make_unique<Coordinator>(sources, controller, keyPath, platform, clock,
                                                    status, kept, notebook);
        coordinator->start();
    }

    std::vector<double> micros;
    for (auto _ : state) {
        field->arrivedAt.reset();
        delivered = false;
        if (coordinator)
            coordinator->beginDictation(false);
        else
            controller.begin(SessionRequest {});
        QCoreApplication::processEvents();
        transcriber->say(u"please send the quarterly numbers to the team by friday"_s);
        QCoreApplication::processEvents();

        const auto start = std::chrono::steady_clock::now();
        if (coordinator)
            coordinator->endDictation();
        else
            controller.handle(DictationTrigger::endDictation);
        auto arrived = [&] { return coordinator ? field->arrivedAt.has_value() : delivered; };
        for (int round = 0; round < 100 && !arrived(); ++round)
            QCoreApplication::processEvents();
        const auto end = coordinator && field->arrivedAt ? *field->arrivedAt : deliveredAt;
        const auto elapsed = end - start;
        if (!arrived()) {
            state.SkipWithError("nothing reached the insertion layer");
            break;
        }
        const double seconds = std::chrono::duration<double>(elapsed).count();
        micros.push_back(seconds * 1e6);
        state.SetIterationTime(seconds);
        clock->advance(5); // restores and pill timers of this round run out
        QCoreApplication::processEvents();
    }
    state.counters["median_us"] = benchmark::Counter(percentile(micros, 0.5));
    state.counters["p99_us"] = benchmark::Counter(percentile(micros, 0.99));
}
BENCHMARK(BM_ReleaseToInsertion)
    ->ArgName("coordinator")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    return {
        .application = Bench::Program::Application::events,
        .report = [] { std::printf("peak resident memory: %ld kB\n", maxResidentKilobytes()); },
    };
}
