// The head of a long note, shown while the whole note is read, shows what the whole note shows at
// its top: every block of the head but the last (which the cut may shorten) is the whole note's.

#include "Editor/MarkdownHead.h"
#include "Editor/MarkdownReader.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype atLeast = 1000;

QString repeated(const QString &piece, qsizetype size)
{
    QString text;
    while (text.size() < size)
        text += piece;
    return text;
}

struct HeadCase {
    const char *name;
    QString markdown;
};

} // namespace

TEST(MarkdownHead, TheHeadReadsAsTheTopOfTheWholeNote)
{
    const HeadCase cases[] = {
        { "paragraphs", repeated(u"A line of the note with **bold** words.\n\n"_s, 8 * atLeast) },
        { "one long paragraph",
          repeated(u"ERROR worker the request was answered "_s, 8 * atLeast) },
        { "a list", repeated(u"- [ ] milk and *bread*\n- [x] eggs\n"_s, 8 * atLeast) },
        { "a code block open past the cut",
          u"# Log\n\n```\n"_s + repeated(u"a line of code\n"_s, 8 * atLeast) + u"```\n"_s },
        { "a quote",
          repeated(u"> quoted words and [a link](https://example.com)\n"_s, 8 * atLeast) },
    };
    for (const HeadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype cut = MarkdownHead::length(c.markdown, atLeast);
        ASSERT_GE(cut, atLeast);
        ASSERT_LE(cut, 2 * atLeast);
        const auto head = MarkdownReader::read(c.markdown.left(cut)).blocks;
        const auto whole = MarkdownReader::read(c.markdown).blocks;
        ASSERT_GE(head.size(), 1);
        ASSERT_GE(whole.size(), head.size());
        for (qsizetype i = 0; i + 1 < head.size(); ++i) {
            EXPECT_EQ(head[i].kind(), whole[i].kind()) << i;
            EXPECT_EQ(head[i].content(), whole[i].content()) << i;
            EXPECT_EQ(head[i].checkbox(), whole[i].checkbox()) << i;
            EXPECT_EQ(head[i].quoteDepth(), whole[i].quoteDepth()) << i;
        }
        // The last block of the head starts as the whole note's block does.
        const QString last = head.last().text();
        EXPECT_TRUE(whole[head.size() - 1].text().startsWith(last.left(last.size() - 8)))
            << last.toStdString();
    }
}

TEST(MarkdownHead, ANoteWithoutASafeHeadHasNone)
{
    const QString body = repeated(u"See [the manual] and [^1] for more.\n\n"_s, 8 * atLeast);
    const HeadCase cases[] = {
        { "short", repeated(u"words "_s, 2 * atLeast - 6) },
        { "a definition at the end", body + u"[the manual]: https://example.com/manual\n"_s },
        { "an indented definition", body + u"   [the manual]: https://example.com/manual\n"_s },
        { "a footnote at the end", body + u"[^1]: The first note.\n"_s },
        { "no line and no space past the cut", repeated(u"x"_s, 8 * atLeast) },
    };
    for (const HeadCase &c : cases)
        EXPECT_EQ(MarkdownHead::length(c.markdown, atLeast), 0) << c.name;
    // Brackets and colons that define nothing leave the head.
    const QString undefined = body + u"Ratio [1:2]: not a definition, x]: nor this\n"_s;
    EXPECT_GT(MarkdownHead::length(undefined, atLeast), 0);
}
