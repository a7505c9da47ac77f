#include "AppContext.h"
#include "Coordinator/Coordinator.h"
#include "DesktopSession.h"
#include "fake/FakePlatform.h"
#include "linux/FocusedElement/AtspiFocusedElement.h"
#include "linux/Keys/X11KeyTap.h"

#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include "Audio/CueSound.h"
#include "Service/QuilloraSession.h"
#include "Transcription/QuilloraTranscriber.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;
using Quillora::Tests::FakeHttpServer;
using Quillora::Tests::ScriptedReply;

namespace {

// The right Option key in the rules' codes: push-to-talk unless the user chose another key.
constexpr KeyCode pushToTalk = Keycode::rightOption;

// The target application, steered line by line over its standard input.
class Target {
public:
    explicit Target(QProcess *process)
        : m_process(process)
    {
    }
    QString ask(const QString &command)
    {
        m_process->write(command.toUtf8() + '\n');
        m_process->waitForBytesWritten(2000);
        QDeadlineTimer deadline(5000);
        while (!m_process->canReadLine() && !deadline.hasExpired())
            m_process->waitForReadyRead(100);
        return QString::fromUtf8(m_process->readLine()).trimmed();
    }
    QString text(const QString &field)
    {
        const QString answer = ask(u"text "_s + field);
        return QJsonDocument::fromJson(QString(u'[' + answer + u']').toUtf8())
            .array()
            .at(0)
            .toString();
    }

private:
    QProcess *m_process;
};

bool pumpUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        Tests::processPendingEvents(1);
        if (done())
            return true;
        QThread::msleep(5);
    }
    return done();
}

void pump(int ms)
{
    pumpUntil([] { return false; }, ms);
}

TEST(DictationOnADesktop, HoldingTheKeyAndSpeakingTypesThePolishedTextIntoTheFocusedField)
{
    Tests::DesktopSession desktop;
    for (const QString &why : { desktop.startDisplay(), desktop.startAccessibilityBus() }) {
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    const QString program = QCoreApplication::applicationDirPath() + u"/quillora-test-target"_s;
    if (!QFile::exists(program))
        GTEST_SKIP() << "the target application was not built";
    QProcessEnvironment xcb;
    xcb.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    QProcess *process = desktop.spawn(program, {}, xcb);
    ASSERT_TRUE(process);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    Target target(process);
    ASSERT_EQ(target.ask(u"set line 0 "_s), u"ok"_s);
    ASSERT_EQ(target.ask(u"focus line"_s), u"ok"_s);

    // The service: the recording is uploaded at the end, and its transcript polished.
    FakeHttpServer service;
    service.replace("POST", u"/v1/transcribe"_s,
                    ScriptedReply::json(200, R"({"text":"hello from the desktop"})"));
    service.replace(
        "POST", u"/v1/polish"_s,
        ScriptedReply::chunked(200,
                               { Tests::sseEvent("delta", R"({"text":"Hello from the desktop."})"),
                                 Tests::sseEvent("done", "{}") },
                               "text/event-stream"));

    FakePlatform fakes;
    Platform platform = fakes.platform();
    auto tap = std::make_shared<X11KeyTap>(desktop.display());
    ASSERT_TRUE(tap->availability().available) << tap->availability().reason.toStdString();
    platform.keyEvents = tap;
    auto element = std::make_shared<AtspiFocusedElement>();
    ASSERT_TRUE(element->availability().available) << element->availability().reason.toStdString();
    platform.focusedElement = element;
    platform.keystrokes = std::make_shared<X11KeystrokePoster>(desktop.display());

    QTemporaryDir folder;
    AppContext *context = nullptr;
    AppContext::Options options;
    options.dataFolder = folder.path();
    options.platform = platform;
    options.serviceURL = service.baseURL();
    options.deviceName = u"Desktop test"_s;
    options.transcriberFactory = [&context, &service]() -> std::shared_ptr<TranscriptionService> {
        return std::make_shared<QuilloraTranscriber>(&context->session(), service.baseURL(),
                                                     std::nullopt, &context->network(),
                                                     QuilloraTranscriber::SocketFactory());
    };
    AppContext app(std::move(options));
    context = &app;
    app.session().adoptTokens(QuilloraTokens { u"access"_s, u"refresh"_s,
                                               QDateTime::currentDateTimeUtc().addSecs(3600) });

    // The field has the focus once the accessibility tree says so.
    ASSERT_TRUE(pumpUntil(
        [&] { return element->secureAnswer() == FocusedElement::Secure::ordinary; }, 5000));
    pump(200);

    X11KeystrokePoster fingers(desktop.display());
    ASSERT_TRUE(fingers.isAvailable());
    if (!fingers.press(pushToTalk, true))
        GTEST_SKIP() << "this display has no key for push-to-talk";
    ASSERT_TRUE(pumpUntil([&] { return fakes.audioInput->isRunning(); }, 5000));
    // A short chime stands in for the voice: the service does not listen to it anyway.
    const QByteArray wav = CueSound::rising();
    const QByteArray pcm = wav.mid(44);
    for (qsizetype at = 0; at < pcm.size(); at += 640)
        fakes.audioInput->feed(pcm.mid(at, 640), 0.2F, 0);
    pump(600);
    ASSERT_TRUE(fingers.press(pushToTalk, false));

    ASSERT_TRUE(pumpUntil([&] { return !target.text(u"line"_s).isEmpty(); }, 15000))
        << "nothing was typed";
    EXPECT_EQ(target.text(u"line"_s), u"Hello from the desktop."_s);
    EXPECT_EQ(service.count(u"/v1/transcribe"_s), 1);
    EXPECT_FALSE(fakes.audioInput->isRunning());
    EXPECT_FALSE(app.coordinator().isDictating());
}

} // namespace
