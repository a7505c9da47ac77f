#include "DictationOnADesktopFixture.h"

using namespace Quillora;
using namespace Qt::StringLiterals;
using namespace Quillora::DesktopDictation;

namespace {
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
    EXPECT_FALSE(app->parts().coordinator.isDictating());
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
        ASSERT_TRUE(pumpUntil([&] { return !app->parts().coordinator.isDictating(); }, 30000))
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
        pumpUntil([&] { return target->ask(u"keys"_s).split(u' ').contains(u"Esc"_s); }, 30000))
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
    TextInserter inserter(inserterParts());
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
        pumpUntil([&] { return target->text(field) != u"Hello world"_s; }, 30000);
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
    TextInserter inserter(inserterParts());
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
        pumpUntil([&] { return target->text(field) != before; }, 30000);
        pump(200);
        EXPECT_EQ(target->text(field), u"    Dear team, Best regards, \u2018Tess\u2019\nThanks."_s);
    }
}

TEST_F(DictationOnADesktop, ASpokenCommandPressesItsKeyAndASnippetTriggerExpands)
{
    CommandSettings commands = app->parts().commands.settings();
    commands.isEnabled = true;
    app->parts().commands.setSettings(commands);
    WordsModel &words = app->parts().wordsModel;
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
    const QString unreachable = Coordinator::unreachableNotice() + u" "_s;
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
          Coordinator::unpolishedNotice() },
    };
    heard = words;
    int rows = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        app->parts().session.adoptTokens(QuilloraTokens {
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
            EXPECT_EQ(app->parts().pill->model()->state.kind(), PillState::Kind::error);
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
        EXPECT_EQ(app->parts().account.isSignedIn(), !row.signsOut);
        EXPECT_FALSE(fakes.audioInput->isRunning());
        // A recording is kept only when nothing of it could be rescued.
        EXPECT_EQ(app->parts().keptRecordings.recordings().size(), row.serviceDown ? 1 : 0);
        for (const KeptRecording &recording : app->parts().keptRecordings.recordings())
            app->parts().keptRecordings.remove(recording.id);
        // The pill has returned to rest before the next row.
        pump(2500);
    }
}
} // namespace
