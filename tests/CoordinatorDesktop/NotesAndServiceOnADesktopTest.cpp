#include "DictationOnADesktopFixture.h"
#include "support/ScriptedWindowModels.h"
#include "support/Files.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>

using namespace Quillora;
using namespace Qt::StringLiterals;
using namespace Quillora::DesktopDictation;

namespace {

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
            return !app->parts().coordinator.isDictating()
                && noteFiles().value(u"letter.md"_s).contains(u"At noon."_s);
        },
        15000))
        << "the note's file holds: " << noteFiles().value(u"letter.md"_s).toStdString();
    EXPECT_EQ(page->toPlainText(), u"Meet me at the quay. At noon."_s);
    EXPECT_EQ(noteFiles().size(), 1) << "no other note was made";
    EXPECT_EQ(target->text(u"line"_s), QString()) << "nothing was typed elsewhere";

    // The page was opened just before: its one undo step is the dictation, all of it.
    PageEditor *editor = notesRoom()->editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(page->toPlainText(), u"Meet me at the quay."_s);
    EXPECT_FALSE(editor->canUndo());
    HistoryStore *store = app->parts().history.openedStore();
    EXPECT_TRUE(!store || Tests::runTask(store->recent(5)).rows.isEmpty());
}

// A long note's page scrolled up to its top with the caret at its end, as after reading back
// over it: the words spoken by the key land at the caret, and the page stays where the user left
// it while they stream, when they settle and once they are saved. Scrolled back down to its end,
// the page follows the words as they grow.
TEST_F(DictationOnADesktop, APageScrolledUpStaysWhereItIsAndOneAtItsEndFollowsTheWords)
{
    {
        QFile note(notesFolder() + u"/journal.md"_s);
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("# Journal\n");
        for (int day = 1; day <= 160; ++day)
            note.write(
                QStringLiteral("\nDay %1: a walk by the river, and the light on the water.\n")
                    .arg(day)
                    .toUtf8());
    }
    fakes.workspace->setFrontBundleID(CommandPolicy::ownBundleID);
    NoteBodyTextView *page = focusTheNotesPage();
    ASSERT_NE(page, nullptr) << "the notes page never had the focus";
    QScrollBar *bar = page->verticalScrollBar();
    ASSERT_TRUE(pumpUntil([&] { return bar->maximum() > 3000; }, 10000))
        << "the page is " << bar->maximum() << " high";
    // The wheel, turned up over the page until it reaches the top.
    const auto wheel = [&](int notches) {
        const QPointF at = QRectF(page->viewport()->rect()).center();
        QWheelEvent turn(at, page->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(page->viewport(), &turn);
        Tests::processPendingEvents();
    };
    for (int turn = 0; turn < 400 && bar->value() > 0; ++turn)
        wheel(1);
    ASSERT_EQ(bar->value(), 0);
    const int caretAt = page->textCursor().position();
    ASSERT_EQ(caretAt, page->document()->characterCount() - 1) << "the caret stays at the end";

    heard = u"The last word of the day."_s;
    service.replace("POST", u"/v1/polish"_s, polishing(u"The last word of the day."_s));
    int whileSpeaking = -1;
    dictate([&] {
        pumpUntil([&] { return page->toPlainText().contains(heard); }, 10000);
        whileSpeaking = bar->value();
    });
    EXPECT_EQ(whileSpeaking, 0) << "the page went down to the words while they streamed";
    ASSERT_TRUE(pumpUntil(
        [&] {
            return !app->parts().coordinator.isDictating()
                && noteFiles().value(u"journal.md"_s).contains(heard);
        },
        15000));
    EXPECT_TRUE(page->toPlainText().endsWith(u"the water. The last word of the day."_s))
        << "the words went to the caret";
    Tests::processPendingEvents();
    EXPECT_EQ(bar->value(), 0) << "the page went down to the words once they settled";

    // Back at the end, the page goes along with words that outgrow its foot.
    for (int turn = 0; turn < 400 && bar->value() < bar->maximum(); ++turn)
        wheel(-1);
    ASSERT_EQ(bar->value(), bar->maximum());
    const int end = bar->value();
    heard.clear();
    for (int sentence = 1; sentence <= 14; ++sentence)
        heard += u"Sentence %1 of a long evening, spoken on and on at the end. "_s.arg(sentence);
    heard = heard.trimmed();
    service.replace("POST", u"/v1/polish"_s, polishing(heard));
    bool shownWhileSpeaking = false;
    dictate([&] {
        pumpUntil([&] { return page->toPlainText().contains(u"Sentence 14"_s); }, 10000);
        shownWhileSpeaking = page->viewport()->rect().intersects(page->cursorRect());
    });
    EXPECT_TRUE(shownWhileSpeaking) << "the words streamed out of sight";
    ASSERT_TRUE(pumpUntil(
        [&] {
            return !app->parts().coordinator.isDictating()
                && noteFiles().value(u"journal.md"_s).contains(u"Sentence 14"_s);
        },
        15000));
    Tests::processPendingEvents();
    EXPECT_TRUE(page->viewport()->rect().intersects(page->cursorRect()));
    EXPECT_GT(bar->value(), end) << "the page stayed behind the words";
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
    ASSERT_TRUE(pumpUntil([&] { return notebook->selectedNote().has_value(); }, 30000));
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
        [&] { return app->parts().pill->model()->state == PillState::error(none.description()); },
        30000);
    ASSERT_TRUE(fingers->press(pushToTalk, false));
    ASSERT_TRUE(shown) << "the pill shows "
                       << app->parts().pill->model()->state.debugText().toStdString();
    EXPECT_TRUE(app->parts().pill->panel()->isVisible());
    // The key shows only a crossed-out microphone: the notice beside it says why in words.
    EXPECT_EQ(lastNotice(), none.description());
    EXPECT_FALSE(fakes.audioInput->isRunning());
    EXPECT_FALSE(app->parts().coordinator.isDictating());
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
    const QString kept = Coordinator::unreachableNotice() + u" "_s
        + Strings::get(Strings::Key::noticeRecordingKept);

    dictate();

    ASSERT_TRUE(pumpUntil([&] { return notices.contains(kept); }, 20000))
        << "told: " << notices.join(u" | "_s).toStdString();
    EXPECT_EQ(lastNotice(), kept);
    ASSERT_NE(noticeSlab(), nullptr);
    EXPECT_EQ(noticeSlab()->actionLabel(), Strings::get(Strings::Key::tryAgain));
    QList<KeptRecording> recordings = app->parts().keptRecordings.recordings();
    ASSERT_EQ(recordings.size(), 1);
    // All of the second of audio the key was held for.
    EXPECT_GE(recordings[0].audioBytes, QuilloraTranscriber::bytesPerSecond);
    const qsizetype recorded = recordings[0].audioBytes;
    EXPECT_EQ(recordings[0].appBundleID, targetBundleID);
    const QFileInfo file(app->parts().keptRecordings.folder() + u"/"_s + recordings[0].id
                         + u".wav"_s);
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
    const QString landed = Strings::get(Strings::Key::noticeRetriedLanded);
    QList<Dictation> history = waitForHistory(1);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].text, u"Kept words."_s);
    EXPECT_EQ(history[0].rawText, u"kept words"_s);
    EXPECT_TRUE(history[0].wasRescued) << "its words never went into the application";
    EXPECT_EQ(history[0].capturedAt.toSecsSinceEpoch(), heardAt.toSecsSinceEpoch());
    EXPECT_EQ(history[0].appBundleID, targetBundleID);
    EXPECT_EQ(fakes.pasteboard->plainText(), u"Kept words."_s);
    ASSERT_TRUE(pumpUntil([&] { return notices.last() == landed; }, 30000))
        << "told: " << notices.join(u" | "_s).toStdString();
    EXPECT_EQ(target->text(u"line"_s), QString()) << "a retried dictation is never typed";
    ASSERT_EQ(service.count(u"/v1/transcribe"_s), 1);
    EXPECT_EQ(service.requestsTo(u"/v1/transcribe"_s)[0].query().queryItemValue(u"seconds"_s),
              QString::asprintf("%.2f", double(recorded) / QuilloraTranscriber::bytesPerSecond))
        << "the whole recording was uploaded";
    EXPECT_TRUE(app->parts().keptRecordings.recordings().isEmpty());

    // Down again: the next recording is kept, and the history room offers to try it again.
    socketDown = true;
    dictate();
    ASSERT_TRUE(
        pumpUntil([&] { return app->parts().keptRecordings.recordings().size() == 1; }, 20000));
    ASSERT_TRUE(pumpUntil([&] { return !app->parts().coordinator.isDictating(); }, 30000));
    MemoryPreferenceStore preferences;
    Tests::ScriptedWindowModels window(preferences);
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
    EXPECT_TRUE(history[0].wasRescued);
    EXPECT_EQ(fakes.pasteboard->plainText(), u"Later words."_s);
    // The room shows the words without being opened again.
    EXPECT_TRUE(pumpUntil(
        [&] {
            const QList<HistorySection> sections = room->model().sections();
            return !sections.isEmpty() && !sections.first().rows.isEmpty()
                && sections.first().rows.first().text == u"Later words."_s;
        },
        5000));
    EXPECT_TRUE(pumpUntil([&] { return room->keptBand()->isHidden(); }, 30000));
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
        ASSERT_TRUE(pumpUntil([&] { return service.count(u"/v1/auth/refresh"_s) == 1; }, 30000))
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
    EXPECT_TRUE(app->parts().account.isSignedIn());
    EXPECT_TRUE(app->parts().keptRecordings.recordings().isEmpty());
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
        ASSERT_TRUE(pumpUntil([&] { return service.count(u"/v1/auth/refresh"_s) == 1; }, 30000))
            << "the token was not renewed while the key was held";
    });

    ASSERT_TRUE(pumpUntil([&] { return notices.contains(kept); }, 20000))
        << "told: " << notices.join(u" | "_s).toStdString();
    ASSERT_TRUE(pumpUntil([&] { return !app->parts().coordinator.isDictating(); }, 30000));
    EXPECT_FALSE(app->parts().account.isSignedIn());
    EXPECT_EQ(service.count(u"/v1/auth/refresh"_s), 1);
    const QList<KeptRecording> recordings = app->parts().keptRecordings.recordings();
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

    restartAppOnTheDesktop(workspace, catalog);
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
    Tests::writeFile(notes + u"/letter.md"_s, "Meet me at the quay at noon.\n");
    const AppModels models = app->models();
    ASSERT_TRUE(models.notesPreferences.setRoot(notes));
    MemoryPreferenceStore preferences;
    Tests::ScriptedWindowModels window(preferences);
    QWidget holder;
    std::unique_ptr<NotebookRoom> room(
        qobject_cast<NotebookRoom *>(RoomRegistry::makeRoom(Room::notes, models, window, &holder)));
    ASSERT_NE(room, nullptr);
    window.actions().setCurrentRoom(Room::notes);
    room->activate();
    ASSERT_TRUE(pumpUntil(
        [&] { return room->model().isIdle() && room->model().notes().size() == 1; }, 10000));
    room->model().setSelection(room->model().notes().first().id);
    ASSERT_TRUE(pumpUntil([&] { return room->textView() != nullptr; }, 10000));
    NoteBodyTextView *page = room->textView();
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
// the words land in its text polished: an entry that says only "TextEditor" is where prose is
// written, not a developer tool. Last in the suite: the editor keeps the front afterwards.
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
    const CategoryPlacement placed
        = StyleResolver::category(front.bundleID, StyleSettings(), front.categoryType);
    EXPECT_EQ(placed.category, StyleCategory::everythingElse)
        << "a text editor alone is no developer tool";
    EXPECT_EQ(placed.reason, StyleReason::fallback());

    restartAppOnTheDesktop(workspace, catalog);
    ASSERT_FALSE(HasFatalFailure());
    CommandSettings commands = app->parts().commands.settings();
    commands.isEnabled = true;
    app->parts().commands.setSettings(commands);

    // With the default settings the words go to the polisher, and the spoken command is pressed,
    // not typed.
    service.replace("POST", u"/v1/polish"_s, polishing(u"Please call me tomorrow."_s));
    heard = u"please call me tomorrow press enter"_s;
    dictate();
    const QList<Dictation> history = waitForHistory(1);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].appBundleID, u"org.xfce.mousepad"_s);
    EXPECT_EQ(history[0].appName, u"Mousepad"_s);
    EXPECT_EQ(history[0].text, u"Please call me tomorrow."_s);
    ASSERT_EQ(service.count(u"/v1/polish"_s), 1) << "the editor's words were never polished";
    for (const Tests::RecordedRequest &request : service.requests()) {
        if (request.path() == u"/v1/polish"_s) {
            EXPECT_TRUE(request.body.contains("please call me tomorrow")) << request.body.data();
        }
    }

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
    EXPECT_EQ(saved, "Please call me tomorrow.\n");
}

} // namespace
