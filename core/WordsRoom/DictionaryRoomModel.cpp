/*
 * Builds the flat list of items for the dictionary room from the stored words and correction pairs
 * and the room's own state: the open edit, its drafts, the sort choices and the write error. Edits
 * go through WordsModel, whose storedListChanged leads back here and marks what to refresh, either
 * single words (touchWord) or the whole list (notify). A listener hears changed() and collects the
 * marks with takeChange(). Methods that take several steps open a Batch, so both signals wait
 * until the outermost one ends.
 */
#include "WordsRoom/DictionaryRoomModel.h"

#include "Base/ChangeSetter.h"
#include "Base/Text.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"

#include <algorithm>
#include <limits>

namespace Quillora {

QString DictionaryItem::key() const
{
    // The prefix keeps a word and a pair apart even if their ids were equal. The other kinds need
    // no id, since rows() adds at most one item of each.
    switch (kind) {
    case Kind::word:
        return QStringLiteral("w:") + id.toString(QUuid::WithoutBraces);
    case Kind::pair:
        return QStringLiteral("p:") + id.toString(QUuid::WithoutBraces);
    case Kind::hintLimitNotice:
        return QStringLiteral("hintLimit");
    case Kind::polisherNotice:
        return QStringLiteral("polisher");
    case Kind::wordsHead:
        return QStringLiteral("wordsHead");
    case Kind::wordsEmpty:
        return QStringLiteral("wordsEmpty");
    case Kind::pairsHead:
        return QStringLiteral("pairsHead");
    case Kind::pairsEmpty:
        return QStringLiteral("pairsEmpty");
    case Kind::saveError:
        return QStringLiteral("saveError");
    }
    return {};
}

// Holds back changed() and fieldChanged() while it lives. Batches nest by counting, so a method
// that opens one can call others that do the same, and each signal still goes out at most once,
// when the outermost ends.
class DictionaryRoomModel::Batch {
public:
    explicit Batch(DictionaryRoomModel &model)
        : m_model(model)
    {
        ++m_model.m_batches;
    }
    ~Batch()
    {
        if (--m_model.m_batches > 0)
            return;
        // The flag is cleared before the signal, so a listener that opens a batch of its own does
        // not send it again. The rows are announced before the field, so a new row is known when
        // the focus moves to it.
        if (std::exchange(m_model.m_changePending, false))
            Q_EMIT m_model.changed();
        if (std::exchange(m_model.m_fieldPending, false))
            Q_EMIT m_model.fieldChanged();
    }
    // A copy would lower the count on its end without having raised it.
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    DictionaryRoomModel &m_model;
};

DictionaryRoomModel::DictionaryRoomModel(WordsModel &words, WordsRoute &route, QObject *parent)
    : QObject(parent)
    , m_words(words)
    , m_route(route)
{
    m_state.writeError = words.dictionaryWriteError();
    // The room's own edits of a word name the row they change, and so does a sync's merge that
    // changed a few words and no pair; any other change of the rows (an edit from elsewhere, a
    // merge of many words or of pairs) may touch every item.
    connect(&words, &WordsModel::storedListMerged, this, [this](const WordsModel::Merge &merge) {
        // Kept only for the storedListChanged that follows. An order change (no word set), a
        // changed pair or too many words leaves m_merged empty, which leads to a full notify().
        if (merge.words && !merge.corrections && merge.words->size() <= mergedWordsInPlace)
            m_merged = *merge.words;
    });
    connect(&words, &WordsModel::storedListChanged, this, [this] {
        // Taken before the early return, so a merge cannot linger and be applied to a later,
        // unrelated change.
        std::optional<QSet<QUuid>> merged = std::exchange(m_merged, std::nullopt);
        // A word edit of the room itself: the method that made it names the row with touchWord,
        // and a notify() here would turn that into a refresh of everything.
        if (m_batches > 0 && m_wordEdit)
            return;
        if (!merged) {
            notify();
            return;
        }
        Batch batch(*this);
        for (const QUuid &id : std::as_const(*merged))
            touchWord(id);
    });
    connect(&words, &WordsModel::dictionaryWriteErrorChanged, this, [this] {
        // The error adds, changes or removes an item of its own, which no word id can name.
        m_state.writeError = m_words.dictionaryWriteError();
        notify();
    });
}

namespace {

template<typename Row> bool anyLive(const QList<Row> &rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const Row &row) { return !row.isDeleted(); });
}

} // namespace

bool DictionaryRoomModel::isEmpty() const
{
    // Reads the stored rows in place and stops at the first live one, where list() would build a
    // whole new list.
    const WordList &stored = m_words.storedList();
    return !anyLive(stored.vocabulary) && !anyLive(stored.corrections);
}

DictionaryRoomModel::Change DictionaryRoomModel::takeChange()
{
    // Hands over the marks gathered since the last call and starts afresh, so a second call in a
    // row returns no change.
    return std::exchange(m_change, Change { false, {} });
}

std::optional<DictionaryItem> DictionaryRoomModel::wordItem(const QUuid &id) const
{
    const std::optional<VocabularyEntry> entry = m_words.word(id);
    if (!entry)
        return std::nullopt;
    // Must fill the same fields as the word loop in rows(), or a word refreshed alone would differ
    // from the same word in a full rebuild.
    DictionaryItem item;
    item.kind = DictionaryItem::Kind::word;
    item.id = entry->id;
    item.text = entry->phrase;
    item.isOpen = m_state.editingWord == entry->id;
    if (item.isOpen)
        item.offer = DictationShape::addressKind(m_state.wordDraft);
    return item;
}

QList<DictionaryItem> DictionaryRoomModel::frame() const
{
    // One live word and one live pair place every item around the rows as all of them do; only
    // the hint notice needs the whole list, and it stops at the first text past the limit.
    const WordList &stored = m_words.storedList();
    WordList sample;
    for (const VocabularyEntry &entry : stored.vocabulary) {
        if (!entry.isDeleted()) {
            sample.vocabulary.append(entry);
            break;
        }
    }
    for (const CorrectionPair &pair : stored.corrections) {
        if (!pair.isDeleted()) {
            sample.corrections.append(pair);
            break;
        }
    }
    // With many live words and no live pair, the sample gives wordsHead, one word, pairsHead,
    // pairsEmpty; without the word row that is the frame of the full list. The hint limit is asked
    // of all stored rows, as the sample is too short to tell.
    QList<DictionaryItem> items
        = rows(sample, m_state, stored.hasContextualStringsBeyond(recognizerHintLimit));
    items.removeIf([](const DictionaryItem &item) {
        return item.kind == DictionaryItem::Kind::word || item.kind == DictionaryItem::Kind::pair;
    });
    return items;
}

QList<DictionaryItem> DictionaryRoomModel::items() const
{
    return rows(m_words.list(), m_state);
}

std::optional<DictationShape::Kind> DictionaryRoomModel::addressOffer() const
{
    if (!m_state.editingWord)
        return std::nullopt;
    return DictationShape::addressKind(m_state.wordDraft);
}

namespace {

// A text's place in plain order: Unicode scalar values of its canonical form. Most texts need
// neither the normalisation (nothing from the combining marks up) nor scalars (no surrogates),
// and then compare as they are.
struct PlainKey {
    // The order goes by character value, not by language or case: "Zoo" comes before "apple", as Z
    // is 0x5A and a is 0x61.
    QString text;
    bool surrogates = false;

    explicit PlainKey(const QString &raw)
    {
        bool simple = true;
        for (const QChar c : raw) {
            if (c.unicode() >= 0x300) {
                simple = false;
                break;
            }
        }
        // Makes equal-looking spellings equal: "e" followed by U+0301 becomes U+00E9, the same key
        // as the single character.
        text = simple ? raw : Text::nfc(raw);
        for (const QChar c : std::as_const(text))
            surrogates = surrogates || c.isSurrogate();
    }
    bool operator<(const PlainKey &other) const
    {
        // QString compares UTF-16 units, which matches scalar order only without surrogates.
        // U+1F600 starts with the unit 0xD83D and would land before U+FF21, though its scalar is
        // larger, so one surrogate on either side sends both through UCS-4.
        if (!surrogates && !other.surrogates)
            return text < other.text;
        const QList<uint> a = text.toUcs4();
        const QList<uint> b = other.text.toUcs4();
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    }
};

template<typename Row, typename TextOf> QList<Row> sortedBy(QList<Row> rows, TextOf text)
{
    // Keys once per row, not once per comparison.
    QList<std::pair<PlainKey, qsizetype>> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.append({ PlainKey(text(rows.at(i))), i });
    // Stable, so rows with equal texts keep their stored order.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Row> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once, so no row is moved from twice. The non-const access detaches `rows`
    // from the caller's list first, which therefore keeps its texts.
    for (const auto &key : std::as_const(keys))
        sorted.append(std::move(rows[key.second]));
    return sorted;
}

} // namespace

QList<VocabularyEntry> DictionaryRoomModel::sortedWords(QList<VocabularyEntry> words)
{
    return sortedBy(std::move(words), [](const VocabularyEntry &e) { return e.phrase; });
}

QList<CorrectionPair> DictionaryRoomModel::sortedPairs(QList<CorrectionPair> pairs)
{
    // Only the heard text counts; pairs that differ just in the written one stay in stored order.
    return sortedBy(std::move(pairs), [](const CorrectionPair &p) { return p.heard; });
}

bool DictionaryRoomModel::sortsBefore(const QString &a, const QString &b)
{
    // Uses the same key as sortedWords, so a place found with it agrees with the sorted list.
    // Equal texts give false both ways.
    return PlainKey(a) < PlainKey(b);
}

QList<DictionaryItem> DictionaryRoomModel::rows(const WordList &live, const State &state)
{
    return rows(live, state, live.hasContextualStringsBeyond(recognizerHintLimit));
}

// Expects `live` without tombstones, since nothing here filters them. The flag is passed
// separately because frame() hands in a sample that cannot answer it.
QList<DictionaryItem> DictionaryRoomModel::rows(const WordList &live, const State &state,
                                                bool pastHintLimit)
{
    using K = DictionaryItem::Kind;
    const auto item = [](K kind, QUuid id = {}, QString text = {}, QString detail = {}) {
        DictionaryItem made;
        made.kind = kind;
        made.id = id;
        made.text = std::move(text);
        made.detail = std::move(detail);
        return made;
    };
    QList<DictionaryItem> items;
    // Neither heads nor notices appear here, even when the polisher is unavailable.
    if (live.vocabulary.isEmpty() && live.corrections.isEmpty()) {
        // The hero stands alone, with the failure card under it.
        if (state.writeError)
            items.append(item(K::saveError, {}, {}, *state.writeError));
        return items;
    }
    // The extra 8 covers the items around the rows, at most six at once: two notices, two heads,
    // one empty line and the save error.
    items.reserve(live.vocabulary.size() + live.corrections.size() + 8);
    if (pastHintLimit)
        items.append(item(K::hintLimitNotice));
    if (!state.polisherAvailable)
        items.append(item(K::polisherNotice));

    items.append(item(K::wordsHead));
    if (live.vocabulary.isEmpty())
        items.append(item(K::wordsEmpty));
    const QList<VocabularyEntry> words
        = state.sortsWords ? sortedWords(live.vocabulary) : live.vocabulary;
    for (const VocabularyEntry &entry : words) {
        DictionaryItem row = item(K::word, entry.id, entry.phrase);
        row.isOpen = state.editingWord == entry.id;
        if (row.isOpen)
            row.offer = DictationShape::addressKind(state.wordDraft);
        items.append(std::move(row));
    }

    items.append(item(K::pairsHead));
    if (live.corrections.isEmpty())
        items.append(item(K::pairsEmpty));
    const QList<CorrectionPair> pairs
        = state.sortsPairs ? sortedPairs(live.corrections) : live.corrections;
    for (const CorrectionPair &pair : pairs) {
        DictionaryItem row = item(K::pair, pair.id, pair.heard, pair.written);
        row.isOpen = state.editingPair == pair.id;
        items.append(std::move(row));
    }

    if (state.writeError)
        items.append(item(K::saveError, {}, {}, *state.writeError));
    return items;
}

void DictionaryRoomModel::emitChanged()
{
    if (m_batches > 0) {
        m_changePending = true;
        return;
    }
    Q_EMIT changed();
}

void DictionaryRoomModel::notify()
{
    // The whole list covers single words, so the ids gathered so far are dropped and touchWord
    // adds none until takeChange() resets the mark.
    m_change.everything = true;
    m_change.words.clear();
    emitChanged();
}

void DictionaryRoomModel::touchWord(const QUuid &id)
{
    // The id may belong to a word just removed, so a listener cannot count on finding it in the
    // list.
    if (!m_change.everything)
        m_change.words.insert(id);
    emitChanged();
}

void DictionaryRoomModel::setField(std::optional<Field> field)
{
    // A repeated request still moves the focus: the user may have clicked elsewhere since.
    m_field = std::move(field);
    // Within a batch only the last request is heard: when beginEditingWord first commits another
    // edit, the cleared field of that commit is replaced by the new word before fieldChanged()
    // goes out.
    if (m_batches > 0) {
        m_fieldPending = true;
        return;
    }
    Q_EMIT fieldChanged();
}

void DictionaryRoomModel::setPolisherAvailable(bool available)
{
    if (m_state.polisherAvailable == available)
        return;
    m_state.polisherAvailable = available;
    notify();
}

void DictionaryRoomModel::setSortsWords(bool sorts)
{
    if (m_state.sortsWords == sorts)
        return;
    m_state.sortsWords = sorts;
    notify();
}

void DictionaryRoomModel::setSortsPairs(bool sorts)
{
    if (m_state.sortsPairs == sorts)
        return;
    m_state.sortsPairs = sorts;
    notify();
}

void DictionaryRoomModel::setWordDraft(const QString &text)
{
    // Without an open word the offer is none before and after, so the dereference below happens
    // only with one open. Typing "a.com" touches the row once, at "a.co"; the last letter keeps
    // the offer at web.
    const auto before = addressOffer();
    m_state.wordDraft = text;
    // The list changes only when the offer comes or goes, not at every keystroke.
    if (addressOffer() != before)
        touchWord(*m_state.editingWord);
}

void DictionaryRoomModel::setHeardDraft(const QString &text)
{
    // No signal: items carry the stored texts of a pair, not its drafts.
    m_state.heardDraft = text;
}

void DictionaryRoomModel::setWrittenDraft(const QString &text)
{
    m_state.writtenDraft = text;
}

void DictionaryRoomModel::beginNewWord()
{
    Batch batch(*this);
    // An open edit is dropped, not committed.
    const std::optional<QUuid> dropped = m_state.editingWord;
    const bool pairWasOpen = m_state.editingPair.has_value();
    // The row is stored with an empty phrase right away; commitWord fills it or removes it, and
    // revertWord removes it if it is still empty.
    const QUuid id = editWord([this] { return m_words.addWord(QString()); });
    m_state.wordDraft.clear();
    m_state.editingWord = id;
    m_state.editingPair.reset();
    m_state.heardDraft.clear();
    m_state.writtenDraft.clear();
    if (dropped)
        touchWord(*dropped);
    // A change can name words only, so closing a pair needs the full refresh.
    if (pairWasOpen)
        notify();
    touchWord(id);
    setField(Field { Field::Side::word, id });
}

void DictionaryRoomModel::beginNewPair()
{
    Batch batch(*this);
    // Not wrapped in editWord, so storedListChanged asks for a full refresh, which the batch joins
    // with the notify() below.
    const QUuid id = m_words.addCorrection(QString(), QString());
    m_state.heardDraft.clear();
    m_state.writtenDraft.clear();
    m_state.editingPair = id;
    m_state.editingWord.reset();
    m_state.wordDraft.clear();
    notify();
    setField(Field { Field::Side::heard, id });
}

void DictionaryRoomModel::beginEditingWord(const QUuid &id)
{
    if (m_state.editingWord == id)
        return;
    // Checked before anything is committed, so an unknown or deleted id leaves the current edit
    // open.
    const std::optional<VocabularyEntry> entry = m_words.word(id);
    if (!entry || entry->deletedAt)
        return;
    Batch batch(*this);
    // Must come before the new state is set: committing clears the draft and the open id.
    commitOpenEdits();
    m_state.wordDraft = entry->phrase;
    m_state.editingWord = id;
    touchWord(id);
    setField(Field { Field::Side::word, id });
}

void DictionaryRoomModel::beginEditingPair(const QUuid &id)
{
    if (m_state.editingPair == id)
        return;
    const std::optional<CorrectionPair> pair = m_words.correction(id);
    if (!pair || pair->deletedAt)
        return;
    Batch batch(*this);
    // Also closes an open word, so a word and a pair are not open together.
    commitOpenEdits();
    m_state.heardDraft = pair->heard;
    m_state.writtenDraft = pair->written;
    m_state.editingPair = id;
    notify();
    setField(Field { Field::Side::heard, id });
}

void DictionaryRoomModel::commitWord(const QUuid &id)
{
    Batch batch(*this);
    // The draft is used whichever id is given, so callers pass the open word. "  Anna " is stored
    // as "Anna"; a draft of blanks removes the word.
    const QString trimmed = Text::trimWhitespaceAndNewlines(m_state.wordDraft);
    editWord([&] {
        if (trimmed.isEmpty())
            m_words.removeWord(id);
        else
            m_words.setWord(id, trimmed);
        return id;
    });
    // Has to precede cancelWordEdit(): commitOpenEdits passes a reference into
    // m_state.editingWord, which that call resets, so `id` must not be read afterwards.
    touchWord(id);
    cancelWordEdit();
}

void DictionaryRoomModel::commitPair(const QUuid &id)
{
    Batch batch(*this);
    const QString heard = Text::trimWhitespaceAndNewlines(m_state.heardDraft);
    const QString written = Text::trimWhitespaceAndNewlines(m_state.writtenDraft);
    m_words.setCorrection(id, heard, written);
    // A pair with just one side filled is kept; only when both are blank does the row go. As in
    // commitWord, `id` may point into the state and is not used after the cancel.
    if (heard.isEmpty() && written.isEmpty())
        m_words.removeCorrection(id);
    cancelPairEdit();
}

void DictionaryRoomModel::commitOpenEdits()
{
    Batch batch(*this);
    if (m_state.editingWord)
        commitWord(*m_state.editingWord);
    if (m_state.editingPair)
        commitPair(*m_state.editingPair);
}

void DictionaryRoomModel::revertWord(const QUuid &id)
{
    Batch batch(*this);
    // An empty stored phrase marks a row from beginNewWord that was not committed, and it goes.
    // Any other word keeps its stored phrase, because the draft was not written to it.
    if (const std::optional<VocabularyEntry> entry = m_words.word(id);
        entry && entry->phrase.isEmpty()) {
        editWord([&] {
            m_words.removeWord(id);
            return id;
        });
        touchWord(id);
    }
    cancelWordEdit();
}

void DictionaryRoomModel::revertPair(const QUuid &id)
{
    Batch batch(*this);
    const WordList live = m_words.list();
    for (const CorrectionPair &pair : live.corrections) {
        // Both stored texts must be empty, as beginNewPair leaves them; a pair with either text
        // stays as stored.
        if (pair.id == id && pair.heard.isEmpty() && pair.written.isEmpty()) {
            m_words.removeCorrection(id);
            break;
        }
    }
    cancelPairEdit();
}

void DictionaryRoomModel::cancelWordEdit()
{
    Batch batch(*this);
    // Copied before the reset so the row can still be named, as it has to be shown closed.
    const std::optional<QUuid> wasOpen = m_state.editingWord;
    m_state.editingWord.reset();
    m_state.wordDraft.clear();
    if (wasOpen)
        touchWord(*wasOpen);
    // Clears the field even when no word was open.
    setField(std::nullopt);
}

void DictionaryRoomModel::cancelPairEdit()
{
    Batch batch(*this);
    const bool wasOpen = m_state.editingPair.has_value();
    m_state.editingPair.reset();
    m_state.heardDraft.clear();
    m_state.writtenDraft.clear();
    if (wasOpen)
        notify();
    setField(std::nullopt);
}

void DictionaryRoomModel::deleteWord(const QUuid &id)
{
    Batch batch(*this);
    // Closes the edit first, so no draft or open id is left pointing at a removed word. An edit of
    // another word stays open.
    if (m_state.editingWord == id)
        cancelWordEdit();
    editWord([&] {
        m_words.removeWord(id);
        return id;
    });
    touchWord(id);
}

void DictionaryRoomModel::deletePair(const QUuid &id)
{
    Batch batch(*this);
    if (m_state.editingPair == id)
        cancelPairEdit();
    // No notify() is needed: the removal raises storedListChanged, whose handler does it.
    m_words.removeCorrection(id);
}

void DictionaryRoomModel::makeSnippet()
{
    if (!m_state.editingWord)
        return;
    // Both are copied because cancelWordEdit() clears the originals.
    const QUuid id = *m_state.editingWord;
    const QString draft = m_state.wordDraft;
    {
        // This scope ends before the route is called, so listeners have heard of the removed word
        // by the time the snippet is asked for.
        Batch batch(*this);
        cancelWordEdit();
        editWord([&] {
            m_words.removeWord(id);
            return id;
        });
        touchWord(id);
    }
    m_route.makeSnippet(draft, true);
}

void DictionaryRoomModel::claimRoute()
{
    const std::optional<QUuid> id = m_route.takeWord();
    if (!id)
        return;
    // The word may have been deleted since it was routed here; then nothing opens and a current
    // edit stays as it is.
    const std::optional<VocabularyEntry> entry = m_words.word(*id);
    if (!entry || entry->deletedAt)
        return;
    beginEditingWord(*id);
}

} // namespace Quillora

#include "moc_DictionaryRoomModel.cpp"
