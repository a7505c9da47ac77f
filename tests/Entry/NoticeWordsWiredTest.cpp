// What the notices beside the pill say when the service fails a dictation, in the wired
// application against a service on 127.0.0.1, in English and in German: every sentence in the
// interface language, true to what happened, and whole on the slab. Retried recordings land in
// the history as rescued rows, and the notice names what the clipboard holds.

#include "WiringFixture.h"
#include "support/ScriptedWindowModels.h"

#include "support/FakeHttpServer.h"

#include "app/Engines/Coordinator/RecordingRetry.h"
#include "app/History/HistoryRoom.h"
#include "app/Kit/Buttons.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/NoticeSlab.h"
#include "app/Registry/RoomRegistry.h"
#include "app/Shell/WindowModels.h"

#include "History/HistoryStore.h"
#include "Interface/PreferenceStore.h"
#include "Interface/Strings.h"
#include "Pill/Notices.h"
#include "Recordings/KeptRecordings.h"
#include "Service/QuilloraSession.h"
#include "Service/QuilloraTokens.h"
#include "Transcription/QuilloraTranscriber.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractButton>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

// Readable failure output for texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace NoticeWords {

// The words a user reads, by interface language.
struct Words {
    friend void PrintTo(const Words &words, std::ostream *out)
    {
        *out << InterfaceLocales::rawValue(words.locale).toStdString();
    }

    InterfaceLocale locale;
    QString unpolishedAfterServerError;
    QString serverErrorKept;
    QString unreachableKept;
    QString retriedLanded;
    QString threeRetriedLanded;
};

const Words english {
    InterfaceLocale::English,
    u"Quillora could not polish that, so your words went in as you said them."_s,
    u"Quillora answered with an error. Your recording was kept, so you can try again."_s,
    u"Could not reach Quillora. Your recording was kept, so you can try again."_s,
    u"Your words are on your clipboard, and in History."_s,
    u"All your recordings are in History. On your clipboard: “Third and last of the…”"_s,
};

const Words german {
    InterfaceLocale::German,
    u"Quillora konnte das nicht glätten. Deine Wörter stehen so da, wie du sie gesagt hast."_s,
    u"Quillora meldete einen Fehler. Deine Aufnahme ist aufbewahrt – versuch es noch einmal."_s,
    u"Quillora war nicht erreichbar. Deine Aufnahme ist aufbewahrt – versuch es noch einmal."_s,
    u"Deine Wörter liegen in der Zwischenablage und im Verlauf."_s,
    u"Alle Aufnahmen stehen im Verlauf. In der Zwischenablage: „Third and last of the…“"_s,
};

// A polish that streams `text` in one delta and ends.
ScriptedReply polishing(const QString &text)
{
    const QByteArray delta
        = QJsonDocument(QJsonObject { { u"text"_s, text } }).toJson(QJsonDocument::Compact);
    return ScriptedReply::chunked(200, { sseEvent("delta", delta), sseEvent("done", "{}") },
                                  "text/event-stream");
}

ScriptedReply serverError()
{
    return ScriptedReply::json(500, R"({"error":{"code":"internal","message":"Boom."}})");
}

ScriptedReply transcript(const char *text)
{
    return ScriptedReply::json(200,
                               QJsonDocument(QJsonObject { { u"text"_s, QString::fromUtf8(text) } })
                                   .toJson(QJsonDocument::Compact));
}

class NoticeWordsWired : public WiringFixture, public testing::WithParamInterface<Words> {
protected:
    void TearDown() override
    {
        WiringFixture::TearDown();
        Strings::use(InterfaceLocale::English);
    }

    // The application with the pill, in the language under test, talking to the service on
    // 127.0.0.1: it polishes, and with `uploads` it transcribes too (each recording uploaded
    // whole; the service down while `serviceDown` holds).
    void buildWired(bool uploads)
    {
        build([this, uploads](AppContext::Options &options) {
            options.showsPill = true;
            options.interfaceLocale = GetParam().locale;
            options.serviceURL = service.baseURL();
            options.polishWithService = true;
            // Beside the pill, as the application shows every notice, and recorded.
            options.presentNotice = [this](const QString &text) {
                notices.append(text);
                context->parts().pill->showNotice(text);
            };
            if (!uploads)
                return;
            options.transcriberFactory
                = [this](const SessionRequest &) -> std::shared_ptr<TranscriptionService> {
                // Nothing listens on the discard port.
                const QUrl address
                    = serviceDown ? QUrl(u"http://127.0.0.1:9"_s) : service.baseURL();
                return std::make_shared<QuilloraTranscriber>(
                    &context->parts().session, address, std::nullopt, &context->parts().network,
                    QuilloraTranscriber::SocketFactory {}, clock);
            };
        });
        context->parts().session.adoptTokens(QuilloraTokens {
            u"access"_s, u"refresh"_s, QDateTime::currentDateTimeUtc().addSecs(3600) });
    }

    // Holds the key for a second of audio and lets go; waits until the dictation is over.
    void dictateASecond()
    {
        const qsizetype before = notices.size();
        context->parts().coordinator.beginDictation(false);
        settle();
        fake.audioInput->feed(QByteArray(QuilloraTranscriber::bytesPerSecond, '\1'), 0.2F, 1.0);
        settle();
        context->parts().coordinator.endDictation();
        ASSERT_TRUE(processEventsUntil([&] {
            clock->advance(0);
            return notices.size() > before;
        })) << "nothing was told";
        advance(1.0);
    }

    NoticeSlab &slab() { return *context->parts().pill->noticeSlab(); }

    // The notice on the slab now is `text`, whole: every line of it is drawn.
    void expectShownWhole(const QString &text)
    {
        ASSERT_FALSE(notices.isEmpty());
        EXPECT_EQ(notices.last(), text);
        EXPECT_EQ(slab().text(), text);
        EXPECT_TRUE(slab().isShowing());
        EXPECT_LE(NoticeSlab::lineCount(text), NoticePlacement::maximumLines)
            << "cut off on the slab: " << text.toStdString();
    }

    QList<Dictation> historyRows()
    {
        return runTask(context->parts().history.openedStore()->recent(10)).rows;
    }

    FakeHttpServer service;
    bool serviceDown = false;
    QStringList notices;
};

} // namespace NoticeWords

using NoticeWords::NoticeWordsWired;

// The raw words were typed when the polish failed on the service's side: the notice says they
// went in as said, not that something went wrong.
TEST_P(NoticeWordsWired, APolishOutageAfterTheWordsWereTypedSaysTheyWentInAsSaid)
{
    buildWired(false);
    service.replace("POST", u"/v1/polish"_s, NoticeWords::serverError());

    dictate();
    ASSERT_TRUE(processEventsUntil([&] {
        clock->advance(0);
        return !notices.isEmpty();
    }));
    advance(1.0);

    EXPECT_EQ(typed(), u"hello there"_s);
    EXPECT_EQ(service.count(u"/v1/polish"_s), 1);
    EXPECT_EQ(notices.size(), 1) << notices.join(u" | "_s).toStdString();
    expectShownWhole(GetParam().unpolishedAfterServerError);
}

// A server that answered a dictation with an error is no unreachable service: the kept
// recording's notice says the service failed; one that is down is told as out of reach. Each
// notice speaks the interface language alone, is shown whole with its offer to try again, and
// a successful "Try again" says where the words are, not that they could not be typed.
TEST_P(NoticeWordsWired, AKeptRecordingIsToldTrulyAndItsRetrySaysWhereTheWordsAre)
{
    buildWired(true);
    const QString tryAgain = Strings::get(Strings::Key::tryAgain);

    service.replace("POST", u"/v1/transcribe"_s, NoticeWords::serverError());
    dictateASecond();
    ASSERT_EQ(service.count(u"/v1/transcribe"_s), 1);
    expectShownWhole(GetParam().serverErrorKept);
    EXPECT_EQ(slab().actionLabel(), tryAgain);
    ASSERT_EQ(context->parts().keptRecordings.recordings().size(), 1);
    const QString first = context->parts().keptRecordings.recordings().first().id;
    context->parts().keptRecordings.remove(first);

    serviceDown = true;
    dictateASecond();
    expectShownWhole(GetParam().unreachableKept);
    EXPECT_EQ(slab().actionLabel(), tryAgain);
    ASSERT_EQ(context->parts().keptRecordings.recordings().size(), 1);

    // Back: the user presses "Try again" on the notice.
    serviceDown = false;
    service.replace("POST", u"/v1/transcribe"_s, NoticeWords::transcript("kept words"));
    service.replace("POST", u"/v1/polish"_s, NoticeWords::polishing(u"Kept words."_s));
    QSignalSpy finished(&context->parts().recordingRetry, &RecordingRetry::finished);
    ASSERT_TRUE(slab().actionButton()->isVisible());
    slab().actionButton()->click();
    ASSERT_TRUE(processEventsUntil([&] {
        clock->advance(0);
        return !finished.isEmpty();
    }));
    expectShownWhole(GetParam().retriedLanded);
    EXPECT_EQ(typed(), QString()) << "a retried recording is never typed";
    EXPECT_EQ(fake.pasteboard->plainText(), u"Kept words."_s);
    const QList<Dictation> rows = historyRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].text, u"Kept words."_s);
    EXPECT_TRUE(rows[0].wasRescued);
    EXPECT_TRUE(context->parts().keptRecordings.recordings().isEmpty());
}

// Three kept recordings tried again at once from the history room: each lands in the history as
// a rescued row, the clipboard holds the last, and the one notice names it.
TEST_P(NoticeWordsWired, ThreeRecordingsRetriedAtOnceAllLandAndTheNoticeNamesTheClipboard)
{
    buildWired(true);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(context->parts().keptRecordings.keep(QByteArray(32000, char('a' + i)), {}));
        advance(1.0);
    }
    service.enqueue("POST", u"/v1/transcribe"_s, NoticeWords::transcript("first kept words"));
    service.enqueue("POST", u"/v1/transcribe"_s, NoticeWords::transcript("second kept words"));
    service.enqueue("POST", u"/v1/transcribe"_s,
                    NoticeWords::transcript("third and last of the kept words"));
    service.enqueue("POST", u"/v1/polish"_s, NoticeWords::polishing(u"First kept words."_s));
    service.enqueue("POST", u"/v1/polish"_s, NoticeWords::polishing(u"Second kept words."_s));
    service.enqueue("POST", u"/v1/polish"_s,
                    NoticeWords::polishing(u"Third and last of the kept words."_s));

    MemoryPreferenceStore preferences;
    Tests::ScriptedWindowModels window(preferences);
    QWidget holder;
    std::unique_ptr<HistoryRoom> room(qobject_cast<HistoryRoom *>(
        RoomRegistry::makeRoom(Room::history, context->models(), window, &holder)));
    ASSERT_NE(room, nullptr);
    room->activate();
    ASSERT_TRUE(processEventsUntil([&] { return !room->keptBand()->isHidden(); }));
    QSignalSpy finished(&context->parts().recordingRetry, &RecordingRetry::finished);
    room->keptRetry()->click();
    ASSERT_TRUE(processEventsUntil([&] {
        clock->advance(0);
        return !finished.isEmpty();
    }));

    const QList<Dictation> rows = historyRows();
    ASSERT_EQ(rows.size(), 3);
    QStringList texts;
    for (const Dictation &row : rows) {
        texts.append(row.text);
        EXPECT_TRUE(row.wasRescued) << row.text.toStdString();
    }
    texts.sort();
    EXPECT_EQ(texts,
              (QStringList { u"First kept words."_s, u"Second kept words."_s,
                             u"Third and last of the kept words."_s }));
    EXPECT_EQ(fake.pasteboard->plainText(), u"Third and last of the kept words."_s);
    EXPECT_EQ(notices, QStringList { GetParam().threeRetriedLanded });
    expectShownWhole(GetParam().threeRetriedLanded);
    EXPECT_TRUE(context->parts().keptRecordings.recordings().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, NoticeWordsWired,
                         testing::Values(NoticeWords::english, NoticeWords::german),
                         [](const testing::TestParamInfo<NoticeWords::Words> &info) {
                             return InterfaceLocales::rawValue(info.param.locale).toStdString();
                         });
