/*
 * Checks the model behind the dictionary room: how it turns the stored words and pairs plus its
 * own open edit into a list of items, and how it tells a view what changed. A test opens a row,
 * sets a draft, then commits or reverts it, and reads the outcome from the words model, the items
 * or the room's state. The words model is shared with the fixture, so a test can also change rows
 * without going through the room. takeChange() empties the record it returns, so tests that
 * compare changes drain it first.
 */
#include "WordsRoomTestSupport.h"

#include "Base/Files.h"
#include "Base/FilesTestHooks.h"
#include "WordsRoom/DictionaryRoomModel.h"

#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using DictionaryKind = DictionaryItem::Kind;
using Field = DictionaryRoomModel::Field;

// The helpers read items() afresh on each call, so they show the room as it stands at that moment
// and can be called before and after a step.
class DictionaryRoomTest : public Tests::WordsFixture {
protected:
    QList<DictionaryKind> kinds() const
    {
        QList<DictionaryKind> result;
        for (const DictionaryItem &item : room.items())
            result.append(item.kind);
        return result;
    }
    // Keeps the word rows in the order the room lists them and leaves out heads, notices and
    // pairs, so a test of the order compares texts alone.
    QStringList phrases() const
    {
        QStringList result;
        for (const DictionaryItem &item : room.items()) {
            if (item.kind == DictionaryKind::word)
                result.append(item.text);
        }
        return result;
    }

    // Built after the base class and destroyed before it, so the words and route it is given
    // outlive it.
    DictionaryRoomModel room { words, route };
};

} // namespace

TEST_F(DictionaryRoomTest, TheHeroStandsAloneUntilTheFirstRowAndAfterItsEscape)
{
    // With no rows the list has no items whatever: heads and notices come with the first row.
    EXPECT_TRUE(room.isEmpty());
    EXPECT_TRUE(room.items().isEmpty());

    QSignalSpy fields(&room, &DictionaryRoomModel::fieldChanged);
    room.beginNewWord();
    EXPECT_FALSE(room.isEmpty());
    // The new word is stored with an empty text as soon as the edit begins, and its id is found in
    // the state. The dereference needs an open edit.
    const QUuid id = *room.state().editingWord;
    EXPECT_EQ(room.field(), (Field { Field::Side::word, id }));
    EXPECT_EQ(fields.count(), 1);
    // One blank word brings the whole list. The word row sits at index 2, after the notice and the
    // head, and the pairs section shows its placeholder because there is no pair.
    EXPECT_EQ(kinds(),
              (QList<DictionaryKind> { DictionaryKind::polisherNotice, DictionaryKind::wordsHead,
                                       DictionaryKind::word, DictionaryKind::pairsHead,
                                       DictionaryKind::pairsEmpty }));
    EXPECT_TRUE(room.items().at(2).isOpen);

    // Escape removes the word that never had a text: the hero is back.
    room.revertWord(id);
    EXPECT_TRUE(room.isEmpty());
    EXPECT_FALSE(room.field());
}

TEST_F(DictionaryRoomTest, CommitTrimsRemovesBlanksAndRewritesUnchangedWords)
{
    const QUuid kept = words.addWord(u"Tarnwick"_s);
    const QUuid blank = words.addWord(u"Ana"_s);

    // Opening a row fills the draft with the stored text, so the draft has to be blanked by hand
    // for the commit to count as a removal.
    room.beginEditingWord(blank);
    room.setWordDraft(u"   "_s);
    room.commitWord(blank);
    EXPECT_FALSE(words.word(blank)); // tombstoned

    // The manual clock stands still until it is advanced. Without the five seconds the rewritten
    // row would carry the same time and the comparison below would fail.
    const QDateTime before = words.word(kept)->updatedAt;
    clock->advance(5);
    room.beginEditingWord(kept);
    room.commitWord(kept);
    EXPECT_GT(words.word(kept)->updatedAt, before);

    room.beginEditingWord(kept);
    // Trimming touches the ends alone: the two blanks between the words stay in the stored phrase.
    room.setWordDraft(u"  two  words \n"_s);
    room.commitWord(kept);
    EXPECT_EQ(words.word(kept)->phrase, u"two  words"_s);
    EXPECT_FALSE(room.state().editingWord);
}

TEST_F(DictionaryRoomTest, PairsKeepOneEmptySideAndGoWhenBothAreBlank)
{
    room.beginNewPair();
    const QUuid id = *room.state().editingPair;
    EXPECT_EQ(room.field(), (Field { Field::Side::heard, id }));
    room.setHeardDraft(u" mark down "_s);
    room.commitPair(id);
    EXPECT_EQ(words.correction(id)->heard, u"mark down"_s);
    // One side with text is enough to keep the pair; the other is stored empty.
    EXPECT_EQ(words.correction(id)->written, QString());
    EXPECT_FALSE(words.correction(id)->deletedAt);

    room.beginEditingPair(id);
    // The written side is still empty from the first commit, so blanking the heard side leaves
    // both blank and the commit deletes the pair.
    room.setHeardDraft(u" "_s);
    room.commitPair(id);
    EXPECT_FALSE(words.correction(id));
    // The tombstone keeps the two empty texts.
    const CorrectionPair stored = words.storedList().corrections.first();
    // correction() hides deleted rows, so the tombstone has to be looked up in the stored list.
    EXPECT_TRUE(stored.deletedAt);
    EXPECT_EQ(stored.heard, QString());
}

TEST_F(DictionaryRoomTest, EscapeKeepsAStoredPhraseAndAnotherAddDropsTheDraft)
{
    const QUuid old = words.addWord(u"Quillora"_s);
    room.beginEditingWord(old);
    // An empty draft removes a word on commit, but not on revert: reverting drops the draft and
    // goes by the stored phrase, which is not empty here.
    room.setWordDraft(QString());
    room.revertWord(old);
    EXPECT_EQ(words.word(old)->phrase, u"Quillora"_s);
    EXPECT_FALSE(words.word(old)->deletedAt);

    room.beginNewWord();
    const QUuid first = *room.state().editingWord;
    room.setWordDraft(u"never saved"_s);
    room.beginNewWord();
    EXPECT_NE(*room.state().editingWord, first);
    // Beginning another new word does not commit the open draft, unlike opening an existing row.
    // The first word stays as a live row with the empty text it was created with.
    EXPECT_EQ(words.word(first)->phrase, QString());
    EXPECT_FALSE(words.word(first)->deletedAt);
    // New words go to the front: after the notice and the head come the second new word at index
    // 2, this one at 3 and the old word at 4.
    const DictionaryItem firstRow = room.items().at(3);
    EXPECT_EQ(firstRow.id, first);
    EXPECT_FALSE(firstRow.isOpen);
}

TEST_F(DictionaryRoomTest, OpeningAnotherRowCommitsTheOpenOne)
{
    const QUuid a = words.addWord(u"alpha"_s);
    const QUuid p = words.addCorrection(u"quilora"_s, u"Quillora"_s);
    room.beginEditingWord(a);
    room.setWordDraft(u"Alpha"_s);
    room.beginEditingPair(p);
    // The open word is committed before the pair opens, so the two edits are not open at once and
    // the word's draft is not lost.
    EXPECT_EQ(words.word(a)->phrase, u"Alpha"_s);
    EXPECT_EQ(room.state().editingPair, p);
    EXPECT_FALSE(room.state().editingWord);
    EXPECT_EQ(room.state().heardDraft, u"quilora"_s);

    // Deleting another row leaves the open edit alone; deleting the open one drops its draft.
    room.setHeardDraft(u"changed"_s);
    room.deleteWord(a);
    EXPECT_EQ(room.state().editingPair, p);
    room.deletePair(p);
    EXPECT_FALSE(room.state().editingPair);
    EXPECT_FALSE(words.correction(p));
    // The tombstone still holds the text from before the edit: "changed" was a draft and went with
    // the row.
    EXPECT_EQ(words.storedList().corrections.first().heard, u"quilora"_s);
}

TEST_F(DictionaryRoomTest, SortingIsPlainStableAndCapitalsFirst)
{
    words.addWord(u"beta"_s);
    words.addWord(u"alpha"_s);
    const QUuid second = words.addWord(u"Alpha"_s);
    words.addWord(u"beta"_s);
    // Unsorted words are listed newest first, the reverse of the order they were added in.
    EXPECT_EQ(phrases(), (QStringList { u"beta"_s, u"Alpha"_s, u"alpha"_s, u"beta"_s }));
    room.setSortsWords(true);
    // Capitals come first because "A" is U+0041 and "a" is U+0061; case is not folded.
    EXPECT_EQ(phrases(), (QStringList { u"Alpha"_s, u"alpha"_s, u"beta"_s, u"beta"_s }));

    // A committed edit of the first letter moves the row.
    room.beginEditingWord(second);
    // Changes the row that was "Alpha", so it moves from the first place to the last.
    room.setWordDraft(u"zeta"_s);
    room.commitWord(second);
    EXPECT_EQ(phrases(), (QStringList { u"alpha"_s, u"beta"_s, u"beta"_s, u"zeta"_s }));
    // Sorting affects the listing and not the stored order, so switching it off brings back beta,
    // zeta, alpha, beta.
    room.setSortsWords(false);
    EXPECT_EQ(phrases().first(), u"beta"_s);
}

TEST_F(DictionaryRoomTest, TheHintNoticeShowsFromTheHundredAndFirstString)
{
    for (int i = 0; i < 100; ++i)
        words.addWord(u"word%1"_s.arg(i));
    // The loop added word0 to word99, exactly 100 words, which is still within the limit; the next
    // one is the 101st.
    EXPECT_FALSE(kinds().contains(DictionaryKind::hintLimitNotice));
    words.addWord(u"word100"_s);
    EXPECT_EQ(kinds().first(), DictionaryKind::hintLimitNotice);
}

TEST_F(DictionaryRoomTest, ThePolisherNoticeShowsUntilThePolisherIsAvailable)
{
    // A word is needed first, since an empty room lists no notice. The room starts with the
    // polisher counted as unavailable.
    words.addWord(u"Quillora"_s);
    EXPECT_TRUE(kinds().contains(DictionaryKind::polisherNotice));
    room.setPolisherAvailable(true);
    EXPECT_FALSE(kinds().contains(DictionaryKind::polisherNotice));
}

TEST_F(DictionaryRoomTest, AnAddressBecomesASnippetWithAnEmptyTrigger)
{
    QSignalSpy presented(&route, &WordsRoute::presentRequested);
    room.beginNewWord();
    const QUuid id = *room.state().editingWord;
    // Created after the edit began, so the change made by opening the row is not counted.
    QSignalSpy changed(&room, &DictionaryRoomModel::changed);
    room.setWordDraft(u"ana"_s);
    room.setWordDraft(u"ana@"_s);
    EXPECT_EQ(changed.count(), 1); // only when the offer appears
    EXPECT_EQ(room.addressOffer(), DictationShape::Kind::email);
    EXPECT_EQ(room.items().at(2).offer, DictationShape::Kind::email);
    // A blank before the sign withdraws the offer, while blanks around a whole address, as in the
    // next draft, do no harm because they are trimmed.
    room.setWordDraft(u"ana @"_s);
    EXPECT_EQ(room.addressOffer(), std::nullopt);
    room.setWordDraft(u" ana@example.org "_s);

    // Works from the draft, as the stored phrase is still empty: the word is deleted, the trimmed
    // draft becomes the snippet's expansion and the route is asked to present the snippets room.
    room.makeSnippet();
    EXPECT_FALSE(words.word(id));
    ASSERT_EQ(words.snippets().size(), 1);
    EXPECT_EQ(words.snippets().first().trigger, QString());
    EXPECT_EQ(words.snippets().first().expansion, u"ana@example.org"_s);
    ASSERT_EQ(presented.count(), 1);
    EXPECT_EQ(presented.at(0).at(0).value<Room>(), Room::snippets);
    EXPECT_TRUE(route.focus()); // the snippets room's to take
}

TEST_F(DictionaryRoomTest, RouteRequestsOpenTheirWordOrAreConsumed)
{
    const QUuid open = words.addWord(u"open"_s);
    room.beginEditingWord(open);
    room.setWordDraft(u"opened"_s);
    route.addToDictionary(u"Tarnwick"_s);
    // The request waits on the route until the room claims it. Claiming commits the open row
    // first, as opening any other row does, so "opened" is stored before the requested word opens.
    room.claimRoute();
    EXPECT_EQ(words.word(open)->phrase, u"opened"_s);
    const QUuid requested = *room.state().editingWord;
    EXPECT_EQ(words.word(requested)->phrase, u"Tarnwick"_s);
    EXPECT_EQ(room.state().wordDraft, u"Tarnwick"_s);
    // A claimed request is cleared, so a second claim would not open the same word again.
    EXPECT_FALSE(route.focus());

    // A deleted word's request is used up and opens nothing.
    room.cancelWordEdit();
    // The focus is set while the word still exists and the word is removed afterwards, so the
    // claim meets an id that no longer has a live row.
    route.setFocus(WordsRoute::Focus { WordsRoute::Kind::word, open });
    words.removeWord(open);
    room.claimRoute();
    EXPECT_FALSE(room.state().editingWord);
    EXPECT_FALSE(route.focus());

    // A snippet request stays for the snippets room.
    route.makeSnippet(u"x"_s);
    // The room takes requests for its own rows and leaves this one in place; clearing it here
    // would lose it before the snippets room could claim it.
    room.claimRoute();
    EXPECT_TRUE(route.focus());
}

TEST_F(DictionaryRoomTest, AFailedSaveShowsItsReasonAndKeepsTheEdit)
{
    // The hook runs after the temporary file is written and before it is renamed, so throwing
    // makes the save fail with the target file untouched. It stays set until it is replaced with
    // an empty one.
    Files::Internal::setBeforeRenameHook([](const QString &temporary) {
        if (QFileInfo(temporary).fileName().startsWith(u".words.json"_s))
            throw Files::FileError(u"The disk is full."_s);
    });
    room.beginNewWord();
    // Lifted straight after the one call that should fail, which relies on the save being over
    // when beginNewWord() returns. The removal below then saves normally.
    Files::Internal::setBeforeRenameHook({});
    // The hero and the failure card: only the card is an item.
    room.revertWord(*room.state().editingWord);
    EXPECT_TRUE(room.isEmpty());
    ASSERT_EQ(room.items().size(), 0); // the removal saved: the failure is over

    Files::Internal::setBeforeRenameHook([](const QString &temporary) {
        if (QFileInfo(temporary).fileName().startsWith(u".words.json"_s))
            throw Files::FileError(u"The disk is full."_s);
    });
    const QUuid id = words.addWord(u"Quillora"_s);
    Files::Internal::setBeforeRenameHook({});
    // The failure card comes after the other items, and the word stays in memory although its file
    // could not be written.
    ASSERT_EQ(room.items().last().kind, DictionaryKind::saveError);
    EXPECT_EQ(room.items().last().detail, u"The disk is full."_s);
    EXPECT_EQ(words.word(id)->phrase, u"Quillora"_s);
    // Setting the same phrase still writes the file, and a write that succeeds takes the card
    // away.
    words.setWord(id, u"Quillora"_s);
    EXPECT_NE(room.items().last().kind, DictionaryKind::saveError);
}

// Plain order is by scalar values of the canonical forms, also past the basic plane, where
// UTF-16 code units would put a surrogate pair before U+FFFD.
TEST(DictionaryRoomOrder, ScalarValuesOfCanonicalForms)
{
    // Fills in no more than the sort needs: an id and the phrase.
    const auto entry = [](const QString &phrase) {
        VocabularyEntry e;
        e.id = QUuid::createUuid();
        e.phrase = phrase;
        return e;
    };
    // Both spellings of é count as U+00E9, so this one sorts before "éb" on its second letter and
    // after "z" (U+007A). Compared as typed, its plain e (U+0065) would put it before "z".
    const QString decomposed = u"e\u0301a"_s; // é written as e + combining acute
    const QString composed = u"\u00E9b"_s;
    // U+1F600 is the surrogate pair D83D DE00 in UTF-16. D83D is below FFFD, but the scalar value
    // 1F600 is above it, so this phrase belongs last.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    const QString replacement = u"\uFFFD"_s;
    const QList<VocabularyEntry> sorted = DictionaryRoomModel::sortedWords(
        { entry(astral), entry(composed), entry(replacement), entry(decomposed), entry(u"z"_s) });
    QStringList phrases;
    for (const VocabularyEntry &e : sorted)
        phrases.append(e.phrase);
    EXPECT_EQ(phrases, (QStringList { u"z"_s, decomposed, composed, replacement, astral }));
}

// The room's own edit of a word names the rows it changed, so the list changes those rows and no
// other; a change from elsewhere, a sort or a pair still asks for every item.
TEST_F(DictionaryRoomTest, AnEditOfAWordNamesItsRowsAndNothingElse)
{
    const QUuid kept = words.addWord(u"Tarnwick"_s);
    const QUuid other = words.addWord(u"Ana"_s);
    // These words were added through the words model and not the room, so the record asks for
    // every item. Taking it also clears it for the checks that follow.
    EXPECT_TRUE(room.takeChange().everything);
    using Change = DictionaryRoomModel::Change;
    // Takes the record as it checks it, so each call sees what has changed since the one before
    // and nothing older.
    const auto expectWords = [&](const QSet<QUuid> &ids) {
        const Change change = room.takeChange();
        EXPECT_FALSE(change.everything);
        EXPECT_EQ(change.words, ids);
    };
    QSignalSpy changed(&room, &DictionaryRoomModel::changed);
    QSignalSpy fields(&room, &DictionaryRoomModel::fieldChanged);

    room.beginNewWord();
    const QUuid added = *room.state().editingWord;
    // Beginning a new word both stores a row and opens it, yet the two steps reach the view as one
    // signal naming one row.
    expectWords({ added });
    EXPECT_EQ(changed.count(), 1) << "one edit, one change";
    EXPECT_EQ(fields.count(), 1);
    room.setWordDraft(u"Quillora"_s);
    room.commitWord(added);
    expectWords({ added });
    // The draft in between brought no offer and so sent no signal: the second one is the commit's.
    EXPECT_EQ(changed.count(), 2);

    // Opening a word while another is open closes that one too.
    room.beginEditingWord(kept);
    // Drops the record of opening this word, so that its id in the next check can come only from
    // its being closed.
    room.takeChange();
    room.beginEditingWord(other);
    expectWords({ kept, other });
    room.setWordDraft(u"ana@example.org"_s);
    expectWords({ other }); // the offer came
    room.revertWord(other);
    expectWords({ other });
    room.deleteWord(kept);
    expectWords({ kept });

    // Each item that is not a word row is the same as in items().
    QList<DictionaryItem> around = room.items();
    around.removeIf([](const DictionaryItem &item) { return item.kind == DictionaryKind::word; });
    // frame() and wordItem() together give what items() gives: the first everything but the word
    // rows, the second one word row by its id.
    EXPECT_EQ(room.frame(), around);
    EXPECT_EQ(room.wordItem(added)->text, u"Quillora"_s);
    // A deleted word has no item, so the lookup comes back empty.
    EXPECT_FALSE(room.wordItem(kept));

    for (const auto &[name, edit] :
         std::initializer_list<std::pair<const char *, std::function<void()>>> {
             { "sort", [&] { room.setSortsWords(true); } },
             { "pair", [&] { room.beginNewPair(); } },
             { "elsewhere", [&] { words.setWord(added, u"Synced"_s); } },
         }) {
        SCOPED_TRACE(name);
        // The cases run in turn on one room. Each ends by taking the record, so the next starts
        // with an empty one. The last changes a single word, but through the words model, and
        // therefore asks for everything.
        edit();
        EXPECT_TRUE(room.takeChange().everything);
    }
}

// A sync's merge that changes a few words names them as the room's own edits do, so the list
// changes those rows in place, not every row; a merge that changes a pair, puts the words in
// another order or changes more words than are worth changing one by one asks for every item,
// and a merge that changes nothing asks for nothing.
TEST_F(DictionaryRoomTest, ASyncMergeNamesTheWordsItChangedAndNothingElse)
{
    words.addCorrection(u"quilora"_s, u"Quillora"_s);
    // Newest first, the vocabulary becomes Alder at 0, Birch at 1 and Cedar at 2. The cases below
    // pick their rows by these indexes.
    const QUuid gone = words.addWord(u"Cedar"_s);
    const QUuid renamed = words.addWord(u"Birch"_s);
    const QUuid kept = words.addWord(u"Alder"_s);
    const WordList before = words.storedList();
    // Makes a row as a sync would bring it, with an id the room has not seen.
    const auto entry = [&](const QString &phrase) {
        VocabularyEntry made;
        made.id = QUuid::createUuid();
        made.phrase = phrase;
        made.isEnabled = true;
        made.addedAt = made.updatedAt = clock->now();
        return made;
    };
    // Made ahead of the cases so that its id can be listed among the names the first case expects.
    const VocabularyEntry fromAccount = entry(u"Tarnwick"_s);

    struct Case {
        const char *name;
        std::function<void(WordList &)> merge;
        // The words named; none when every item is asked for.
        std::optional<QSet<QUuid>> named;
    };
    const Case cases[] = {
        { "a word renamed, one from the account, one gone",
          [&](WordList &list) {
              // Birch gets another phrase, Cedar at index 2 vanishes without a tombstone and a new
              // row joins at the end: three ids to name, including one that no longer has a row.
              list.vocabulary[1].phrase = u"Birchwood"_s;
              list.vocabulary.removeAt(2);
              list.vocabulary.append(fromAccount);
          },
          QSet<QUuid> { renamed, gone, fromAccount.id } },
        { "a word deleted on another machine",
          [&](WordList &list) { list.vocabulary[0].deletedAt = clock->now(); },
          QSet<QUuid> { kept } },
        { "a pair changed", [](WordList &list) { list.corrections[0].written = u"Q"_s; }, {} },
        { "the words in another order",
          [](WordList &list) { list.vocabulary.swapItemsAt(0, 2); },
          {} },
        { "more words than are changed one by one",
          [&](WordList &list) {
              // Far more rows than the three of the first case, so the room asks for everything
              // instead of naming 65 ids.
              for (int i = 0; i < 65; ++i)
                  list.vocabulary.append(entry(u"word %1"_s.arg(i)));
          },
          {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the starting rows back, since the case before left its merge in the model, and then
        // drops the record which that step itself caused.
        words.adopt(before, {});
        room.takeChange();
        WordList merged = before;
        c.merge(merged);
        // Created after the reset, so it counts the signal of this case's merge alone.
        QSignalSpy changed(&room, &DictionaryRoomModel::changed);
        words.adopt(merged, {});
        EXPECT_EQ(changed.count(), 1);
        const DictionaryRoomModel::Change change = room.takeChange();
        EXPECT_EQ(change.everything, !c.named.has_value());
        if (c.named) {
            EXPECT_EQ(change.words, *c.named);
        }
        // Whatever is named, the items are those of the merged rows.
        QStringList listed;
        // The room is unsorted, so its rows must match the live list in order as well as in text.
        // A word deleted by the merge is missing from both.
        for (const DictionaryItem &item : room.items()) {
            if (item.kind == DictionaryKind::word)
                listed.append(item.text);
        }
        QStringList stored;
        for (const VocabularyEntry &row : words.list().vocabulary)
            stored.append(row.phrase);
        EXPECT_EQ(listed, stored);
    }

    // Undoes the last case, which left 65 extra words. The second adopt of the same rows then has
    // nothing to change.
    words.adopt(before, {});
    room.takeChange();
    QSignalSpy changed(&room, &DictionaryRoomModel::changed);
    words.adopt(before, {});
    EXPECT_EQ(changed.count(), 0) << "a merge that changes nothing";
}
