#pragma once

// A small application: the composition root on a temporary folder, a manual clock and the fake
// platform, with a transcriber that hears what the test says and no polisher. The front
// application is an editor whose field takes text.

#include "app/AppContext.h"
#include "app/Engines/Coordinator/Coordinator.h"
#include "fake/FakePlatform.h"
#include "support/ManualTime.h"
#include "support/RunTask.h"
#include "support/ScriptedTranscriber.h"

#include "Base/AsyncStream.h"
#include "Base/Clock.h"
#include "History/HistoryService.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Quillora::Tests {

class WiringFixture : public testing::Test {
public:
    static inline const QString editorID = QStringLiteral("org.example.editor");

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        FrontApplication front;
        front.bundleID = editorID;
        front.name = QStringLiteral("Editor");
        front.windowClass = QStringLiteral("editor");
        fake.workspace->setFrontApplication(front);
    }
    void TearDown() override
    {
        context.reset();
        processPendingEvents();
    }

    // The options of a context that hears `phrase` at every dictation; `adjust` changes them
    // before the context is built.
    void build(std::function<void(AppContext::Options &)> adjust = {})
    {
        AppContext::Options options;
        options.clock = clock;
        options.dataFolder = folder.path();
        options.environment = environment;
        options.platform = fake.platform();
        options.serviceURL = QUrl(QStringLiteral("http://127.0.0.1:9"));
        options.transcriberFactory = [this](const SessionRequest &request) {
            requests.push_back(request);
            return transcribers.make(TranscriberScript::saying(phrase));
        };
        options.polishWithService = false;
        if (adjust)
            adjust(options);
        context = std::make_unique<AppContext>(std::move(options));
        // Opened now and awaited: a history still opening when the context goes away is not
        // what these tests are about.
        ASSERT_NE(runTask(context->parts().history.store()), nullptr);
        settle();
    }

    void settle() { settleClock(*clock); }
    void advance(double seconds) { advanceClock(*clock, seconds); }

    // One whole dictation through the coordinator: begin, a little audio, end, delivery.
    void dictate()
    {
        context->parts().coordinator.beginDictation(false);
        settle();
        fake.audioInput->feed(QByteArray(640, '\0'), 0.1F, 1.0);
        settle();
        context->parts().coordinator.endDictation();
        advance(1.0);
    }

    QString typed() const { return fake.focusedElement->text(); }

    // The diagnostics lines written so far that contain `marker`, from the marker on (the
    // context writes them when QUILLORA_DIAG is "1").
    QStringList diagLines(const QString &marker) const
    {
        QFile file(folder.filePath(QStringLiteral("diag.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            const qsizetype at = line.indexOf(marker);
            if (at >= 0)
                lines.append(line.mid(at));
        }
        return lines;
    }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000.0);
    FakePlatform fake;
    Environment environment;
    QString phrase = QStringLiteral("hello there");
    // One back end per dictation, each hearing `phrase` as the dictation ends.
    ScriptedTranscribers transcribers;
    // The request each dictation's transcriber was made for, in order.
    std::vector<SessionRequest> requests;
    std::unique_ptr<AppContext> context;
};

} // namespace Quillora::Tests
