#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace Quillora {

class Clock;

// One recording kept because the service never transcribed it.
struct KeptRecording {
    // The name of its files, without extension.
    QString id;
    QDateTime heardAt;
    // The spoken language's code, as the upload sends it.
    std::optional<QString> language;
    // The application the dictation was aimed at.
    std::optional<QString> appName;
    std::optional<QString> appBundleID;
    // The length of the audio, in bytes of 16 kHz mono 16-bit samples.
    qsizetype audioBytes = 0;

    bool operator==(const KeptRecording &other) const = default;
};

// The recordings of dictations that were heard but not transcribed (the service could not be
// reached, or refused the session), in a folder of the user's data folder: each a WAV file with a
// small JSON file beside it, the owner's alone (files 0600, the folder 0700). Only the newest few
// are kept, none older than a week; a recording goes once it has been transcribed. Files that
// cannot be read as a recording are removed when met, so they never block the others, and so are
// the temporaries of writes that a killed process never finished. Main thread only.
class KeptRecordings final : public QObject {
    Q_OBJECT

public:
    static constexpr int limit = 5;
    static constexpr qint64 lifetimeSeconds = 7 * 24 * 60 * 60;
    static constexpr int sampleRate = 16000;

    // `folder` is the folder of the recordings itself (made when the first one is kept).
    KeptRecordings(QString folder, std::shared_ptr<Clock> clock, QObject *parent = nullptr);
    ~KeptRecordings() override;

    // The folder's name inside the data folder.
    static QString folderName() { return QStringLiteral("Recordings"); }
    const QString &folder() const { return m_folder; }

    // Keeps `pcm` with what `details` says of it (its id and time are given here); the record, or
    // none when it could not be written. The oldest beyond the limit go.
    std::optional<KeptRecording> keep(const QByteArray &pcm, const KeptRecording &details);
    // The kept recordings, newest first, after the expired and unreadable ones were removed.
    QList<KeptRecording> recordings();
    // The samples of one, without the WAV header; none when it is gone or unreadable.
    std::optional<QByteArray> audio(const QString &id) const;
    void remove(const QString &id);

Q_SIGNALS:
    // A recording was kept or removed.
    void changed();

private:
    std::optional<KeptRecording> read(const QString &id) const;
    void removeFiles(const QString &id);
    // Removes what is expired, unreadable or beyond the limit; the rest, newest first.
    QList<KeptRecording> sweep();

    QString m_folder;
    std::shared_ptr<Clock> m_clock;
    // Recordings kept within the same millisecond still get names of their own.
    int m_sequence = 0;
};

// Tries every kept recording again when the user asks (the history room's band); the
// application's retry engine answers, so the offer always leads somewhere.
class KeptRecordingsRetry {
public:
    virtual ~KeptRecordingsRetry() = default;
    // Tries every kept recording again, oldest first.
    virtual void retryAll() = 0;
};

} // namespace Quillora
