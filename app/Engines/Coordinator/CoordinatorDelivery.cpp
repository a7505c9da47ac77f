// Delivery: what a finished dictation becomes (typed, keys pressed, written to the notebook, kept
// in the history and the usage counts, or rescued to the clipboard).

#include "app/Engines/Coordinator/Coordinator.h"
#include "app/Engines/Coordinator/CoordinatorSession.h"
#include "Onboarding/PracticeBridge.h"

#include "app/Engines/Insertion/CommandExecutor.h"
#include "app/Engines/Insertion/TextInserter.h"

#include "Base/Clock.h"
#include "Base/LocalCalendar.h"
#include "Base/Text.h"
#include "Delivery/DeliveryPlanner.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "History/Dictation.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "Interface/Strings.h"
#include "Notes/NotesSettings.h"
#include "Recordings/KeptRecordings.h"
#include "Usage/UsageModel.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// The history write runs on the database's own thread; the dictation has been delivered already,
// so a failure costs only the history row: it is logged and `lost` tells the user. `written` runs
// only when the row really is in the history, and `done` in every case but a closing
// application, told whether it is.
QCoro::Task<> logDictation(HistoryService *history, Dictation dictation, std::function<void()> lost,
                           std::function<void()> written = {},
                           std::function<void(bool stored)> done = {})
{
    // The application may be closing while the database opens: then the service is gone and
    // only the watch may be asked.
    const Lifetime::Watch alive = history->watch();
    bool stored = false;
    try {
        QCoro::Task<HistoryStore *> opening = history->store();
        HistoryStore *store = co_await std::move(opening);
        if (!alive)
            co_return;
        if (!store) {
            DiagnosticsLog::always(u"a dictation could not be logged — "_s + history->openError());
        } else {
            co_await store->insert(std::move(dictation));
            stored = true;
        }
    } catch (const std::exception &error) {
        DiagnosticsLog::always(u"a dictation could not be logged — "_s
                               + QString::fromUtf8(error.what()));
    }
    if (stored && written)
        written();
    if (!stored)
        lost();
    if (done)
        done(stored);
}

} // namespace

void Coordinator::deliver(const std::shared_ptr<Session> &session, const QString &text,
                          InsertionQuality quality)
{
    DiagnosticsLog::signpost(u"insert"_s);
    const CaptureAim &aim = session->aim;
    const bool ownPage = aim.isOwnPage();
    const CommandPlan plan = commandPlan(text, aim, session->transcript);
    const QString corrected = correctPolished(plan.textToInsert);

    bool typed = false;
    bool insertionSucceeded = false;
    if (plan.discardsUtterance) {
        DiagnosticsLog::diag(u"insert · discarded, the user said scratch that"_s);
    } else if (!ownPage && !corrected.isEmpty()) {
        insertionSucceeded = typeText(*session, corrected, plan);
        if (insertionSucceeded) {
            DiagnosticsLog::diag(u"insert · "_s + QString::number(Text::graphemeCount(corrected))
                                 + u" chars"_s);
            typed = true;
        } else {
            const bool granted = m_platform.focusedElement->availability().available;
            DiagnosticsLog::diag(u"insert · FAILED (text is on the clipboard) — accessibility "_s
                                 + (granted ? u"granted"_s : u"NOT GRANTED"_s));
        }
    }

    if (!plan.keystrokes.isEmpty() && (corrected.isEmpty() || typed)) {
        const double delay = plan.settleDelay * (2 * plan.pressedLineBreaks + 1);
        const QList<Keystroke> keys = plan.keystrokes;
        std::weak_ptr<KeystrokePoster> poster = m_platform.keystrokes.pointer();
        auto press = [poster, keys] {
            if (const auto target = poster.lock())
                CommandExecutor::post(*target, keys);
        };
        m_clock->schedule(delay, this, press);
        if (plan.label)
            notice(u"voiceCommand"_s,
                   Strings::format(Strings::Key::noticeCommandPressed, { *plan.label }));
    }
    if (plan.snippetTrigger && (typed || ownPage))
        notice(u"snippetExpanded"_s,
               Strings::format(Strings::Key::noticeSnippetReplaced, { *plan.snippetTrigger }));

    if (plan.discardsUtterance || (!plan.keystrokes.isEmpty() && plan.textToInsert.isEmpty())) {
        if (plan.textToInsert.isEmpty())
            DiagnosticsLog::diag(u"insert · nothing to type, the utterance was a command"_s);
        // Nothing was typed raw: the pill drains as after any dictation.
        m_status.setRawFallback(false);
        session->producedText = true;
        if (session->streamingIntoPage) {
            session->streamingIntoPage = false;
            if (m_notebook.end())
                m_notebook.end()->cancelStreamingCapture();
        }
        return;
    }

    routeCapture(*session, corrected, insertionSucceeded);
    if (quality == InsertionQuality::rawFallback)
        DiagnosticsLog::always(u"inserted RAW fallback"_s);
    // Raw words drain from the pill for longer, so the user sees they went in unpolished.
    m_status.setRawFallback(quality == InsertionQuality::rawFallback);
    if (session->polishFailed && insertionSucceeded && quality == InsertionQuality::rawFallback)
        Q_EMIT noticeWanted(session->serviceFailed ? unpolishedServiceFailedNotice()
                                                   : unpolishedNotice());
    session->producedText = !corrected.isEmpty();
}

// Types the text into the application the dictation was aimed at. When another application (or
// none) is in front by now, typing would put the words into the wrong place: the insertion
// counts as failed and the text goes to the clipboard and the history instead.
bool Coordinator::typeText(const Session &session, const QString &text, const CommandPlan &plan)
{
    if (session.aim.frontmostBundleID && m_platform.workspace->availability().available) {
        const auto front = m_platform.workspace->frontApplication();
        if (!front || front->bundleID != session.aim.frontmostBundleID) {
            m_platform.pasteboard->writeText(text);
            return false;
        }
    }
    if (plan.pressedLineBreaks < 1)
        return m_inserter->insert(text).has_value();
    return insertPressingLineBreaks(text, plan.settleDelay);
}

bool Coordinator::insertPressingLineBreaks(const QString &text, double delay)
{
    const QStringList lines = text.split(u'\n');
    if (!m_inserter->insert(lines.first()))
        return false;
    std::weak_ptr<KeystrokePoster> poster = m_platform.keystrokes.pointer();
    for (qsizetype k = 1; k < lines.size(); ++k) {
        const QString line = lines.at(k);
        auto pressBreak = [poster] {
            if (const auto target = poster.lock())
                CommandExecutor::post(*target, { Keystroke::shiftReturn });
        };
        auto typeLine = [this, line] {
            if (!line.isEmpty())
                m_inserter->insert(line);
        };
        m_clock->schedule(double(2 * k - 1) * delay, this, pressBreak);
        m_clock->schedule(double(2 * k) * delay, this, typeLine);
    }
    return true;
}

void Coordinator::routeCapture(Session &session, const QString &text, bool insertionSucceeded)
{
    const CaptureAim &aim = session.aim;
    const CaptureDestination destination
        = CaptureRouter::route(insertionSucceeded, aim.editorHasFocus, aim.quilloraIsFrontmost,
                               DeliveryPlanner::captureDecision(CapturePolicy::decide(
                                   *notesSettings(), aim.frontmostBundleID, aim.isSecureField)),
                               aim.frontmostBundleID);
    DiagnosticsLog::diag(u"capture · "_s + DeliveryPlanner::destinationName(destination));

    const qint64 words = WordCount::of(text);
    if (words > 0) {
        const double spoken
            = session.start ? std::max(0.0, m_clock->uptime() - *session.start) : 0.0;
        m_sources.usage().record(words, spoken, m_clock->now());
    }

    if (!session.retried)
        m_sources.recordLanguage(session.language, aim.frontmostBundleID);

    if (session.streamingIntoPage) {
        endStreaming(session,
                     destination.kind() == CaptureDestination::Kind::note
                         ? std::optional<QString>(text)
                         : std::nullopt);
        return;
    }

    switch (destination.kind()) {
    case CaptureDestination::Kind::note:
        if (m_notebook.end()) {
            m_notebook.end()->writeDictation(text,
                                             destination.noteTarget() == NoteTarget::openNote);
            m_sources.practice().noteCaptured(QTime::currentTime().toString(u"HH:mm"_s));
        }
        return;
    case CaptureDestination::Kind::appOnly:
        if (!insertionSucceeded && aim.isSecureField && !text.isEmpty()) {
            // A password is never written to the history; it waits on the clipboard alone.
            Q_EMIT noticeWanted(Strings::get(Strings::Key::refusedSecureField));
        }
        return;
    case CaptureDestination::Kind::appAndHistory:
    case CaptureDestination::Kind::rescued:
        break;
    }

    const QString trimmed = Text::trimWhitespaceAndNewlines(text);
    // A retried recording is the dictation as it was spoken, for the application it was aimed at,
    // at the time it was heard; its words never went into that application, so its row is a
    // rescued one like any other dictation that could not be typed.
    const bool rescued = destination.kind() == CaptureDestination::Kind::rescued;
    if (trimmed.isEmpty()) {
        if (session.landed)
            session.landed(false);
    } else {
        Dictation dictation;
        dictation.id = QUuid::createUuid();
        dictation.text = trimmed;
        dictation.rawText = session.transcript.isEmpty() ? trimmed : session.transcript;
        dictation.capturedAt = session.heardAt ? *session.heardAt : m_clock->now();
        dictation.appName = aim.appName.value_or(u"Quillora"_s);
        dictation.appBundleID = aim.frontmostBundleID;
        dictation.wasRescued = rescued;
        // The notice says the words are in the history: it waits until they are. Words that
        // could not be kept there are still on the clipboard, and the log says why.
        // A failed session says where its words went in its own notice; so does the retry of
        // kept recordings, once all of them are in (it was never a failure to type them).
        std::function<void()> written;
        if (rescued && !session.failed && !session.retried) {
            written = [self = QPointer<Coordinator>(this)] {
                if (self)
                    self->notice(u"captureRedirected"_s,
                                 Strings::get(Strings::Key::noticeCaptureRedirected));
            };
        }
        // A row the history could not take is said, once: the user would otherwise look for it
        // there (a rescued one was even promised there). A retried recording that the history
        // could not take stays kept, and the retry's own notice says so.
        const QStringView unkept = destination.kind() == CaptureDestination::Kind::appAndHistory
            ? Strings::Key::noticeHistoryUnkept
            : Strings::Key::noticeHistoryUnkeptOnClipboard;
        auto lost = [self = QPointer<Coordinator>(this), unkept, retried = session.retried] {
            if (self && !retried)
                Q_EMIT self->noticeWanted(Strings::get(unkept));
        };
        logDictation(&m_sources.history(), std::move(dictation), std::move(lost),
                     std::move(written), session.landed);
    }
}

// A session that failed after words were heard: the words go to the clipboard and, where the
// capture rules allow, to the history, and the user is told where to find them.
void Coordinator::rescue(Session &session, const QString &text)
{
    session.failed = true;
    DiagnosticsLog::diag(u"insert · FAILED (text is on the clipboard) — the session failed"_s);
    m_platform.pasteboard->writeText(text);
    routeCapture(session, text, false);
    session.producedText = true;
}

SessionRequest Coordinator::retryRequest(const KeptRecording &recording) const
{
    CaptureAim aim;
    aim.appName = recording.appName;
    aim.frontmostBundleID = recording.appBundleID;
    // A recording kept without its language is taken to be in the newest dictation's.
    const SpokenLanguage language = recording.language ? SpokenLanguage(*recording.language)
        : m_current                                    ? m_current->language
                                                       : SpokenLanguage::fallback();
    return sessionRequest(aim, language);
}

QString Coordinator::deliverRetried(const QString &raw, const QString &text,
                                    InsertionQuality quality, const KeptRecording &recording,
                                    std::function<void(bool inHistory)> landed)
{
    Session session;
    session.retried = true;
    session.aim.appName = recording.appName;
    session.aim.frontmostBundleID = recording.appBundleID;
    session.heardAt = recording.heardAt;
    session.landed = std::move(landed);
    session.transcript = Text::trimWhitespaceAndNewlines(raw);
    const QString corrected = correctPolished(Text::trimWhitespaceAndNewlines(text));
    if (corrected.isEmpty()) {
        if (session.landed)
            session.landed(false);
        return {};
    }
    DiagnosticsLog::diag(
        u"retry · "_s + recording.id + u" transcribed, "_s
        + QString::number(Text::graphemeCount(corrected)) + u" chars to the clipboard"_s
        + (quality == InsertionQuality::rawFallback ? u", as it was heard"_s : QString()));
    m_platform.pasteboard->writeText(corrected);
    routeCapture(session, corrected, false);
    return corrected;
}

void Coordinator::endStreaming(Session &session, const std::optional<QString> &text)
{
    if (!session.streamingIntoPage)
        return;
    session.streamingIntoPage = false;
    if (text && !Text::trimWhitespaceAndNewlines(*text).isEmpty()) {
        if (m_notebook.end())
            m_notebook.end()->settleStreamingCapture(*text);
    } else if (m_notebook.end()) {
        m_notebook.end()->cancelStreamingCapture();
    }
}

} // namespace Quillora
