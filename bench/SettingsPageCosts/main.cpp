// The languages page (21 languages, as with the service transcribing) and the history page, each
// made, laid out and drawn, beside a column of as many plain check boxes and labels (goal: under
// 100 ms each).
//
// "Delete everything…" on the history page at 100,000 rows, as a user runs it: the count and the
// oldest capture, the real alert, its "Delete everything" pressed, the clear and the line after
// it. The figure that matters is `longest_slice_ms`: the longest the interface thread spent on one
// event, whatever it sent on the way (goal: under 16 ms, one frame); drawing a window is counted
// apart as `longest_drawing_ms` (the alert is a new window). The reference does the
// same reads and the same deletes with raw SQLite on the interface thread, which is what the page
// would cost if it ran them there; its slice is its whole time.

#include "Base/Clock.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/fake/FakeDesktopSettings.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "Interface/PreferenceStore.h"
#include "Interface/Strings.h"
#include "Interface/ThemeStore.h"
#include "Notes/NotesPreferences.h"
#include "Language/LanguagesModel.h"
#include "app/Settings/Pages/HistorySettingsPage.h"
#include "app/Settings/Pages/LanguagesSettingsPage.h"
#include "support/AwaitTask.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

constexpr int rows = 100'000;

void fill(const QString &path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db,
                             "INSERT INTO dictation (id, text, raw_text, captured_at, "
                             "app_name, app_bundle_id, was_rescued) VALUES (?, ?, ?, ?, "
                             "'Mail', 'org.example.mail', 0)");
    for (int i = 0; i < rows; ++i) {
        const std::string text
            = "Send the draft of the budget review to the team, number " + std::to_string(i);
        insert.bind(1, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
        insert.bind(2, text);
        insert.bind(3, text);
        insert.bind(4, int64_t(1'700'000'000 + i * 60));
        insert.exec();
        insert.reset();
    }
    db.exec("INSERT INTO dictation_fts(dictation_fts) VALUES('rebuild')");
    transaction.commit();
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// The longest time the interface thread spent on one event (a click, a timer, a result coming
// back from the database's thread, a paint), the events it sent on the way included.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 spent = clock.nsecsElapsed();
        // Drawing a window is counted apart: it is what any new window costs, not the work.
        const bool drawing = event->type() == QEvent::Expose
            || event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint;
        qint64 &longest = drawing ? m_longestDrawing : m_longest;
        longest = std::max(longest, spent);
        --m_depth;
        return handled;
    }
    void resetLongest() { m_longest = m_longestDrawing = 0; }
    double longestMs() const { return double(m_longest) / 1e6; }
    double longestDrawingMs() const { return double(m_longestDrawing) / 1e6; }

private:
    int m_depth = 0;
    qint64 m_longest = 0;
    qint64 m_longestDrawing = 0;
};

TimedApplication *timed()
{
    return static_cast<TimedApplication *>(QCoreApplication::instance());
}

struct Setup {
    QTemporaryDir folder;
    QString path = folder.filePath(u"history.sqlite"_s);
    MemoryPreferenceStore preferences;
    ThemeStore themes { preferences };
    FakeDesktopSettings desktop;
    Appearance appearance { desktop, themes };
    NotesPreferences notes { NotesSettingsStore(folder.path()), folder.path() };
};

void pageDeleteEverything(benchmark::State &state)
{
    Setup setup;
    HistoryService history(setup.path);
    if (!Bench::await(history.store()))
        qFatal("The history could not be opened.");
    // The real alert, answered the moment it is up.
    HistorySettingsPage page(
        setup.notes, history,
        [](QWidget *parent, const QString &message, const QString &detail,
           std::function<void(bool)> answer) {
            HistorySettingsPage::confirmWithAlert(parent, message, detail, std::move(answer));
            QTimer::singleShot(0, parent, [parent] {
                for (auto *box : parent->findChildren<QMessageBox *>()) {
                    for (QAbstractButton *button : box->buttons()) {
                        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
                            button->click();
                    }
                }
            });
        });
    page.show();
    double longest = 0;
    double drawing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fill(setup.path);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QEventLoop loop;
        QObject::connect(&page, &HistorySettingsPage::clearFinished, &loop, &QEventLoop::quit);
        timed()->resetLongest();
        QTimer::singleShot(0, &page, [&page] { page.clearButton()->click(); });
        loop.exec();
        longest = std::max(longest, timed()->longestMs());
        drawing = std::max(drawing, timed()->longestDrawingMs());
    }
    state.counters["longest_slice_ms"] = longest;
    state.counters["longest_drawing_ms"] = drawing;
}
BENCHMARK(pageDeleteEverything)->Iterations(5)->Unit(benchmark::kMillisecond);

void referenceRawOnThisThread(benchmark::State &state)
{
    Setup setup;
    {
        HistoryStore store(setup.path);
        Bench::await(store.open());
    }
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fill(setup.path);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        SQLite::Database db(setup.path.toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Statement count(db, "SELECT COUNT(*) FROM dictation");
        count.executeStep();
        benchmark::DoNotOptimize(count.getColumn(0).getInt64());
        SQLite::Statement oldest(db, "SELECT MIN(captured_at) FROM dictation");
        oldest.executeStep();
        benchmark::DoNotOptimize(oldest.getColumn(0).getInt64());
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        db.exec("INSERT INTO dictation_fts (dictation_fts, rowid, text, raw_text, app_name)\n"
                "SELECT 'delete', rowid, text, raw_text, app_name FROM dictation WHERE 1 = 1");
        db.exec("DELETE FROM dictation WHERE 1 = 1");
        transaction.commit();
        longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["longest_slice_ms"] = longest;
}
BENCHMARK(referenceRawOnThisThread)->Iterations(5)->Unit(benchmark::kMillisecond);

void drawn(QWidget &widget)
{
    widget.resize(widget.sizeHint().expandedTo(QSize(640, 400)));
    if (widget.layout())
        widget.layout()->activate();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

// Every language it is asked about is heard at once, as with the service transcribing.
class HearsAll final : public SpeechModelSource {
public:
    bool hasRecognizer(const QString &) const override { return true; }
    bool supportsOnDevice(const QString &) const override { return true; }
    void requestDownload(const QString &) override { }
};

void languagesPage(benchmark::State &state)
{
    Setup setup;
    QStringList tags;
    for (const SpokenLanguage &language : SpokenLanguage::commonWritten())
        tags << language.identifier();
    auto heard = std::make_shared<HearsAll>();
    LanguagesModelEnvironment environment;
    environment.directory = setup.folder.path();
    environment.system = SpokenLanguage(u"en-US"_s);
    environment.speech = heard;
    environment.supportedTags = [tags] { return tags; };
    environment.clock = Clock::system();
    LanguagesModel model(std::move(environment));
    while (model.isChecking())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (auto _ : state) {
        LanguagesSettingsPage page(model, SpokenLanguage(u"en-US"_s));
        drawn(page);
    }
}
BENCHMARK(languagesPage)->Unit(benchmark::kMillisecond);

void historyPage(benchmark::State &state)
{
    Setup setup;
    HistoryService history(setup.path);
    for (auto _ : state) {
        HistorySettingsPage page(setup.notes, history);
        drawn(page);
    }
}
BENCHMARK(historyPage)->Unit(benchmark::kMillisecond);

void referencePlainColumn(benchmark::State &state)
{
    for (auto _ : state) {
        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        for (int i = 0; i < 21; ++i) {
            auto *row = new QHBoxLayout;
            row->addWidget(new QCheckBox);
            row->addWidget(new QLabel(u"English (United States)"_s));
            row->addWidget(new QLabel(u"English (United States)"_s));
            layout->addLayout(row);
        }
        drawn(column);
    }
}
BENCHMARK(referencePlainColumn)->Unit(benchmark::kMillisecond);

} // namespace

Quillora::Bench::Program Quillora::Bench::program()
{
    return {
        .application = Bench::Program::Application::widgets,
        .makeApplication = [](int &argc, char **argv) -> std::unique_ptr<QCoreApplication> {
            return std::make_unique<TimedApplication>(argc, argv);
        },
        .setUp = [] { Look::setAnimationsEnabled(false); },
    };
}
