#include "app/Engines/Coordinator/RecordingRetry.h"

#include "app/Engines/Coordinator/Coordinator.h"
#include "app/Engines/Coordinator/Polishers.h"

#include "Base/AsyncStream.h"
#include "Base/Text.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "Interface/Strings.h"
#include "Pill/Notices.h"
#include "Polish/LivePolishCoordinator.h"
#include "Polish/SpokenStructure.h"
#include "Recordings/KeptRecordings.h"
#include "Service/QuilloraAPIError.h"
#include "Service/QuilloraSession.h"
#include "Transcription/QuilloraTranscriber.h"

#include <QtNetwork/QNetworkAccessManager>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// Why a retry failed, in the words of the failure notice of a dictation.
QString reasonOf(std::exception_ptr failure, const QuilloraSession &session)
{
    if (!session.isSignedIn())
        return Coordinator::signInNotice();
    try {
        std::rethrow_exception(failure);
    } catch (const QuilloraAPIError &error) {
        if (error.isAuthFailure())
            return Coordinator::signInNotice();
        // A server that failed answered, with an error of its own: it was not out of reach, and
        // it refused nothing the user could change.
        if (error.isServerFailure())
            return error == QuilloraAPIError::notHTTPResponse()
                ? Coordinator::unreachableNotice()
                : Coordinator::serviceFailedNotice();
        return RefusalNotice::forRefusal(error.code()).text;
    } catch (...) {
    }
    return Coordinator::unreachableNotice();
}

// The start of `words`, as a notice quotes them: whole words up to a handful of characters.
QString excerpt(const QString &words)
{
    constexpr qsizetype longest = 24;
    const QString text = Text::trimWhitespaceAndNewlines(words).simplified();
    if (Text::graphemeCount(text) <= longest)
        return text;
    QString cut = Text::graphemeMid(text, 0, longest);
    const qsizetype space = cut.lastIndexOf(u' ');
    if (space > 0)
        cut.truncate(space);
    return Text::trimWhitespaceAndNewlines(cut) + u'…';
}

} // namespace

Polishers::~Polishers() = default;

RecordingRetry::RecordingRetry(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
}

RecordingRetry::~RecordingRetry()
{
    m_lifetime.end();
}

void RecordingRetry::retry(const QString &id)
{
    if (m_running)
        return;
    run({ id });
}

void RecordingRetry::retryAll()
{
    if (m_running)
        return;
    QStringList ids;
    for (const KeptRecording &recording : m_parts.kept.recordings())
        ids.prepend(recording.id);
    if (!ids.isEmpty())
        run(ids);
}

// Where the words of the recordings tried again are now: all in the history, and the last of
// them on the clipboard (each one put there in turn), named when there were several.
QString RecordingRetry::landedNotice(const QStringList &words)
{
    if (words.size() == 1)
        return Strings::get(Strings::Key::noticeRetriedLanded);
    return Strings::format(Strings::Key::noticeRetriedLandedMany, { excerpt(words.last()) });
}

QCoro::Task<> RecordingRetry::run(QStringList ids)
{
    m_running = true;
    const Lifetime::Watch alive = m_lifetime.watch();
    // The words each recording put on the clipboard, in the order they landed in the history.
    QStringList landed;
    // A recording failed again: its notice, with the offer to try again, says so.
    bool failedAgain = false;
    // Words reached the clipboard but not the history: their recordings stay kept.
    bool historyFailed = false;
    for (const QString &id : std::as_const(ids)) {
        const QList<KeptRecording> all = m_parts.kept.recordings();
        const auto found = std::find_if(all.begin(), all.end(),
                                        [&id](const KeptRecording &r) { return r.id == id; });
        const std::optional<QByteArray> audio = m_parts.kept.audio(id);
        if (found == all.end() || !audio)
            continue;
        const KeptRecording recording = *found;
        DiagnosticsLog::diag(u"retry · uploading "_s + id);

        // The upload path of a dictation, without the socket: the whole recording goes at once.
        auto transcriber = std::make_shared<QuilloraTranscriber>(
            &m_parts.session, m_parts.session.baseURL(), recording.language, &m_parts.network,
            QuilloraTranscriber::SocketFactory {}, m_parts.session.clock());
        QString text;
        std::exception_ptr failure;
        try {
            auto starting = transcriber->startSession(); // named: co_await temporaries
            AsyncStream<TranscriptUpdate> updates = co_await starting;
            auto sending = transcriber->send(*audio);
            co_await sending;
            auto ending = transcriber->endSession();
            co_await ending;
            for (;;) {
                auto next = updates.next();
                const std::optional<TranscriptUpdate> update = co_await next;
                if (!update)
                    break;
                if (update->isFinal())
                    text += (text.isEmpty() ? QString() : u" "_s) + update->text();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            co_return;
        if (failure) {
            const QString why = reasonOf(failure, m_parts.session);
            DiagnosticsLog::diag(u"retry · "_s + id + u" failed again, still kept"_s);
            Q_EMIT stillKept(id, why + u" "_s + Strings::get(Strings::Key::noticeRecordingKept));
            failedAgain = true;
            break;
        }
        const QString raw = Text::trimWhitespaceAndNewlines(text);
        if (raw.isEmpty()) {
            m_parts.kept.remove(id);
            DiagnosticsLog::diag(u"retry · "_s + id + u" held no words"_s);
            Q_EMIT noticeWanted(Coordinator::nothingTypedNotice());
            continue;
        }

        // Polished as the dictation would have been, in the style of the application it was
        // aimed at; the words as they were heard when the polish fails or changes nothing.
        QString written = raw;
        InsertionQuality quality = InsertionQuality::rawFallback;
        if (m_parts.polishers.polishes()) {
            const SessionRequest request = m_parts.coordinator.retryRequest(recording);
            auto live = std::make_shared<LivePolishCoordinator>(
                m_parts.polishers.forSession(request), request.context,
                LivePolishCoordinator::PreviewCallback {},
                [](const QString &line) { DiagnosticsLog::diag(line); },
                LivePolishCoordinator::RefusalCallback {});
            live->apply(TranscriptUpdate(raw, true));
            auto finishing = live->finish(); // named: co_await temporaries
            const QString polished = co_await std::move(finishing);
            if (!alive)
                co_return;
            if (!polished.isEmpty() && !Text::canonicallyEqual(polished, raw)) {
                written
                    = request.context.formatsStructure ? SpokenStructure::tidy(polished) : polished;
                quality = InsertionQuality::polished;
            }
        }

        // The recording goes once its words are in the history: a room that shows the history
        // finds them there when it hears the recording went.
        AsyncStream<bool> landing;
        const QString onClipboard = m_parts.coordinator.deliverRetried(
            raw, written, quality, recording, [landing](bool inHistory) {
                landing.yield(inHistory);
                landing.finish();
            });
        auto next = landing.next(); // named: co_await temporaries
        const std::optional<bool> inHistory = co_await std::move(next);
        if (!alive)
            co_return;
        if (onClipboard.isEmpty()) {
            m_parts.kept.remove(id);
            continue;
        }
        if (!inHistory.value_or(false)) {
            // Only the clipboard holds the words, and the next one overwrites them: the
            // recording stays for another try.
            DiagnosticsLog::diag(u"retry · "_s + id + u" not in the history, still kept"_s);
            historyFailed = true;
            continue;
        }
        m_parts.kept.remove(id);
        landed.append(onClipboard);
    }
    m_running = false;
    // Said once for the whole run: each recording in turn would overwrite the clipboard, and
    // the notice, of the one before.
    // A recording that failed again has said so already, with the offer to try again.
    if (!failedAgain && historyFailed)
        Q_EMIT noticeWanted(Strings::get(Strings::Key::historyUnreadable));
    else if (!failedAgain && !landed.isEmpty())
        Q_EMIT noticeWanted(landedNotice(landed));
    Q_EMIT finished();
}

} // namespace Quillora

#include "moc_RecordingRetry.cpp"
