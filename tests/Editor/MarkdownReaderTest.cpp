/*
 * Checks how Markdown text becomes a NoteDocument and that the text can be put together again from
 * it. The reader divides a text into a prologue, blocks and an epilogue, and a block read from
 * text records its own source as a prefix, a body and a suffix. Tests look at both sides: the
 * content, where lines are parted by the separator ls, and the recorded pieces, which keep the
 * original line endings. Some tests also pass the document to MarkdownWriter and expect the same
 * text back. The reparses test covers a separate use, comparing a piece of Markdown with an
 * expected block.
 */
#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"

#include "EditorDocuments.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

using Tests::ls;

TEST(MarkdownReader, EmptyAndBlankTextsGiveOneEmptyParagraph)
{
    // A document has a block even when the text has none to offer. That paragraph records no
    // spelling, so the whole blank text goes into the epilogue, where it is not lost on writing.
    for (const QString &text : { QString(), u"\n\n\n"_s, u"  \t\n "_s }) {
        SCOPED_TRACE(text.toStdString());
        const NoteDocument document = MarkdownReader::read(text);
        ASSERT_EQ(document.blocks.size(), 1);
        EXPECT_TRUE(document.blocks[0].kind().is(BlockKind::Case::paragraph));
        EXPECT_TRUE(document.blocks[0].isEmpty());
        EXPECT_FALSE(document.blocks[0].spelling());
        EXPECT_EQ(document.epilogue, text);
        // The empty text has no line ending to go by, so LF is the fallback.
        EXPECT_EQ(document.lineEnding, LineEnding::lf);
    }
}

TEST(MarkdownReader, ByteOrderMarkIsThePrologue)
{
    // The mark is taken off before the blocks are read, so it is neither part of the first word
    // nor of the first block's source. The text divides into the mark, "Hello" and the last line
    // break.
    const NoteDocument document = MarkdownReader::read(u"\uFEFFHello\n"_s);
    EXPECT_EQ(document.prologue, u"\uFEFF"_s);
    ASSERT_EQ(document.blocks.size(), 1);
    EXPECT_EQ(document.blocks[0].spelling()->source(), u"Hello"_s);
    EXPECT_EQ(document.epilogue, u"\n"_s);
}

TEST(MarkdownReader, FrontMatterTakesOneFollowingBlankLine)
{
    const NoteDocument document = MarkdownReader::read(u"---\ntitle: x\n---\n\nBody\n"_s);
    ASSERT_EQ(document.blocks.size(), 2);
    const Block &front = document.blocks[0];
    EXPECT_EQ(front.kind(), BlockKind::verbatim(VerbatimKind::frontMatter));
    // The body runs past the closing dashes and takes in their line break and one blank line.
    EXPECT_EQ(front.spelling()->body, u"---\ntitle: x\n---\n\n"_s);
    // Line breaks become separators one for one, which gives the two at the end: one after the
    // closing dashes and one for the blank line.
    EXPECT_EQ(front.text(), u"---"_s + ls + u"title: x"_s + ls + u"---"_s + ls + ls);
    // The front matter already holds the blank line, so nothing is left to record before the next
    // block. The writer has to allow for this when another block is put between the two.
    EXPECT_EQ(document.blocks[1].spelling()->prefix, QString());
    EXPECT_EQ(document.blocks[1].text(), u"Body"_s);
}

TEST(MarkdownReader, UnclosedFrontMatterIsMarkdown)
{
    const NoteDocument document = MarkdownReader::read(u"---\nno closing\n"_s);
    // The loop does not fix how many blocks come out; it only rules out front matter when the
    // closing dashes are absent.
    for (const Block &block : document.blocks)
        EXPECT_NE(block.kind(), BlockKind::verbatim(VerbatimKind::frontMatter));
}

// Text between two blocks belongs to the later one, and text after the last block belongs to the
// epilogue. Each character thus has one owner, and writing the pieces in order gives the source
// again.
TEST(MarkdownReader, SeparatorsLiveInTheNextPrefix)
{
    const NoteDocument paragraphs = MarkdownReader::read(u"One\n\nTwo\n"_s);
    ASSERT_EQ(paragraphs.blocks.size(), 2);
    EXPECT_EQ(paragraphs.blocks[1].spelling()->prefix, u"\n\n"_s);
    EXPECT_EQ(paragraphs.epilogue, u"\n"_s);

    const NoteDocument list = MarkdownReader::read(u"- a\n- b\n"_s);
    ASSERT_EQ(list.blocks.size(), 2);
    EXPECT_EQ(list.blocks[0].spelling()->prefix, u"- "_s);
    // In a list the prefix holds the separator and the marker together. An edit of the text can
    // therefore keep both.
    EXPECT_EQ(list.blocks[1].spelling()->prefix, u"\n- "_s);
    EXPECT_EQ(list.blocks[1].listPath(), (ListPath { ListLevel(ListKind::bulleted, 1) }));
}

TEST(MarkdownReader, ListsAndTasks)
{
    const NoteDocument tasks = MarkdownReader::read(u"- [ ] todo\n- [x] done\n"_s);
    ASSERT_EQ(tasks.blocks.size(), 2);
    // False is an open task; an item without a box would give an empty optional instead.
    EXPECT_EQ(tasks.blocks[0].checkbox(), false);
    EXPECT_EQ(tasks.blocks[0].text(), u"todo"_s);
    EXPECT_EQ(tasks.blocks[1].checkbox(), true);

    const NoteDocument ordered = MarkdownReader::read(u"3. a\n7. b\n"_s);
    ASSERT_EQ(ordered.blocks.size(), 2);
    // Markdown numbers a list from its first item and ignores the later numbers, so the item
    // written as 7 is number 4.
    EXPECT_EQ(ordered.blocks[1].listPath(), (ListPath { ListLevel(ListKind::ordered, 4) }));

    const NoteDocument nested = MarkdownReader::read(u"> - a\n>   1. b\n"_s);
    ASSERT_EQ(nested.blocks.size(), 2);
    // Quotes are counted apart from the list path, which lists its levels from the outermost to
    // the innermost.
    EXPECT_EQ(nested.blocks[1].quoteDepth(), 1);
    EXPECT_EQ(nested.blocks[1].listPath(),
              (ListPath { ListLevel(ListKind::bulleted, 1), ListLevel(ListKind::ordered, 1) }));

    // With no text after it, the marker becomes the body and the prefix holds only the line break.
    // An item with text has its marker in the prefix, so code that replaces a body must treat an
    // empty item differently.
    const NoteDocument empty = MarkdownReader::read(u"- a\n-\n"_s);
    ASSERT_EQ(empty.blocks.size(), 2);
    EXPECT_TRUE(empty.blocks[1].isEmpty());
    EXPECT_EQ(empty.blocks[1].spelling()->body, u"-"_s);
    EXPECT_EQ(empty.blocks[1].spelling()->prefix, u"\n"_s);
}

TEST(MarkdownReader, HeadingCuts)
{
    // Prefix, body and suffix joined in this order give the text again in each row.
    struct Case {
        const char16_t *text;
        int level;
        const char16_t *prefix;
        const char16_t *body;
        const char16_t *suffix;
    };
    // Closing hashes count only after a space, so "Title##" stays whole in the body. A hash with
    // no space after it starts no heading, which leaves "#tag" as plain text for the underline
    // below it.
    const Case cases[] = {
        { u"## Title ##", 2, u"## ", u"Title", u" ##" },
        { u"## Title##", 2, u"## ", u"Title##", u"" },
        { u"Title\n=====", 1, u"", u"Title", u"\n=====" },
        { u"Title\r\n---", 2, u"", u"Title", u"\r\n---" },
        { u"#tag\n===", 1, u"", u"#tag", u"\n===" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const NoteDocument document = MarkdownReader::read(QString::fromUtf16(c.text));
        ASSERT_EQ(document.blocks.size(), 1);
        const Block &block = document.blocks[0];
        EXPECT_EQ(block.kind(), BlockKind::heading(c.level));
        EXPECT_EQ(block.spelling()->prefix, QString::fromUtf16(c.prefix));
        EXPECT_EQ(block.spelling()->body, QString::fromUtf16(c.body));
        EXPECT_EQ(block.spelling()->suffix, QString::fromUtf16(c.suffix));
    }
}

TEST(MarkdownReader, SetextHeadingDoesNotSwallowTheNextParagraph)
{
    const QString text = u"Title\n=====\nNext paragraph\n"_s;
    const NoteDocument document = MarkdownReader::read(text);
    ASSERT_EQ(document.blocks.size(), 2);
    // The suffix stops at the last sign of the underline. The line break after it belongs to the
    // next block's prefix.
    EXPECT_EQ(document.blocks[0].spelling()->suffix, u"\n====="_s);
    EXPECT_EQ(document.blocks[1].text(), u"Next paragraph"_s);
    EXPECT_EQ(MarkdownWriter::write(document), text);
}

// A setext heading kept verbatim (its inlines cannot be modelled) ends with its underline too;
// otherwise its source takes the next heading's text, which an edit would then write twice.
TEST(MarkdownReader, VerbatimSetextHeadingEndsAtItsUnderline)
{
    // The image is what keeps this heading from being modelled, so its kind is verbatim and not
    // heading.
    const QString text = u"A ![i](p.png)\n====\nNext\n====\n"_s;
    NoteDocument document = MarkdownReader::read(text);
    ASSERT_EQ(document.blocks.size(), 2);
    EXPECT_EQ(document.blocks[0].kind(), BlockKind::verbatim(VerbatimKind::unsupportedInline));
    // A verbatim block has the underline in its body, while a modelled heading has it in the
    // suffix.
    EXPECT_EQ(document.blocks[0].spelling()->body, u"A ![i](p.png)\n===="_s);
    EXPECT_EQ(document.blocks[1].text(), u"Next"_s);
    EXPECT_EQ(document.blocks[1].spelling()->body, u"Next"_s);
    EXPECT_EQ(MarkdownWriter::write(document), text);

    // The edit replaces the body "Next" alone. Its underline comes back from the suffix, and the
    // first block is written as it was read.
    document.blocks[1] = document.blocks[1].settingContent({ InlineRun(u"Later"_s) });
    EXPECT_EQ(MarkdownWriter::write(document), u"A ![i](p.png)\n====\nLater\n====\n"_s);
}

TEST(MarkdownReader, CodeBlocks)
{
    const NoteDocument fenced = MarkdownReader::read(u"```swift\nlet a = 1\nlet b = 2\n```\n"_s);
    ASSERT_EQ(fenced.blocks.size(), 1);
    const Block &code = fenced.blocks[0];
    EXPECT_EQ(code.kind(), BlockKind::codeBlock(u"swift"_s));
    EXPECT_EQ(code.text(), u"let a = 1"_s + ls + u"let b = 2"_s);
    // The opening fence with its line break is the prefix, and the suffix starts at the line break
    // before the closing fence. The body is then just the code, without a final line break.
    EXPECT_EQ(code.spelling()->prefix, u"```swift\n"_s);
    EXPECT_EQ(code.spelling()->suffix, u"\n```"_s);
    EXPECT_TRUE(code.structureIsOriginal());

    const NoteDocument crlf = MarkdownReader::read(u"```\r\nx\r\ny\r\n```\r\n"_s);
    ASSERT_EQ(crlf.blocks.size(), 1);
    EXPECT_EQ(crlf.lineEnding, LineEnding::crlf);
    // A CR LF pair becomes one separator in the text, so offsets count a single character, while
    // the body keeps both.
    EXPECT_EQ(crlf.blocks[0].text(), u"x"_s + ls + u"y"_s);
    EXPECT_EQ(crlf.blocks[0].spelling()->prefix, u"```\r\n"_s);
    EXPECT_EQ(crlf.blocks[0].spelling()->body, u"x\r\ny"_s);
    EXPECT_EQ(crlf.blocks[0].spelling()->suffix, u"\r\n```"_s);

    const NoteDocument indented = MarkdownReader::read(u"    code\n"_s);
    ASSERT_EQ(indented.blocks.size(), 1);
    EXPECT_EQ(indented.blocks[0].kind(), BlockKind::codeBlock());
    // Indented code has the same kind as a fenced block without a language, but its source has no
    // fence lines to keep, so its structure does not count as original.
    EXPECT_FALSE(indented.blocks[0].structureIsOriginal());
}

TEST(MarkdownReader, InlineConstructs)
{
    struct Case {
        const char16_t *text;
        InlineRuns runs;
    };
    // Two spaces, a backslash and a plain line break all end up as the same separator; only the
    // recorded source still tells them apart. Inline HTML stays as plain text, and straight
    // quotes, double hyphens and dots are not turned into typographic signs.
    const Case cases[] = {
        { u"a **b** _c_ ~~d~~ `e`",
          { InlineRun(u"a "_s), InlineRun(u"b"_s, InlineStyle::bold), InlineRun(u" "_s),
            InlineRun(u"c"_s, InlineStyle::italic), InlineRun(u" "_s),
            InlineRun(u"d"_s, InlineStyle::strikethrough), InlineRun(u" "_s),
            InlineRun(u"e"_s, InlineStyle::code) } },
        { u"[go](https://x.y) now",
          { InlineRun(u"go"_s, InlineStyle::none, u"https://x.y"_s), InlineRun(u" now"_s) } },
        { u"hard  \nbreak\\\nand\nsoft",
          { InlineRun(u"hard"_s + ls + u"break"_s + ls + u"and"_s + ls + u"soft"_s) } },
        { u"tag <b>x</b>", { InlineRun(u"tag <b>x</b>"_s) } },
        { u"smart \"quotes\" -- stay...", { InlineRun(u"smart \"quotes\" -- stay..."_s) } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const NoteDocument document = MarkdownReader::read(QString::fromUtf16(c.text));
        ASSERT_EQ(document.blocks.size(), 1);
        EXPECT_TRUE(document.blocks[0].kind().is(BlockKind::Case::paragraph));
        EXPECT_EQ(document.blocks[0].content(), c.runs);
    }
}

TEST(MarkdownReader, UnmodelledConstructsStayVerbatim)
{
    struct Case {
        const char16_t *text;
        VerbatimKind kind;
    };
    // A run holds text, a style and a link address, with no place for an image or a link title.
    // One such construct makes the whole block verbatim, so that nothing of it is dropped.
    const Case cases[] = {
        { u"see ![pic](a.png)", VerbatimKind::unsupportedInline },
        { u"[t](https://x.y \"title\")", VerbatimKind::unsupportedInline },
        { u"| a | b |\n|---|---|\n| 1 | 2 |", VerbatimKind::table },
        { u"<div>\nraw\n</div>", VerbatimKind::html },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const QString text = QString::fromUtf16(c.text);
        const NoteDocument document = MarkdownReader::read(text);
        ASSERT_EQ(document.blocks.size(), 1);
        EXPECT_EQ(document.blocks[0].kind(), BlockKind::verbatim(c.kind));
        // Verbatim text is the complete source, marks included, with separators in place of line
        // breaks.
        EXPECT_EQ(document.blocks[0].text(), QString(text).replace(u'\n', QChar(lineSeparator)));
    }
}

TEST(MarkdownReader, ReparsesComparesShapeNotSpelling)
{
    const Block item(BlockKind::paragraph(), { InlineRun(u"x"_s) },
                     { ListLevel(ListKind::ordered, 9) });
    // The item is ordered and numbered 9, yet a bulleted line matches it: the list kind and number
    // are left out of the comparison.
    EXPECT_TRUE(MarkdownReader::reparses(u"- x\n"_s, item, { InlineRun(u"x"_s) }));
    // The other three differ in shape: no list item, italic text instead of plain, and a second
    // block.
    EXPECT_FALSE(MarkdownReader::reparses(u"x"_s, item, { InlineRun(u"x"_s) }));
    EXPECT_FALSE(MarkdownReader::reparses(u"- *x*"_s, item, { InlineRun(u"x"_s) }));
    EXPECT_FALSE(MarkdownReader::reparses(u"- x\n\ny"_s, item, { InlineRun(u"x"_s) }));
}

} // namespace
} // namespace Quillora

namespace Quillora {
namespace {

TEST(MarkdownReader, HostileInputIsReadAndWrittenBack)
{
    struct Case {
        const char *name;
        QString text;
    };
    const Case cases[] = {
        { "deeply nested quotes", u"> "_s.repeated(5000) + u"deep\n"_s },
        { "deeply nested lists",
          [] {
              // Every item is indented two spaces more than the one before, the width of "- ", so
              // each lies inside the last. The indents alone add up to 1999 * 2000, nearly four
              // million spaces.
              QString text;
              for (int i = 0; i < 2000; ++i)
                  text += QString(i * 2, u' ') + u"- item\n"_s;
              return text;
          }() },
        { "NUL and bare carriage returns", u"a\u0000b\rc\r\r# h\r"_s },
        { "byte-order marks inside", u"x\n\uFEFF\n\uFEFF# y\n"_s },
        { "unclosed constructs", u"```\n<div>\n| a |\n[x]: <\n**b\n"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const NoteDocument document = MarkdownReader::read(c.text);
        EXPECT_FALSE(document.blocks.isEmpty());
        // Whatever blocks the reader makes of these texts, the pieces it records must still add up
        // to the whole text.
        EXPECT_EQ(MarkdownWriter::write(document), c.text);
    }

    // A lone surrogate cannot be written as UTF-8; it comes back as a replacement character.
    const QString lone = u"a"_s + QChar(0xD800) + u"b"_s;
    EXPECT_EQ(MarkdownWriter::write(MarkdownReader::read(lone)), u"a\uFFFDb"_s);
}

} // namespace
} // namespace Quillora
