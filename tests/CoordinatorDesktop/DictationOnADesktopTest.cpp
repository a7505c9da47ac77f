#include "app/AppContext.h"
#include "app/Shell/DesktopActions.h"
#include "app/History/HistoryRoom.h"
#include "History/HistoryRoomModel.h"
#include "app/Engines/Coordinator/Coordinator.h"
#include "DesktopSession.h"
#include "TargetApplication.h"
#include "app/Engines/Insertion/TextInserter.h"
#include "Interface/PreferenceStore.h"
#include "app/Kit/Buttons.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "Notebook/NotebookModel.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/PageEditor.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/RoomHost.h"
#include "app/Shell/ShellView.h"
#include "app/Wiring/WindowRoot.h"
#include "Notes/NotesPreferences.h"
#include "app/Registry/RoomRegistry.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/WindowModels.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/NoticeSlab.h"
#include "app/Pill/PillPanel.h"
#include "app/Pill/PillViewModel.h"
#include "fake/FakePlatform.h"
#include "linux/FocusedElement/AtspiFocusedElement.h"
#include "linux/Keys/X11KeyTap.h"
#include "linux/Workspace/X11Workspace.h"

#include "support/FakeHttpServer.h"
#include "support/FakeWebSocketServer.h"
#include "support/RunTask.h"

#include "Account/AccountStore.h"
#include "Audio/CueSound.h"
#include "Commands/CommandPreferences.h"
#include "Commands/CommandSettings.h"
#include "Onboarding/OnboardingProgress.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "Interface/Strings.h"
#include "Pill/Notices.h"
#include "Pipeline/DictationController.h"
#include "Recordings/KeptRecordings.h"
#include "Style/StyleResolver.h"
#include "Service/QuilloraSession.h"
#include "Transcription/QuilloraTranscriber.h"
#include "Transcription/TranscriptionSocket.h"
#include "Words/Snippet.h"
#include "Words/WordsModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QAbstractButton>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// Readable failure output for texts.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace Quillora;
using namespace Qt::StringLiterals;
using Quillora::Tests::FakeHttpServer;
using Quillora::Tests::FakeWebSocketPeer;
using Quillora::Tests::FakeWebSocketServer;
using Quillora::Tests::PeerMessage;
using Quillora::Tests::ScriptedReply;

namespace {

// The right Option key in the rules' codes: push-to-talk unless the user chose another key.
constexpr KeyCode pushToTalk = Keycode::rightOption;
constexpr KeyCode letterS = 1;

// How the workspace names the target application.
const QString targetBundleID = u"quillora-test-target"_s;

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

QByteArray socketFrame(const char *type, const QString &text)
{
    return QJsonDocument(
               QJsonObject { { u"type"_s, QString::fromLatin1(type) }, { u"text"_s, text } })
        .toJson(QJsonDocument::Compact);
}

// A polish that streams `text` in one delta and ends.
ScriptedReply polishing(const QString &text)
{
    const QByteArray delta
        = QJsonDocument(QJsonObject { { u"text"_s, text } }).toJson(QJsonDocument::Compact);
    return ScriptedReply::chunked(
        200, { Tests::sseEvent("delta", delta), Tests::sseEvent("done", "{}") },
        "text/event-stream");
}

// The target application's own clipboard: what is written to it the target copies, so its paste
// reads the text back from itself on the private display.
class TargetClipboard final : public Pasteboard {
public:
    explicit TargetClipboard(Tests::TargetApplication *target)
        : m_target(target)
    {
    }
    Availability availability() const override { return Availability::yes(); }
    QList<ClipboardItem> items() override { return {}; }
    ActionResult writeText(const QString &text) override
    {
        ++m_changes;
        return m_target->ask(u"copy "_s + text) == u"ok"_s ? ActionResult::ok
                                                           : ActionResult::failed;
    }
    ActionResult writeItems(const QList<ClipboardItem> &) override
    {
        ++m_changes;
        return ActionResult::ok;
    }
    qint64 changeCount() const override { return m_changes; }

private:
    Tests::TargetApplication *m_target;
    qint64 m_changes = 0;
};

// A whole dictation on a private desktop: the target application with its fields, the service
// (uploads and polish over HTTP, the transcription socket over a web socket) on 127.0.0.1, and
// the application wired with the Linux key tap, the accessibility bus and XTest; the microphone,
// the clipboard and the front application are fakes the test steers and reads.
class DictationOnADesktop : public ::testing::Test {
protected:
    // One desktop for the whole program: the accessibility library binds to the first bus it
    // meets and never lets go.
    static void SetUpTestSuite()
    {
        desktop = new Tests::DesktopSession;
        // The desktop as a user without a desktop environment has it: openbox holds keys of its
        // own (Alt+Escape among them), which must not cost the application its other keys.
        skipReason = desktop->startWindowManager();
        if (!skipReason.isEmpty())
            return;
        target = Tests::TargetApplication::launch(*desktop, &skipReason);
        if (!target)
            return;
        element = std::make_shared<AtspiFocusedElement>(
            std::make_shared<X11Workspace>(desktop->display()));
    }

    static void TearDownTestSuite()
    {
        element.reset();
        delete target;
        delete desktop;
        target = nullptr;
        desktop = nullptr;
    }

    void SetUp() override
    {
        if (!skipReason.isEmpty())
            GTEST_SKIP() << skipReason.toStdString();
        ASSERT_TRUE(element->availability().available)
            << element->availability().reason.toStdString();

        // The service's transcription socket answers what it "hears" as soon as audio comes,
        // and once the end message arrives the whole of it as the final transcript, or its
        // refusal.
        socketServer.onMessage = [this](FakeWebSocketPeer &peer, const PeerMessage &message) {
            if (!message.isText && !partialSentTo.contains(&peer)) {
                partialSentTo.append(&peer);
                peer.sendText(QString::fromUtf8(socketFrame("partial", heard)));
            } else if (message.isText && message.text.contains(u"\"end\""_s)) {
                if (refusal) {
                    const QJsonObject error { { u"type"_s, u"error"_s },
                                              { u"code"_s, *refusal },
                                              { u"message"_s, u"Refused."_s } };
                    peer.sendText(
                        QString::fromUtf8(QJsonDocument(error).toJson(QJsonDocument::Compact)));
                } else {
                    peer.sendText(QString::fromUtf8(socketFrame("final", heard)));
                }
            }
        };

        fakes.workspace->setFrontBundleID(targetBundleID);
        makeApp(fakes.platform());
        if (HasFatalFailure())
            return;

        fingers.emplace(desktop->display());
        ASSERT_TRUE(fingers->isAvailable());
    }

    // The application wired with the Linux key tap, the accessibility bus and XTest over
    // `platform`'s other capabilities, its window's side included (as main() joins it), on a
    // notes folder of the test's own. `focused` stands between it and the accessibility bus when
    // given.
    void makeApp(Platform platform, std::shared_ptr<FocusedElement> focused = {})
    {
        auto tap = std::make_shared<X11KeyTap>(desktop->display());
        ASSERT_TRUE(tap->availability().available) << tap->availability().reason.toStdString();
        platform.keyEvents = tap;
        platform.focusedElement = focused ? focused : element;
        // The user went through the onboarding: the window shows its rooms.
        OnboardingProgress progress;
        progress.hasCompletedOnboarding = true;
        ASSERT_TRUE(OnboardingProgressFile(folder.path()).save(progress));
        platform.keystrokes = std::make_shared<X11KeystrokePoster>(desktop->display());

        AppContext::Options options;
        options.dataFolder = folder.path();
        options.platform = platform;
        options.serviceURL = service.baseURL();
        options.deviceName = u"Desktop test"_s;
        // The pill and its notices are on: what the user is told is part of what is checked.
        options.showsPill = true;
        options.presentNotice = [this](const QString &text) {
            notices.append(text);
            app->pill()->showNotice(text);
        };
        options.transcriberFactory = [this]() -> std::shared_ptr<TranscriptionService> {
            QuilloraTranscriber::SocketFactory sockets;
            if (streaming) {
                QuilloraSession *session = &app->session();
                // Nothing listens on the discard port: a service that is down.
                const QUrl address
                    = socketDown ? QUrl(u"ws://127.0.0.1:9"_s) : socketServer.baseURL();
                sockets = [session, address]() -> std::shared_ptr<TranscriptionSocket> {
                    return std::make_shared<WebTranscriptionSocket>(session, address, std::nullopt);
                };
            }
            return std::make_shared<QuilloraTranscriber>(
                &app->session(), socketDown ? QUrl(u"http://127.0.0.1:9"_s) : service.baseURL(),
                std::nullopt, &app->network(), sockets);
        };
        app = std::make_unique<AppContext>(std::move(options));
        app->session().adoptTokens(QuilloraTokens {
            u"access"_s, u"refresh"_s, QDateTime::currentDateTimeUtc().addSecs(3600) });
        QObject::connect(&app->dictation(), &DictationController::previewChanged, &app->dictation(),
                         [this](const PolishPreview &preview) { shown = preview; });
        ASSERT_TRUE(QDir().mkpath(notesFolder()));
        ASSERT_TRUE(app->notesPreferences().setRoot(notesFolder()));
        window = app->makeWindowRoot(nullptr);
    }

    // The application and its window go, the window first (as at the end of main()).
    void closeApp()
    {
        window.reset();
        app.reset();
    }

    QString notesFolder() const { return folder.filePath(u"notes"_s); }

    // The notes room of the application's window, once it was shown.
    NotebookRoom *notesRoom() const
    {
        const ShellView *view = window ? window->shell().shellView() : nullptr;
        return view ? qobject_cast<NotebookRoom *>(view->host().view(Room::notes)) : nullptr;
    }

    // The window on the notes room with the folder's one note open, the caret at the end of its
    // page and the page focused; none when it never got there.
    NoteBodyTextView *focusTheNotesPage()
    {
        AppShell &shell = window->shell();
        shell.present();
        shell.models().shell().go(Room::notes);
        NotebookRoom *room = nullptr;
        if (!pumpUntil(
                [&] {
                    room = notesRoom();
                    return room && room->model().isIdle() && room->model().notes().size() == 1;
                },
                10000))
            return nullptr;
        room->model().setSelection(room->model().notes().first().id);
        if (!pumpUntil([&] { return room->pageView() != nullptr; }, 10000))
            return nullptr;
        NoteBodyTextView *page = room->pageView();
        QTextCursor cursor = page->textCursor();
        cursor.movePosition(QTextCursor::End);
        page->setTextCursor(cursor);
        page->window()->activateWindow();
        page->setFocus();
        return pumpUntil([&] { return room->pageHasFocus(); }, 5000) ? page : nullptr;
    }

    // The Markdown files of the notes folder and what each holds, by name.
    QMap<QString, QString> noteFiles() const
    {
        QMap<QString, QString> files;
        const QDir notes(notesFolder());
        for (const QString &name : notes.entryList({ u"*.md"_s }, QDir::Files)) {
            QFile file(notes.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                files.insert(name, QString::fromUtf8(file.readAll()));
        }
        return files;
    }

    void TearDown() override
    {
        if (fingers && fingers->isAvailable())
            fingers->press(pushToTalk, false);
        for (QProcess *editor : std::as_const(editors)) {
            editor->terminate();
            if (!editor->waitForFinished(3000))
                editor->kill();
        }
        closeApp();
        Tests::processPendingEvents();
    }

    // Mousepad on a new empty file of the test's folder, ended with the test.
    QProcess *startMousepad(const QString &name)
    {
        const QString file = folder.filePath(name);
        {
            QFile empty(file);
            if (!empty.open(QIODevice::WriteOnly))
                return nullptr;
        }
        QProcess *editor = desktop->spawn(u"mousepad"_s, { u"--disable-server"_s, file });
        if (editor)
            editors.append(editor);
        return editor;
    }

    // Empties `field` and gives it the keyboard focus; false when the accessibility tree never
    // showed a focused field.
    bool focus(const QString &field)
    {
        if (target->ask(u"set "_s + field + u" 0 "_s) != u"ok"_s
            || target->ask(u"focus "_s + field) != u"ok"_s)
            return false;
        const bool seen = pumpUntil(
            [&] { return element->secureAnswer() == FocusedElement::Secure::ordinary; }, 5000);
        pump(200);
        return seen;
    }

    // Holds the push-to-talk key, feeds a second of audio, runs `whileHeld` with the key still
    // down, and lets go. The service does not listen to the audio: `heard` is what it hears.
    void dictate(const std::function<void()> &whileHeld = {})
    {
        ASSERT_TRUE(fingers->press(pushToTalk, true)) << "this display has no key for push-to-talk";
        ASSERT_TRUE(pumpUntil([&] { return fakes.audioInput->isRunning(); }, 5000))
            << "the key did not start a dictation";
        // A chime stands in for the voice, repeated to a second of audio.
        const QByteArray chime = CueSound::rising().mid(44);
        QByteArray pcm;
        while (pcm.size() < QuilloraTranscriber::bytesPerSecond)
            pcm += chime;
        for (qsizetype at = 0; at < pcm.size(); at += 640)
            fakes.audioInput->feed(pcm.mid(at, 640), 0.2F, 0);
        pump(300);
        if (whileHeld)
            whileHeld();
        ASSERT_TRUE(fingers->press(pushToTalk, false));
    }

    // Waits until the dictation has gone all the way through: the application is idle again and
    // the history holds `rows` dictations (a rescued one included). The history's rows, newest
    // first.
    QList<Dictation> waitForHistory(int rows)
    {
        QList<Dictation> found;
        pumpUntil(
            [&] {
                if (app->coordinator().isDictating())
                    return false;
                HistoryStore *store = app->history()->openedStore();
                if (!store)
                    return false;
                found = Tests::runTask(store->recent(rows + 1)).rows;
                return found.size() >= rows;
            },
            20000);
        return found;
    }

    // The notice beside the pill that was shown last; empty when none was.
    static QString lastNotice()
    {
        NoticeSlab *slab = noticeSlab();
        return slab ? slab->text() : QString();
    }

    static NoticeSlab *noticeSlab()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *slab = qobject_cast<NoticeSlab *>(widget))
                return slab;
        }
        return nullptr;
    }

    // Clicks the button of the notice beside the pill, as the user does.
    static void clickNoticeAction()
    {
        NoticeSlab *slab = noticeSlab();
        ASSERT_NE(slab, nullptr);
        ASSERT_TRUE(slab->isShowing());
        const QRectF button = NoticeSlab::actionFrame(slab->actionLabel(), QSizeF(slab->size()));
        ASSERT_FALSE(button.isEmpty()) << "the notice offers nothing to click";
        QTest::mouseClick(slab, Qt::LeftButton, {}, button.center().toPoint());
    }

    static inline Tests::DesktopSession *desktop = nullptr;
    static inline Tests::TargetApplication *target = nullptr;
    static inline std::shared_ptr<AtspiFocusedElement> element;
    static inline QString skipReason;

    FakeHttpServer service;
    FakeWebSocketServer socketServer;
    QList<FakeWebSocketPeer *> partialSentTo;
    // What the service hears in the next dictation; through the socket unless `streaming` is off,
    // then from the upload of the whole recording.
    QString heard;
    bool streaming = true;
    // The socket's answer to the end of the next dictation, instead of the transcript.
    std::optional<QString> refusal;
    // The service is down: the socket and the upload reach nothing.
    bool socketDown = false;
    // Every notice shown, in order.
    QStringList notices;
    FakePlatform fakes;
    QTemporaryDir folder;
    std::unique_ptr<AppContext> app;
    std::unique_ptr<Wiring::WindowRoot> window;
    QList<QProcess *> editors;
    std::optional<X11KeystrokePoster> fingers;
    PolishPreview shown;
};

TEST_F(DictationOnADesktop, HoldingTheKeyAndSpeakingTypesThePolishedTextIntoTheFocusedField)
{
    // The recording is uploaded at the end, and its transcript polished.
    streaming = false;
    service.replace("POST", u"/v1/transcribe"_s,
                    ScriptedReply::json(200, R"({"text":"hello from the desktop"})"));
    service.replace("POST", u"/v1/polish"_s, polishing(u"Hello from the desktop."_s));
    ASSERT_TRUE(focus(u"line"_s));

    dictate();

    ASSERT_TRUE(pumpUntil([&] { return !target->text(u"line"_s).isEmpty(); }, 15000))
        << "nothing was typed";
    EXPECT_EQ(target->text(u"line"_s), u"Hello from the desktop."_s);
    EXPECT_EQ(service.count(u"/v1/transcribe"_s), 1);
    EXPECT_FALSE(fakes.audioInput->isRunning());
    EXPECT_FALSE(app->coordinator().isDictating());
    const QList<Dictation> history = waitForHistory(1);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].text, u"Hello from the desktop."_s);
    EXPECT_EQ(history[0].rawText, u"hello from the desktop"_s);
    EXPECT_FALSE(history[0].wasRescued);
}

// The cancel key during a dictation is the application's alone: it ends the dictation and the
// front window never sees it. Outside a dictation it is the front window's again.
TEST_F(DictationOnADesktop, TheCancelKeyDuringADictationNeverReachesTheFrontWindow)
{
    heard = u"never typed"_s;
    service.replace("POST", u"/v1/polish"_s, polishing(u"Never typed."_s));
    ASSERT_TRUE(focus(u"line"_s));
    const QString keysBefore = target->ask(u"keys"_s);

    dictate([&] {
        ASSERT_TRUE(fingers->press(Keycode::escape, true));
        ASSERT_TRUE(fingers->press(Keycode::escape, false));
        ASSERT_TRUE(pumpUntil([&] { return !app->coordinator().isDictating(); }, 5000))
            << "the cancel key did not cancel the dictation";
    });
    pump(300);
    EXPECT_FALSE(target->ask(u"keys"_s).split(u' ').contains(u"Esc"_s))
        << "the front window received: " << target->ask(u"keys"_s).toStdString();
    EXPECT_EQ(target->text(u"line"_s), QString());
    EXPECT_FALSE(fakes.audioInput->isRunning());

    // Not dictating, the key is an ordinary key of the front window.
    ASSERT_TRUE(fingers->press(Keycode::escape, true));
    ASSERT_TRUE(fingers->press(Keycode::escape, false));
    EXPECT_TRUE(
        pumpUntil([&] { return target->ask(u"keys"_s).split(u' ').contains(u"Esc"_s); }, 5000))
        << "keys seen by the front window: " << target->ask(u"keys"_s).toStdString()
        << " (before: " << keysBefore.toStdString() << ")";
}

TEST_F(DictationOnADesktop, DictatingOverASelectionReplacesTheSelection)
{
    heard = u"there"_s;
    service.replace("POST", u"/v1/polish"_s, polishing(u"there"_s));
    ASSERT_TRUE(focus(u"line"_s));
    ASSERT_EQ(target->ask(u"set line 11 Hello world"_s), u"ok"_s);
    ASSERT_EQ(target->ask(u"select line 6 5"_s), u"ok"_s);

    dictate();

    ASSERT_TRUE(pumpUntil([&] { return target->text(u"line"_s) != u"Hello world"_s; }, 15000))
        << "nothing was typed";
    EXPECT_EQ(target->text(u"line"_s), u"Hello there"_s);
    EXPECT_EQ(target->ask(u"caret line"_s), u"11"_s);
}

// Both ways of typing put the words in place of the selection. A field that takes text through
// the accessibility interface but throws it away gets the words by paste, once: the first attempt
// leaves its selection as it was, and is never mistaken for a success.
TEST_F(DictationOnADesktop, TheInserterReplacesASelectionThroughEitherPath)
{
    struct Case {
        const char *field;
        InsertionMethod method;
    };
    auto clipboard = std::make_shared<TargetClipboard>(target);
    auto keys = std::make_shared<X11KeystrokePoster>(desktop->display());
    TextInserter inserter(TextInserter::Parts { element, clipboard, keys, nullptr, nullptr });
    for (const Case &row : { Case { "line", InsertionMethod::accessibility },
                             Case { "stubborn", InsertionMethod::paste } }) {
        const QString field = QString::fromLatin1(row.field);
        SCOPED_TRACE(row.field);
        ASSERT_TRUE(focus(field));
        ASSERT_EQ(target->ask(u"set "_s + field + u" 11 Hello world"_s), u"ok"_s);
        ASSERT_EQ(target->ask(u"select "_s + field + u" 6 5"_s), u"ok"_s);
        pump(100);

        const std::optional<InsertionRecord> record = inserter.insert(u"there"_s);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->method, row.method);
        pumpUntil([&] { return target->text(field) != u"Hello world"_s; }, 5000);
        pump(200);
        EXPECT_EQ(target->text(field), u"Hello there"_s);
    }
}

// A field that changes the words as they arrive (here it curls quotes; the clipboard of the
// target takes no line break over its command line) took them through the accessibility interface:
// the inserter never pastes them a second time. One that gives no sign of taking them (its caret
// stays in front of them) gets them by paste, after the first attempt took out what it put in.
// Either way they are there once.
TEST_F(DictationOnADesktop, AFieldThatReshapesTheWordsGetsThemOnce)
{
    struct Case {
        const char *field;
        InsertionMethod method;
    };
    auto clipboard = std::make_shared<TargetClipboard>(target);
    auto keys = std::make_shared<X11KeystrokePoster>(desktop->display());
    TextInserter inserter(TextInserter::Parts { element, clipboard, keys, nullptr, nullptr });
    const QString before = u"    Dear team, \nThanks."_s;
    for (const Case &row : { Case { "reshaping", InsertionMethod::accessibility },
                             Case { "lagging", InsertionMethod::paste } }) {
        const QString field = QString::fromLatin1(row.field);
        SCOPED_TRACE(row.field);
        ASSERT_TRUE(focus(field));
        ASSERT_EQ(target->ask(u"set "_s + field + u" 15     Dear team, \\nThanks."_s), u"ok"_s);
        pump(100);

        const std::optional<InsertionRecord> record = inserter.insert(u"Best regards, 'Tess'"_s);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->method, row.method);
        pumpUntil([&] { return target->text(field) != before; }, 5000);
        pump(200);
        EXPECT_EQ(target->text(field), u"    Dear team, Best regards, \u2018Tess\u2019\nThanks."_s);
    }
}

TEST_F(DictationOnADesktop, ASpokenCommandPressesItsKeyAndASnippetTriggerExpands)
{
    CommandSettings commands = app->commands().settings();
    commands.isEnabled = true;
    app->commands().setSettings(commands);
    WordsModel &words = app->wordsModel();
    const QUuid id = words.addSnippet(u"sign off"_s, u"Kind regards, Ada"_s);
    words.setSnippetMatchesInsideSentence(id, true);
    const Snippet snippet = *words.snippet(id);

    heard = u"thanks for the help sign off new line"_s;
    service.replace("POST", u"/v1/polish"_s,
                    polishing(u"Thanks for the help, sign off. New line."_s));
    ASSERT_TRUE(focus(u"multi"_s));

    dictate();

    // The words and the expansion are typed; "new line" is not typed but pressed, after them.
    ASSERT_TRUE(pumpUntil([&] { return target->text(u"multi"_s).endsWith(u'\n'); }, 15000))
        << "the command's key was not pressed: " << target->text(u"multi"_s).toStdString();
    EXPECT_EQ(target->text(u"multi"_s), u"Thanks for the help, Kind regards, Ada.\n"_s);
    EXPECT_EQ(service.count(u"/v1/transcribe"_s), 0) << "the socket's transcript was not used";
    const QList<Dictation> history = waitForHistory(1);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].text, u"Thanks for the help, Kind regards, Ada."_s);
    EXPECT_EQ(history[0].rawText, heard);
    EXPECT_EQ(lastNotice(),
              Strings::format(Strings::Key::noticeSnippetReplaced, { snippet.trigger }));
}

// The service fails before or while the user speaks. The failure is never silent: the pill holds
// its error for its full time, a sound marks it and a notice says what happened. Whatever was
// heard reaches the user: typed as it was heard when only the polish failed, else on the
// clipboard and in the history as rescued.
TEST_F(DictationOnADesktop, AFailedDictationIsNeverSilentAndKeepsTheWordsHeard)
{
    struct Case {
        const char *name;
        bool serviceDown; // the socket and the upload find nothing from the start
        bool socketDrops; // after its first partial transcript, the key still held
        std::optional<QString> refusal; // the socket's answer to the end
        ScriptedReply upload;
        std::optional<ScriptedReply> refresh;
        ScriptedReply polish;
        QString typed;
        QString clipboard; // and the history, as rescued, when not empty
        bool fails; // the pill shows an error and the failure sound plays
        bool signsOut;
        QString notice;
    };
    ScriptedReply brokenPolish = ScriptedReply::chunked(
        200, { Tests::sseEvent("delta", R"({"text":"Thanks for"})") }, "text/event-stream");
    brokenPolish.truncate = true;
    const ScriptedReply polished = polishing(u"Thanks for the help."_s);
    ScriptedReply gone;
    gone.drop = true;
    const ScriptedReply rejected
        = ScriptedReply::json(401, R"({"error":{"code":"unauthenticated","message":"No."}})");
    const ScriptedReply refused
        = ScriptedReply::json(401, R"({"error":{"code":"token_reused","message":"No."}})");
    const QString words = u"thanks for the help"_s;
    const QString redirected = Strings::get(Strings::Key::noticeCaptureRedirected);
    const QString unreachable = Coordinator::unreachableNotice.toString() + u" "_s;
    const Case cases[] = {
        { "the service is down before the dictation",
          true,
          false,
          std::nullopt,
          gone,
          std::nullopt,
          polished,
          {},
          {},
          true,
          false,
          unreachable + Strings::get(Strings::Key::noticeRecordingKept) },
        { "the transcription socket drops and the upload finds no service",
          false,
          true,
          std::nullopt,
          gone,
          std::nullopt,
          polished,
          {},
          words,
          true,
          false,
          unreachable + redirected },
        { "the socket drops and the service refuses the session and its refresh",
          false,
          true,
          std::nullopt,
          rejected,
          refused,
          polished,
          {},
          words,
          true,
          true,
          AppContext::signInNotice.toString() + u" "_s + redirected },
        // A refusal is the service's answer: the recording is not sent again.
        { "the service refuses the dictation after hearing some of it",
          false,
          false,
          u"provider_unavailable"_s,
          gone,
          std::nullopt,
          polished,
          {},
          words,
          true,
          false,
          RefusalNotice::forRefusal(u"provider_unavailable"_s).text + u" "_s + redirected },
        // The words landed as they were heard: nothing "went wrong" for the user.
        { "the polish breaks off after its first words",
          false,
          false,
          std::nullopt,
          gone,
          std::nullopt,
          brokenPolish,
          words,
          {},
          false,
          false,
          Coordinator::unpolishedNotice.toString() },
    };
    heard = words;
    int rows = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        app->session().adoptTokens(QuilloraTokens {
            u"access"_s, u"refresh"_s, QDateTime::currentDateTimeUtc().addSecs(3600) });
        ASSERT_TRUE(focus(u"line"_s));
        fakes.pasteboard->writeText(QString());
        service.replace("POST", u"/v1/transcribe"_s, row.upload);
        if (row.refresh)
            service.replace("POST", u"/v1/auth/refresh"_s, *row.refresh);
        service.replace("POST", u"/v1/polish"_s, row.polish);
        refusal = row.refusal;
        socketDown = row.serviceDown;
        notices.clear();
        const size_t sounds = fakes.sounds->plays().size();

        dictate([&] {
            if (!row.socketDrops)
                return;
            ASSERT_TRUE(pumpUntil([&] { return shown.pendingRaw == words; }, 10000))
                << "the partial transcript never arrived";
            socketServer.lastPeer()->abort();
        });

        ASSERT_TRUE(
            pumpUntil([&] { return !notices.isEmpty() && notices.last() == row.notice; }, 20000))
            << "told: " << notices.join(u" | "_s).toStdString();
        bool failureSounded = false;
        for (size_t i = sounds; i < fakes.sounds->plays().size(); ++i)
            failureSounded |= fakes.sounds->plays()[i].wav == CueSound::failed();
        EXPECT_EQ(failureSounded, row.fails);
        if (row.fails) {
            // Read a moment later, the pill still shows what happened.
            pump(1000);
            EXPECT_EQ(app->pill()->model()->state.kind(), PillState::Kind::error);
        }
        if (!row.clipboard.isEmpty() || !row.typed.isEmpty()) {
            const QList<Dictation> history = waitForHistory(++rows);
            ASSERT_EQ(history.size(), rows) << "the dictation left no history row";
            EXPECT_EQ(history[0].text, words);
            EXPECT_EQ(history[0].wasRescued, !row.clipboard.isEmpty());
            EXPECT_EQ(history[0].appBundleID, targetBundleID);
        }
        EXPECT_EQ(target->text(u"line"_s), row.typed);
        EXPECT_EQ(fakes.pasteboard->plainText(), row.clipboard);
        EXPECT_EQ(app->account().isSignedIn(), !row.signsOut);
        EXPECT_FALSE(fakes.audioInput->isRunning());
        // A recording is kept only when nothing of it could be rescued.
        EXPECT_EQ(app->keptRecordings().recordings().size(), row.serviceDown ? 1 : 0);
        for (const KeptRecording &recording : app->keptRecordings().recordings())
            app->keptRecordings().remove(recording.id);
        // The pill has returned to rest before the next row.
        pump(2500);
    }
}

// The accessibility bus as the application sees it: the real one, counting the questions asked
// about the focused field.
class WatchedElement final : public FocusedElement {
public:
    explicit WatchedElement(std::shared_ptr<FocusedElement> element)
        : m_element(std::move(element))
    {
    }
    Availability availability() const override { return m_element->availability(); }
    Secure secureAnswer() override
    {
        ++asked;
        return m_element->secureAnswer();
    }
    ActionResult insertAtCaret(const QString &text) override
    {
        ++asked;
        return m_element->insertAtCaret(text);
    }
    int asked = 0;

private:
    std::shared_ptr<FocusedElement> m_element;
};

// Quillora in front with a note open and its page focused: the words appear at the caret while
// the key is held, settle there as one undo step, and are in the note's file right away. Nothing
// spoken into a note is logged in the history.
TEST_F(DictationOnADesktop, WithTheNotesPageFocusedTheWordsLandLiveAtItsCaret)
{
    {
        QFile note(notesFolder() + u"/letter.md"_s);
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("Meet me at the quay.\n");
    }
    // The target's field, emptied, shows whether anything was typed outside Quillora.
    ASSERT_EQ(target->ask(u"set line 0 "_s), u"ok"_s);
    fakes.workspace->setFrontBundleID(CommandPolicy::ownBundleID);
    NoteBodyTextView *page = focusTheNotesPage();
    ASSERT_NE(page, nullptr) << "the notes page never had the focus";
    ASSERT_EQ(page->toPlainText(), u"Meet me at the quay."_s);
    heard = u"At noon."_s;
    service.replace("POST", u"/v1/polish"_s, polishing(u"At noon."_s));

    QString whileSpeaking;
    dictate([&] {
        pumpUntil([&] { return page->toPlainText().contains(heard); }, 10000);
        whileSpeaking = page->toPlainText();
    });
    EXPECT_EQ(whileSpeaking, u"Meet me at the quay. At noon."_s)
        << "the words did not stream into the page while the key was held";

    ASSERT_TRUE(pumpUntil(
        [&] {
            return !app->coordinator().isDictating()
                && noteFiles().value(u"letter.md"_s).contains(u"At noon."_s);
        },
        15000))
        << "the note's file holds: " << noteFiles().value(u"letter.md"_s).toStdString();
    EXPECT_EQ(page->toPlainText(), u"Meet me at the quay. At noon."_s);
    EXPECT_EQ(noteFiles().size(), 1) << "no other note was made";
    EXPECT_EQ(target->text(u"line"_s), QString()) << "nothing was typed elsewhere";

    // The page was opened just before: its one undo step is the dictation, all of it.
    PageEditor *editor = notesRoom()->pageEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(page->toPlainText(), u"Meet me at the quay."_s);
    EXPECT_FALSE(editor->canUndo());
    HistoryStore *store = app->history()->openedStore();
    EXPECT_TRUE(!store || Tests::runTask(store->recent(5)).rows.isEmpty());
}

// Quillora in front with no page focused (the window not even made): the words go into a note of
// their own, which the notebook shows, and nothing asks the accessibility bus about Quillora's own
// field — asked from our own main thread, that question waits on ourselves. A dictation into
// another application asks it as before.
TEST_F(DictationOnADesktop, WithQuilloraInFrontTheWordsMakeANewNoteWithoutAskingTheBus)
{
    auto watched = std::make_shared<WatchedElement>(element);
    closeApp();
    makeApp(fakes.platform(), watched);
    ASSERT_FALSE(HasFatalFailure());
    fakes.workspace->setFrontBundleID(CommandPolicy::ownBundleID);
    heard = u"Remember the milk."_s;
    service.replace("POST", u"/v1/polish"_s, polishing(u"Remember the milk."_s));

    dictate();

    ASSERT_TRUE(pumpUntil([&] { return noteFiles().size() == 1; }, 15000))
        << "no note was made; notices: " << notices.join(u" | "_s).toStdString();
    EXPECT_TRUE(noteFiles().first().contains(u"Remember the milk."_s))
        << noteFiles().first().toStdString();
    NotebookModel *notebook = window->shell().models().notebook();
    ASSERT_NE(notebook, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return notebook->selectedNote().has_value(); }, 5000));
    EXPECT_EQ(notebook->selectedNote()->relativePath, noteFiles().firstKey());
    EXPECT_EQ(notebook->selectedNote()->body.trimmed(), u"Remember the milk."_s);
    EXPECT_EQ(watched->asked, 0) << "the accessibility bus was asked about our own field";

    fakes.workspace->setFrontBundleID(targetBundleID);
    ASSERT_TRUE(focus(u"line"_s));
    heard = u"elsewhere"_s;
    service.replace("POST", u"/v1/polish"_s, polishing(u"Elsewhere."_s));
    dictate();
    ASSERT_TRUE(pumpUntil([&] { return target->text(u"line"_s) == u"Elsewhere."_s; }, 15000));
    EXPECT_GT(watched->asked, 0);
}

// No microphone: the key does not start listening, and the pill comes forward in its error state
// with the reason, before it shows that dictation is blocked; the notice beside it says the reason
// in words.
TEST_F(DictationOnADesktop, WithoutAMicrophoneThePillSaysWhy)
{
    const AudioCaptureError none = AudioCaptureError::noInputDevice();
    fakes.audioInput->failStartWith(none);
    ASSERT_TRUE(focus(u"line"_s));
    ASSERT_TRUE(fingers->press(pushToTalk, true));
    const bool shown = pumpUntil(
        [&] { return app->pill()->model()->state == PillState::error(none.description()); }, 5000);
    ASSERT_TRUE(fingers->press(pushToTalk, false));
    ASSERT_TRUE(shown) << "the pill shows "
                       << app->pill()->model()->state.debugText().toStdString();
    EXPECT_TRUE(app->pill()->panel()->isVisible());
    // The key shows only a crossed-out microphone: the notice beside it says why in words.
    EXPECT_EQ(lastNotice(), none.description());
    EXPECT_FALSE(fakes.audioInput->isRunning());
    EXPECT_FALSE(app->coordinator().isDictating());
    fakes.audioInput->failStartWith(std::nullopt);
}

// With the service down, a dictation that was heard is not lost: its recording is kept (the
// owner's alone), the notice says so and offers to try again. Tried again once the service is
// back, its words are polished as any dictation's and land on the clipboard and in the history,
// dated when they were spoken, never typed into the field in front by then. The history room
// offers the same for a recording kept later, and shows the words at once.
TEST_F(DictationOnADesktop, WithTheServiceDownTheRecordingIsKeptAndTryAgainLandsIt)
{
    socketDown = true;
    service.replace("POST", u"/v1/polish"_s, polishing(u"Never typed."_s));
    ASSERT_TRUE(focus(u"line"_s));
    fakes.pasteboard->writeText(QString());
    const QString kept = Coordinator::unreachableNotice.toString() + u" "_s
        + Strings::get(Strings::Key::noticeRecordingKept);

    dictate();

    ASSERT_TRUE(pumpUntil([&] { return notices.contains(kept); }, 20000))
        << "told: " << notices.join(u" | "_s).toStdString();
    EXPECT_EQ(lastNotice(), kept);
    ASSERT_NE(noticeSlab(), nullptr);
    EXPECT_EQ(noticeSlab()->actionLabel(), Strings::get(Strings::Key::tryAgain));
    QList<KeptRecording> recordings = app->keptRecordings().recordings();
    ASSERT_EQ(recordings.size(), 1);
    // All of the second of audio the key was held for.
    EXPECT_GE(recordings[0].audioBytes, QuilloraTranscriber::bytesPerSecond);
    const qsizetype recorded = recordings[0].audioBytes;
    EXPECT_EQ(recordings[0].appBundleID, targetBundleID);
    const QFileInfo file(app->keptRecordings().folder() + u"/"_s + recordings[0].id + u".wav"_s);
    EXPECT_EQ(file.permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                  | QFileDevice::WriteUser);
    EXPECT_EQ(target->text(u"line"_s), QString());

    // The service is back; the user clicks "Try again" with the field still in front.
    socketDown = false;
    service.replace("POST", u"/v1/transcribe"_s,
                    ScriptedReply::json(200, R"({"text":"kept words"})"));
    service.replace("POST", u"/v1/polish"_s, polishing(u"Kept words."_s));
    const QDateTime heardAt = recordings[0].heardAt;
    clickNoticeAction();
    const QString redirected = Strings::get(Strings::Key::noticeCaptureRedirected);
    QList<Dictation> history = waitForHistory(1);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].text, u"Kept words."_s);
    EXPECT_EQ(history[0].rawText, u"kept words"_s);
    EXPECT_FALSE(history[0].wasRescued);
    EXPECT_EQ(history[0].capturedAt.toSecsSinceEpoch(), heardAt.toSecsSinceEpoch());
    EXPECT_EQ(history[0].appBundleID, targetBundleID);
    EXPECT_EQ(fakes.pasteboard->plainText(), u"Kept words."_s);
    ASSERT_TRUE(pumpUntil([&] { return notices.last() == redirected; }, 5000))
        << "told: " << notices.join(u" | "_s).toStdString();
    EXPECT_EQ(target->text(u"line"_s), QString()) << "a retried dictation is never typed";
    ASSERT_EQ(service.count(u"/v1/transcribe"_s), 1);
    EXPECT_EQ(service.requestsTo(u"/v1/transcribe"_s)[0].query().queryItemValue(u"seconds"_s),
              QString::asprintf("%.2f", double(recorded) / QuilloraTranscriber::bytesPerSecond))
        << "the whole recording was uploaded";
    EXPECT_TRUE(app->keptRecordings().recordings().isEmpty());

    // Down again: the next recording is kept, and the history room offers to try it again.
    socketDown = true;
    dictate();
    ASSERT_TRUE(pumpUntil([&] { return app->keptRecordings().recordings().size() == 1; }, 20000));
    ASSERT_TRUE(pumpUntil([&] { return !app->coordinator().isDictating(); }, 5000));
    MemoryPreferenceStore preferences;
    WindowModels window(preferences);
    QWidget holder;
    std::unique_ptr<HistoryRoom> room(qobject_cast<HistoryRoom *>(
        RoomRegistry::makeRoom(Room::history, app->models(), window, &holder)));
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->keptBand()->isHidden());
    EXPECT_EQ(room->keptLabel()->text(),
              Strings::format(Strings::Key::historyKeptRecordings, { std::int64_t(1) }));
    socketDown = false;
    service.replace("POST", u"/v1/transcribe"_s,
                    ScriptedReply::json(200, R"({"text":"later words"})"));
    service.replace("POST", u"/v1/polish"_s, polishing(u"Later words."_s));
    room->keptRetry()->click();
    history = waitForHistory(2);
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].text, u"Later words."_s);
    EXPECT_FALSE(history[0].wasRescued);
    EXPECT_EQ(fakes.pasteboard->plainText(), u"Later words."_s);
    // The room shows the words without being opened again.
    EXPECT_TRUE(pumpUntil(
        [&] {
            const QList<HistorySection> sections = room->model().sections();
            return !sections.isEmpty() && !sections.first().rows.isEmpty()
                && sections.first().rows.first().text == u"Later words."_s;
        },
        5000));
    EXPECT_TRUE(pumpUntil([&] { return room->keptBand()->isHidden(); }, 5000));
    EXPECT_EQ(target->text(u"line"_s), QString());
}

// The service no longer knows the access token (it was restarted): the socket's handshake is
// refused with 401 as the key goes down. The token is renewed at once, while the key is still
// held, and the dictation goes on over the socket with the new one and lands.
TEST_F(DictationOnADesktop, AHandshakeRefusedForItsTokenRenewsItAtOnceAndTheDictationLands)
{
    socketServer.acceptedAuthorization = QByteArray("Bearer access2");
    service.replace(
        "POST", u"/v1/auth/refresh"_s,
        ScriptedReply::json(
            200,
            R"({"accessToken":"access2","refreshToken":"refresh2","accessTokenExpiresAt":"2099-01-01T00:00:00Z"})"));
    heard = u"hello again"_s;
    service.replace("POST", u"/v1/polish"_s, polishing(u"Hello again."_s));
    ASSERT_TRUE(focus(u"line"_s));

    dictate([&] {
        ASSERT_TRUE(pumpUntil([&] { return service.count(u"/v1/auth/refresh"_s) == 1; }, 5000))
            << "the token was not renewed while the key was held";
        ASSERT_TRUE(pumpUntil([&] { return shown.pendingRaw == heard; }, 10000))
            << "the socket opened with the new token never heard anything";
    });

    ASSERT_TRUE(pumpUntil([&] { return !target->text(u"line"_s).isEmpty(); }, 15000))
        << "nothing was typed; told: " << notices.join(u" | "_s).toStdString();
    EXPECT_EQ(target->text(u"line"_s), u"Hello again."_s);
    EXPECT_EQ(service.count(u"/v1/auth/refresh"_s), 1);
    EXPECT_EQ(socketServer.refusedHandshakes, QList<QByteArray> { "Bearer access" });
    ASSERT_EQ(socketServer.peers().size(), 1);
    EXPECT_EQ(socketServer.lastPeer()->authorization, "Bearer access2");
    EXPECT_EQ(service.count(u"/v1/transcribe"_s), 0) << "the socket's transcript was not used";
    EXPECT_TRUE(app->account().isSignedIn());
    EXPECT_TRUE(app->keptRecordings().recordings().isEmpty());
}

// The handshake is refused and so is the renewal: the user is signed out, told so, and the
// recording is kept for when they are signed in again; nothing is typed.
TEST_F(DictationOnADesktop, ARefusedRenewalSignsOutAndKeepsTheRecording)
{
    socketServer.acceptedAuthorization = QByteArray("Bearer somebody else");
    service.replace(
        "POST", u"/v1/auth/refresh"_s,
        ScriptedReply::json(401, R"({"error":{"code":"token_reused","message":"No."}})"));
    heard = u"lost words"_s;
    ASSERT_TRUE(focus(u"line"_s));
    fakes.pasteboard->writeText(QString());
    const QString kept = AppContext::signInNotice.toString() + u" "_s
        + Strings::get(Strings::Key::noticeRecordingKept);

    dictate([&] {
        ASSERT_TRUE(pumpUntil([&] { return service.count(u"/v1/auth/refresh"_s) == 1; }, 5000))
            << "the token was not renewed while the key was held";
    });

    ASSERT_TRUE(pumpUntil([&] { return notices.contains(kept); }, 20000))
        << "told: " << notices.join(u" | "_s).toStdString();
    ASSERT_TRUE(pumpUntil([&] { return !app->coordinator().isDictating(); }, 5000));
    EXPECT_FALSE(app->account().isSignedIn());
    EXPECT_EQ(service.count(u"/v1/auth/refresh"_s), 1);
    const QList<KeptRecording> recordings = app->keptRecordings().recordings();
    ASSERT_EQ(recordings.size(), 1);
    EXPECT_GE(recordings[0].audioBytes, QuilloraTranscriber::bytesPerSecond);
    EXPECT_EQ(target->text(u"line"_s), QString());
    EXPECT_EQ(fakes.pasteboard->plainText(), QString());
}

// The notes room made from the application's own models, after a dictation into the target: with
// a text editor in front since, its Send command brings the target forward through the window
// manager and types the page's selection at the target's caret, through the same inserter the
// dictation used. The editor gets none of it.
TEST_F(DictationOnADesktop, TheNotesRoomSendsItsSelectionToTheApplicationLastDictatedInto)
{
    if (QStandardPaths::findExecutable(u"mousepad"_s).isEmpty())
        GTEST_SKIP() << "mousepad is not installed (scripts/install-deps.sh installs it)";
    auto catalog = std::make_shared<DesktopApplicationCatalog>();
    auto workspace = std::make_shared<X11Workspace>(desktop->display(), catalog);
    ASSERT_TRUE(workspace->availability().available);
    const auto bringForward = [&](const QStringList &search, const QString &bundleID) {
        return pumpUntil(
            [&] {
                desktop->run(u"xdotool"_s,
                             QStringList { u"search"_s, u"--onlyvisible"_s } + search
                                 + QStringList { u"windowactivate"_s, u"--sync"_s },
                             3000);
                const auto front = workspace->frontApplication();
                return front && front->bundleID == bundleID;
            },
            20000);
    };
    ASSERT_TRUE(bringForward({ u"--pid"_s, QString::number(target->processID()) }, targetBundleID))
        << "the target never came to the front";

    closeApp();
    Platform platform = fakes.platform();
    platform.workspace = workspace;
    platform.applications = catalog;
    makeApp(platform);
    ASSERT_FALSE(HasFatalFailure());

    streaming = false;
    service.replace("POST", u"/v1/transcribe"_s,
                    ScriptedReply::json(200, R"({"text":"dear sam"})"));
    service.replace("POST", u"/v1/polish"_s, polishing(u"Dear Sam, "_s));
    ASSERT_TRUE(focus(u"line"_s));
    dictate();
    ASSERT_TRUE(pumpUntil([&] { return !target->text(u"line"_s).isEmpty(); }, 15000))
        << "the dictation typed nothing";
    const QString dictated = target->text(u"line"_s);
    ASSERT_EQ(waitForHistory(1).size(), 1);

    // The editor comes to the front; the notes room is open on a note.
    const QString file = folder.filePath(u"other.txt"_s);
    QProcess *editor = startMousepad(u"other.txt"_s);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(bringForward({ u"--class"_s, u"mousepad"_s }, u"org.xfce.mousepad"_s))
        << "Mousepad never came to the front";

    const QString notes = folder.filePath(u"notes"_s);
    QDir().mkpath(notes);
    {
        QFile note(notes + u"/letter.md"_s);
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("Meet me at the quay at noon.\n");
    }
    const AppModels models = app->models();
    ASSERT_TRUE(models.notesPreferences.setRoot(notes));
    MemoryPreferenceStore preferences;
    WindowModels window(preferences);
    QWidget holder;
    std::unique_ptr<NotebookRoom> room(
        qobject_cast<NotebookRoom *>(RoomRegistry::makeRoom(Room::notes, models, window, &holder)));
    ASSERT_NE(room, nullptr);
    window.actions().setCurrentRoom(Room::notes);
    room->activate();
    ASSERT_TRUE(pumpUntil(
        [&] { return room->model().isIdle() && room->model().notes().size() == 1; }, 10000));
    room->model().setSelection(room->model().notes().first().id);
    ASSERT_TRUE(pumpUntil([&] { return room->pageView() != nullptr; }, 10000));
    NoteBodyTextView *page = room->pageView();
    const qsizetype at = page->toPlainText().indexOf(u"the quay"_s);
    ASSERT_GE(at, 0);
    QTextCursor cursor = page->textCursor();
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + 8), QTextCursor::KeepAnchor);
    page->setTextCursor(cursor);

    const MenuCommand send = MenuCommand::sendSelectionToLastApp;
    const FrontApplication named = *workspace->frontApplication();
    EXPECT_EQ(named.bundleID, u"org.xfce.mousepad"_s);
    EXPECT_EQ(window.actions().state(send).title,
              u"Send Selection to "_s
                  + models.desktop.runningApps().value(targetBundleID, u"(not running)"_s));
    ASSERT_TRUE(window.actions().state(send).isEnabled);
    ASSERT_TRUE(window.actions().trigger(send));

    EXPECT_TRUE(
        pumpUntil([&] { return target->text(u"line"_s) == dictated + u"the quay"_s; }, 10000))
        << "the target holds: " << target->text(u"line"_s).toStdString();
    EXPECT_EQ(workspace->frontApplication().value_or(FrontApplication {}).bundleID, targetBundleID);
    // What the editor holds, as it saves it: nothing.
    desktop->run(u"xdotool"_s,
                 { u"search"_s, u"--class"_s, u"mousepad"_s, u"windowactivate"_s, u"--sync"_s,
                   u"key"_s, u"ctrl+s"_s },
                 5000);
    pump(300);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray());
}

// A plain GTK text editor as the user has it: its desktop entry has no StartupWMClass and its id
// is not its window class, yet the application in front is named truthfully (by the identifier
// the history, the style roster and the voice-command lists use), a voice command runs in it, and
// the words land in its text. Last in the suite: the editor keeps the front afterwards.
TEST_F(DictationOnADesktop, InMousepadTheFrontApplicationIsKnownAndAVoiceCommandRuns)
{
    if (QStandardPaths::findExecutable(u"mousepad"_s).isEmpty())
        GTEST_SKIP() << "mousepad is not installed (scripts/install-deps.sh installs it)";
    const QString file = folder.filePath(u"letter.txt"_s);
    QProcess *editor = startMousepad(u"letter.txt"_s);
    ASSERT_NE(editor, nullptr);

    // The real desktop answers which application is in front, from the installed entries.
    auto catalog = std::make_shared<DesktopApplicationCatalog>();
    auto workspace = std::make_shared<X11Workspace>(desktop->display(), catalog);
    ASSERT_TRUE(workspace->availability().available);
    const auto inFront = [&] {
        const auto front = workspace->frontApplication();
        return front && front->bundleID == u"org.xfce.mousepad"_s;
    };
    ASSERT_TRUE(pumpUntil(
        [&] {
            desktop->run(u"xdotool"_s,
                         { u"search"_s, u"--onlyvisible"_s, u"--class"_s, u"mousepad"_s,
                           u"windowactivate"_s, u"--sync"_s },
                         3000);
            return inFront() && element->secureAnswer() == FocusedElement::Secure::ordinary;
        },
        20000))
        << "Mousepad never came to the front; in front: "
        << workspace->frontApplication().value_or(FrontApplication {}).windowClass.toStdString();
    pump(300);
    const FrontApplication front = *workspace->frontApplication();
    EXPECT_EQ(front.name, u"Mousepad"_s);
    EXPECT_EQ(StyleResolver::category(front.bundleID, StyleSettings(), front.categoryType).category,
              StyleCategory::code)
        << "a text editor writes in the code register";

    closeApp();
    Platform platform = fakes.platform();
    platform.workspace = workspace;
    platform.applications = catalog;
    makeApp(platform);
    ASSERT_FALSE(HasFatalFailure());
    CommandSettings commands = app->commands().settings();
    commands.isEnabled = true;
    app->commands().setSettings(commands);

    // A text editor writes in the code register, whose polish is off: the words are typed as
    // heard, and the spoken command is pressed, not typed.
    heard = u"please call me tomorrow press enter"_s;
    dictate();
    const QList<Dictation> history = waitForHistory(1);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].appBundleID, u"org.xfce.mousepad"_s);
    EXPECT_EQ(history[0].appName, u"Mousepad"_s);
    EXPECT_EQ(history[0].text, u"please call me tomorrow"_s);
    EXPECT_EQ(service.count(u"/v1/polish"_s), 0);

    // What the editor holds, as it saves it: the words, and Enter pressed after them (a moment
    // after the words, so the editor is asked again until the line has ended or time is up).
    QByteArray saved;
    pumpUntil(
        [&] {
            if (fingers->post(letterS, { Keycode::leftControl }) != ActionResult::ok)
                return false;
            pump(200);
            QFile text(file);
            saved = text.open(QIODevice::ReadOnly) ? text.readAll() : QByteArray();
            return saved.endsWith('\n');
        },
        10000);
    EXPECT_EQ(saved, "please call me tomorrow\n");
}

} // namespace
