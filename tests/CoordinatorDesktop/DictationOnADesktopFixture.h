#pragma once

// One whole dictation on a private desktop, shared by the tests that run it: the target
// application, the service on 127.0.0.1 and the application wired with the Linux backends.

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
#include "linux/Compositing/X11Compositing.h"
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
#include <utility>

// Readable failure output for texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace Quillora::DesktopDictation {

using namespace Qt::StringLiterals;
using Quillora::Tests::FakeHttpServer;
using Quillora::Tests::FakeWebSocketPeer;
using Quillora::Tests::FakeWebSocketServer;
using Quillora::Tests::PeerMessage;
using Quillora::Tests::ScriptedReply;

// The right Option key in the rules' codes: push-to-talk unless the user chose another key.
inline constexpr KeyCode pushToTalk = Keycode::rightOption;
inline constexpr KeyCode letterS = 1;

// How the workspace names the target application.
inline const QString targetBundleID = u"quillora-test-target"_s;

inline bool pumpUntil(const std::function<bool()> &done, int ms)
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

inline void pump(int ms)
{
    pumpUntil([] { return false; }, ms);
}

inline QByteArray socketFrame(const char *type, const QString &text)
{
    return QJsonDocument(
               QJsonObject { { u"type"_s, QString::fromLatin1(type) }, { u"text"_s, text } })
        .toJson(QJsonDocument::Compact);
}

// A polish that streams `text` in one delta and ends.
inline ScriptedReply polishing(const QString &text)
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
        platform.compositing = std::make_shared<X11Compositing>(desktop->display());

        AppContext::Options options;
        options.dataFolder = folder.path();
        options.platform = platform;
        options.serviceURL = service.baseURL();
        options.deviceName = u"Desktop test"_s;
        // The pill and its notices are on: what the user is told is part of what is checked.
        options.showsPill = true;
        options.presentNotice = [this](const QString &text) {
            notices.append(text);
            app->parts().pill->showNotice(text);
        };
        options.transcriberFactory
            = [this](const SessionRequest &) -> std::shared_ptr<TranscriptionService> {
            QuilloraTranscriber::SocketFactory sockets;
            if (streaming) {
                QuilloraSession *session = &app->parts().session;
                // Nothing listens on the discard port: a service that is down.
                const QUrl address
                    = socketDown ? QUrl(u"ws://127.0.0.1:9"_s) : socketServer.baseURL();
                sockets = [session, address]() -> std::shared_ptr<TranscriptionSocket> {
                    return std::make_shared<WebTranscriptionSocket>(session, address, std::nullopt);
                };
            }
            return std::make_shared<QuilloraTranscriber>(
                &app->parts().session,
                socketDown ? QUrl(u"http://127.0.0.1:9"_s) : service.baseURL(), std::nullopt,
                &app->parts().network, sockets);
        };
        app = std::make_unique<AppContext>(std::move(options));
        // The key tap listens from here on; the rest of the start is still to come.
        if (duringStart)
            std::exchange(duringStart, {})();
        app->parts().session.adoptTokens(QuilloraTokens {
            u"access"_s, u"refresh"_s, QDateTime::currentDateTimeUtc().addSecs(3600) });
        QObject::connect(&app->parts().dictation, &DictationController::previewChanged,
                         &app->parts().dictation,
                         [this](const PolishPreview &preview) { shown = preview; });
        ASSERT_TRUE(QDir().mkpath(notesFolder()));
        ASSERT_TRUE(app->parts().notesPreferences.setRoot(notesFolder()));
        window = app->makeWindowRoot(nullptr);
    }

    // The application and its window go, the window first (as at the end of main()).
    void closeApp()
    {
        window.reset();
        app.reset();
    }

    // The application closed and made again with the real desktop's answers to which
    // application is in front (`workspace`) and which are installed (`catalog`).
    void restartAppOnTheDesktop(std::shared_ptr<Workspace> workspace,
                                std::shared_ptr<ApplicationCatalog> catalog)
    {
        closeApp();
        Platform platform = fakes.platform();
        platform.workspace = std::move(workspace);
        platform.applications = std::move(catalog);
        makeApp(std::move(platform));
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
        if (!pumpUntil([&] { return room->textView() != nullptr; }, 10000))
            return nullptr;
        NoteBodyTextView *page = room->textView();
        QTextCursor cursor = page->textCursor();
        cursor.movePosition(QTextCursor::End);
        page->setTextCursor(cursor);
        page->window()->activateWindow();
        page->setFocus();
        return pumpUntil([&] { return room->pageHasFocus(); }, 30000) ? page : nullptr;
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
            [&] { return element->secureAnswer() == FocusedElement::Secure::ordinary; }, 30000);
        pump(200);
        return seen;
    }

    // Holds the push-to-talk key, feeds a second of audio, runs `whileHeld` with the key still
    // down, and lets go. The service does not listen to the audio: `heard` is what it hears.
    void dictate(const std::function<void()> &whileHeld = {})
    {
        ASSERT_TRUE(fingers->press(pushToTalk, true)) << "this display has no key for push-to-talk";
        ASSERT_TRUE(pumpUntil([&] { return fakes.audioInput->isRunning(); }, 30000))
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
                if (app->parts().coordinator.isDictating())
                    return false;
                HistoryStore *store = app->parts().history.openedStore();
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

    // The parts of an inserter a test drives by hand: the accessibility bus, the target's own
    // clipboard and keys typed through XTest. No window is known to be in front, and the clock
    // stands still, so the user's clipboard comes back only once the target has taken the text.
    TextInserter::Parts inserterParts()
    {
        return TextInserter::Parts { element, std::make_shared<TargetClipboard>(target),
                                     std::make_shared<X11KeystrokePoster>(desktop->display()),
                                     std::make_shared<FakeWorkspace>(),
                                     std::make_shared<ManualClock>() };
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
    // Runs once in the next start, right after the key tap began listening.
    std::function<void()> duringStart;
    FakePlatform fakes;
    QTemporaryDir folder;
    std::unique_ptr<AppContext> app;
    std::unique_ptr<Wiring::WindowRoot> window;
    QList<QProcess *> editors;
    std::optional<X11KeystrokePoster> fingers;
    PolishPreview shown;
};

} // namespace Quillora::DesktopDictation
