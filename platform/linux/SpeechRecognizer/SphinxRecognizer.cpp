/*
 * Recognises US English speech with PocketSphinx, one worker thread for each utterance. begin()
 * writes the expected sentences, if there are some, to a grammar file and starts run(); feed() and
 * end() queue jobs that run() takes in order, with m_lock guarding the queue and m_wake ending its
 * sleep. Results return to the object's thread as queued calls stamped with the utterance number,
 * so those of a cancelled utterance are dropped. Apart from that, a folder watcher follows the
 * model's place on disk and announces that availability may have changed.
 */
#include "SphinxRecognizer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QMetaObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryFile>

#include <pocketsphinx.h>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

constexpr auto defaultModelFolder = "/usr/share/pocketsphinx/model/en-us";

// The expected sentences as a grammar: lower-case words, punctuation dropped.
QByteArray grammarOf(const QStringList &sentences)
{
    QStringList alternatives;
    static const QRegularExpression notWord(u"[^a-z' ]"_s);
    for (const QString &sentence : sentences) {
        // "Don't stop, Anna!" becomes "don't stop anna": apostrophes stay, other characters turn
        // into spaces and simplified() collapses them. Digits go too, so "Room 12" leaves "room".
        const QString words = sentence.toLower().replace(notWord, u" "_s).simplified();
        // A sentence without a single word left would be an empty alternative in the grammar.
        if (!words.isEmpty())
            alternatives << words;
    }
    return "#JSGF V1.0;\ngrammar expected;\npublic <sentence> = "
        + alternatives.join(u" | "_s).toUtf8() + ";\n";
}

} // namespace

SphinxRecognizer::SphinxRecognizer(QString modelFolder, QObject *parent)
    : SpeechRecognizer(parent)
    , m_modelFolder(modelFolder.isEmpty() ? QString::fromLatin1(defaultModelFolder) : modelFolder)
    , m_modelWatcher(new QFileSystemWatcher(this))
{
    connect(m_modelWatcher, &QFileSystemWatcher::directoryChanged, this,
            &SphinxRecognizer::modelFolderChanged);
    watchModel();
}

// A folder that does not exist cannot be watched, so the nearest existing folder above it stands
// in. If only /usr/share exists of the default path, both wanted folders resolve to it and it is
// watched once. As folders appear, each further call moves the watch closer to the model.
void SphinxRecognizer::watchModel()
{
    QStringList wanted;
    for (const QString &path : QStringList { m_modelFolder, m_modelFolder + u"/en-us"_s }) {
        QFileInfo folder(path);
        while (!folder.isDir() && !folder.isRoot() && !folder.absolutePath().isEmpty()) {
            const QFileInfo above(folder.absolutePath());
            // Stops the climb when a folder is its own parent, which would otherwise loop forever.
            if (above.absoluteFilePath() == folder.absoluteFilePath())
                break;
            folder = above;
        }
        if (folder.isDir() && !wanted.contains(folder.absoluteFilePath()))
            wanted.append(folder.absoluteFilePath());
    }
    // Only the differences are applied, so a folder that is still wanted keeps its watch without a
    // gap.
    const QStringList watched = m_modelWatcher->directories();
    for (const QString &path : watched)
        if (!wanted.contains(path))
            m_modelWatcher->removePath(path);
    for (const QString &path : wanted)
        if (!watched.contains(path))
            m_modelWatcher->addPath(path);
}

void SphinxRecognizer::modelFolderChanged()
{
    // An install writes many files in a burst: one announcement once the burst's events are in.
    // The folders watched follow what now exists first, so a folder just made is watched too.
    watchModel();
    if (m_announcing)
        return;
    // Further changes are absorbed until the queued call below has run.
    m_announcing = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a change that arrives while it is being handled gets
            // an announcement of its own.
            m_announcing = false;
            Q_EMIT availabilityMayHaveChanged();
        },
        Qt::QueuedConnection);
}

bool SphinxRecognizer::followsAvailability() const
{
    return !m_modelWatcher->directories().isEmpty();
}

SphinxRecognizer::~SphinxRecognizer()
{
    // Joins the worker, which uses this object's members; destroying a std::thread that is still
    // joinable would end the program.
    cancel();
}

Availability SphinxRecognizer::availability() const
{
    // Every file the decoder loads: a folder that lacks any of them (a package half unpacked,
    // a copy still under way) would start and then fail, so it reads as not installed.
    const QDir folder(m_modelFolder);
    const Availability missing
        = Availability::no(u"The English (US) speech model is not installed."_s);
    for (const QString &part :
         { u"en-us/feat.params"_s, u"en-us/mdef"_s, u"en-us/means"_s, u"en-us/variances"_s,
           u"en-us/transition_matrices"_s, u"en-us/noisedict"_s, u"en-us.lm.bin"_s,
           u"cmudict-en-us.dict"_s }) {
        if (!QFileInfo(folder.filePath(part)).isFile())
            return missing;
    }
    // The mixture weights come compressed or plain.
    if (!QFileInfo(folder.filePath(u"en-us/sendump"_s)).isFile()
        && !QFileInfo(folder.filePath(u"en-us/mixture_weights"_s)).isFile())
        return missing;
    return Availability::yes();
}

QStringList SphinxRecognizer::supportedLocales() const
{
    // The locale has to match this spelling exactly, or begin() fails.
    return availability().available ? QStringList { u"en-US"_s } : QStringList {};
}

ActionResult SphinxRecognizer::begin(const QString &locale, const QStringList &expected)
{
    // Also joins a worker that has already finished by itself: assigning a new thread to m_worker
    // while it is joinable would end the program.
    cancel();
    if (!supportedLocales().contains(locale))
        return ActionResult::failed;
    QString grammar;
    if (!expected.isEmpty()) {
        QTemporaryFile file(QDir::tempPath() + u"/quillora-grammar-XXXXXX.gram"_s);
        // The file must outlive this scope, because the worker reads it later; run() removes it.
        file.setAutoRemove(false);
        if (!file.open())
            return ActionResult::failed;
        file.write(grammarOf(expected));
        grammar = file.fileName();
    }
    const quint64 utterance = ++m_utterance;
    {
        std::lock_guard guard(m_lock);
        // cancel() left this set, and the new worker would quit at its first wait. Jobs left from
        // the previous utterance are dropped for the same fresh start.
        m_stopping = false;
        m_jobs.clear();
    }
    m_worker = std::thread([this, grammar, utterance] { run(grammar, utterance); });
    return ActionResult::ok;
}

void SphinxRecognizer::post(Job job)
{
    std::lock_guard guard(m_lock);
    m_jobs.push_back(std::move(job));
    m_wake.notify_one();
}

void SphinxRecognizer::feed(const QByteArray &pcm)
{
    // Less than one 16-bit sample is not worth a job.
    if (m_worker.joinable() && pcm.size() >= 2)
        post({ Job::Kind::audio, pcm, m_utterance });
}

void SphinxRecognizer::end()
{
    if (m_worker.joinable())
        post({ Job::Kind::end, {}, m_utterance });
}

void SphinxRecognizer::cancel()
{
    ++m_utterance; // nothing more is reported for the old one
    {
        std::lock_guard guard(m_lock);
        // Changed under the lock, so the worker cannot check its condition, miss the change and
        // then go to sleep.
        m_stopping = true;
        m_wake.notify_one();
    }
    // The worker looks at m_stopping only between jobs, so this blocks while a model is loading or
    // a block of audio is being decoded.
    if (m_worker.joinable())
        m_worker.join();
}

void SphinxRecognizer::run(QString grammar, quint64 utterance)
{
    auto report = [this, utterance](void (SpeechRecognizer::*signal)(const QString &),
                                    const QString &text) {
        QMetaObject::invokeMethod(
            this,
            [this, utterance, signal, text] {
                // Compared on the object's thread at delivery, not when queued: a result of
                // utterance 3 still in the queue when cancel() moves the number to 4 is discarded.
                if (utterance == m_utterance)
                    (this->*signal)(text);
            },
            Qt::QueuedConnection);
    };

    const QByteArray hmm = (m_modelFolder + u"/en-us"_s).toUtf8();
    const QByteArray lm = (m_modelFolder + u"/en-us.lm.bin"_s).toUtf8();
    const QByteArray dict = (m_modelFolder + u"/cmudict-en-us.dict"_s).toUtf8();
    const QByteArray jsgf = grammar.toUtf8();
    // With a grammar the decoder can only hear the expected sentences; without one it uses the
    // general language model.
    cmd_ln_t *config = grammar.isEmpty()
        ? cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                      "-dict", dict.constData(), "-logfn", "/dev/null", nullptr)
        : cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-jsgf", jsgf.constData(),
                      "-dict", dict.constData(), "-logfn", "/dev/null", nullptr);
    ps_decoder_t *decoder = config ? ps_init(config) : nullptr;
    // ps_init() has read the grammar by now, so the file can go whether or not it succeeded.
    if (!grammar.isEmpty())
        QFile::remove(grammar);
    if (!decoder || ps_start_utt(decoder) < 0) {
        report(&SpeechRecognizer::failed, u"The speech recogniser could not start."_s);
        if (decoder)
            ps_free(decoder);
        // The decoder holds a reference of its own to the configuration, so this one is released
        // separately, here and at the end.
        if (config)
            cmd_ln_free_r(config);
        return;
    }

    QString last;
    for (;;) {
        Job job;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] { return m_stopping || !m_jobs.empty(); });
            // Checked before the queue, so a cancel abandons the jobs still waiting.
            if (m_stopping)
                break;
            // Taken out of the queue so that the lock is free during decoding and feed() does not
            // wait for it.
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        if (job.kind == Job::Kind::audio) {
            const auto *samples = reinterpret_cast<const int16 *>(job.pcm.constData());
            // The length is in samples, not bytes: 5 bytes give 2 samples and the odd byte is
            // ignored.
            if (ps_process_raw(decoder, samples, static_cast<size_t>(job.pcm.size() / 2), FALSE,
                               FALSE)
                < 0) {
                report(&SpeechRecognizer::failed, u"The speech recogniser stopped."_s);
                break;
            }
            int32 score = 0;
            const char *hypothesis = ps_get_hyp(decoder, &score);
            const QString text = QString::fromUtf8(hypothesis ? hypothesis : "");
            // Audio that does not change the hypothesis is not reported, and neither is opening
            // silence, since last starts out empty.
            if (text != last) {
                last = text;
                report(&SpeechRecognizer::partial, text);
            }
        } else {
            // Ending the utterance completes the search, so the hypothesis read after it can
            // differ from the last partial one.
            ps_end_utt(decoder);
            int32 score = 0;
            const char *hypothesis = ps_get_hyp(decoder, &score);
            // A grammar that did not reach its end gives no hypothesis; what was heard so far
            // still stands.
            const QString text = QString::fromUtf8(hypothesis ? hypothesis : "");
            report(&SpeechRecognizer::finalResult, text.isEmpty() ? last : text);
            break;
        }
    }
    ps_free(decoder);
    cmd_ln_free_r(config);
}

} // namespace Quillora

#include "moc_SphinxRecognizer.cpp"
