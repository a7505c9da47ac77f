#pragma once

#include "Delivery/CommandPlan.h"

#include "Platform.h"
#include "app/Engines/Coordinator/DictationSources.h"
#include "app/Engines/Coordinator/DictationStatus.h"
#include "app/Engines/Coordinator/NotebookEnd.h"

#include "Dictation/DictationState.h"
#include "Dictation/PolishPreview.h"
#include "Language/SpeechAssets.h"
#include "Language/SpokenLanguage.h"
#include "Onboarding/Requirement.h"
#include "Pipeline/SessionRequest.h"
#include "Polish/PolishContext.h"
#include "Shortcuts/DictationTrigger.h"
#include "Style/StyleResolver.h"
#include "Style/StyleSettings.h"
#include "Words/Snippet.h"
#include "Words/WordList.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

class Clock;
class DictationController;
class KeptRecordings;
class KeyPath;
struct KeptRecording;
class TextInserter;

// Turns key triggers into dictation sessions and delivers what each session produced: it aims a
// dictation when it begins (front application, password field, style, language, polish context),
// starts and stops the microphone, hands triggers and audio to the dictation controller, and
// types the finished text, presses the keys of voice commands, expands snippets and records the
// dictation in the history and the usage counts.
//
// Every begun dictation has its own record: a begin that waits behind a dictation still being
// polished never changes what the earlier one delivers, and the end of the earlier one never
// stops the later one's microphone. Main thread only.
class Coordinator final : public QObject {
    Q_OBJECT

public:
    // How long after a session ends the pill goes away, unless another dictation began.
    static constexpr double pillHideDelay = 0.6;
    // After a failed session the pill stays as long as it shows the error (the pill's own time).
    static constexpr double errorHideDelay = 2.2;
    // The first sentence of a failure without a refusal of the service: it could not be reached,
    // or its answer broke off. In the interface language, as every sentence of a notice is.
    static QString unreachableNotice();
    // The first sentence of a failure the service answered with an error of its own (a server
    // error): it was reached, so the user's network is not to blame.
    static QString serviceFailedNotice();
    // Without an account nothing is transcribed.
    static QString signInNotice();
    // Nothing of a failed session could be kept.
    static QString nothingTypedNotice();
    // The recording of a failed session was worth keeping, but could not be written (a full
    // disk, a folder that refuses it): the user must not believe it is waiting for another try.
    static constexpr QStringView unkeptNotice
        = u"Nothing was typed, and your recording could not be kept.";
    // A failed session shorter than this (in bytes of audio) has nothing worth keeping.
    static constexpr qsizetype shortestKeptRecording = 3200 + 2;
    // The polisher could not be reached, and the words were typed as they were heard.
    static QString unpolishedNotice();
    // The polisher answered with a server error, and the words were typed as they were heard.
    static QString unpolishedServiceFailedNotice();
    // When the pill stops showing the notebook as the target after a session ended.
    static constexpr double noteTargetResetDelay = 2.0;
    // At most this many entries go into the polish dictionary.
    static constexpr int dictionaryLimit = 40;

    // `sources` are what every dictation reads and tells; `controller` runs each dictation's
    // transcriber and polisher, fed the triggers of `keyPath` and the audio of the platform's
    // microphone. `status` is written by this coordinator alone; `kept` holds the recordings of
    // failed sessions that were heard but never transcribed; `notebook` is where the words of a
    // dictation spoken into Quillora go, while the window's side is plugged into it.
    Coordinator(DictationSources &sources, DictationController &controller, KeyPath &keyPath,
                Platform platform, SharedNotNull<Clock> clock, DictationStatus &status,
                KeptRecordings &kept, NotebookSlot &notebook, QObject *parent = nullptr);
    ~Coordinator() override;

    // Connects the key path, the microphone and the controller.
    void start();

    void beginDictation(bool handsFree);
    void endDictation();
    void cancelDictation();

    bool isDictating() const;
    TextInserter &inserter() const { return *m_inserter; }

    // The plan for a polished text of a session aimed at `aim` whose raw transcript was `spoken`.
    CommandPlan commandPlan(const QString &polished, const CaptureAim &aim,
                            const QString &spoken) const;
    // The user's corrections applied to the text to type.
    QString correctPolished(const QString &text) const;
    // The dictionary sent with every polish: vocabulary first, then snippet triggers.
    QStringList promptVocabulary() const;
    CaptureAim takeAim() const;

    DictationStatus &status() const { return m_status; }
    // How the words of a kept recording are polished: as a dictation aimed at the application
    // its dictation was aimed at, in the language it was spoken in.
    SessionRequest retryRequest(const KeptRecording &recording) const;
    // The words of a kept recording, transcribed at the user's request (`raw`) and polished as
    // any dictation (`text`, the raw words again when the polish failed): they go to the
    // clipboard and the history, dated when they were spoken and for the application they were
    // aimed at, never into whatever is in front by now; their history row is a rescued one, since
    // they never went into that application. `landed` runs once the history has taken them
    // (true) or could not (false). Answers the words put on the clipboard; empty when there were
    // none. The caller tells the user where they are.
    QString deliverRetried(const QString &raw, const QString &text, InsertionQuality quality,
                           const KeptRecording &recording,
                           std::function<void(bool inHistory)> landed);

Q_SIGNALS:
    // A dictation began listening, or failed at its start: the pill should be on screen (where
    // the user allows it there).
    void pillWanted();
    // The dictations are over for now: the pill may go, unless the user keeps it on screen.
    void pillRestWanted();
    // A notice beside the pill; and any notice shown taken away at once.
    void noticeWanted(const QString &text);
    void noticeWithdrawn();
    // A begin was refused for something only the onboarding can mend.
    void onboardingWanted();
    // A dictation failed for want of this requirement (no microphone to start with, or one that
    // went away): readiness looks at it again.
    void requirementFailed(Quillora::Requirement requirement);
    // A failed session's recording was kept as `id`; `notice` says what happened and that it was
    // kept, for a notice that offers to try again.
    void recordingKept(const QString &id, const QString &notice);
    // The dictation key is held (a dictation began) or let go (its microphone stopped).
    void dictationKeyHeld(bool down);

private:
    struct Session;

    void onState(const DictationState &state);
    void onInsertion(const QString &text, InsertionQuality quality);
    void onTranscript(const QString &raw);
    void onPreview(const PolishPreview &preview);
    void onRefusal(const std::optional<QString> &code);
    void onServiceFailed();
    bool refuse(const SpokenLanguage &language);

    void deliver(const std::shared_ptr<Session> &session, const QString &text,
                 InsertionQuality quality);
    bool typeText(const Session &session, const QString &text, const CommandPlan &plan);
    bool insertPressingLineBreaks(const QString &text, double delay);
    void routeCapture(Session &session, const QString &text, bool insertionSucceeded);
    void rescue(Session &session, const QString &text);
    void sessionEnded(const std::shared_ptr<Session> &session);
    void stopMicrophone(Session &session);
    void microphoneFailed(const AudioCaptureError &error);
    void endStreaming(Session &session, const std::optional<QString> &text);
    void setPillState(const DictationState &state);
    void setPillHandsFree(bool handsFree);
    void notice(const QString &key, const QString &text);
    // A session failed: the user hears it and is told why and where its words are.
    // `lost`: its recording was worth keeping but could not be written.
    void announceFailure(const Session &session, bool rescued,
                         const std::optional<QString> &keptID = std::nullopt, bool lost = false);
    // Keeps the recording of a failed session that nothing was rescued of; its id, or none when
    // there is nothing worth keeping or the service refused the dictation itself. `lost` tells
    // a recording worth keeping that could not be written.
    std::optional<QString> keepRecording(const Session &session, bool &lost);

    // What a dictation aimed at `aim`, spoken in `language`, asks of its back ends, as the
    // settings are now.
    SessionRequest sessionRequest(const CaptureAim &aim, const SpokenLanguage &language) const;
    ResolvedStyle resolveStyle(const CaptureAim &aim) const;
    PolishContext polishContext(const CaptureAim &aim, const ResolvedStyle &style,
                                const SpokenLanguage &language) const;
    std::shared_ptr<const NotesSettings> notesSettings() const;

    DictationSources &m_sources;
    DictationController &m_controller;
    KeyPath &m_keyPath;
    Platform m_platform;
    SharedNotNull<Clock> m_clock;
    DictationStatus &m_status;
    KeptRecordings &m_kept;
    NotebookSlot &m_notebook;
    std::unique_ptr<TextInserter> m_inserter;

    // The newest begun dictation (the microphone and the key belong to it), and the one whose
    // reports the controller is sending now (an earlier one while it drains).
    std::shared_ptr<Session> m_current;
    std::shared_ptr<Session> m_reporting;
    // Counts begins, so a delayed pill hide can tell a dictation started since.
    quint64 m_beginCount = 0;
    // The pill shows a failure: the controller's `idle` right after it must not wipe it out
    // before the user could read it (the pill returns to idle on its own).
    bool m_pillShowsError = false;
};

} // namespace Quillora
