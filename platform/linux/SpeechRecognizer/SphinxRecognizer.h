#pragma once

#include "SpeechRecognizer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

    QString m_modelFolder;
    std::thread m_worker;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    quint64 m_utterance = 0;
    bool m_stopping = false;
};

} // namespace Quillora
