/*
 * Checks SnippetsRoomModel without any widget, over a words model in a temporary folder. A test
 * opens a snippet by add, toggle or claimRoute, changes the drafts, leaves the editor in one of
 * several ways, then compares the room's items with what the words model stores. Drafts stay in
 * the room until a commit, so how the editor is left decides whether typed text is stored.
 */
#include "WordsRoomTestSupport.h"

#include "WordsRoom/SnippetsRoomModel.h"

#include <QtTest/QSignalSpy>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using SnippetKind = SnippetItem::Kind;

// Adds the room to the words model and route of the base fixture, which are constructed first
// because the room refers to both.
class SnippetsRoomTest : public Tests::WordsFixture {
protected:
    // Collects plain snippet rows only. Snippets that share a conflict card are left out, so two
    // clashing triggers alone give an empty list.
    QStringList listedTriggers() const
    {
        QStringList result;
        for (const SnippetItem &item : room.items()) {
            if (item.kind == SnippetKind::snippet)
                result.append(item.trigger);
        }
        return result;
    }
    // The pointer leads into m_items, which the next call replaces, so use it up before calling
    // item() again. It is null when no item has that kind.
    const SnippetItem *item(SnippetKind kind) const
    {
        m_items = room.items();
        for (const SnippetItem &i : m_items) {
            if (i.kind == kind)
                return &i;
        }
        return nullptr;
    }

    SnippetsRoomModel room { words, route };
    // Keeps the last items alive for the pointer that item() returns; mutable because item() is
    // const.
    mutable QList<SnippetItem> m_items;
};

} // namespace

// The snippet is stored as soon as it is added, before anything is typed, so leaving it blank has
// to delete it again.
TEST_F(SnippetsRoomTest, AddStoresAnEmptySnippetAndDoneWithBothBlankDeletesIt)
{
    EXPECT_TRUE(room.isEmpty());
    EXPECT_TRUE(room.items().isEmpty());
    QSignalSpy focus(&room, &SnippetsRoomModel::triggerFocusRequested);
    room.add();
    ASSERT_EQ(words.snippets().size(), 1);
    EXPECT_EQ(room.state().expanded, words.snippets().first().id);
    EXPECT_EQ(focus.count(), 1);
    ASSERT_NE(item(SnippetKind::snippet), nullptr);
    EXPECT_TRUE(item(SnippetKind::snippet)->isOpen);

    // Whitespace counts as blank here: two spaces and a line break leave nothing once trimmed.
    room.setTriggerDraft(u"  "_s);
    room.setExpansionDraft(u"\n"_s);
    room.commit();
    EXPECT_TRUE(room.isEmpty());
    EXPECT_FALSE(room.state().expanded);
}

// A trigger such as "!!!" has characters but no word to say. While drafted its risk is empty, and
// once committed its row carries the reason noWords.
TEST_F(SnippetsRoomTest, ReasonLinesForTriggersWithoutWordsAndEmptyExpansions)
{
    room.add();
    room.setTriggerDraft(u"!!!"_s);
    EXPECT_EQ(room.risk().kind(), SnippetRisk::Kind::empty);
    room.setExpansionDraft(u"Best, Ana"_s);
    room.commit();
    ASSERT_NE(item(SnippetKind::snippet), nullptr);
    EXPECT_EQ(item(SnippetKind::snippet)->reason, SnippetItem::Reason::noWords);

    // The opposite half: the trigger is usable but no expansion was given, so the snippet is kept
    // with another reason.
    room.add();
    room.setTriggerDraft(u"my sig"_s);
    room.commit();
    EXPECT_EQ(room.items().at(1).trigger, u"my sig"_s);
    EXPECT_EQ(room.items().at(1).reason, SnippetItem::Reason::nothingToType);
}

// "Hello" is a common word, so the risk carries the suggestion "my hello". Taking that suggestion
// as the draft clears the risk, yet the stored trigger remains "sig" throughout.
TEST_F(SnippetsRoomTest, CommonWordSuggestionAndEscapeKeepTheStoredTrigger)
{
    const QUuid id = words.addSnippet(u"sig"_s, u"Best, Ana"_s);
    room.toggle(id);
    room.setTriggerDraft(u"Hello"_s);
    EXPECT_EQ(room.risk(), SnippetRisk::commonWord(u"my hello"_s));
    // The first word comes back in lower case and without its punctuation.
    EXPECT_EQ(SnippetsRoomModel::firstWord(u"Hello!"_s), u"hello"_s);
    room.setTriggerDraft(room.risk().suggestion());
    EXPECT_EQ(room.risk(), SnippetRisk::safe());

    // The switch saves at once; Escape drops only the texts.
    room.setMatchesInsideSentence(true);
    room.close();
    EXPECT_EQ(words.snippet(id)->trigger, u"sig"_s);
    EXPECT_TRUE(words.snippet(id)->matchesInsideSentence);
}

// Triggers are compared without case or punctuation, so "My Email!" clashes with "my email".
TEST_F(SnippetsRoomTest, DuplicatesMeetOnOneConflictCardWhereTheNewestFires)
{
    const QUuid older = words.addSnippet(u"my email"_s, u"ana@example.org"_s);
    room.add();
    // Copied now, because the commit below ends the expanded state.
    const QUuid fresh = *room.state().expanded;
    room.setTriggerDraft(u"My Email!"_s);
    EXPECT_EQ(room.risk(), SnippetRisk::duplicate());
    room.setExpansionDraft(u"ana@work.example"_s);
    room.commit();

    // Both snippets have left the plain rows for the card.
    EXPECT_TRUE(listedTriggers().isEmpty());
    const SnippetItem *card = item(SnippetKind::conflict);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->members.size(), 2);
    // The newest member comes first, and the card shows its spelling of the trigger.
    EXPECT_EQ(card->members.at(0).id, fresh);
    EXPECT_EQ(card->trigger, u"My Email!"_s);

    // Renaming a member opens its editor inside the card.
    room.beginRename(older);
    EXPECT_EQ(item(SnippetKind::conflict)->openMember, older);
    room.keepOnly(older);
    EXPECT_FALSE(room.state().expanded);
    EXPECT_EQ(item(SnippetKind::conflict), nullptr);
    EXPECT_EQ(listedTriggers(), QStringList { u"my email"_s });
}

// "sig", "Sig" and "sig!" form one group. Keeping the middle one shows that both older and newer
// members go, while a snippet outside the group stays.
TEST_F(SnippetsRoomTest, KeepOnlyThisRemovesEveryOtherMember)
{
    const QUuid c = words.addSnippet(u"sig"_s, u"C"_s);
    const QUuid b = words.addSnippet(u"Sig"_s, u"B"_s);
    const QUuid a = words.addSnippet(u"sig!"_s, u"A"_s);
    const QUuid other = words.addSnippet(u"my phone"_s, u"+1 555 0100"_s);
    room.toggle(other);
    // This draft belongs to an open snippet outside the group; keepOnly drops it instead of
    // storing it.
    room.setTriggerDraft(u"dropped"_s);
    room.keepOnly(b);
    EXPECT_FALSE(words.snippet(a));
    EXPECT_FALSE(words.snippet(c));
    EXPECT_TRUE(words.snippet(b));
    EXPECT_EQ(words.snippet(other)->trigger, u"my phone"_s);
}

// Toggling to another row stores the trimmed draft, "  first  " becoming "first". Calling add
// while a row is open discards its draft, so b is still "beta".
TEST_F(SnippetsRoomTest, OpeningAnotherRowCommitsButAddDropsTheDrafts)
{
    const QUuid a = words.addSnippet(u"alpha"_s, u"A"_s);
    const QUuid b = words.addSnippet(u"beta"_s, u"B"_s);
    room.toggle(a);
    room.setTriggerDraft(u"  first  "_s);
    room.toggle(b);
    EXPECT_EQ(words.snippet(a)->trigger, u"first"_s);
    room.setTriggerDraft(u"never"_s);
    room.add();
    EXPECT_EQ(words.snippet(b)->trigger, u"beta"_s);
}

// Sorting ignores case and puts "Alpha" before the longer "alpha one", whatever the order of
// adding.
TEST_F(SnippetsRoomTest, SortingIsPlainAndStable)
{
    const QUuid x1 = words.addSnippet(u"x"_s, u"1"_s);
    words.addSnippet(u"beta"_s, u"b"_s);
    words.addSnippet(u"Alpha"_s, u"A"_s);
    words.addSnippet(u"alpha one"_s, u"a"_s);
    Q_UNUSED(x1)
    room.setSortsSnippets(true);
    EXPECT_EQ(listedTriggers(), (QStringList { u"Alpha"_s, u"alpha one"_s, u"beta"_s, u"x"_s }));
    // A blank line is kept as an empty piece, so "a", nothing and "b" make three pieces.
    EXPECT_EQ(SnippetsRoomModel::previewPieces(u"a\n\nb"_s),
              (QStringList { u"a"_s, QString(), u"b"_s }));
}

// A dictionary word made into a snippet is never lost: left without a trigger (the room closed,
// Done, another row), the empty snippet goes and the word is back; given a trigger, it stays.
TEST_F(SnippetsRoomTest, AWordMadeIntoASnippetComesBackUnlessItGotATrigger)
{
    // Counts live entries only; one with deletedAt set does not count as being back.
    const auto wordsNamed = [this](const QString &phrase) {
        int count = 0;
        for (const VocabularyEntry &entry : words.list().vocabulary)
            count += entry.phrase == phrase && !entry.deletedAt;
        return count;
    };
    // Each way of leaving the editor without a trigger, run in turn by the loop below.
    const std::vector<std::function<void()>> leaves {
        [this] { room.close(); },
        [this] { room.commit(); },
        [this] { room.add(); },
    };
    for (size_t leave = 0; leave < leaves.size(); ++leave) {
        SCOPED_TRACE(leave);
        // The dictionary holds no such word at this point. The true argument is what makes the
        // text return as a word when the snippet is left blank, and it returns trimmed.
        route.makeSnippet(u" ana@example.org "_s, true);
        room.claimRoute();
        ASSERT_TRUE(room.state().expanded);
        const QUuid made = *room.state().expanded;
        leaves[leave]();
        // Either outcome counts as gone: the snippet is not found, or it is found but marked
        // deleted.
        EXPECT_FALSE(words.snippet(made) && !words.snippet(made)->isDeleted());
        EXPECT_EQ(wordsNamed(u"ana@example.org"_s), 1);
        // The add case leaves a new blank snippet open. Closing it and emptying both lists lets
        // the next round count from zero.
        room.close();
        for (const VocabularyEntry &entry : words.list().vocabulary)
            words.removeWord(entry.id);
        for (const Snippet &snippet : words.snippets())
            words.removeSnippet(snippet.id);
    }

    // With a trigger given, the snippet survives the commit and no word is put back.
    route.makeSnippet(u"ana@example.org"_s, true);
    room.claimRoute();
    room.setTriggerDraft(u"my mail"_s);
    room.commit();
    ASSERT_EQ(words.snippets().size(), 1);
    EXPECT_EQ(words.snippets().first().trigger, u"my mail"_s);
    EXPECT_EQ(wordsNamed(u"ana@example.org"_s), 0);
}

// Claiming the route uses up a snippet focus even when its snippet no longer exists, but leaves a
// word focus for the dictionary room.
TEST_F(SnippetsRoomTest, RouteFocusOpensItsSnippetOrIsConsumed)
{
    route.makeSnippet(u"12 Quay Street"_s);
    room.claimRoute();
    ASSERT_TRUE(room.state().expanded);
    EXPECT_EQ(room.state().expansionDraft, u"12 Quay Street"_s);
    EXPECT_EQ(room.state().triggerDraft, QString());
    EXPECT_FALSE(route.focus());

    const QUuid gone = words.addSnippet(u"gone"_s, u"x"_s);
    words.removeSnippet(gone);
    // Closes the first snippet so that an expanded state seen below could only come from the
    // second claim.
    room.close();
    route.setFocus(WordsRoute::Focus { WordsRoute::Kind::snippet, gone });
    room.claimRoute();
    EXPECT_FALSE(room.state().expanded);
    EXPECT_FALSE(route.focus());

    route.addToDictionary(u"word"_s);
    room.claimRoute();
    EXPECT_TRUE(route.focus());
}
