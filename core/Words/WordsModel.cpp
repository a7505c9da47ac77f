#include "Words/WordsModel.h"

#include "Base/ChangeSetter.h"
#include "Base/Clock.h"
#include "Base/Error.h"
#include "Base/Files.h"
#include "Base/Worker.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>

#include <QtCore/QHash>

#include <algorithm>
#include <functional>

namespace Quillora {

namespace {

template<typename Row> QList<Row> live(const QList<Row> &rows)
{
    QList<Row> result;
    for (const Row &row : rows) {
        if (!row.isDeleted())
            result.append(row);
    }
    return result;
}

template<typename Row> std::optional<Row> liveRow(const QList<Row> &rows, const QUuid &id)
{
    for (const Row &row : rows) {
        if (row.id == id && !row.isDeleted())
            return row;
    }
    return std::nullopt;
}

// Writes a file; when that fails and there is nothing to keep, removes it through its store
// instead: a full disk refuses the new file but not the unlink, and gone is as good as empty for
// every reader. The store keeps a file it could not read aside rather than removing it, and
// leaves it where it is when even that fails.
bool writeOrRemoveWhenEmpty(const std::function<void()> &write, bool isEmpty,
                            const std::function<bool()> &remove)
{
    try {
        write();
        return true;
    } catch (const Error &) {
        return isEmpty && remove();
    }
}

// Rows of the worker's own, no longer shared with the model's.
template<typename Row> QList<Row> ownCopy(const QList<Row> &rows)
{
    return QList<Row>(rows.cbegin(), rows.cend());
}

WordList ownCopy(const WordList &list)
{
    return { ownCopy(list.vocabulary), ownCopy(list.corrections) };
}

// Encodes the rows and writes the bytes over the store's file. The rows shared with the model's
// are copied and let go first: an edit made while the bytes are made (a long stretch at ten
// thousand words) then changes the model's rows in place instead of copying them on the window's
// thread. Returns the failure's text, if any.
template<typename Store, typename Rows>
std::optional<QString> encodeAndWrite(const Store &store, Rows &rows)
{
    try {
        const Rows own = ownCopy(rows);
        rows = Rows();
        const QByteArray encoded = Store::encode(own);
        store.writeHeld(encoded);
        return std::nullopt;
    } catch (const Error &failure) {
        return failure.description();
    }
}

// The ids of the rows that came, went or differ from `before` to `after`; none when rows found in
// both stand in another order. A sync's merge keeps the local order and adds the new rows at the
// end, so the two lists are walked in step and only what follows their first difference is
// looked up by id.
template<typename Row>
std::optional<QSet<QUuid>> changedRows(const QList<Row> &before, const QList<Row> &after)
{
    QSet<QUuid> changed;
    const qsizetype common = std::min(before.size(), after.size());
    qsizetype same = 0;
    for (; same < common && before.at(same).id == after.at(same).id; ++same) {
        if (!(before.at(same) == after.at(same)))
            changed.insert(after.at(same).id);
    }
    if (same == before.size() && same == after.size())
        return changed;
    QHash<QUuid, qsizetype> rest;
    rest.reserve(before.size() - same);
    for (qsizetype i = same; i < before.size(); ++i) {
        // A repeated id cannot be told apart by id: every row may have changed.
        if (rest.contains(before.at(i).id))
            return std::nullopt;
        rest.insert(before.at(i).id, i);
    }
    qsizetype lastKept = -1;
    for (qsizetype i = same; i < after.size(); ++i) {
        const Row &row = after.at(i);
        const auto found = rest.constFind(row.id);
        if (found == rest.cend()) {
            changed.insert(row.id);
            continue;
        }
        if (found.value() < lastKept)
            return std::nullopt;
        lastKept = found.value();
        if (!(before.at(found.value()) == row))
            changed.insert(row.id);
        rest.erase(found);
    }
    for (auto it = rest.cbegin(); it != rest.cend(); ++it)
        changed.insert(it.key());
    return changed;
}

} // namespace

WordsModel::WordsModel(QString directory, SharedNotNull<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_wordStore(directory, m_clock)
    , m_snippetStore(directory, m_clock)
    , m_storedList(m_wordStore.load())
    , m_storedSnippets(m_snippetStore.load())
{
}

WordsModel::~WordsModel()
{
    if (!m_inBackground)
        return;
    // The write in flight finishes before the stores go. The edits that waited behind it, and
    // those of a write that failed on its way, are written here and now, so quitting right after
    // an edit never loses it.
    m_writer.waitForQueued();
    for (const Outcome &outcome : std::as_const(m_outcomes)) {
        if (outcome.error)
            lane(outcome.file).waiting = true;
    }
    try {
        if (m_wordsLane.waiting)
            m_wordStore.saveHeld(m_storedList);
    } catch (const Error &) {
    }
    try {
        if (m_snippetsLane.waiting)
            m_snippetStore.saveHeld(m_storedSnippets);
    } catch (const Error &) {
    }
}

WordList WordsModel::list() const
{
    return { live(m_storedList.vocabulary), live(m_storedList.corrections) };
}

QList<Snippet> WordsModel::snippets() const
{
    return live(m_storedSnippets);
}

std::optional<VocabularyEntry> WordsModel::word(const QUuid &id) const
{
    return liveRow(m_storedList.vocabulary, id);
}

std::optional<CorrectionPair> WordsModel::correction(const QUuid &id) const
{
    return liveRow(m_storedList.corrections, id);
}

std::optional<Snippet> WordsModel::snippet(const QUuid &id) const
{
    return liveRow(m_storedSnippets, id);
}

template<typename Row> Row *WordsModel::find(QList<Row> &rows, const QUuid &id)
{
    for (Row &row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

QUuid WordsModel::addWord(const QString &phrase)
{
    VocabularyEntry entry;
    entry.id = QUuid::createUuid();
    entry.phrase = phrase;
    entry.isEnabled = true;
    entry.addedAt = m_clock->now();
    entry.updatedAt = m_clock->now();
    m_storedList.vocabulary.prepend(entry);
    wordsEdited();
    return entry.id;
}

void WordsModel::setWord(const QUuid &id, const QString &phrase)
{
    VocabularyEntry *entry = find(m_storedList.vocabulary, id);
    if (!entry)
        return;
    entry->phrase = phrase;
    entry->updatedAt = m_clock->now();
    wordsEdited();
}

void WordsModel::removeWord(const QUuid &id)
{
    if (VocabularyEntry *entry = find(m_storedList.vocabulary, id)) {
        entry->deletedAt = m_clock->now();
        entry->updatedAt = m_clock->now();
    }
    wordsEdited();
}

QUuid WordsModel::addCorrection(const QString &heard, const QString &written)
{
    CorrectionPair pair;
    pair.id = QUuid::createUuid();
    pair.heard = heard;
    pair.written = written;
    pair.isEnabled = true;
    pair.addedAt = m_clock->now();
    pair.updatedAt = m_clock->now();
    m_storedList.corrections.prepend(pair);
    wordsEdited();
    return pair.id;
}

void WordsModel::setCorrection(const QUuid &id, const QString &heard, const QString &written)
{
    CorrectionPair *pair = find(m_storedList.corrections, id);
    if (!pair)
        return;
    pair->heard = heard;
    pair->written = written;
    pair->updatedAt = m_clock->now();
    wordsEdited();
}

void WordsModel::removeCorrection(const QUuid &id)
{
    if (CorrectionPair *pair = find(m_storedList.corrections, id)) {
        pair->deletedAt = m_clock->now();
        pair->updatedAt = m_clock->now();
    }
    wordsEdited();
}

QUuid WordsModel::addSnippet(const QString &trigger, const QString &expansion)
{
    Snippet snippet;
    snippet.id = QUuid::createUuid();
    snippet.trigger = trigger;
    snippet.expansion = expansion;
    snippet.matchesInsideSentence = false;
    snippet.isEnabled = true;
    snippet.addedAt = m_clock->now();
    snippet.updatedAt = m_clock->now();
    m_storedSnippets.prepend(snippet);
    snippetsEdited();
    return snippet.id;
}

void WordsModel::setSnippet(const QUuid &id, const QString &trigger, const QString &expansion)
{
    Snippet *snippet = find(m_storedSnippets, id);
    if (!snippet)
        return;
    snippet->trigger = trigger;
    snippet->expansion = expansion;
    snippet->updatedAt = m_clock->now();
    snippetsEdited();
}

void WordsModel::setSnippetMatchesInsideSentence(const QUuid &id, bool matchesInsideSentence)
{
    Snippet *snippet = find(m_storedSnippets, id);
    if (!snippet)
        return;
    snippet->matchesInsideSentence = matchesInsideSentence;
    snippet->updatedAt = m_clock->now();
    snippetsEdited();
}

void WordsModel::removeSnippet(const QUuid &id)
{
    if (Snippet *snippet = find(m_storedSnippets, id)) {
        snippet->deletedAt = m_clock->now();
        snippet->updatedAt = m_clock->now();
    }
    snippetsEdited();
}

bool WordsModel::writeWords(std::optional<QString> &error)
{
    try {
        // The model holds every row of the file: nothing needs reading again before the write.
        m_wordStore.saveHeld(m_storedList);
        m_wordsFileStale = false;
        error.reset();
        return true;
    } catch (const Error &failure) {
        error = failure.description();
        return false;
    }
}

bool WordsModel::writeSnippets(std::optional<QString> &error)
{
    try {
        m_snippetStore.saveHeld(m_storedSnippets);
        m_snippetsFileStale = false;
        error.reset();
        return true;
    } catch (const Error &failure) {
        error = failure.description();
        return false;
    }
}

void WordsModel::setError(std::optional<QString> &field, std::optional<QString> value,
                          void (WordsModel::*changed)())
{
    assignIfChanged(field, std::move(value), this, changed);
}

void WordsModel::setWritesInBackground(bool background)
{
    if (background == m_inBackground)
        return;
    if (!background)
        flushWrites();
    m_inBackground = background;
}

void WordsModel::flushWrites()
{
    if (!m_inBackground)
        return;
    for (;;) {
        startWrite(File::words);
        startWrite(File::snippets);
        if (!m_wordsLane.writing && !m_snippetsLane.writing && m_adoptedWrites == 0)
            return;
        m_writer.waitForQueued();
        collectOutcomes();
    }
}

bool WordsModel::isWriting() const
{
    return m_wordsLane.writing || m_wordsLane.waiting || m_snippetsLane.writing
        || m_snippetsLane.waiting || m_adoptedWrites > 0;
}

void WordsModel::queueWrite(File file)
{
    Lane &edited = lane(file);
    edited.waiting = true;
    if (edited.writing || edited.scheduled)
        return;
    // Started on the next turn of the event loop, so the other edits of the same step (a commit
    // that sets and then removes a row) share its write.
    edited.scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this, file] {
            lane(file).scheduled = false;
            startWrite(file);
        },
        Qt::QueuedConnection);
}

void WordsModel::startWrite(File file)
{
    Lane &next = lane(file);
    if (next.writing || !next.waiting)
        return;
    next.writing = true;
    next.waiting = false;
    // The worker alone touches the store while a write is in flight. Its rows share the model's
    // until the worker has copied them, so an edit made meanwhile copies them only in that short
    // while, not for as long as the bytes take to make.
    if (file == File::words) {
        m_writer.post([this, rows = m_storedList]() mutable {
            report({ File::words, encodeAndWrite(m_wordStore, rows) });
        });
    } else {
        m_writer.post([this, rows = m_storedSnippets]() mutable {
            report({ File::snippets, encodeAndWrite(m_snippetStore, rows) });
        });
    }
}

void WordsModel::report(Outcome outcome)
{
    {
        const QMutexLocker lock(&m_outcomesLock);
        m_outcomes.append(std::move(outcome));
    }
    QMetaObject::invokeMethod(
        this, [this] { collectOutcomes(); }, Qt::QueuedConnection);
}

void WordsModel::collectOutcomes()
{
    QList<Outcome> outcomes;
    {
        const QMutexLocker lock(&m_outcomesLock);
        outcomes.swap(m_outcomes);
    }
    for (const Outcome &outcome : std::as_const(outcomes))
        written(outcome);
}

void WordsModel::written(const Outcome &outcome)
{
    const File file = outcome.file;
    const std::optional<QString> &error = outcome.error;
    if (outcome.adopted) {
        // A sync's rows: only whether the file still holds a signed-out account's rows.
        --m_adoptedWrites;
        if (!error)
            (file == File::words ? m_wordsFileStale : m_snippetsFileStale) = false;
        return;
    }
    lane(file).writing = false;
    if (file == File::words) {
        if (!error)
            m_wordsFileStale = false;
        setError(m_dictionaryWriteError, error, &WordsModel::dictionaryWriteErrorChanged);
    } else {
        if (!error)
            m_snippetsFileStale = false;
        setError(m_snippetWriteError, error, &WordsModel::snippetWriteErrorChanged);
    }
    if (!error)
        Q_EMIT syncWanted(syncDelay);
    // The edits made while it was written go next, all in one write.
    startWrite(file);
}

void WordsModel::wordsEdited()
{
    ++m_revision;
    Q_EMIT storedListChanged();
    if (m_inBackground) {
        queueWrite(File::words);
        return;
    }
    std::optional<QString> error;
    const bool saved = writeWords(error);
    setError(m_dictionaryWriteError, error, &WordsModel::dictionaryWriteErrorChanged);
    if (saved)
        Q_EMIT syncWanted(syncDelay);
}

void WordsModel::snippetsEdited()
{
    ++m_revision;
    Q_EMIT storedSnippetsChanged();
    if (m_inBackground) {
        queueWrite(File::snippets);
        return;
    }
    std::optional<QString> error;
    const bool saved = writeSnippets(error);
    setError(m_snippetWriteError, error, &WordsModel::snippetWriteErrorChanged);
    if (saved)
        Q_EMIT syncWanted(syncDelay);
}

WordsModel::Comparison WordsModel::compare(const WordList &storedList,
                                           const QList<Snippet> &storedSnippets,
                                           const WordList &list, const QList<Snippet> &snippets)
{
    // One walk of the words tells both whether they changed and which did.
    return { { changedRows(storedList.vocabulary, list.vocabulary),
               storedList.corrections != list.corrections },
             storedSnippets != snippets };
}

void WordsModel::replaceRows(const WordList &list, const QList<Snippet> &snippets,
                             const Comparison &comparison)
{
    if (comparison.any()) {
        m_storedList = list;
        ++m_revision;
        Q_EMIT storedListMerged(comparison.merge);
        Q_EMIT storedListChanged();
    }
    if (comparison.snippets) {
        m_storedSnippets = snippets;
        ++m_revision;
        Q_EMIT storedSnippetsChanged();
    }
}

QFuture<bool> WordsModel::adopt(const WordList &list, const QList<Snippet> &snippets,
                                std::function<void()> onceWritten)
{
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> written = promise->future();
    promise->start();
    if (!m_inBackground) {
        replaceRows(list, snippets, compare(m_storedList, m_storedSnippets, list, snippets));
        std::optional<QString> ignored;
        const bool wordsSaved = writeWords(ignored);
        const bool snippetsSaved = writeSnippets(ignored);
        const bool saved = wordsSaved && snippetsSaved;
        if (saved && onceWritten)
            onceWritten();
        promise->addResult(saved);
        promise->finish();
        return written;
    }
    // The lists are shared with the worker, not copied, while it compares them.
    const quint64 revision = m_revision;
    onWorker<Comparison>([storedList = m_storedList, storedSnippets = m_storedSnippets, list,
                          snippets] { return compare(storedList, storedSnippets, list, snippets); })
        .then(this,
              [this, revision, list, snippets, onceWritten = std::move(onceWritten),
               promise](QFuture<Comparison> compared) mutable {
                  // A comparison that ended before this was attached would be answered at once,
                  // inside this call: the rows always come on a later turn of the event loop, so an
                  // edit made right after the sync handed them over is always the newer.
                  QMetaObject::invokeMethod(
                      this,
                      [this, revision, list, snippets, onceWritten = std::move(onceWritten),
                       promise = std::move(promise), compared]() mutable {
                          putInPlace(revision, list, snippets, compared, std::move(onceWritten),
                                     std::move(promise));
                      },
                      Qt::QueuedConnection);
              });
    return written;
}

void WordsModel::putInPlace(quint64 revision, const WordList &list, const QList<Snippet> &snippets,
                            const QFuture<Comparison> &compared, std::function<void()> onceWritten,
                            std::shared_ptr<QPromise<bool>> promise)
{
    if (revision != m_revision) {
        // An edit or a sign-out came while the rows were compared: the rows it changed are
        // newer than the sync's, which are dropped. The next sync sends the edit and brings the
        // account's rows again.
        promise->addResult(false);
        promise->finish();
        return;
    }
    Comparison comparison { { std::nullopt, true }, true };
    try {
        comparison = compared.result();
    } catch (...) {
        // Not compared: every row may have changed.
    }
    replaceRows(list, snippets, comparison);
    writeAdopted(std::move(onceWritten), std::move(promise));
}

void WordsModel::writeAdopted(std::function<void()> onceWritten,
                              std::shared_ptr<QPromise<bool>> promise)
{
    // The worker runs one job at a time in the order they came: the edits already on their way
    // are written before these rows, and whatever is asked for later (an edit's write, the
    // sign-out, which waits for the worker) after them and after `onceWritten`. The rows are
    // shared with the model's until the worker has its own, as an edit's are.
    m_adoptedWrites += 2;
    m_writer.post([this, words = m_storedList, snippets = m_storedSnippets,
                   onceWritten = std::move(onceWritten), promise]() mutable {
        std::optional<QString> wordsError = encodeAndWrite(m_wordStore, words);
        std::optional<QString> snippetsError = encodeAndWrite(m_snippetStore, snippets);
        const bool saved = !wordsError && !snippetsError;
        if (saved && onceWritten)
            onceWritten();
        report({ File::words, std::move(wordsError), true });
        report({ File::snippets, std::move(snippetsError), true });
        promise->addResult(saved);
        promise->finish();
    });
}

bool WordsModel::clearForSignOut()
{
    // The lists are empty at once; the files are emptied after every write already on its way
    // (a sync's rows among them) has landed, so none of them can put the account's rows back.
    // A sync's rows still being compared are dropped when they come.
    ++m_revision;
    if (m_storedList != WordList::empty()) {
        m_storedList = WordList::empty();
        Q_EMIT storedListChanged();
    }
    if (!m_storedSnippets.isEmpty()) {
        m_storedSnippets.clear();
        Q_EMIT storedSnippetsChanged();
    }
    flushWrites();
    m_wordsFileStale = true;
    m_snippetsFileStale = true;
    return retryClear();
}

bool WordsModel::retryClear()
{
    flushWrites();
    if (m_wordsFileStale) {
        m_wordsFileStale = !writeOrRemoveWhenEmpty([this] { m_wordStore.save(m_storedList); },
                                                   m_storedList == WordList::empty(),
                                                   [this] { return m_wordStore.remove(); });
    }
    if (m_snippetsFileStale) {
        m_snippetsFileStale = !writeOrRemoveWhenEmpty(
            [this] { m_snippetStore.save(m_storedSnippets); }, m_storedSnippets.isEmpty(),
            [this] { return m_snippetStore.remove(); });
    }
    return !holdsSignedOutRows();
}

} // namespace Quillora

#include "moc_WordsModel.cpp"
