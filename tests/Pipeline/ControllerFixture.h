#pragma once

#include "EventLog.h"
#include "FakePolisher.h"
#include "support/RunTask.h"
#include "support/ScriptedTranscriber.h"

#include "Base/Clock.h"
#include "Pipeline/DictationController.h"
#include "Style/StyleProfile.h"

#include <gtest/gtest.h>

#include <memory>

namespace Quillora::Tests {

// A controller wired to scripted fakes on a manual clock. Every call the controller makes and
// every callback lands in one ordered event log; previews and the polisher's own diagnostics
// lines are kept apart, since their exact wording belongs to the live polisher.
class ControllerFixture : public testing::Test {
protected:
    void make(bool withPolisher = true)
    {
        std::optional<DictationController::PolisherFactory> polisherFactory;
        if (withPolisher) {
            // The session's context reaches the polisher with its request.
            polisherFactory
                = [this](const SessionRequest &request) -> std::shared_ptr<PolishService> {
                log.add(QStringLiteral("context"));
                polished.push_back(request);
                log.add(QStringLiteral("polisher made"));
                return polisher;
            };
        }
        transcribers.note = [this](int number, const QString &call) {
            log.add(QStringLiteral("T") + QString::number(number) + QLatin1Char(' ') + call);
        };
        controller = std::make_unique<DictationController>(
            [this](const SessionRequest &request) -> std::shared_ptr<TranscriptionService> {
                log.add(QStringLiteral("transcriber made"));
                transcribed.push_back(request);
                return transcribers.make();
            },
            std::move(polisherFactory));
        DictationController *c = controller.get();
        QObject::connect(c, &DictationController::insertionReady,
                         [this](const QString &text, InsertionQuality quality) {
                             log.add(QStringLiteral("insert ") + insertionQualityName(quality)
                                     + QLatin1Char(' ') + text);
                         });
        QObject::connect(c, &DictationController::previewChanged,
                         [this](const PolishPreview &preview) { previews.push_back(preview); });
        QObject::connect(c, &DictationController::transcriptReady, [this](const QString &raw) {
            log.add(QStringLiteral("transcript ") + raw);
        });
        QObject::connect(c, &DictationController::stateChanged,
                         [this](const DictationState &state) {
                             log.add(QStringLiteral("state ") + state.debugText());
                         });
        QObject::connect(c, &DictationController::diagnostic, [this](const QString &line) {
            if (line.startsWith(QStringLiteral("session · ")))
                log.add(QStringLiteral("diag ") + line);
            else
                otherDiagnostics.push_back(line);
        });
        QObject::connect(
            c, &DictationController::refused, [this](const std::optional<QString> &code) {
                log.add(QStringLiteral("refusal ") + code.value_or(QStringLiteral("none")));
            });
    }

    void TearDown() override
    {
        // Let anything still scheduled run out before the fakes go.
        clock->advance(3600);
        settle();
        controller.reset();
    }

    static void settle() { processPendingEvents(); }

    // A request with the fixture's context as it is now.
    SessionRequest request() const
    {
        SessionRequest made;
        made.context = context;
        return made;
    }
    // Begins with the fixture's context as it is now.
    void begin() { fire(controller->begin(request())); }
    void end() { fire(controller->handle(DictationTrigger::endDictation)); }
    void cancel() { fire(controller->cancel()); }
    void feed(const char *audio) { fire(controller->feed(QByteArray(audio))); }
    void advance(double seconds)
    {
        clock->advance(seconds);
        settle();
    }

    ScriptedTranscriber &transcriber(int number) { return transcribers.at(number); }
    // Events since the last call, and forgets them.
    std::vector<std::string> take() { return std::exchange(log.lines, {}); }

    static TranscriptUpdate final(const QString &text) { return TranscriptUpdate(text, true); }
    static TranscriptUpdate partial(const QString &text) { return TranscriptUpdate(text, false); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    EventLog log;
    std::vector<PolishPreview> previews;
    std::vector<QString> otherDiagnostics;
    ScriptedTranscribers transcribers { clock };
    std::shared_ptr<FakePolisher> polisher = std::make_shared<FakePolisher>(clock, log);
    PolishContext context { StyleProfile::clean(),
                            SpokenLanguage(QStringLiteral("en-US")),
                            std::nullopt,
                            {},
                            {},
                            std::nullopt,
                            false };
    // The requests the transcribers and the polishers were made for, in order.
    std::vector<SessionRequest> transcribed;
    std::vector<SessionRequest> polished;
    std::unique_ptr<DictationController> controller;

    template<typename Task> void fire(Task task)
    {
        start(std::move(task));
        settle();
    }
};

} // namespace Quillora::Tests
