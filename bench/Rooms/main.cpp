// Opening a room as the window does (made by the registry, laid out at the window's content size
// and painted once): the home room with half a year of usage read from its file, the history room
// at 100,000 dictations (until its first page is shown), the dictionary and snippets rooms at
// 5,000 rows each, the notes room on 1,000 notes (until its first page of 200 is listed) and the
// style room, each beside a plain room taking the same path; and a hover repaint of the activity
// map as the pointer crosses to the next square, beside painting the same 182 squares with
// nothing else. Goals: a room opens in under 100 ms, a hover repaint under 2 ms. A room's first
// opening in the process is its first entry in a window and is reported apart (`first_…_ms`):
// none of its stretches on the window's thread, after its frame included, may reach 16 ms.
//
// The return to the history room at 100,000 dictations in a shown window, from its activation
// until it has settled (as the window runs it once the fade between rooms is over), reports the
// longest single pass of the event loop, beside a plain room returned to the same way.

#include "Base/Clock.h"
#include "Base/Json.h"
#include "app/History/HistoryRoom.h"
#include "History/HistoryRoomModel.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "Interface/PreferenceStore.h"
#include "Interface/ThemeStore.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Heatmap.h"
#include "app/Kit/fake/FakeDesktopSettings.h"
#include "Notebook/NotebookModel.h"
#include "app/Notebook/NotebookRoom.h"
#include "Notes/NoteDiskFileSystem.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Registry/RoomRegistry.h"
#include "app/Shell/AppModels.h"
#include "support/SeededModels.h"
#include "app/Shell/DictationKeyLabel.h"
#include "app/Shell/RoomView.h"
#include "support/PlainRoom.h"
#include "support/RoomOwners.h"
#include "support/RunTask.h"
#include "app/Shell/WindowModels.h"
#include "StyleRoom/StyleModel.h"
#include "StyleRoom/StylePreviewEngine.h"
#include "Usage/UsageHeatmap.h"
#include "Usage/UsageLedger.h"
#include "Usage/UsageModel.h"
#include "app/Words/DictionaryRoom.h"
#include "app/Words/WordsList.h"
#include "Service/InMemoryTokenStore.h"
#include "Service/QuilloraSession.h"
#include "support/FakeHttpServer.h"
#include "Words/VocabularyExchange.h"
#include "Words/VocabularySync.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFuture>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QUuid>
#include <QtNetwork/QNetworkAccessManager>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtCore/QStringListModel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListView>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <chrono>
#include <ctime>

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>
#include <random>
#include <string>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

const QSize content(880, 640);
constexpr int historyRows = 100'000;
constexpr int wordRows = 5'000;
constexpr int noteFiles = 1'000;

QString syllables(std::mt19937 &random, int count)
{
    static const char *const parts[] = { "ka", "lo",  "mi",  "ter", "san", "vo",  "ri",
                                         "pe", "dun", "ash", "el",  "qui", "bor", "na" };
    std::uniform_int_distribution<int> pick(0, int(std::size(parts)) - 1);
    QString word;
    for (int i = 0; i < count; ++i)
        word += QLatin1String(parts[pick(random)]);
    return word;
}

// A word of its own for `n`: its digits in base 14, one syllable each.
QString wordFor(int n)
{
    static const char *const parts[] = { "ka", "lo",  "mi",  "ter", "san", "vo",  "ri",
                                         "pe", "dun", "ash", "el",  "qui", "bor", "na" };
    QString word;
    do {
        word += QLatin1String(parts[n % 14]);
        n /= 14;
    } while (n > 0);
    return word;
}

// A history of `historyRows` dictations a minute apart, filled in one transaction: building the
// file is not what is measured.
void fillHistory(const QString &path)
{
    HistoryService opener(path);
    if (!QCoro::waitFor(opener.store()))
        qFatal("The history could not be made.");
    std::mt19937 random(7);
    SQLite::Database fill(path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Transaction transaction(fill);
    SQLite::Statement insert(fill,
                             "INSERT INTO dictation (id, text, raw_text, captured_at, "
                             "app_name, app_bundle_id, was_rescued) VALUES (?, ?, ?, ?, "
                             "?, ?, 0)");
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < historyRows; ++i) {
        QStringList words;
        for (int w = 0; w < 8 + i % 30; ++w)
            words.append(syllables(random, 1 + w % 3));
        const std::string text = words.join(u' ').toStdString();
        insert.bind(1, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
        insert.bind(2, text);
        insert.bind(3, text);
        insert.bind(4, int64_t(now - qint64(i) * 60));
        insert.bind(5, i % 3 == 0 ? "Mail" : "Chat");
        insert.bind(6, i % 3 == 0 ? "org.example.Mail" : "org.example.Chat");
        insert.exec();
        insert.reset();
    }
    fill.exec("INSERT INTO dictation_fts(dictation_fts) VALUES('rebuild')");
    transaction.commit();
    fill.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// `wordRows` words and snippets, adopted as a sync would hand them over; every trigger is its
// own, so no two snippets conflict.
void fillWords(WordsModel &words)
{
    std::mt19937 random(11);
    const QDateTime added = QDateTime::currentDateTimeUtc();
    WordList list;
    QList<Snippet> snippets;
    for (int i = 0; i < wordRows; ++i) {
        VocabularyEntry entry;
        entry.id = QUuid::createUuid();
        entry.phrase = syllables(random, 2) + u' ' + syllables(random, 3);
        entry.addedAt = entry.updatedAt = added.addSecs(-i);
        list.vocabulary.append(entry);
        Snippet snippet;
        snippet.id = QUuid::createUuid();
        snippet.trigger = u"my "_s + wordFor(i);
        snippet.expansion = u"Expansion number %1, long enough to look like an address."_s.arg(i);
        snippet.addedAt = snippet.updatedAt = added.addSecs(-i);
        snippets.append(snippet);
    }
    words.adopt(list, snippets);
}

// The models a window's rooms are made from, with half a year of usage in the data folder.
struct Setting {
    Setting()
    {
        probe = std::shared_ptr<FakeReadinessProbe>(FakeReadinessProbe::allGranted());
        readiness = std::make_unique<ReadinessStore>(probe, OnboardingProgressFile(folder.path()),
                                                     true, Clock::system());
        QCoro::waitFor(readiness->refreshAll());
        key.setText(QStringLiteral("F5"));
        const QDateTime now = QDateTime::currentDateTime();
        for (int day = 0; day < 182; day += 1 + day % 3)
            usage.record(100 + (day * 37) % 900, 60 + day, now.addDays(-day));
        fillHistory(historyPath);
        fillWords(words);
        // A notes folder of 1,000 notes, of which the room loads its first page of 200.
        const QString notesFolder = folder.filePath(QStringLiteral("Notes"));
        QDir().mkpath(notesFolder);
        for (int i = 0; i < noteFiles; ++i) {
            QFile note(notesFolder + u"/note-%1.md"_s.arg(i, 4, 10, QLatin1Char('0')));
            if (note.open(QIODevice::WriteOnly))
                note.write(u"# Note %1\nA few lines about the budget and the plan, %2.\n"_s.arg(i)
                               .arg(syllables(random, 6))
                               .toUtf8());
        }
        notes.setRoot(notesFolder);
        // The index is brought up to date once here, as it is after the first run of a user's
        // notebook: opening the room is measured, not indexing the folder.
        NotebookEnvironment environment;
        environment.root = notesFolder;
        environment.fileSystem = std::make_shared<NoteDiskFileSystem>();
        environment.indexPath = folder.filePath(QStringLiteral("notes.sqlite"));
        environment.clock = Clock::system();
        NotebookModel primer(environment);
        primer.load();
        while (!primer.isIdle() || primer.groups().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Tests::SeededModels::Owners owners = seeded.owners();
        owners.readiness = readiness.get();
        owners.dictationKey = &key;
        owners.history = &history;
        owners.usage = &usage;
        owners.words = &words;
        owners.wordsRoute = &route;
        owners.style = &style;
        owners.stylePreviews = &previews;
        owners.notes = &notes;
        app.emplace(seeded.models(owners));
        app->dataFolder = folder.path();
    }

    QTemporaryDir folder;
    UsageModel usage { folder.path() + u'/' + UsageLedger::filename() };
    FakeDesktopSettings desktop;
    MemoryPreferenceStore preferences;
    ThemeStore themes { preferences };
    Appearance appearance { desktop, themes };
    std::shared_ptr<FakeReadinessProbe> probe;
    std::unique_ptr<ReadinessStore> readiness;
    DictationKeyLabel key;
    QString historyPath = folder.filePath(QStringLiteral("history.sqlite"));
    HistoryService history { historyPath };
    WordsModel words { folder.filePath(QStringLiteral("Quillora")), Clock::system() };
    WordsRoute route { words };
    QNetworkAccessManager network;
    const InstalledAppTable nothingInstalled;
    StyleModel style { StyleModel::Dependencies {
        StyleSettingsStore(folder.path()), &history, nothingInstalled,
        [] { return QList<SpokenLanguage>(); }, QStringLiteral("en"),
        QStringLiteral("dev.brackwater.quillora") } };
    // No model server answers here: the style room shows its previews' outage, as it would
    // without a local model.
    StylePreviewEngine previews { StylePreviewEngine::Configuration {
        Environment(), &network, QUrl(QStringLiteral("http://127.0.0.1:1")), Clock::system(),
        folder.filePath(QStringLiteral("previews")) } };
    std::mt19937 random { 7 };
    NotesPreferences notes { NotesSettingsStore(folder.filePath(QStringLiteral("settings"))),
                             folder.path() };
    // The rest of the application's models; the window's rooms are made from `app`.
    Tests::SeededModels seeded { Tests::SeededModels::State::empty };
    std::optional<AppModels> app;
};

Setting &setting()
{
    // One setting for the program: filling 100,000 dictations is not what is measured.
    static Setting instance;
    return instance;
}

// The thread's own processor time in milliseconds: a busy machine preempting the thread does not
// count as the window being held.
double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The first opening of a room in the process is its first entry in a window: what the process
// does once (reading icons, styles, fonts) is paid there. Its stretches, kept apart by room: the
// making and activation, the longest pass of the event loop until the rows are there, the layout
// with the frame, and the longest pass of the event loop after the frame until the room has
// nothing left to do (what it shows first and fills after).
struct FirstEntry {
    double make = 0;
    double pass = 0;
    double frame = 0;
    double after = 0;
};

std::map<std::string, FirstEntry> &firstEntries()
{
    static std::map<std::string, FirstEntry> entries;
    return entries;
}

// Makes the room, activates it (where it loads), lays it out and paints its first frame.
// Beside the time, the window thread's own processor time from the room's making to its first
// frame (`main_cpu_ms`, per opening; its end, taking the room and its models down, is not
// counted), and the longest of its stretches (`main_max_ms`): the making and activation, each
// pass of the event loop while the room's rows come, and the layout with the frame. The room's
// first opening in the process (`first_…_ms`, see FirstEntry) is reported apart: later openings
// find the process warm.
void open(benchmark::State &state,
          const std::function<RoomView *(Setting &, WindowModels &, QWidget *)> &make)
{
    Setting &setting = ::setting();
    QImage frame(content, QImage::Format_ARGB32_Premultiplied);
    double cpu = 0;
    double longest = 0;
    int opened = 0;
    std::string label;
    for (auto _ : state) {
        DesktopDialogs dialogs;
        WindowModels window(setting.preferences, dialogs);
        QWidget page;
        page.resize(content);
        double spent = 0;
        const auto stretch = [&](auto &&work) {
            const double start = threadMilliseconds();
            work();
            spent = threadMilliseconds() - start;
            cpu += spent;
            longest = std::max(longest, spent);
        };
        RoomView *room = nullptr;
        stretch([&] {
            room = make(setting, window, &page);
            room->resize(content);
            room->activate();
        });
        label = room->metaObject()->className();
        const bool first = !firstEntries().contains(label);
        FirstEntry entry;
        entry.make = spent;
        // The history room has opened when its first page is there.
        if (auto *history = qobject_cast<HistoryRoom *>(room)) {
            while (!history->model().isIdle() || history->model().sections().isEmpty()) {
                stretch([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
                entry.pass = std::max(entry.pass, spent);
            }
        }
        // The notes room has opened when its first page of notes is listed.
        if (auto *notes = qobject_cast<NotebookRoom *>(room)) {
            while (!notes->model().isIdle() || notes->model().groups().isEmpty()) {
                stretch([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
                entry.pass = std::max(entry.pass, spent);
            }
        }
        stretch([&] {
            room->ensurePolished();
            if (room->layout())
                room->layout()->activate();
            room->render(&frame);
        });
        entry.frame = spent;
        ++opened;
        benchmark::DoNotOptimize(frame.constBits());
        if (first) {
            // Outside the figures above: what the room left for after its frame comes due, one
            // pass at a time, until twenty passes a millisecond apart find nothing to do.
            state.PauseTiming();
            for (int quiet = 0; quiet < 20; ++quiet) {
                QThread::msleep(1);
                const double start = threadMilliseconds();
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                const double pass = threadMilliseconds() - start;
                entry.after = std::max(entry.after, pass);
                if (pass > 0.2)
                    quiet = 0;
            }
            firstEntries()[label] = entry;
            state.ResumeTiming();
        }
    }
    state.counters["main_cpu_ms"] = opened ? cpu / opened : 0;
    state.counters["main_max_ms"] = longest;
    if (const auto found = firstEntries().find(label); found != firstEntries().end()) {
        state.counters["first_make_ms"] = found->second.make;
        state.counters["first_pass_ms"] = found->second.pass;
        state.counters["first_frame_ms"] = found->second.frame;
        state.counters["first_after_ms"] = found->second.after;
    }
}

void openRoom(benchmark::State &state)
{
    const Room room = Room(state.range(0));
    open(state, [room](Setting &setting, WindowModels &window, QWidget *parent) {
        return RoomRegistry::makeRoom(room, *setting.app, window, parent);
    });
    state.SetLabel(Rooms::rawValue(room).toStdString());
}
BENCHMARK(openRoom)
    ->Arg(int(Room::home))
    ->Arg(int(Room::history))
    ->Arg(int(Room::notes))
    ->Arg(int(Room::dictionary))
    ->Arg(int(Room::snippets))
    ->Arg(int(Room::style))
    ->Unit(benchmark::kMillisecond);

// The reference: a plain room through the same path.
void openPlainRoom(benchmark::State &state)
{
    open(state, [](Setting &, WindowModels &, QWidget *parent) {
        return new Bench::PlainRoom(Room::home, parent);
    });
}
BENCHMARK(openPlainRoom)->Unit(benchmark::kMillisecond);

// A return to a room made before, in a shown window, as the window runs it once its fade is
// over: the room is activated (where it asks for its rows again) and the event loop runs, one
// pass at a time, until the room has settled and a few more passes find nothing left to do.
// Reports `main_max_ms`, the longest single pass: the longest the window is held at once.
void afterFade(benchmark::State &state,
               const std::function<RoomView *(Setting &, WindowModels &, QWidget *)> &make)
{
    Setting &setting = ::setting();
    DesktopDialogs dialogs;
    WindowModels window(setting.preferences, dialogs);
    QWidget page;
    page.resize(content);
    RoomView *room = make(setting, window, &page);
    room->resize(content);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page))
        state.SkipWithError("the window was never exposed");
    auto *history = qobject_cast<HistoryRoom *>(room);
    const auto settled = [history] {
        return !history || (history->model().isIdle() && !history->model().sections().isEmpty());
    };
    double longest = 0;
    const auto pass = [&longest] {
        const double start = threadMilliseconds();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, threadMilliseconds() - start);
    };
    const auto settle = [&] {
        while (!settled())
            pass();
        // Timers the room set off (a delayed layout, a page asked for by the list) come due.
        for (int quiet = 0; quiet < 20; ++quiet) {
            QThread::msleep(1);
            pass();
            if (!settled())
                quiet = 0;
        }
    };
    // The first visit: made, shown and loaded before anything is measured.
    room->activate();
    settle();
    longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        room->deactivate();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const double start = threadMilliseconds();
        room->activate();
        longest = std::max(longest, threadMilliseconds() - start);
        settle();
    }
    state.counters["main_max_ms"] = longest;
}

// The history room at 100,000 dictations.
void historyAfterFade(benchmark::State &state)
{
    afterFade(state, [](Setting &setting, WindowModels &window, QWidget *parent) {
        return RoomRegistry::makeRoom(Room::history, *setting.app, window, parent);
    });
}
BENCHMARK(historyAfterFade)->Unit(benchmark::kMillisecond);

// The reference: a plain room taking the same path.
void plainRoomAfterFade(benchmark::State &state)
{
    afterFade(state, [](Setting &, WindowModels &, QWidget *parent) {
        return new Bench::PlainRoom(Room::home, parent);
    });
}
BENCHMARK(plainRoomAfterFade)->Unit(benchmark::kMillisecond);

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
    setting();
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
    setting();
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

// A word added to a dictionary of 10,000 as the user adds one, in a shown window with the
// focus: "Add a word" opens the new row and its field takes the focus, the word is typed key by
// key into it, Return commits it and the list takes the focus back, and the room paints. Each
// keystroke is the user's too: the field's every change reaches the room. Beside inserting a row
// into a plain list view over 10,000 strings and painting that. Goal: well under a frame's worth
// beyond the reference.
constexpr int bigDictionary = 10'000;

// The service in a process of its own: the tests' server on a thread of its own, answering every
// sync with the account's whole vocabulary as it stood when the benchmark began. The application's
// own exchange talks to it through the signed-in session, so everything the window's thread does
// for a sync (the request, the reply's bytes as they arrive, reading them) is measured.
class ServiceOnItsOwnThread final : public QThread {
public:
    explicit ServiceOnItsOwnThread(QByteArray answer)
        : m_answer(std::move(answer))
    {
        start();
        m_ready.acquire();
    }
    ~ServiceOnItsOwnThread() override
    {
        quit();
        wait();
    }
    QUrl baseURL() const { return m_baseURL; }

protected:
    void run() override
    {
        Tests::FakeHttpServer server;
        server.enqueue("POST", u"/v1/me/vocabulary/sync"_s,
                       Tests::ScriptedReply::json(200, m_answer));
        m_baseURL = server.baseURL();
        m_ready.release();
        exec();
    }

private:
    QByteArray m_answer;
    QUrl m_baseURL;
    QSemaphore m_ready;
};

// A dictionary of `bigDictionary` words of two each, the newest added at `added`, a second apart.
WordList bigWordList(const QDateTime &added)
{
    WordList list;
    for (int i = 0; i < bigDictionary; ++i) {
        VocabularyEntry entry;
        entry.id = QUuid::createUuid();
        entry.phrase = wordFor(i) + u' ' + wordFor(i * 7 + 3);
        entry.addedAt = entry.updatedAt = added.addSecs(-i);
        list.vocabulary.append(entry);
    }
    return list;
}

// A words model over a folder of its own holding `bigDictionary` words, as a sync handed them over.
struct BigDictionary {
    QTemporaryDir folder;
    WordsModel words { folder.filePath(QStringLiteral("Quillora")), Clock::system() };
    const QDateTime added = QDateTime::currentDateTimeUtc();
    WordList list = bigWordList(added);
    BigDictionary() { words.adopt(list, {}); }
};

void dictionaryAdd(benchmark::State &state)
{
    BigDictionary big;
    WordsModel &words = big.words;
    WordList &list = big.list;
    // As the application makes the model: an edit's file is written on the model's worker.
    words.setWritesInBackground(true);
    VocabularyWire whole;
    for (const VocabularyEntry &entry : list.vocabulary)
        whole.hints.append(VocabularyCodec::wire(entry));
    const ServiceOnItsOwnThread service(Json::serializeCompact(whole.toJson()));
    QNetworkAccessManager network;
    auto tokens = std::make_shared<Tests::InMemoryTokenStore>(
        QuilloraTokens { u"access"_s, u"refresh"_s, QDateTime::currentDateTimeUtc().addDays(1) });
    QuilloraSession session(service.baseURL(), tokens, u"Bench"_s, &network, Clock::system());
    // The sync an edit sets off once its pause is over, as in the application: its clock is
    // moved by hand, so the pause ends right after Return.
    auto syncClock = std::make_shared<ManualClock>();
    VocabularySyncService sync(&words, std::make_shared<QuilloraVocabularyExchange>(&session),
                               big.folder.filePath(QStringLiteral("Quillora")), syncClock);
    int merges = 0;
    QObject::connect(&sync, &VocabularySyncService::mergeStarted, &sync, [&merges] { ++merges; });
    // The account already holds the dictionary: the first sync makes that the baseline.
    Tests::runTask(sync.syncNow());
    if (merges != 1)
        state.SkipWithError("the first sync did not reach the service");
    WordsRoute route(words);
    Tests::UnaskedReadiness readiness;
    QWidget page;
    page.resize(content);
    auto *room = new DictionaryRoom(words, route, readiness, &page);
    room->resize(content);
    page.show();
    QApplication::setActiveWindow(&page);
    if (!QTest::qWaitForWindowActive(&page))
        state.SkipWithError("the window never became active");
    room->activate();
    QApplication::processEvents();
    int n = 0;
    // The longest the window is held at once: one key with what it set off, up to its frame.
    // Beside it the main thread's own processor time, which a busy machine does not stretch: a
    // typed key and Return on average, the sync's turns in all for each added word, and a key
    // moving through the list while the sync runs beside the same key once it is over.
    double longest = 0;
    double keysCpu = 0;
    double returnsCpu = 0;
    double syncCpu = 0;
    double syncKeysCpu = 0;
    double restKeysCpu = 0;
    int keys = 0;
    int returns = 0;
    int syncKeys = 0;
    int restKeys = 0;
    WordsList *rows = room->list();
    // Down and Up in turn, so the current row stays near the top.
    const auto roomKey
        = [rows](int n) { QTest::keyClick(rows, n % 2 == 0 ? Qt::Key_Down : Qt::Key_Up); };
    const auto step = [&](auto &&work, double *cpu = nullptr) {
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = threadMilliseconds();
        work();
        QApplication::processEvents();
        page.repaint();
        longest = std::max(
            longest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (cpu)
            *cpu += threadMilliseconds() - startCpu;
    };
    for (auto _ : state) {
        step([&] { room->model().beginNewWord(); });
        QWidget *field = QApplication::focusWidget();
        if (!field) {
            state.SkipWithError("no field took the focus");
            break;
        }
        const QString typed = QStringLiteral("added ") + wordFor(n++);
        for (const QChar c : typed) {
            step([&] { QTest::keyClick(field, c.toLatin1()); }, &keysCpu);
            ++keys;
        }
        step([&] { QTest::keyClick(field, Qt::Key_Return); }, &returnsCpu);
        ++returns;
        // The edit's pause is over as soon as it begins (its file is written first, on the
        // model's worker) and its sync runs: each turn of the event loop is one stretch the
        // window is held, until the account's answer is merged and written.
        const int merged = merges;
        for (int turns = 0; merges == merged || sync.isSyncing(); ++turns) {
            if (turns == 60'000) {
                state.SkipWithError("the sync never came back");
                break;
            }
            QThread::msleep(1);
            step([&] { syncClock->advance(WordsModel::syncDelay); }, &syncCpu);
            if (sync.isSyncing() && rows->hasFocus()) {
                step([&] { roomKey(syncKeys); }, &syncKeysCpu);
                ++syncKeys;
            }
        }
        for (int k = 0; k < 4 && rows->hasFocus(); ++k) {
            step([&] { roomKey(restKeys); }, &restKeysCpu);
            ++restKeys;
        }
    }
    if (syncKeys == 0 || restKeys == 0)
        state.SkipWithError("no room key reached the list");
    state.counters["main_max_ms"] = longest;
    state.counters["key_cpu_ms"] = keys ? keysCpu / keys : 0;
    state.counters["return_cpu_ms"] = returns ? returnsCpu / returns : 0;
    state.counters["sync_cpu_ms"] = returns ? syncCpu / returns : 0;
    state.counters["room_key_sync_cpu_ms"] = syncKeys ? syncKeysCpu / syncKeys : 0;
    state.counters["room_key_rest_cpu_ms"] = restKeys ? restKeysCpu / restKeys : 0;
}
BENCHMARK(dictionaryAdd)->Unit(benchmark::kMillisecond);

// What the window pays when a sync's merge lands at 10,000 words with the dictionary on screen:
// the merged rows (one word renamed on another machine) are compared with the stored ones on a
// worker, as in the application, and the window puts the changed rows in place and paints. The
// time is the window thread's own processor time from the merge handed over until the room is
// painted; the file is written on the model's worker. The reference adds a row to a stock list
// of as many.
void dictionaryMerge(benchmark::State &state)
{
    BigDictionary big;
    WordsModel &words = big.words;
    WordList &list = big.list;
    words.setWritesInBackground(true);
    WordsRoute route(words);
    Tests::UnaskedReadiness readiness;
    QWidget page;
    page.resize(content);
    auto *room = new DictionaryRoom(words, route, readiness, &page);
    room->resize(content);
    page.show();
    room->activate();
    QApplication::processEvents();
    QImage frame(content, QImage::Format_ARGB32_Premultiplied);
    int merges = 0;
    QObject::connect(&words, &WordsModel::storedListMerged, &words, [&merges] { ++merges; });
    int n = 0;
    double longest = 0;
    for (auto _ : state) {
        list.vocabulary[bigDictionary / 2].phrase = u"renamed "_s + wordFor(n++);
        list.vocabulary[bigDictionary / 2].updatedAt = big.added.addSecs(n);
        const int merged = merges;
        double cpu = 0;
        const auto pass = [&](auto &&work) {
            const double start = threadMilliseconds();
            work();
            const double spent = threadMilliseconds() - start;
            cpu += spent;
            longest = std::max(longest, spent);
        };
        pass([&] { words.adopt(list, {}); });
        while (merges == merged)
            pass([] { QApplication::processEvents(QEventLoop::WaitForMoreEvents); });
        pass([&] {
            QApplication::processEvents();
            room->render(&frame);
        });
        benchmark::DoNotOptimize(frame.constBits());
        state.SetIterationTime(cpu / 1e3);
    }
    words.flushWrites();
    state.counters["main_max_ms"] = longest;
}
BENCHMARK(dictionaryMerge)->UseManualTime()->Unit(benchmark::kMillisecond);

// The time is the thread's own processor time, as the dictionary's merge reports the window
// thread's: a busy machine stretches neither.
void plainListAdd(benchmark::State &state)
{
    QStringList strings;
    for (int i = 0; i < bigDictionary; ++i)
        strings.append(wordFor(i) + u' ' + wordFor(i * 7 + 3));
    QStringListModel model(strings);
    QListView view;
    view.setModel(&model);
    view.setUniformItemSizes(true);
    view.resize(content);
    QImage frame(content, QImage::Format_ARGB32_Premultiplied);
    view.render(&frame);
    int n = 0;
    for (auto _ : state) {
        const double start = threadMilliseconds();
        model.insertRows(0, 1);
        model.setData(model.index(0), QString(u"added "_s + wordFor(n++)));
        QCoreApplication::processEvents();
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
        state.SetIterationTime((threadMilliseconds() - start) / 1e3);
    }
}
BENCHMARK(plainListAdd)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    return {
        .application = Bench::Program::Application::widgets,
    };
}
