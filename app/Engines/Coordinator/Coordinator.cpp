#include "app/Engines/Coordinator/Coordinator.h"

#include "Onboarding/PracticeBridge.h"
#include "app/Engines/Coordinator/CoordinatorSession.h"

#include "app/Engines/Insertion/CommandExecutor.h"
#include "app/Engines/Insertion/SecureFieldProbe.h"
#include "app/Engines/Insertion/TextInserter.h"

#include "Audio/CueSound.h"
#include "Base/Clock.h"
#include "Base/LocalCalendar.h"
#include "Base/Text.h"
#include "Commands/CommandDetector.h"
#include "Commands/CommandPreferences.h"
#include "Delivery/DeliveryPlanner.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "History/CaptureRouter.h"
#include "History/Dictation.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "Hotkeys/KeyPath.h"
#include "Interface/Strings.h"
#include "Notes/NotesSettings.h"
#include "Pill/Notices.h"
#include "Pipeline/DictationController.h"
#include "Recordings/KeptRecordings.h"
#include "Service/QuilloraAPIError.h"
#include "Words/CorrectionPass.h"
#include "Words/Snippet.h"
#include "Words/SnippetDetector.h"
#include "Words/WordList.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUuid>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

void diag(const QString &line)
{
    DiagnosticsLog::diag(line);
}

QString styleReasonText(const StyleReason &reason)
{
    switch (reason.kind()) {
    case StyleReason::Kind::pinned:
        return u"pinned("_s + reason.bundleID() + u")"_s;
    case StyleReason::Kind::shipped:
        return u"shipped("_s + reason.bundleID() + u")"_s;
    case StyleReason::Kind::developerTools:
        return u"developerTools("_s + reason.bundleID() + u")"_s;
    case StyleReason::Kind::declared:
        return u"declared("_s + reason.bundleID() + u")"_s;
    case StyleReason::Kind::fallback:
        return u"fallback"_s;
    case StyleReason::Kind::note:
        break;
    }
    return u"note"_s;
}

QString stateLine(const DictationState &state)
{
    switch (state.kind()) {
    case DictationState::Kind::idle:
        return u"idle"_s;
    case DictationState::Kind::listening:
        return u"listening"_s;
    case DictationState::Kind::finishing:
        return u"finishing"_s;
    case DictationState::Kind::error:
        break;
    }
    return u"error(\""_s + state.message() + u"\")"_s;
}

// A decimal number as the settings show it: "0.08", "1.0".

// What the microphone and the cues read of the notes and capture settings.
struct Microphone {
    bool playsCues = true;
    // Half the loudness's gain: the cue players' volume.
    float cueVolume = 0.5F;
    std::optional<QString> deviceUID;
};

Microphone microphone(const NotesSettings &settings)
{
    return { settings.playsDictationCues, float(0.5 * CueLoudnesses::gain(settings.cueLoudness)),
             settings.microphoneUID };
}

QList<Snippet> liveSnippets(const DictationSources &sources)
{
    QList<Snippet> snippets;
    for (const Snippet &snippet : sources.snippets()) {
        if (snippet.isEnabled && !snippet.isDeleted())
            snippets.append(snippet);
    }
    return snippets;
}

} // namespace

Coordinator::Coordinator(DictationSources &sources, DictationController &controller,
                         KeyPath &keyPath, Platform platform, SharedNotNull<Clock> clock,
                         DictationStatus &status, KeptRecordings &kept, NotebookSlot &notebook,
                         QObject *parent)
    : QObject(parent)
    , m_sources(sources)
    , m_controller(controller)
    , m_keyPath(keyPath)
    , m_platform(std::move(platform))
    , m_clock(std::move(clock))
    , m_status(status)
    , m_kept(kept)
    , m_notebook(notebook)
{
    m_inserter = std::make_unique<TextInserter>(
        TextInserter::Parts { m_platform.focusedElement, m_platform.pasteboard,
                              m_platform.keystrokes, m_platform.workspace, m_clock });
}

Coordinator::~Coordinator() = default;

NotebookEnd::~NotebookEnd() = default;

DictationSources::~DictationSources() = default;

void NotebookSlot::plug(NotebookEnd &end)
{
    Q_ASSERT(!m_end || m_end == &end);
    m_end = &end;
}

void NotebookSlot::unplug(NotebookEnd &end)
{
    if (m_end == &end)
        m_end = nullptr;
}

bool Coordinator::isDictating() const
{
    return m_current && m_current->dictating;
}

void Coordinator::start()
{
    DictationController *controller = &m_controller;
    connect(controller, &DictationController::stateChanged, this, &Coordinator::onState);
    connect(controller, &DictationController::insertionReady, this, &Coordinator::onInsertion);
    connect(controller, &DictationController::transcriptReady, this, &Coordinator::onTranscript);
    connect(controller, &DictationController::failedWithTranscript, this,
            &Coordinator::onTranscript);
    connect(controller, &DictationController::previewChanged, this, &Coordinator::onPreview);
    connect(controller, &DictationController::refused, this, &Coordinator::onRefusal);
    connect(controller, &DictationController::serviceFailed, this, &Coordinator::onServiceFailed);
    connect(controller, &DictationController::diagnostic, this,
            [](const QString &line) { diag(line); });
    AudioInput *audio = m_platform.audioInput.get();
    connect(audio, &AudioInput::chunk, this, [this](const QByteArray &pcm) {
        if (m_current && m_current->dictating)
            m_current->recording.append(pcm);
        m_controller.feed(pcm);
    });
    connect(audio, &AudioInput::level, this, [this](float rms, double time) {
        m_status.pushLevel(rms, time);
        m_sources.practice().setInputLevel(rms);
    });
    connect(audio, &AudioInput::diagnostic, this, [](const QString &line) { diag(line); });
    connect(audio, &AudioInput::failed, this, &Coordinator::microphoneFailed);
    KeyPath *keys = &m_keyPath;
    connect(keys, &KeyPath::triggered, this, [this](DictationTrigger trigger) {
        diag(u"trigger · "_s + dictationTriggerNames.name(trigger));
        switch (trigger) {
        case DictationTrigger::beginDictation:
            beginDictation(false);
            break;
        case DictationTrigger::endDictation:
            DiagnosticsLog::signpost(u"release"_s);
            endDictation();
            break;
        case DictationTrigger::beginEdit:
        case DictationTrigger::endEdit:
            m_controller.handle(trigger);
            break;
        }
    });
    connect(keys, &KeyPath::cancelRequested, this, &Coordinator::cancelDictation);
    connect(keys, &KeyPath::handsFreeEngaged, this, [this] {
        if (!isDictating())
            return;
        diag(u"trigger · hands-free locked"_s);
        setPillHandsFree(true);
    });
    // Last: from here on every dictation reaches the practice run.
    m_sources.practice().setConnected(true);
}

// Beginning, ending and cancelling.

void Coordinator::beginDictation(bool handsFree)
{
    if (isDictating()) {
        diag(u"begin · ignored, a session is already running"_s);
        return;
    }
    if (!m_sources.isInstallSane()) {
        diag(u"begin · refused, the installation is damaged"_s);
        Q_EMIT onboardingWanted();
        return;
    }
    if (!m_sources.hasAccount()) {
        diag(u"begin · refused, no account on this computer"_s);
        Q_EMIT noticeWanted(signInNotice());
        Q_EMIT onboardingWanted();
        return;
    }

    auto session = std::make_shared<Session>();
    session->aim = takeAim();
    const DictationSources::LanguageChoice language
        = m_sources.language(session->aim.frontmostBundleID);
    diag(u"language · "_s + language.language.identifier() + u" · "_s + language.reason);
    if (refuse(language.language))
        return;
    session->language = language.language;

    Q_EMIT noticeWithdrawn();
    session->dictating = true;
    ++m_beginCount;
    m_current = session;
    Q_EMIT dictationKeyHeld(true);
    m_sources.practice().setKeyDown(true);

    const Microphone microphone = Quillora::microphone(*notesSettings());
    if (microphone.playsCues)
        m_platform.sounds->play(CueSound::rising(), microphone.cueVolume);

    session->start = m_clock->uptime();
    // Settled now, as the user began: a begin that waits behind a draining dictation still
    // starts with what it was begun with.
    SessionRequest request = sessionRequest(session->aim, session->language);
    m_status.setTargetsNote(session->aim.isOwnPage());

    // The page holds one live capture at a time: while an earlier dictation still streams into
    // it, this one is written to the page when it is delivered instead.
    const bool pageIsTaken = m_reporting && m_reporting->streamingIntoPage;
    session->streamingIntoPage = false;
    if (session->aim.editorHasFocus && !session->aim.isSecureField && !pageIsTaken
        && m_notebook.end()) {
        session->streamingIntoPage = m_notebook.end()->beginStreamingCapture(m_clock->now());
    }

    // A click on the idle pill starts locked; a held key is locked when a double tap made it so.
    setPillHandsFree(handsFree || m_keyPath.machine().isLockedHandsFree());

    const std::optional<AudioCaptureError> failure
        = m_platform.audioInput->start(microphone.deviceUID);
    if (failure) {
        const QString description = failure->description();
        DiagnosticsLog::always(u"microphone failed to start — "_s + description);
        diag(u"begin · MIC FAILED — "_s + description);
        session->dictating = false;
        session->start.reset();
        Q_EMIT dictationKeyHeld(false);
        m_sources.practice().setKeyDown(false);
        if (session->streamingIntoPage) {
            session->streamingIntoPage = false;
            if (m_notebook.end())
                m_notebook.end()->cancelStreamingCapture();
        }
        m_keyPath.dictationFinished();
        // The pill comes forward, and the notice beside it says in words why nothing is heard:
        // the pill itself shows only its crossed-out key.
        setPillState(DictationState::error(description));
        Q_EMIT pillWanted();
        Q_EMIT noticeWanted(description);
        Q_EMIT requirementFailed(Requirement::microphone);
        return;
    }
    m_controller.begin(std::move(request));
}

// Only the recogniser on this machine needs a model per language; without it nothing could be
// heard, so the dictation is refused before the microphone opens, with what is being done.
bool Coordinator::refuse(const SpokenLanguage &language)
{
    SpeechAssetState state = m_sources.prepareSpeechAsset(language);
    if (state == SpeechAssetState::installed)
        return false;
    if (state != SpeechAssetState::unsupported)
        state = SpeechAssetState::installing;
    diag(u"begin · REFUSED · "_s + language.identifier() + u" "_s
         + (state == SpeechAssetState::unsupported ? u"unsupported"_s : u"installing"_s));
    setPillState(DictationState::error(SpeechAssetTexts::headline(state, language)));
    Q_EMIT noticeWanted(SpeechAssetTexts::notice(state, language));
    return true;
}

void Coordinator::endDictation()
{
    if (!isDictating()) {
        diag(u"end · ignored, no session is running"_s);
        return;
    }
    stopMicrophone(*m_current);
    const Microphone microphone = Quillora::microphone(*notesSettings());
    if (microphone.playsCues)
        m_platform.sounds->play(CueSound::falling(), microphone.cueVolume);
    m_controller.handle(DictationTrigger::endDictation);
}

void Coordinator::cancelDictation()
{
    if (!isDictating()) {
        diag(u"cancel · ignored, no session is running"_s);
        return;
    }
    diag(u"cancel · discarding the running session"_s);
    Session &session = *m_current;
    if (session.streamingIntoPage) {
        session.streamingIntoPage = false;
        if (m_notebook.end())
            m_notebook.end()->cancelStreamingCapture();
    }
    stopMicrophone(session);
    session.start.reset();
    m_controller.cancel();
}

// The microphone went away while it recorded: the dictation ends there, in the error state, and
// the words heard so far are kept as a failed dictation's are, instead of listening on to nothing
// until the key is let go.
void Coordinator::microphoneFailed(const AudioCaptureError &error)
{
    if (!isDictating())
        return;
    const QString description = error.description();
    DiagnosticsLog::always(u"microphone failed — "_s + description);
    diag(u"capture · MIC LOST — "_s + description);
    m_current->failure = description;
    stopMicrophone(*m_current);
    m_controller.interrupt(description);
    Q_EMIT requirementFailed(Requirement::microphone);
}

// The microphone and the key belong to the newest dictation only: an earlier one that ends late
// finds its own flag already cleared and leaves them alone.
void Coordinator::stopMicrophone(Session &session)
{
    if (!session.dictating)
        return;
    session.dictating = false;
    Q_EMIT dictationKeyHeld(false);
    m_sources.practice().setKeyDown(false);
    m_platform.audioInput->stop();
    m_keyPath.dictationFinished();
}

CaptureAim Coordinator::takeAim() const
{
    CaptureAim aim;
    const std::optional<FrontApplication> front = m_platform.workspace->frontApplication();
    aim.editorHasFocus = m_notebook.end() && m_notebook.end()->editorHasFocus();
    if (front) {
        aim.frontmostBundleID = front->bundleID;
        if (!front->name.isEmpty())
            aim.appName = front->name;
        aim.applicationCategoryType = front->categoryType;
    }
    aim.quilloraIsFrontmost = aim.frontmostBundleID == CommandPolicy::ownBundleID;

    // Our own fields are answered in this process: asking the accessibility bus about them
    // would wait on this very thread, which answers the bus, until the call times out.
    SecureFieldProbe::Answer answer = SecureFieldProbe::Answer::unreadable;
    if (aim.quilloraIsFrontmost || aim.editorHasFocus)
        answer = m_notebook.end() ? m_notebook.end()->ownFocusedField()
                                  : SecureFieldProbe::Answer::unreadable;
    else
        answer = SecureFieldProbe::answer(*m_platform.focusedElement);
    aim.isSecureField = answer == SecureFieldProbe::Answer::secure
        || (answer == SecureFieldProbe::Answer::unreadable && aim.frontmostBundleID
            && SecureFieldProbe::browserBundleIDs().contains(*aim.frontmostBundleID));
    diag(u"field · "_s + SecureFieldProbe::answerName(answer) + u" · secure "_s
         + (aim.isSecureField ? u"true"_s : u"false"_s));
    return aim;
}

SessionRequest Coordinator::sessionRequest(const CaptureAim &aim,
                                           const SpokenLanguage &language) const
{
    SessionRequest request;
    request.style = resolveStyle(aim);
    request.context = polishContext(aim, request.style, language);
    request.words = m_sources.words();
    for (const Snippet &snippet : m_sources.snippets()) {
        if (snippet.isEnabled && snippet.isUsable() && !snippet.isDeleted())
            request.snippetTriggers.append(snippet.trigger);
    }
    return request;
}

ResolvedStyle Coordinator::resolveStyle(const CaptureAim &aim) const
{
    const StyleSettings settings = m_sources.styleSettings();
    ResolvedStyle style = StyleResolver::resolve(aim.frontmostBundleID, aim.isOwnPage(), settings,
                                                 aim.applicationCategoryType);
    diag(u"style · "_s + toString(style.category) + u" · "_s + toString(style.style) + u" · "_s
         + styleReasonText(style.reason));
    return style;
}

QStringList Coordinator::promptVocabulary() const
{
    QStringList result;
    result = m_sources.words().contextualStrings(dictionaryLimit);
    QSet<QString> seen;
    for (const QString &entry : std::as_const(result))
        seen.insert(entry.toLower());
    for (const Snippet &snippet : liveSnippets(m_sources)) {
        if (result.size() >= dictionaryLimit)
            break;
        if (snippet.trigger.isEmpty())
            continue;
        const QString folded = snippet.trigger.toLower();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        result.append(snippet.trigger);
    }
    return result;
}

PolishContext Coordinator::polishContext(const CaptureAim &aim, const ResolvedStyle &style,
                                         const SpokenLanguage &language) const
{
    PolishContext context;
    context.profile = style.profile().value_or(StyleProfile::verbatim());
    context.language = language;
    if (style.category != StyleCategory::notes && runsModel(style.style))
        context.writtenLanguage = m_sources.outputLanguage();
    context.dictionary = promptVocabulary();
    context.appName = style.promptAppName(aim.appName);
    const bool structured
        = style.style == StyleRegister::clean || style.style == StyleRegister::formal;
    context.formatsStructure = structured && m_sources.formatsStructure();
    return context;
}

std::shared_ptr<const NotesSettings> Coordinator::notesSettings() const
{
    return std::make_shared<const NotesSettings>(m_sources.notesSettings());
}

// The controller's reports.

void Coordinator::onState(const DictationState &state)
{
    diag(u"state · "_s + stateLine(state));
    const bool failed = state.kind() == DictationState::Kind::error;
    // The idle that follows a failure leaves the pill (and its hiding) to the failure.
    const bool afterFailure = state.kind() == DictationState::Kind::idle && m_pillShowsError;
    if (!afterFailure)
        setPillState(state);
    m_pillShowsError = failed;
    switch (state.kind()) {
    case DictationState::Kind::listening:
        // The controller starts a session for the newest begin only; earlier begins that it
        // dropped while waiting for a drain never report.
        m_reporting = m_current;
        Q_EMIT pillWanted();
        return;
    case DictationState::Kind::finishing:
        return;
    case DictationState::Kind::idle:
    case DictationState::Kind::error:
        break;
    }

    if (auto session = std::exchange(m_reporting, nullptr)) {
        if (failed && !session->delivered && session->start.has_value()) {
            // Words were heard but the session failed before its text came: keep them. (A
            // cancelled session has no start: it is thrown away on purpose.)
            QString words = Text::trimWhitespaceAndNewlines(session->transcript);
            if (words.isEmpty()) {
                const QString shown
                    = session->preview.polished + u" "_s + session->preview.pendingRaw;
                words = Text::trimWhitespaceAndNewlines(shown);
            }
            std::optional<QString> kept;
            bool lost = false;
            if (!words.isEmpty()) {
                session->delivered = true;
                rescue(*session, words);
            } else {
                kept = keepRecording(*session, lost);
            }
            announceFailure(*session, !words.isEmpty(), kept, lost);
        }
        sessionEnded(session);
    }

    // Hide the pill a moment later (once a failure could be read), unless another dictation
    // started meanwhile.
    if (!afterFailure) {
        const quint64 begins = m_beginCount;
        m_clock->schedule(failed ? errorHideDelay : pillHideDelay, this, [this, begins] {
            if (m_beginCount != begins || isDictating())
                return;
            Q_EMIT pillRestWanted();
        });
    }
}

void Coordinator::onTranscript(const QString &raw)
{
    if (m_reporting)
        m_reporting->transcript = raw;
}

void Coordinator::onPreview(const PolishPreview &preview)
{
    if (!m_reporting)
        return;
    m_reporting->preview = preview;
    m_status.setPreview(preview);
    m_sources.practice().setPreview(preview.polished + preview.pendingRaw);
    if (m_reporting->streamingIntoPage && m_notebook.end())
        m_notebook.end()->updateStreamingCapture(preview);
}

void Coordinator::onRefusal(const std::optional<QString> &code)
{
    // A server that failed answered with a code of no meaning to the user ("internal", or the
    // bare status): no refusal of what was asked.
    const bool serverFailed = code && QuilloraAPIError(*code, {}).isServerFailure();
    if (m_reporting) {
        if (!code || serverFailed) {
            // A polish that failed without the service's word: the words still go in as they
            // were heard, and the delivery says so. Nothing "went wrong" for the user.
            m_reporting->polishFailed = true;
            m_reporting->serviceFailed |= serverFailed;
            return;
        }
        m_reporting->refusal = code;
    }
    Q_EMIT noticeWanted(serverFailed ? serviceFailedNotice()
                                     : RefusalNotice::forRefusal(code).text);
}

void Coordinator::onServiceFailed()
{
    if (m_reporting)
        m_reporting->serviceFailed = true;
}

QString Coordinator::unreachableNotice()
{
    // The account's sentence, ended as a sentence of a notice.
    return Strings::get(Strings::Key::unreachable) + u'.';
}

QString Coordinator::serviceFailedNotice()
{
    return Strings::get(Strings::Key::noticeServiceFailed);
}

QString Coordinator::signInNotice()
{
    return Strings::get(Strings::Key::noticeSignIn);
}

QString Coordinator::nothingTypedNotice()
{
    return Strings::get(Strings::Key::noticeNothingTyped);
}

QString Coordinator::unpolishedNotice()
{
    return Strings::get(Strings::Key::noticeUnpolished);
}

QString Coordinator::unpolishedServiceFailedNotice()
{
    return Strings::get(Strings::Key::noticeUnpolishedServiceFailed);
}

std::optional<QString> Coordinator::keepRecording(const Session &session, bool &lost)
{
    lost = false;
    // What was said into a password field is never written anywhere.
    if (session.recording.size() < shortestKeptRecording || session.aim.isSecureField)
        return std::nullopt;
    // A refusal of the dictation itself is the service's answer, and the same recording would
    // be refused again. Every other failure leaves the dictation unanswered: a service that
    // could not be reached, failed, timed out or answered something unreadable, a session
    // refused for its sign-in, a service too busy for now. The recording goes through later.
    if (session.refusal) {
        const QuilloraAPIError refusal(*session.refusal, {});
        if (!refusal.isAuthFailure() && !refusal.isTemporary())
            return std::nullopt;
    }
    KeptRecording details;
    const QString code = session.language.identifier().section(u'-', 0, 0).section(u'_', 0, 0);
    if (!code.isEmpty())
        details.language = code;
    details.appName = session.aim.appName;
    details.appBundleID = session.aim.frontmostBundleID;
    const std::optional<KeptRecording> kept = m_kept.keep(session.recording, details);
    if (!kept) {
        DiagnosticsLog::always(u"the recording of a failed dictation could not be kept"_s);
        lost = true;
        return std::nullopt;
    }
    diag(u"recording · kept "_s + kept->id);
    return kept->id;
}

void Coordinator::announceFailure(const Session &session, bool rescued,
                                  const std::optional<QString> &keptID, bool lost)
{
    // The failure is told by the pill and a notice; its sound is a cue like the others.
    const Microphone microphone = Quillora::microphone(*notesSettings());
    if (microphone.playsCues)
        m_platform.sounds->play(CueSound::failed(), microphone.cueVolume);
    QString why;
    if (session.failure)
        why = *session.failure;
    else if (!m_sources.hasAccount())
        why = signInNotice();
    else if (session.refusal)
        why = RefusalNotice::forRefusal(session.refusal).text;
    else if (session.serviceFailed)
        why = serviceFailedNotice();
    else
        why = unreachableNotice();
    if (keptID) {
        Q_EMIT recordingKept(*keptID,
                             why + u" "_s + Strings::get(Strings::Key::noticeRecordingKept));
        return;
    }
    const QString where = rescued ? Strings::get(Strings::Key::noticeCaptureRedirected)
        : lost                    ? unkeptNotice.toString()
                                  : nothingTypedNotice();
    Q_EMIT noticeWanted(why + u" "_s + where);
}

void Coordinator::onInsertion(const QString &text, InsertionQuality quality)
{
    auto session = m_reporting;
    if (!session) {
        // A text without a known session still reaches the user: aimed at nothing in particular.
        session = std::make_shared<Session>();
    }
    session->delivered = true;
    deliver(session, text, quality);
    PracticeBridge &practice = m_sources.practice();
    practice.setLastResult(text);
    practice.setWasPolished(quality == InsertionQuality::polished);
    if (session->start)
        practice.setLastLatencyMilliseconds(int((m_clock->uptime() - *session->start) * 1000));
}

void Coordinator::sessionEnded(const std::shared_ptr<Session> &session)
{
    m_clock->schedule(noteTargetResetDelay, this, [this] {
        if (!isDictating())
            m_status.setTargetsNote(false);
    });
    if (session->streamingIntoPage) {
        session->streamingIntoPage = false;
        if (m_notebook.end())
            m_notebook.end()->cancelStreamingCapture();
    }
    // Ended without a release (an error while the key is held): close its own microphone.
    stopMicrophone(*session);
    // A begun dictation that typed nothing is a failed attempt; a cancelled one has no start.
    if (session->start && !session->producedText)
        m_sources.practice().addFailedAttempt();
    session->start.reset();
    // Kept by now if it had to be: the audio is not held a moment longer than the session.
    session->recording = QByteArray();
}

void Coordinator::setPillState(const DictationState &state)
{
    m_status.setState(state);
}

// Only a change reaches the pill, so it redraws only when there is something new.
void Coordinator::setPillHandsFree(bool handsFree)
{
    m_status.setHandsFree(handsFree);
}

void Coordinator::notice(const QString &key, const QString &text)
{
    if (!m_sources.noticeBudgets().shouldShow(key))
        return;
    Q_EMIT noticeWanted(text);
}

// Command and snippet expansion.

CommandPlan Coordinator::commandPlan(const QString &polished, const CaptureAim &aim,
                                     const QString &spoken) const
{
    DeliveryPlanner::Inputs inputs;
    inputs.commands = &m_sources.commandSettings();
    inputs.snippets = [this] { return liveSnippets(m_sources); };
    inputs.notesSettings = [this] { return notesSettings(); };
    QStringList lines;
    CommandPlan plan = DeliveryPlanner::plan(polished, aim, spoken, inputs, &lines);
    for (const QString &line : std::as_const(lines))
        diag(line);
    return plan;
}

QString Coordinator::correctPolished(const QString &text) const
{
    const WordList list = m_sources.words();
    // A pair whose written form contains its own heard form would rewrite its own output.
    QList<CorrectionPair> kept;
    for (const CorrectionPair &pair : list.corrections) {
        if (CorrectionPass::apply(QList<CorrectionPair> { pair }, pair.written) == pair.written)
            kept.append(pair);
    }
    return CorrectionPass::apply(kept, text);
}

} // namespace Quillora

#include "moc_Coordinator.cpp"
