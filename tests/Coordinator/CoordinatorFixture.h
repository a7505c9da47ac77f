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
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "Pill/Notices.h"
#include "Pipeline/DictationController.h"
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
            DictationController::PolisherFactory([this]() -> std::shared_ptr<PolishService> {
                if (servicePolisher)
                    return servicePolisher;
                return polisher;
            }),
            [this] { return coordinator ? coordinator->sessionContext() : PolishContext {}; });

        Coordinator::Parts parts;
        parts.clock = clock;
        parts.controller = controller.get();
        parts.platform = fake.platform();
        parts.dataFolder = folder.path();
        readWords(parts);
        parts.commands = &commands;
        parts.history = historyInUse ? historyInUse : &history;
        parts.noticeBudgets = &budgets;
        parts.hasAccount = [this] { return signedIn; };
        parts.practice = &practice;
        makeCoordinator(std::move(parts));
        coordinator->start();
    }

    // The coordinator on `parts`, with what it tells the pill and the user written down.
    void makeCoordinator(Coordinator::Parts parts)
    {
        coordinator = std::make_unique<Coordinator>(std::move(parts), status, kept);
        QObject::connect(coordinator.get(), &Coordinator::noticeWanted, coordinator.get(),
                         [this](const QString &text) { notices.append(text); });
        QObject::connect(coordinator.get(), &Coordinator::pillRestWanted, coordinator.get(),
                         [this] { ++pillHides; });
        QObject::connect(&status, &DictationStatus::stateChanged, coordinator.get(),
                         [this](const DictationState &state) { pillStates.append(state); });
    }

    void TearDown() override
    {
        coordinator.reset();
        controller.reset();
        settle();
    }

    // The coordinator reads the words and snippets the model holds.
    void readWords(Coordinator::Parts &parts)
    {
        parts.words = [this] { return words.list(); };
        parts.snippets = [this] { return words.snippets(); };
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
    std::shared_ptr<ScriptedPolisher> polisher = std::make_shared<ScriptedPolisher>(clock);
    // When set, polishes instead of the scripted one (the service's own client, for instance).
    std::shared_ptr<PolishService> servicePolisher;
    // Each dictation's back end, through which the test speaks.
    ScriptedTranscribers transcribers;
    std::unique_ptr<DictationController> controller;
    // What the onboarding practice run sees of every dictation.
    PracticeBridge practice;
    // What the pill shows of the running dictation.
    DictationStatus status;
    std::unique_ptr<Coordinator> coordinator;
    QStringList notices;
    bool signedIn = true;
    int pillHides = 0;
    // Every state the pill was given, in order.
    QList<DictationState> pillStates;
};

} // namespace Quillora::Tests
