#pragma once

#include "SpeechRecognizer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class QFileSystemWatcher;

namespace Quillora {

// PocketSphinx on a worker thread of its own. Audio is queued to the worker; each processed
// chunk that changes the hypothesis is reported as a partial, and the end of the utterance as
// the final result.
class SphinxRecognizer final : public SpeechRecognizer {
    Q_OBJECT

public:
    // `modelFolder` holds "en-us/" (acoustic model), "en-us.lm.bin" and "cmudict-en-us.dict".
    explicit SphinxRecognizer(QString modelFolder = {}, QObject *parent = nullptr);
    ~SphinxRecognizer() override;

    Availability availability() const override;
    // The model folder is watched from the start: a package installed or removed is announced
    // without anything asking on a timer.
    bool followsAvailability() const override;
    QStringList supportedLocales() const override;
    ActionResult begin(const QString &locale, const QStringList &expected = {}) override;
    void feed(const QByteArray &pcm) override;
    void end() override;
    void cancel() override;

private:
    struct Job {
        enum class Kind { audio, end } kind;
        QByteArray pcm;
        quint64 utterance;
    };
    void run(QString grammar, quint64 utterance);
    void post(Job job);
    // Watches the model folder and its acoustic folder, and while either is missing, the nearest
    // folder above it that exists, where an install makes it.
    void watchModel();
    void modelFolderChanged();

    QString m_modelFolder;
    QFileSystemWatcher *m_modelWatcher = nullptr;
    bool m_announcing = false;
    std::thread m_worker;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    quint64 m_utterance = 0;
    bool m_stopping = false;
};

} // namespace Quillora
