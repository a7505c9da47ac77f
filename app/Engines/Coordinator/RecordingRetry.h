#pragma once

#include "Base/Coroutines.h"
#include "Recordings/KeptRecordings.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

class QNetworkAccessManager;

namespace Quillora {

class Coordinator;
class Polishers;
class QuilloraSession;

// Tries the kept recordings again when the user asks: each is uploaded to the service as a whole
// (no streaming), its words are polished as any dictation's, and the text is delivered to the
// clipboard and the history, never typed into whatever is in front by now. A recording leaves the
// store once its words are in the history; one that fails again stays, and the user is told so
// with the offer to try again. One run at a time; main thread only.
class RecordingRetry final : public QObject, public KeptRecordingsRetry {
    Q_OBJECT

public:
    struct Parts {
        QuilloraSession &session;
        QNetworkAccessManager &network;
        KeptRecordings &kept;
        Coordinator &coordinator;
        // Who polishes the words tried again, as any dictation's.
        const Polishers &polishers;
    };

    explicit RecordingRetry(Parts parts, QObject *parent = nullptr);
    ~RecordingRetry() override;

    // Tries the one recording again.
    void retry(const QString &id);
    // Tries every kept recording again, oldest first; stops at the first that fails.
    void retryAll() override;
    bool isRunning() const { return m_running; }

    // What the user is told once the recordings tried again have all landed: `words` are what
    // each put on the clipboard, in order, so the clipboard holds the last.
    static QString landedNotice(const QStringList &words);

Q_SIGNALS:
    void finished();
    // A recording failed again and is still kept; `notice` says so, to be shown with the offer
    // to try it again.
    void stillKept(const QString &id, const QString &notice);
    // A notice without an action: where the words of the recordings tried again are, or that a
    // retried recording held no words.
    void noticeWanted(const QString &text);

private:
    QCoro::Task<> run(QStringList ids);

    Parts m_parts;
    bool m_running = false;
    Lifetime m_lifetime;
};

} // namespace Quillora
