/*
 * Checks how a NoteDocument is turned back into Markdown, and how InlineWriter writes the styled
 * runs inside a block. Most writer tests read a note, replace a block with an edited copy or
 * insert a new one, and write the document again. Untouched blocks come back from the source they
 * recorded, edited blocks keep the recorded parts that still fit, and new blocks get a standard
 * form. Since the exact text is not always the point, several tests read the output again and
 * compare kinds, contents and list paths. Blocks are changed by assigning the copy that
 * settingContent or settingKind returns.
 */
#include "Editor/InlineWriter.h"
#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"

#include "EditorDocuments.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

using Tests::ls;

// Prologue and epilogue are left empty, so the expected texts below end without a final line
// break.
QString writeBlocks(QList<Block> blocks, LineEnding ending = LineEnding::lf)
{
    return MarkdownWriter::write(NoteDocument { std::move(blocks), {}, {}, ending });
}

// The block has no recorded source, so the writer has to make up its separator and marks.
Block newParagraph(const QString &text)
{
    return Block(BlockKind::paragraph(), { InlineRun(text) });
}

TEST(MarkdownWriter, NewDocumentsAndAppendedBlocks)
{
    EXPECT_EQ(MarkdownWriter::write(NoteDocument::empty()), QString());

    NoteDocument document = MarkdownReader::read(u"Hello\n"_s);
    // The note's last line break is in the epilogue and not in the first block. It therefore ends
    // up after the inserted paragraph, and the writer adds the blank line between the two.
    document.blocks.insert(1, newParagraph(u"World"_s));
    EXPECT_EQ(MarkdownWriter::write(document), u"Hello\n\nWorld\n"_s);
}

TEST(MarkdownWriter, EditedListItemKeepsItsMarkerAndSeparator)
{
    NoteDocument document = MarkdownReader::read(u"- one\n- two\n"_s);
    // The prefix of the second item is its line break and marker, and it is used again around the
    // new text.
    document.blocks[1] = document.blocks[1].settingContent({ InlineRun(u"deux"_s) });
    EXPECT_EQ(MarkdownWriter::write(document), u"- one\n- deux\n"_s);
}

TEST(MarkdownWriter, EmptyItemThatGetsTextKeepsItsListMarker)
{
    // An empty item has its marker in the body, not in the prefix. Replacing the body with the
    // typed text alone would lose the marker and turn the item into a paragraph.
    for (const QString &source : { u"- a\n-\n"_s, u"1. a\n2.\n"_s, u"> - a\n> -\n"_s }) {
        SCOPED_TRACE(source.toStdString());
        NoteDocument document = MarkdownReader::read(source);
        ASSERT_EQ(document.blocks.size(), 2);
        const Block original = document.blocks[1];
        document.blocks[1] = original.settingContent({ InlineRun(u"typed"_s) });
        // The result is judged by reading it again, so the test leaves the exact spacing open but
        // not the list path, the number or the quote depth.
        const NoteDocument reread = MarkdownReader::read(MarkdownWriter::write(document));
        ASSERT_EQ(reread.blocks.size(), 2);
        EXPECT_EQ(reread.blocks[1].text(), u"typed"_s);
        EXPECT_EQ(reread.blocks[1].listPath(), original.listPath());
        EXPECT_EQ(reread.blocks[1].quoteDepth(), original.quoteDepth());
    }
}

// When the paragraph before them is edited, a list that interrupted it still does, so nothing
// is added between them: the writer judges interruption as the reader does.
TEST(MarkdownWriter, ListAfterAnEditedParagraphStillInterruptsIt)
{
    // In the last text the single dash right under x is a heading underline in CommonMark and not
    // an empty item, so the first block there is a heading.
    for (const QString &text : { u"Shopping:\n- [ ] \n"_s, u"Shopping:\n- [x]\n"_s, u"x\n - -"_s,
                                 u"x\n- - y\n"_s, u"x\n-\n\n- y\n"_s }) {
        SCOPED_TRACE(text.toStdString());
        NoteDocument document = MarkdownReader::read(text);
        // Setting a block's own content marks it as edited without changing a word, so any
        // difference in the output comes from the writer.
        document.blocks[0] = document.blocks[0].settingContent(document.blocks[0].content());
        EXPECT_EQ(MarkdownWriter::write(document).toStdString(), text.toStdString());
    }
}

// Saving again and again with an empty item touched (the caret in it) writes the same note.
TEST(MarkdownWriter, EmptyItemDoesNotGrowAtEverySave)
{
    for (const QString &text :
         { u"-\n"_s, u"- \n"_s, u"1.\n"_s, u"- a\n-\n"_s, u"* \r"_s, u"> - a\n> -\n"_s }) {
        SCOPED_TRACE(text.toStdString());
        QString saved = text;
        QStringList saves;
        for (int save = 0; save < 3; ++save) {
            NoteDocument document = MarkdownReader::read(saved);
            Block &last = document.blocks.last();
            ASSERT_TRUE(last.content().isEmpty());
            // This stands for the caret having been in the item: still empty, but no longer
            // untouched.
            last = last.settingContent({});
            saved = MarkdownWriter::write(document);
            saves.append(saved);
        }
        // The first save may differ from the source, so later saves are compared with the first
        // one. Writing must settle at once and not add a marker or a blank line each time.
        EXPECT_EQ(saves[1].toStdString(), saves[0].toStdString());
        EXPECT_EQ(saves[2].toStdString(), saves[0].toStdString());
        EXPECT_EQ(MarkdownReader::read(saves[0]).blocks.size(),
                  MarkdownReader::read(text).blocks.size());
    }
}

TEST(MarkdownWriter, SeparatorsOfNewBlocks)
{
    const Block item(BlockKind::paragraph(), { InlineRun(u"a"_s) }, { ListLevel() });
    const Block next(BlockKind::paragraph(), { InlineRun(u"b"_s) }, { ListLevel() });
    // Items of one list need only a line break between them. A paragraph after an item needs a
    // blank line, or it would be read as a further line of the item's text.
    EXPECT_EQ(writeBlocks({ item, next }), u"- a\n- b"_s);
    EXPECT_EQ(writeBlocks({ item, newParagraph(u"c"_s) }), u"- a\n\nc"_s);
    // The separator follows the document's line ending, so a blank line is two CR LF pairs.
    EXPECT_EQ(writeBlocks({ newParagraph(u"a"_s), newParagraph(u"b"_s) }, LineEnding::crlf),
              u"a\r\n\r\nb"_s);
}

TEST(MarkdownWriter, CanonicalPrefixes)
{
    // A line break inside a block is written as a backslash at the line's end. The next line is
    // indented by the width of everything before the text: "12. " and "[x] " are four each, so
    // eight spaces.
    const Block task(BlockKind::paragraph(), { InlineRun(u"x"_s + ls + u"y"_s) },
                     { ListLevel(ListKind::ordered, 12) }, 0, true);
    EXPECT_EQ(writeBlocks({ task }), u"12. [x] x\\\n        y"_s);

    // A quote mark has to be repeated on each line, unlike a list marker, which is followed by
    // spaces.
    const Block quoted(BlockKind::paragraph(), { InlineRun(u"a"_s + ls + u"b"_s) }, {}, 1);
    EXPECT_EQ(writeBlocks({ quoted }), u"> a\\\n> b"_s);

    // Only the innermost marker is written. The outer level shows as an indent of its marker's
    // width, four spaces for "10. ".
    const Block nested(BlockKind::paragraph(), { InlineRun(u"n"_s) },
                       { ListLevel(ListKind::ordered, 10), ListLevel(ListKind::bulleted, 1) });
    EXPECT_EQ(writeBlocks({ nested }), u"    - n"_s);

    // Markdown has six heading levels, so level 9 is written with six hashes.
    EXPECT_EQ(writeBlocks({ Block(BlockKind::heading(9), { InlineRun(u"T"_s) }) }), u"###### T"_s);
    // A heading marked with hashes is one line long, so a line break in its text becomes a space.
    EXPECT_EQ(writeBlocks({ Block(BlockKind::heading(2), { InlineRun(u"a"_s + ls + u"b"_s) }) }),
              u"## a b"_s);
    // Stars cannot be mistaken for a heading underline, as dashes right under a paragraph would
    // be.
    EXPECT_EQ(writeBlocks({ Block(BlockKind::thematicBreak()) }), u"***"_s);
    EXPECT_EQ(writeBlocks({ Block(BlockKind::codeBlock()) }), u"```\n\n```"_s);
    // The code has a line of three backticks, which would close a fence of three, so the fence
    // gets four.
    EXPECT_EQ(writeBlocks(
                  { Block(BlockKind::codeBlock(u"js"_s), { InlineRun(u"a"_s + ls + u"```"_s) }) }),
              u"````js\na\n```\n````"_s);
}

// A block read at the very start of its note records nothing before it. Untouched but put in the
// middle of another note (a pasted note, a paragraph typed in after front matter) it still has to
// start a block of its own.
TEST(MarkdownWriter, BlocksWithNothingRecordedBeforeThemStayApartInTheMiddle)
{
    struct Case {
        const char *name;
        QString note;
        QString moved; // its blocks are put in untouched, before block `at` of the note
        qsizetype at;
        QString written;
    };
    // Inserted blocks may need a blank line on either side. In the last row the front matter
    // already ends with a line break, so the pasted paragraph follows it directly, but the old
    // body, which had nothing recorded before it, now gets a blank line.
    const Case cases[] = {
        { "paragraph after the last block", u"Above\n"_s, u"Pasted\n"_s, 1,
          u"Above\n\nPasted\n"_s },
        { "paragraph between two", u"Above\n\nBelow\n"_s, u"Pasted\n"_s, 1,
          u"Above\n\nPasted\n\nBelow\n"_s },
        { "CR LF note", u"Above\r\n\r\nBelow\r\n"_s, u"Pasted\r\n"_s, 1,
          u"Above\r\n\r\nPasted\r\n\r\nBelow\r\n"_s },
        { "heading and list", u"Above\n"_s, u"# Head\n\n- a\n- b\n"_s, 1,
          u"Above\n\n# Head\n\n- a\n- b\n"_s },
        { "table after a paragraph", u"Above\n\nBelow\n"_s, u"| a |\n| - |\n| 1 |\n"_s, 1,
          u"Above\n\n| a |\n| - |\n| 1 |\n\nBelow\n"_s },
        { "after front matter", u"---\nt: 1\n---\nBody\n"_s, u"Pasted\n"_s, 1,
          u"---\nt: 1\n---\nPasted\n\nBody\n"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NoteDocument document = MarkdownReader::read(c.note);
        const NoteDocument moved = MarkdownReader::read(c.moved);
        // Adding i to the position keeps the moved blocks in their own order.
        for (qsizetype i = 0; i < moved.blocks.size(); ++i)
            document.blocks.insert(c.at + i, moved.blocks[i]);
        const QString written = MarkdownWriter::write(document);
        EXPECT_EQ(written.toStdString(), c.written.toStdString());
        const NoteDocument reread = MarkdownReader::read(written);
        EXPECT_EQ(reread.blocks.size(), document.blocks.size());
        // The size check above does not stop the test, so the loop goes only as far as the shorter
        // list.
        for (qsizetype i = 0; i < std::min(reread.blocks.size(), document.blocks.size()); ++i) {
            EXPECT_EQ(reread.blocks[i].kind(), document.blocks[i].kind());
            EXPECT_EQ(reread.blocks[i].content(), document.blocks[i].content());
        }
    }
}

TEST(MarkdownWriter, ParagraphLevelChangeRegeneratesTheBlock)
{
    NoteDocument document = MarkdownReader::read(u"Intro\n\nBody text\n"_s);
    // A new kind makes the recorded marks useless, so the block is written afresh with its hashes,
    // while the paragraph before it stays as it was.
    document.blocks[1] = document.blocks[1].settingKind(BlockKind::heading(2));
    EXPECT_EQ(MarkdownWriter::write(document), u"Intro\n\n## Body text\n"_s);
}

TEST(MarkdownWriter, EscapesOnlyWhatWouldChangeTheReading)
{
    struct Case {
        const char16_t *text;
        const char16_t *written;
    };
    // A sign is escaped only where it would act. One star between digits has no partner, but two
    // would make the 3 italic. "AT&T" names no entity, while "&amp;" would be read as a single
    // ampersand.
    const Case cases[] = {
        { u"*a*", u"\\*a\\*" },
        { u"2*3", u"2*3" },
        { u"2*3*4", u"2\\*3\\*4" },
        { u"1. not a list", u"1\\. not a list" },
        { u"- not an item", u"\\- not an item" },
        { u"# not a heading", u"\\# not a heading" },
        { u"AT&T and &amp; stay", u"AT&T and \\&amp; stay" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const QString written = writeBlocks({ newParagraph(QString::fromUtf16(c.text)) });
        EXPECT_EQ(written, QString::fromUtf16(c.written));
        // Reading the output again shows that the backslashes are gone from the text and that it
        // is still one block.
        const NoteDocument reread = MarkdownReader::read(written);
        ASSERT_EQ(reread.blocks.size(), 1);
        EXPECT_EQ(reread.blocks[0].text(), QString::fromUtf16(c.text));
    }
}

TEST(MarkdownWriter, CodeFencesAreReusedWhenSafe)
{
    NoteDocument tildes = MarkdownReader::read(u"~~~~\nold\n~~~~\n"_s);
    // The recorded fence of four tildes is longer than the three in the new code, so it can be
    // kept.
    tildes.blocks[0] = tildes.blocks[0].settingContent({ InlineRun(u"new"_s + ls + u"~~~"_s) });
    EXPECT_EQ(MarkdownWriter::write(tildes), u"~~~~\nnew\n~~~\n~~~~\n"_s);

    NoteDocument tooShort = MarkdownReader::read(u"Intro\n\n```\nold\n```\n"_s);
    // Here the new code is itself a line of three backticks, which would close the recorded fence,
    // so both fence lines grow to four.
    tooShort.blocks[1] = tooShort.blocks[1].settingContent({ InlineRun(u"```"_s) });
    EXPECT_EQ(MarkdownWriter::write(tooShort), u"Intro\n\n````\n```\n````\n"_s);

    NoteDocument crlf = MarkdownReader::read(u"a\r\n\r\n```js\r\nx\r\n```\r\n"_s);
    crlf.blocks[1] = crlf.blocks[1].settingContent({ InlineRun(u"y"_s + ls + u"z"_s) });
    // The separator in the new text is written as CR LF like the rest of the note, and the
    // language stays on the fence.
    EXPECT_EQ(MarkdownWriter::write(crlf), u"a\r\n\r\n```js\r\ny\r\nz\r\n```\r\n"_s);
}

// Only a tilde fence can carry a language with a backtick in it; with backticks the opening
// line would read as a paragraph and the code would spill into the blocks after it.
// A code block that opens a list item has its fence after the item's marker: edited, it keeps
// that one fence line and stays in its item.
TEST(MarkdownWriter, EditedCodeBlockOpeningAListItemKeepsItsFence)
{
    // The samples differ in what could go wrong: a blank line inside the code, a tilde fence with
    // a language in an ordered list, and a fence inside a quote that is never closed.
    for (const QString &text :
         { u"- ```\n  a\n\n  b\n  ```\n- c\n"_s, u"1. ~~~js\n   a\n   ~~~\n2. c\n"_s,
           u"> - ```\n>   a\n> - c\n"_s }) {
        SCOPED_TRACE(text.toStdString());
        NoteDocument document = MarkdownReader::read(text);
        ASSERT_EQ(document.blocks.size(), 2);
        // U+2028 is the line separator of block texts, so this adds a new last line "z". The new
        // line needs the item's indent, or it would fall out of the item.
        const QString code = document.blocks[0].text() + u"\u2028z"_s;
        document.blocks[0] = document.blocks[0].settingContent({ InlineRun(code) });
        const QString written = MarkdownWriter::write(document);
        const NoteDocument back = MarkdownReader::read(written);
        ASSERT_EQ(back.blocks.size(), 2) << written.toStdString();
        EXPECT_TRUE(back.blocks[0].kind().is(BlockKind::Case::codeBlock)) << written.toStdString();
        EXPECT_EQ(back.blocks[0].text(), code) << written.toStdString();
        EXPECT_FALSE(back.blocks[0].listPath().isEmpty());
        EXPECT_EQ(back.blocks[1].text(), u"c"_s);
        // The recorded fence lines are kept as they were: none added, none taken away (a fence
        // left open stays open, closed by the end of its item).
        EXPECT_EQ(written.count(u"```"_s) + written.count(u"~~~"_s),
                  text.count(u"```"_s) + text.count(u"~~~"_s))
            << written.toStdString();
    }
}

TEST(MarkdownWriter, NewCodeBlockWithBacktickInItsLanguageIsFencedWithTildes)
{
    // The backtick in the language calls for tildes, and the line of three tildes in the code
    // calls for a fence of four.
    const Block code(BlockKind::codeBlock(u"a`b"_s), { InlineRun(u"x"_s + ls + u"~~~"_s) });
    const QString written = writeBlocks({ code, newParagraph(u"after"_s) });
    EXPECT_EQ(written, u"~~~~a`b\nx\n~~~\n~~~~\n\nafter"_s);
    const NoteDocument read = MarkdownReader::read(written);
    ASSERT_EQ(read.blocks.size(), 2);
    EXPECT_EQ(read.blocks[0].kind(), code.kind());
    EXPECT_EQ(read.blocks[0].text(), code.text());
    EXPECT_EQ(read.blocks[1].text(), u"after"_s);
}

TEST(MarkdownWriter, EditedVerbatimContentIsWrittenFromItsText)
{
    NoteDocument document = MarkdownReader::read(u"<div>\nold\n</div>\n"_s);
    // A verbatim block has no separate marks to keep, so its new text is the whole new source,
    // with separators written as line breaks.
    document.blocks[0] = document.blocks[0].settingContent(
        { InlineRun(u"<div>"_s + ls + u"new"_s + ls + u"</div>"_s) });
    EXPECT_EQ(MarkdownWriter::write(document), u"<div>\nnew\n</div>\n"_s);
}

TEST(InlineWriter, CanonicalisingMovesSpacesOutOfStyles)
{
    // Neighbours of the same style are joined first, so the space after a lies inside the bold
    // text and stays there.
    EXPECT_EQ(InlineWriter::canonicalise(
                  { InlineRun(u"a "_s, InlineStyle::bold), InlineRun(u"b"_s, InlineStyle::bold) }),
              (InlineRuns { InlineRun(u"a b"_s, InlineStyle::bold) }));
    // Stars next to a space on the inner side do not open or close bold text in Markdown. The
    // outer spaces therefore become plain runs of their own.
    EXPECT_EQ(InlineWriter::canonicalise({ InlineRun(u" x "_s, InlineStyle::bold) }),
              (InlineRuns { InlineRun(u" "_s), InlineRun(u"x"_s, InlineStyle::bold),
                            InlineRun(u" "_s) }));
}

TEST(InlineWriter, Serialising)
{
    struct Case {
        const char *name;
        InlineRuns runs;
        // The text expected when the second argument of serialise is false.
        const char16_t *plain;
    };
    const InlineStyle boldItalic = InlineStyle::bold.united(InlineStyle::italic);
    // Styles nest in a fixed order: strikethrough outside bold, bold outside italic. Neighbours
    // that are both bold share one pair of stars, so "a" and "b" give one bold span with italics
    // inside. Code with a backtick gets a longer fence, and spaces inside it when the code starts
    // with one. The short link form in angle brackets is used for an absolute address that is also
    // the link's unstyled text.
    const Case cases[] = {
        { "bold outside italic", { InlineRun(u"t"_s, boldItalic) }, u"**_t_**" },
        { "strikethrough outermost",
          { InlineRun(u"t"_s, InlineStyle::bold.united(InlineStyle::strikethrough)) },
          u"~~**t**~~" },
        { "shared strong span",
          { InlineRun(u"a"_s, InlineStyle::bold), InlineRun(u"b"_s, boldItalic) },
          u"**a_b_**" },
        { "backtick inside code", { InlineRun(u"a`b"_s, InlineStyle::code) }, u"``a`b``" },
        { "code starting with backtick", { InlineRun(u"`a"_s, InlineStyle::code) }, u"`` `a ``" },
        { "code of spaces", { InlineRun(u"  "_s, InlineStyle::code) }, u"`  `" },
        { "autolink",
          { InlineRun(u"https://x.y"_s, InlineStyle::none, u"https://x.y"_s) },
          u"<https://x.y>" },
        { "bold link text",
          { InlineRun(u"https://x.y"_s, InlineStyle::bold, u"https://x.y"_s) },
          u"[**https://x.y**](https://x.y)" },
        { "relative link is never an autolink",
          { InlineRun(u"notes/a.md"_s, InlineStyle::none, u"notes/a.md"_s) },
          u"[notes/a.md](notes/a.md)" },
        { "destination with space",
          { InlineRun(u"x"_s, InlineStyle::none, u"a b>c"_s) },
          u"[x](<a b%3Ec>)" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InlineWriter::serialise(c.runs, false), QString::fromUtf16(c.plain));
    }
    // With true the sign ">" gets a backslash even between digits; with false it is left alone.
    EXPECT_EQ(InlineWriter::serialise({ InlineRun(u"1>2"_s) }, true), u"1\\>2"_s);
    EXPECT_EQ(InlineWriter::serialise({ InlineRun(u"1>2"_s) }, false), u"1>2"_s);
}

TEST(InlineWriter, LinesAndLeadingMarkers)
{
    EXPECT_EQ(InlineWriter::lines(u"a"_s + ls), (QStringList { u"a"_s, QString() }));
    // An empty text is one empty line and not an empty list, so a caller can count on having a
    // first line. In the same way a separator at the end gives a last empty line.
    EXPECT_EQ(InlineWriter::lines(QString()), QStringList { QString() });
    // The backslash goes before the sign after the number, since digits cannot be escaped. A
    // number with no such sign starts no list and stays as it is.
    EXPECT_EQ(InlineWriter::escapingLeadingBlockMarker(u"1) word"_s), u"1\\) word"_s);
    EXPECT_EQ(InlineWriter::escapingLeadingBlockMarker(u"123"_s), u"123"_s);
    EXPECT_EQ(InlineWriter::escapingLeadingBlockMarker(u"+ x"_s), u"\\+ x"_s);
    // Digits outside ASCII are escaped too. Markdown takes only ASCII digits as list numbers, but
    // the extra backslash does not change the text that is read back.
    EXPECT_EQ(InlineWriter::escapingLeadingBlockMarker(u"٣. x"_s), u"٣\\. x"_s);
    EXPECT_EQ(InlineWriter::escapingLeadingBlockMarker(QString()), QString());
}

} // namespace
} // namespace Quillora
