#pragma once

#include "app/Engines/Coordinator/Coordinator.h"
#include "Recordings/KeptRecordings.h"
#include "app/Engines/Insertion/TextInserter.h"
#include "fake/FakePlatform.h"
#include "support/ManualTime.h"
#include "support/RunTask.h"
#include "support/ScriptedTranscriber.h"

#include "Base/AsyncStream.h"
#include "Base/Clock.h"
#include "Base/Error.h"
#include "Commands/CommandPreferences.h"
#include "Hotkeys/KeyPath.h"
#include "Notes/NotesSettings.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "Pill/Notices.h"
#include "Pipeline/DictationController.h"
#include "Usage/UsageModel.h"
#include "Words/Snippet.h"
#include "Words/WordList.h"
#include "Words/WordsModel.h"

#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>

#include "Onboarding/PracticeBridge.h"

#include <gtest/gtest.h>

#include <deque>
#include <exception>
#include <memory>

namespace Quillora::Tests {

// How the polisher answers one transcript: a text after a delay on the clock, or an error.
struct PolishReply {
    QString text;
    double delay = 0;
    std::exception_ptr error {};
};

class ScriptedPolisher final : public PolishService {
public:
    explicit ScriptedPolisher(std::shared_ptr<ManualClock> clock)
        : m_clock(std::move(clock))
    {
    }
    QHash<QString, PolishReply> replies;

    AsyncStream<QString> polish(const QString &transcript, const PolishContext &) override
    {
        const PolishReply reply = replies.value(transcript, PolishReply { transcript });
        AsyncStream<QString> stream;
        auto deliver = [stream, reply] {
            if (reply.error) {
                stream.finish(reply.error);
                return;
            }
            stream.yield(reply.text);
            stream.finish();
        };
        if (reply.delay > 0)
            m_clock->schedule(reply.delay, nullptr, deliver);
        else
            deliver();
        return stream;
    }

private:
    std::shared_ptr<ManualClock> m_clock;
};

class CoordinatorFixture;

// What the coordinator reads and tells, from the fixture's fakes: the words model, the signed-in
// flag, the stores in the temporary folder; every other setting as a first run has it.
class FixtureSources final : public DictationSources {
public:
    explicit FixtureSources(CoordinatorFixture &fixture)
        : m_fixture(fixture)
    {
    }

    WordList words() const override;
    QList<Snippet> snippets() const override;
    StyleSettings styleSettings() const override { return StyleSettings::defaults(); }
    NotesSettings notesSettings() const override;
    const CommandSettings &commandSettings() const override;
    bool hasAccount() const override;
    bool isInstallSane() const override { return true; }
    LanguageChoice language(const std::optional<QString> &bundleID) const override;
    void recordLanguage(const SpokenLanguage &, const std::optional<QString> &) override { }
    SpeechAssetState prepareSpeechAsset(const SpokenLanguage &) override
    {
        return SpeechAssetState::installed;
    }
    std::optional<SpokenLanguage> outputLanguage() const override { return std::nullopt; }
    bool formatsStructure() const override { return false; }
    UsageModel &usage() override;
    HistoryService &history() override;
    NoticeBudgetStore &noticeBudgets() override;
    PracticeBridge &practice() override;

private:
    CoordinatorFixture &m_fixture;
};

// The coordinator with the real dictation controller, a spoken transcriber, a scripted polisher,
// the fake platform, stores in a temporary folder and an in-memory history. The front
// application is an editor whose field takes text.
class CoordinatorFixture : public testing::Test {
public:
    static inline const QString editorID = QStringLiteral("org.example.editor");

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Open before the first dictation, so each write is queued the moment it is made.
        ASSERT_NE(runTask(history.store()), nullptr);
        setFront(editorID, QStringLiteral("Editor"));
        controller = std::make_unique<DictationController>(
            transcribers.factory(),
            DictationController::PolisherFactory(
                [this](const SessionRequest &request) -> std::shared_ptr<PolishService> {
                    polisherRequests.push_back(request);
                    if (servicePolisher)
                        return servicePolisher;
                    return polisher;
                }));

        coordinator = std::make_unique<Coordinator>(sources, *controller, keyPath, fake.platform(),
                                                    clock, status, kept, notebook);
        QObject::connect(coordinator.get(), &Coordinator::noticeWanted, coordinator.get(),
                         [this](const QString &text) { notices.append(text); });
        QObject::connect(coordinator.get(), &Coordinator::pillRestWanted, coordinator.get(),
                         [this] { ++pillHides; });
        QObject::connect(&status, &DictationStatus::stateChanged, coordinator.get(),
                         [this](const DictationState &state) { pillStates.append(state); });
        coordinator->start();
    }

    void TearDown() override
    {
        coordinator.reset();
        controller.reset();
        settle();
    }

    void setFront(const QString &bundleID, const QString &name)
    {
        FrontApplication front;
        front.bundleID = bundleID;
        front.name = name;
        front.windowClass = name.toLower();
        fake.workspace->setFrontApplication(front);
    }

    void settle() { settleClock(*clock); }
    void advance(double seconds) { advanceClock(*clock, seconds); }

    // Holds the key, says `words` in one settled segment, and lets go.
    void dictate(const QString &words)
    {
        coordinator->beginDictation(false);
        settle();
        ASSERT_FALSE(transcribers.empty());
        transcribers.last().say(words);
        settle();
        coordinator->endDictation();
        settle();
    }

    // The history's writes run on its own thread, in order: a read queued now sees every row the
    // delivered dictations wrote.
    QList<Dictation> historyRows() { return runTask(historyStore().recent(50)).rows; }
    HistoryStore &historyStore()
    {
        HistoryStore *store = runTask(history.store());
        EXPECT_NE(store, nullptr);
        return *store;
    }
    QString clipboard() const { return fake.pasteboard->plainText(); }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakePlatform fake;
    WordsModel words { folder.path(), clock };
    CommandPreferences commands { CommandSettingsStore(folder.path()) };
    HistoryService history { std::nullopt };
    // The history the coordinator writes to, when not the in-memory one above.
    HistoryService *historyInUse = nullptr;
    NoticeBudgetStore budgets { folder.path() };
    KeptRecordings kept { folder.path() + QStringLiteral("/Recordings"), clock };
    UsageModel usage { folder.path() + QStringLiteral("/usage.json") };
    std::shared_ptr<ScriptedPolisher> polisher = std::make_shared<ScriptedPolisher>(clock);
    // When set, polishes instead of the scripted one (the service's own client, for instance).
    std::shared_ptr<PolishService> servicePolisher;
    // The request each polisher was made for, in order.
    std::vector<SessionRequest> polisherRequests;
    // The language spoken in an application, by its identifier; the system's elsewhere.
    QHash<QString, SpokenLanguage> spokenIn;
    // Each dictation's back end, through which the test speaks.
    ScriptedTranscribers transcribers;
    std::unique_ptr<DictationController> controller;
    // What the onboarding practice run sees of every dictation.
    PracticeBridge practice;
    // The key path, whose triggers no test presses: the tests begin and end by hand.
    KeyPath keyPath { clock, Environment() };
    // Where a dictation into Quillora's own notebook goes; a test plugs its notebook in.
    NotebookSlot notebook;
    FixtureSources sources { *this };
    // What the pill shows of the running dictation.
    DictationStatus status;
    std::unique_ptr<Coordinator> coordinator;
    QStringList notices;
    bool signedIn = true;
    // The notes and capture settings (the cues among them) as the coordinator reads them.
    NotesSettings notesSettings = NotesSettings::defaultSettings();
    int pillHides = 0;
    // Every state the pill was given, in order.
    QList<DictationState> pillStates;
};

inline NotesSettings FixtureSources::notesSettings() const
{
    return m_fixture.notesSettings;
}

inline WordList FixtureSources::words() const
{
    return m_fixture.words.list();
}

inline QList<Snippet> FixtureSources::snippets() const
{
    return m_fixture.words.snippets();
}

inline DictationSources::LanguageChoice
FixtureSources::language(const std::optional<QString> &bundleID) const
{
    if (bundleID && m_fixture.spokenIn.contains(*bundleID))
        return { m_fixture.spokenIn.value(*bundleID), QStringLiteral("usedHere") };
    return { SpokenLanguage::system(QLocale()), QStringLiteral("systemDefault") };
}

inline const CommandSettings &FixtureSources::commandSettings() const
{
    return m_fixture.commands.settings();
}

inline bool FixtureSources::hasAccount() const
{
    return m_fixture.signedIn;
}

inline UsageModel &FixtureSources::usage()
{
    return m_fixture.usage;
}

inline HistoryService &FixtureSources::history()
{
    return m_fixture.historyInUse ? *m_fixture.historyInUse : m_fixture.history;
}

inline NoticeBudgetStore &FixtureSources::noticeBudgets()
{
    return m_fixture.budgets;
}

inline PracticeBridge &FixtureSources::practice()
{
    return m_fixture.practice;
}

} // namespace Quillora::Tests
