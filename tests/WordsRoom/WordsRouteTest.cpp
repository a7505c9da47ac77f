/*
 * Checks how dictated text is recognised as an address, and how the route carries a new word or
 * snippet to its room. A request on the route stores the trimmed text in the words model, sets the
 * focus to the new entry and emits presentRequested with the room to show. The room then takes the
 * focus, which clears it, so the same entry is not opened twice.
 */
#include "WordsRoomTestSupport.h"

#include "WordsRoom/DictationShape.h"

#include <QtTest/QSignalSpy>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Kind = DictationShape::Kind;

// Adds nothing to the fixture; it gives the route tests a suite name of their own.
class WordsRouteTest : public Tests::WordsFixture { };

} // namespace

TEST(DictationShape, AddressKinds)
{
    struct Case {
        const char *name;
        QString text;
        // No value means the text is not an address.
        std::optional<Kind> expected;
    };
    const Case cases[] = {
        { "empty", u""_s, std::nullopt },
        { "blank", u"  \n\t "_s, std::nullopt },
        { "emailWithDot", u"ana@example.org"_s, Kind::email },
        { "emailWithoutDot", u"ana@host"_s, Kind::email },
        { "atAlone", u"@"_s, Kind::email },
        { "twoWords", u"write ana@example.org"_s, std::nullopt },
        { "scheme", u"ftp://files.example.xyz"_s, Kind::web },
        { "wwwCapitals", u"WWW.Example.xyz"_s, Kind::web },
        { "knownEnding", u"quillora.com"_s, Kind::web },
        { "knownEndingAnyCase", u"Quillora.DEV"_s, Kind::web },
        { "trailingDot", u"quillora.io."_s, Kind::web },
        { "fileExtension", u"notes.txt"_s, std::nullopt },
        { "version", u"1.2.3"_s, std::nullopt },
        { "abbreviation", u"e.g."_s, std::nullopt },
        { "dotsOnly", u"..."_s, std::nullopt },
        { "bareEnding", u"com"_s, std::nullopt },
        { "leadingDotEnding", u".com"_s, Kind::web },
        { "atBeforeScheme", u"a@b://c"_s, Kind::email },
        { "surroundingSpace", u"  quillora.app\n"_s, Kind::web },
    };
    for (const Case &c : cases) {
        // Names the failing case, as they all share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DictationShape::addressKind(c.text), c.expected);
    }
}

// Text that is blank after trimming stops before anything is stored, so neither signal is emitted
// and no focus is left behind.
TEST_F(WordsRouteTest, BlankTextsAddNothingAndAskForNoRoom)
{
    QSignalSpy presented(&route, &WordsRoute::presentRequested);
    QSignalSpy focused(&route, &WordsRoute::focusChanged);
    route.addToDictionary(u" \n  "_s);
    route.makeSnippet(u"\t"_s);
    EXPECT_TRUE(words.list().vocabulary.isEmpty());
    EXPECT_TRUE(words.snippets().isEmpty());
    EXPECT_EQ(presented.count(), 0);
    EXPECT_EQ(focused.count(), 0);
    EXPECT_FALSE(route.focus());
}

// Follows both requests through: the entry is stored, the focus names its kind and id, and the
// signal names the room.
TEST_F(WordsRouteTest, AddsTrimmedEntriesFocusesThemAndAsksForTheirRoom)
{
    QSignalSpy presented(&route, &WordsRoute::presentRequested);
    route.addToDictionary(u"  Tarnwick\n"_s);
    ASSERT_EQ(words.list().vocabulary.size(), 1);
    const VocabularyEntry word = words.list().vocabulary.first();
    EXPECT_EQ(word.phrase, u"Tarnwick"_s);
    EXPECT_EQ(route.focus(), (WordsRoute::Focus { WordsRoute::Kind::word, word.id }));
    ASSERT_EQ(presented.count(), 1);
    // The room is the signal's first argument, read back from the spy as a QVariant.
    EXPECT_EQ(presented.at(0).at(0).value<Room>(), Room::dictionary);

    route.makeSnippet(u" 12 Quay Street "_s);
    ASSERT_EQ(words.snippets().size(), 1);
    const Snippet snippet = words.snippets().first();
    // The text becomes the expansion; the trigger is left empty for the user to fill in.
    EXPECT_EQ(snippet.trigger, QString());
    EXPECT_EQ(snippet.expansion, u"12 Quay Street"_s);
    // The second request replaces the first: the word stays, unopened.
    EXPECT_EQ(route.focus(), (WordsRoute::Focus { WordsRoute::Kind::snippet, snippet.id }));
    EXPECT_EQ(presented.at(1).at(0).value<Room>(), Room::snippets);
}

// Asking for the wrong kind returns nothing and leaves the focus in place. The matching call
// returns it once and clears it.
TEST_F(WordsRouteTest, EachRoomTakesOnlyItsOwnFocusAndOnlyOnce)
{
    route.makeSnippet(u"Best, Ana"_s);
    const QUuid id = words.snippets().first().id;
    EXPECT_EQ(route.takeWord(), std::nullopt);
    EXPECT_TRUE(route.focus()); // still pending for the snippets room
    EXPECT_EQ(route.takeSnippet(), (WordsRoute::Focus { WordsRoute::Kind::snippet, id }));
    EXPECT_EQ(route.takeSnippet(), std::nullopt);
    EXPECT_FALSE(route.focus());

    QSignalSpy focused(&route, &WordsRoute::focusChanged);
    // The focus is already empty, so setting it to nothing is no change and emits nothing.
    route.setFocus(std::nullopt);
    EXPECT_EQ(focused.count(), 0);
}
