#pragma once

#include "Words/WordList.h"
#include "WordsRoom/DictationShape.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <optional>
#include <utility>

namespace Quillora {

class WordsModel;
class WordsRoute;

// One item of the dictionary room's list: a notice, a section's head or empty line, a word row
// or a pair row, or the save-failure card. Keys stay the same across refreshes, so hover, focus
// and scroll follow their rows.
struct DictionaryItem {
    enum class Kind {
        hintLimitNotice,
        polisherNotice,
        wordsHead,
        wordsEmpty,
        word,
        pairsHead,
        pairsEmpty,
        pair,
        saveError,
    };
    Kind kind = Kind::word;
    QUuid id;
    // A word's phrase, or a pair's heard side.
    QString text;
    // A pair's written side; the failed save's reason.
    QString detail;
    bool isOpen = false;
    // The open word's offer to become a snippet, while its draft looks like an address.
    std::optional<DictationShape::Kind> offer;

    QString key() const;
    friend bool operator==(const DictionaryItem &, const DictionaryItem &) = default;
};

// The dictionary room without its widgets: the one row being edited and its drafts, the two
// sort switches, the notices, and every transition between them. Every change of a row goes to
// the words model at once; nothing of this state is saved.
class DictionaryRoomModel final : public QObject {
    Q_OBJECT
public:
    // The count of hint strings the on-device recogniser takes.
    static constexpr int recognizerHintLimit = 100;

    // The text field that has (or should take) the keyboard focus.
    struct Field {
        enum class Side { word, heard, written } side;
        QUuid id;
        friend bool operator==(const Field &, const Field &) = default;
    };

    struct State {
        std::optional<QUuid> editingWord;
        QString wordDraft;
        std::optional<QUuid> editingPair;
        QString heardDraft;
        QString writtenDraft;
        bool sortsWords = false;
        bool sortsPairs = false;
        bool polisherAvailable = false;
        std::optional<QString> writeError;
    };

    DictionaryRoomModel(WordsModel &words, WordsRoute &route, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    const std::optional<Field> &field() const { return m_field; }
    // No live word and no live pair: the room shows its hero.
    bool isEmpty() const;
    // The items of the list for the state and the model's rows now.
    QList<DictionaryItem> items() const;
    // The kind of address the open word's draft looks like.
    std::optional<DictationShape::Kind> addressOffer() const;

    // What changed since the list last took it: every item, or only the rows of the words in
    // `words` (added, edited, opened, closed or gone), every other item as it was. The room's own
    // edits of a word name just that word, so the list can change one row and not rebuild ten
    // thousand.
    struct Change {
        bool everything = true;
        QSet<QUuid> words;
    };
    Change takeChange();
    // The item of the live word `id` as items() holds it; none for a word gone or unknown.
    std::optional<DictionaryItem> wordItem(const QUuid &id) const;
    // The items that are neither words nor pairs (notices, heads, empty lines, the failure card),
    // in the order of items(); they cost a look at the first live rows, not a walk of all.
    QList<DictionaryItem> frame() const;

    // The list's items as a pure function, for tests.
    static QList<DictionaryItem> rows(const WordList &live, const State &state);
    // The order of sorted rows: whether `a` goes before `b` (a tie keeps stored order).
    static bool sortsBefore(const QString &a, const QString &b);
    // Stable, by Unicode scalar values of the canonical forms; capitals before small letters.
    static QList<VocabularyEntry> sortedWords(QList<VocabularyEntry> words);
    static QList<CorrectionPair> sortedPairs(QList<CorrectionPair> pairs);

    void setPolisherAvailable(bool available);
    void setSortsWords(bool sorts);
    void setSortsPairs(bool sorts);
    void setWordDraft(const QString &text);
    void setHeardDraft(const QString &text);
    void setWrittenDraft(const QString &text);

    void beginNewWord();
    void beginNewPair();
    void beginEditingWord(const QUuid &id);
    void beginEditingPair(const QUuid &id);
    void commitWord(const QUuid &id);
    void commitPair(const QUuid &id);
    void commitOpenEdits();
    void revertWord(const QUuid &id);
    void revertPair(const QUuid &id);
    void cancelWordEdit();
    void cancelPairEdit();
    void deleteWord(const QUuid &id);
    void deletePair(const QUuid &id);
    // The address offer's button: the open word leaves the dictionary and becomes a snippet.
    void makeSnippet();
    // Opens the word the words route asks for; an unknown id is consumed and opens nothing.
    void claimRoute();

Q_SIGNALS:
    // The state or the model's rows changed: the items may differ.
    void changed();
    // The focus should move to field() (or leave the fields when none).
    void fieldChanged();

private:
    // Holds `changed` and `fieldChanged` back while one edit of the room runs, then emits each
    // once, in that order: the list has its rows before the focus looks for a field.
    class Batch;
    friend class Batch;

    void setField(std::optional<Field> field);
    // Every item may have changed.
    void notify();
    // Only the row of the word `id` changed.
    void touchWord(const QUuid &id);
    void emitChanged();
    // Runs an edit of one word on the words model; the caller names the row it changed.
    template<typename Edit> QUuid editWord(Edit edit)
    {
        const bool outer = std::exchange(m_wordEdit, true);
        const QUuid id = edit();
        m_wordEdit = outer;
        return id;
    }
    static QList<DictionaryItem> rows(const WordList &live, const State &state, bool pastHintLimit);

    // The most words a sync's merge may change for the list to change their rows one by one;
    // past it the whole list is read again, which then costs less.
    static constexpr qsizetype mergedWordsInPlace = 64;

    WordsModel &m_words;
    WordsRoute &m_route;
    // The words a sync's merge changed, between its two signals.
    std::optional<QSet<QUuid>> m_merged;
    State m_state;
    std::optional<Field> m_field;
    Change m_change;
    int m_batches = 0;
    bool m_changePending = false;
    bool m_fieldPending = false;
    bool m_wordEdit = false;
};

} // namespace Quillora
