// Reading and writing without an edit must give back exactly the bytes read; writing edited
// blocks must read back as the same document. Checked over hand-written notes in corpus/ and
// over documents made by a seeded generator.

#include "RoundTripSupport.h"

#include "Editor/ListNumbering.h"
#include "Editor/ListReturn.h"
#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"
#include "Editor/ParagraphPieces.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

using namespace RoundTripSupport;

TEST(RoundTrip, CorpusIsPresent)
{
    EXPECT_GE(corpusFiles().size(), 30);
}

TEST(RoundTrip, UntouchedDocumentsAreWrittenBackByteForByte)
{
    for (const Sample &sample : allSamples()) {
        SCOPED_TRACE(sample.name.toStdString());
        const NoteDocument document = MarkdownReader::read(sample.text);
        EXPECT_FALSE(document.blocks.isEmpty());
        EXPECT_EQ(MarkdownWriter::write(document).toStdString(), sample.text.toStdString());
    }
}

// Untouched notes of shapes that once came back with bytes added or lost: each is written back
// exactly, and what is written reads and writes back to itself.
TEST(RoundTrip, ShapesThatOnceChangedComeBackByteForByte)
{
    const Sample cases[] = {
        { u"a paragraph line, then an empty task item"_s, u"Shopping:\n- [ ] \n"_s },
        { u"a line, then an item holding only an empty nested item"_s, u"x\n - -"_s },
        { u"old Mac line ends"_s, u"# Plan\r\rline one\rline two\r\r- milk\r- [ ] eggs\r"_s },
        { u"old Mac line ends around a code block"_s, u"a\r```\rcode\r\r```\r\rb\r"_s },
        { u"old Mac line ends mixed with others"_s, u"><div>\r<!-- x -->\r\n* *\n|"_s },
        { u"a line like a spaced underline, then a break of spaced hyphens"_s,
          u"Title\n= =\n- - -\n"_s },
        { u"a line, then a break of hyphens in two groups"_s, u"a\n-- --\n"_s },
        { u"a setext heading, then a break of spaced hyphens"_s, u"a\n---\n- - -\n"_s },
        { u"a list item that starts with an HTML block, then another item"_s, u"- <div>\n- b\n"_s },
        { u"an item's HTML block of two lines, then another item"_s, u"- <div>\n  x\n- b\n"_s },
        { u"two items that are HTML blocks"_s, u"* <div>\n* <p>\n"_s },
        { u"a list item holding a fenced code block with blank lines, then another item"_s,
          u"- ```\n  a\n\n  b\n  ```\n- c\n"_s },
        { u"the same with the fence left open"_s, u"- ```\n  a\n\n  b\n- c\n"_s },
        { u"the same inside a quote"_s, u"> - ```\n>   a\n>\n>   b\n> - c\n"_s },
    };
    for (const Sample &sample : cases) {
        SCOPED_TRACE(sample.name.toStdString());
        const QString written = MarkdownWriter::write(MarkdownReader::read(sample.text));
        EXPECT_EQ(written.toStdString(), sample.text.toStdString());
        EXPECT_EQ(MarkdownWriter::write(MarkdownReader::read(written)).toStdString(),
                  written.toStdString());
    }
}

// Property: however syntax is thrown together, an untouched note comes back byte for byte and
// writing is stable.
TEST(RoundTrip, ThrownTogetherSyntaxComesBackByteForByte)
{
    int failures = 0;
    for (const Sample &sample : syntaxSoup(26, 40000)) {
        const QString written = MarkdownWriter::write(MarkdownReader::read(sample.text));
        const QString again = MarkdownWriter::write(MarkdownReader::read(written));
        if (written == sample.text && again == written)
            continue;
        ADD_FAILURE() << sample.name.toStdString() << ": " << sample.text.toStdString()
                      << "\nwritten: " << written.toStdString();
        if (++failures == 5)
            break;
    }
}

// A note with old Mac line ends (a CR alone) has its blocks like any other: editing one of them
// keeps every other line of the note.
TEST(RoundTrip, OldMacLineEndsSeparateBlocks)
{
    const QString text = u"# Plan\r\rline one\rline two\r\r- milk\r- [ ] eggs\r"_s;
    NoteDocument document = MarkdownReader::read(text);
    ASSERT_EQ(document.blocks.size(), 4);
    EXPECT_EQ(document.blocks[0].text(), u"Plan"_s);
    EXPECT_EQ(document.blocks[1].text(), u"line one\u2028line two"_s);
    EXPECT_EQ(document.blocks[2].text(), u"milk"_s);
    EXPECT_EQ(document.blocks[3].checkbox(), false);
    document.blocks[0] = document.blocks[0].settingContent({ InlineRun(u"Plans"_s) });
    EXPECT_EQ(MarkdownWriter::write(document).toStdString(),
              "# Plans\r\rline one\rline two\r\r- milk\r- [ ] eggs\r");

    // Code and verbatim blocks hold their lines as line separators, not as CRs.
    const NoteDocument code = MarkdownReader::read(u"```\ra\rb\r```\r\r<div>\rx\r"_s);
    ASSERT_EQ(code.blocks.size(), 2);
    EXPECT_EQ(code.blocks[0].text(), u"a\u2028b"_s);
    EXPECT_EQ(code.blocks[1].text(), u"<div>\u2028x"_s);
}

// Property: a note with old Mac line ends is edited as the same note with LF line ends is, line
// ends aside. (An LF written after a recorded CR would join them into one CR LF line end and
// take a blank line out of the note.)
TEST(RoundTrip, OldMacLineEndsAreEditedLikeLineFeeds)
{
    const auto lineFeeds = [](QString text) {
        text.replace(u"\r\n"_s, u"\n"_s);
        text.replace(u'\r', u'\n');
        return text;
    };
    int failures = 0;
    for (const Sample &sample : syntaxSoup(7, 6000)) {
        const QString lf = lineFeeds(sample.text);
        QString cr = lf;
        cr.replace(u'\n', u'\r');
        const NoteDocument withLf = MarkdownReader::read(lf);
        const NoteDocument withCr = MarkdownReader::read(cr);
        ASSERT_EQ(withCr.blocks.size(), withLf.blocks.size()) << cr.toStdString();
        for (qsizetype k = 0; k < withLf.blocks.size() && failures < 5; ++k) {
            if (!withLf.blocks[k].isEditable())
                continue;
            NoteDocument a = withLf;
            NoteDocument b = withCr;
            a.blocks[k] = a.blocks[k].settingContent(a.blocks[k].content());
            b.blocks[k] = b.blocks[k].settingContent(b.blocks[k].content());
            const QString writtenLf = MarkdownWriter::write(a);
            const QString writtenCr = MarkdownWriter::write(b);
            if (lineFeeds(writtenCr) == writtenLf)
                continue;
            ++failures;
            ADD_FAILURE() << "block " << k << " of " << cr.toStdString()
                          << "\nwith LF: " << writtenLf.toStdString()
                          << "\nwith CR: " << writtenCr.toStdString();
        }
    }
}

TEST(RoundTrip, TextEditedBlocksReadBackUnchanged)
{
    int checked = 0;
    // Generated words include intraword markers ("a_b", "a*b"), and the generator stacks setext
    // headings, headings kept verbatim and lazy continuation lines.
    for (const Sample &sample :
         corpusFiles() + generatedDocuments(600) + generatedDocuments(600, true)) {
        SCOPED_TRACE(sample.name.toStdString());
        const NoteDocument document = MarkdownReader::read(sample.text);
        // Give one paragraph or heading at a time its own text back, as typing a letter and
        // deleting it leaves it: the whole document must read back as it was.
        for (qsizetype i = 0; i < document.blocks.size(); ++i) {
            const Block &block = document.blocks[i];
            if (!block.isEditable() || block.kind().is(BlockKind::Case::codeBlock))
                continue;
            NoteDocument edited = document;
            edited.blocks[i] = block.settingContent(block.content());
            const NoteDocument &expected = document;
            const QString written = MarkdownWriter::write(edited);
            EXPECT_EQ(describe(shapes(MarkdownReader::read(written))), describe(shapes(expected)))
                << "source: " << block.spelling()->source().toStdString() << "\nwritten: "
                << MarkdownWriter::write({ { edited.blocks[i] }, {}, {}, edited.lineEnding })
                       .toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 1200);
}

// What the page shows of each block, numbers of ordered levels included.
std::string structure(const NoteDocument &document)
{
    std::string out;
    for (const Block &block : document.blocks) {
        out += "[" + std::to_string(int(block.kind().kind)) + " q"
            + std::to_string(block.quoteDepth());
        for (const ListLevel &level : block.listPath())
            out += (level.kind == ListKind::bulleted ? " b" : " o") + std::to_string(level.number);
        if (block.checkbox())
            out += *block.checkbox() ? " [x]" : " [ ]";
        out += "] " + block.text().toStdString() + "\n";
    }
    return out;
}

// The list levels of every block, ordered ones with their numbers.
std::string listPaths(const NoteDocument &document)
{
    std::string out;
    for (const Block &block : document.blocks) {
        out += "[";
        for (const ListLevel &level : block.listPath())
            out += (level.kind == ListKind::bulleted ? "b" : "o") + std::to_string(level.number);
        out += "]";
    }
    return out;
}

// Blocks as the page makes them while the user types (new, with no recorded source), after a
// note read from a file or on their own: written, they read back as the same blocks with the
// same numbers, and the text read back is written again byte for byte. A list that ends and a
// new one started right under it with a number of its own stays two lists.
TEST(RoundTrip, TypedBlocksReadBackWithTheirNumbers)
{
    const auto item = [](const QString &text, ListPath path, int quoteDepth = 0) {
        return Block(BlockKind::paragraph(), { InlineRun(text) }, std::move(path), quoteDepth);
    };
    const auto ordered = [](std::int64_t number) { return ListLevel(ListKind::ordered, number); };
    const ListLevel bullet(ListKind::bulleted, 1);
    const Block paragraph(BlockKind::paragraph(), { InlineRun(u"text"_s) });
    const Block heading(BlockKind::heading(1), { InlineRun(u"Title"_s) });
    struct Case {
        const char *name;
        QString read; // the note the typed blocks follow
        QList<Block> typed;
        QString written; // when given, the exact text written
    };
    const QList<Case> cases {
        { "a numbered list ended, then one started at 7",
          {},
          { item(u"first"_s, { ordered(1) }), item(u"second"_s, { ordered(2) }),
            item(u"seventh"_s, { ordered(7) }) },
          u"1. first\n2. second\n7) seventh"_s },
        { "a numbered list ended, then one started again at 1",
          {},
          { item(u"a"_s, { ordered(1) }), item(u"b"_s, { ordered(2) }),
            item(u"again"_s, { ordered(1) }) },
          u"1. a\n2. b\n1) again"_s },
        { "a one-item list, then another at 1",
          {},
          { item(u"a"_s, { ordered(1) }), item(u"b"_s, { ordered(1) }) },
          u"1. a\n1) b"_s },
        { "three lists in a row, each of its own number",
          {},
          { item(u"a"_s, { ordered(3) }), item(u"b"_s, { ordered(9) }),
            item(u"c"_s, { ordered(4) }), item(u"d"_s, { ordered(5) }) },
          u"3. a\n9) b\n4. c\n5. d"_s },
        { "an item put in the middle of a list",
          {},
          { item(u"a"_s, { ordered(1) }), item(u"x"_s, { ordered(2) }),
            item(u"b"_s, { ordered(2) }), item(u"c"_s, { ordered(3) }) },
          {} },
        { "a quoted list, then another",
          {},
          { item(u"a"_s, { ordered(1) }, 1), item(u"b"_s, { ordered(5) }, 1) },
          u"> 1. a\n> 5) b"_s },
        { "a nested list between two items of different lists",
          {},
          { item(u"a"_s, { ordered(1) }), item(u"n"_s, { ordered(1), bullet }),
            item(u"b"_s, { ordered(4) }) },
          {} },
        { "a bulleted list, then a numbered one at 7",
          {},
          { item(u"a"_s, { bullet }), item(u"b"_s, { ordered(7) }) },
          u"- a\n7. b"_s },
        { "two bulleted lists in a row",
          {},
          { item(u"a"_s, { bullet }), item(u"b"_s, { bullet }) },
          u"- a\n- b"_s },
        { "a list, then a paragraph, then a list at 2",
          {},
          { item(u"a"_s, { ordered(1) }), paragraph, item(u"b"_s, { ordered(2) }) },
          u"1. a\n\ntext\n\n2. b"_s },
        { "headings and paragraphs",
          {},
          { heading, paragraph, heading, item(u"a"_s, { ordered(1) }), paragraph },
          u"# Title\n\ntext\n\n# Title\n\n1. a\n\ntext"_s },
        { "a list read from the note, then one typed at 7",
          u"1. first\n2. second\n"_s,
          { item(u"seventh"_s, { ordered(7) }) },
          u"1. first\n2. second\n7) seventh\n"_s },
        { "a parenthesis list read from the note, then one typed at 1",
          u"1) first\n2) second\n"_s,
          { item(u"again"_s, { ordered(1) }) },
          u"1) first\n2) second\n1. again\n"_s },
        { "a list read from the note, continued",
          u"1. first\n2. second\n"_s,
          { item(u"third"_s, { ordered(3) }) },
          u"1. first\n2. second\n3. third\n"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty note is read as one empty paragraph, which the typing fills.
        NoteDocument document = MarkdownReader::read(c.read);
        if (c.read.isEmpty())
            document.blocks.clear();
        document.blocks += c.typed;
        const QString written = MarkdownWriter::write(document);
        if (!c.written.isEmpty()) {
            EXPECT_EQ(written.toStdString(), c.written.toStdString());
        }
        const NoteDocument reread = MarkdownReader::read(written);
        EXPECT_EQ(structure(reread), structure(document)) << written.toStdString();
        EXPECT_EQ(MarkdownWriter::write(reread).toStdString(), written.toStdString());
    }
}

// Edits of numbered lists as the page makes them, each followed by the count of the list numbers:
// the file says what the page shows (the items after an edit count on, a list the user numbered
// himself keeps its numbers), reads back so and is written again byte for byte.
TEST(RoundTrip, EditedListsReadBackWithTheirNumbers)
{
    using Edit = std::function<NoteDocument(NoteDocument)>;
    const auto returnAt = [](qsizetype i, std::int64_t offset) -> Edit {
        return [=](const NoteDocument &document) {
            const Block &block = document.blocks.at(i);
            const auto result = ListReturn::apply(ListReturn::onReturn(block, offset), document,
                                                  DocumentPosition(block.id(), offset));
            return result ? result->document : document;
        };
    };
    const auto typed = [](qsizetype i, const QString &text) -> Edit {
        return [=](NoteDocument document) {
            const Block &block = document.blocks.at(i);
            InlineRuns runs = block.content();
            runs.append(InlineRun(text));
            document.replace(i, block.settingContent(runs));
            return document;
        };
    };
    // A pasted line after block i: a new block in its place in the list.
    const auto lineAfter = [](qsizetype i, const QString &text) -> Edit {
        return [=](NoteDocument document) {
            const Block &block = document.blocks.at(i);
            document.insert(Block(block.kind(), { InlineRun(text) }, block.listPath(),
                                  block.quoteDepth(), block.checkbox(), std::nullopt, true, false),
                            i + 1);
            return document;
        };
    };
    const auto removed = [](qsizetype i) -> Edit {
        return [=](NoteDocument document) {
            document.blocks.remove(i);
            return document;
        };
    };
    const auto joined = [](qsizetype i) -> Edit {
        return [=](NoteDocument document) {
            InlineRuns runs = document.blocks.at(i).content();
            runs += document.blocks.at(i + 1).content();
            document.replace(i, document.blocks.at(i).settingContent(runs));
            document.blocks.remove(i + 1);
            return document;
        };
    };
    // What the typing rule makes of a paragraph where the user typed "7. ".
    const auto numbered = [](qsizetype i, std::int64_t number) -> Edit {
        return [=](NoteDocument document) {
            document.replace(
                i, document.blocks.at(i).settingListPath({ ListLevel(ListKind::ordered, number) }));
            return document;
        };
    };
    struct Case {
        const char *name;
        QString read;
        QList<Edit> edits;
        QString written;
    };
    const QString list = u"1. one\n2. two\n3. three\n"_s;
    const QList<Case> cases {
        { "Return at an item's end",
          list,
          { returnAt(0, 3), typed(1, u"new"_s) },
          u"1. one\n2. new\n3. two\n4. three\n"_s },
        { "Return in the middle of an item",
          list,
          { returnAt(1, 2) },
          u"1. one\n2. tw\n3. o\n4. three\n"_s },
        { "Return on an empty item",
          list,
          { returnAt(0, 3), returnAt(1, 0), typed(1, u"after"_s) },
          u"1. one\n\nafter\n\n3. two\n4. three\n"_s },
        { "two lines pasted into an item",
          list,
          { typed(0, u"A"_s), lineAfter(0, u"B"_s) },
          u"1. oneA\n2. B\n3. two\n4. three\n"_s },
        { "an item deleted", list, { removed(1) }, u"1. one\n2. three\n"_s },
        { "two items joined", list, { joined(0) }, u"1. onetwo\n2. three\n"_s },
        { "items nested under an item follow it",
          u"1. one\n   - sub\n2. two\n"_s,
          { returnAt(0, 3), typed(1, u"new"_s) },
          u"1. one\n2. new\n   - sub\n3. two\n"_s },
        { "a number of two digits widens the nested items",
          u"8. h\n9. i\n   - nested\n"_s,
          { returnAt(0, 1), typed(1, u"x"_s) },
          u"8. h\n9. x\n10. i\n    - nested\n"_s },
        { "a quoted list",
          u"> 1. a\n> 2. b\n"_s,
          { returnAt(0, 1), typed(1, u"x"_s) },
          u"> 1. a\n> 2. x\n> 3. b\n"_s },
        { "a list numbered by the user under another keeps its numbers",
          u"1. first\n2. second\n7) seventh\n8) eighth\n"_s,
          { returnAt(0, 5), typed(1, u"x"_s) },
          u"1. first\n2. x\n3. second\n7) seventh\n8) eighth\n"_s },
        { "the item above a list numbered by the user deleted",
          u"1. first\n2. second\n7) seventh\n8) eighth\n"_s,
          { removed(1) },
          u"1. first\n7) seventh\n8) eighth\n"_s },
        { "a number typed under a list",
          u"1. first\n2. second\n\nafter\n"_s,
          { numbered(2, 7) },
          u"1. first\n2. second\n7) after\n"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NoteDocument document = MarkdownReader::read(c.read);
        for (const Edit &edit : c.edits)
            document = ListNumbering::countingOn(document, edit(document));
        const QString written = MarkdownWriter::write(document);
        EXPECT_EQ(written.toStdString(), c.written.toStdString()) << structure(document);
        const NoteDocument reread = MarkdownReader::read(written);
        EXPECT_EQ(structure(reread), structure(document)) << written.toStdString();
        EXPECT_EQ(MarkdownWriter::write(reread).toStdString(), written.toStdString());
    }
}

TEST(RoundTrip, RestructuredBlocksReadBackUnchanged)
{
    // An item whose only content is a nested list has no block of its own in the flat model,
    // so documents with nested lists are left out here.
    static const QRegularExpression nestedItem(u"\\n {2,}(?:[-+*]|[0-9]+[.)])"_s);
    for (const Sample &sample : generatedDocuments(300) + generatedDocuments(300, true)) {
        SCOPED_TRACE(sample.name.toStdString());
        if (nestedItem.match(sample.text).hasMatch())
            continue;
        const NoteDocument read = MarkdownReader::read(sample.text);
        // Rebuild every modelled block from scratch, as if typed in the editor, then write.
        NoteDocument fresh = read;
        fresh.blocks.clear();
        NoteDocument expected = fresh;
        for (const Block &block : read.blocks) {
            if (!block.isEditable())
                continue;
            fresh.blocks.append(Block(block.kind(), block.content(), block.listPath(),
                                      block.quoteDepth(), block.checkbox()));
            const bool isInline = block.kind().is(BlockKind::Case::paragraph)
                || block.kind().is(BlockKind::Case::heading);
            expected.blocks.append(Block(block.kind(),
                                         isInline ? writtenRuns(block) : block.content(),
                                         block.listPath(), block.quoteDepth(), block.checkbox()));
        }
        if (fresh.blocks.isEmpty())
            continue;
        fresh.prologue.clear();
        fresh.epilogue.clear();
        const QString written = MarkdownWriter::write(fresh);
        const NoteDocument reread = MarkdownReader::read(written);
        EXPECT_EQ(describe(shapes(reread)), describe(shapes(expected))) << written.toStdString();
        // Lists keep their numbers: two lists in a row stay two.
        EXPECT_EQ(listPaths(reread), listPaths(expected)) << written.toStdString();
    }
}

// A long paragraph is held as pieces while it is edited: whatever is typed or deleted in a
// piece or across the joins between pieces, the note is written as the one paragraph it holds,
// and undoing every edit gives back the bytes read.
TEST(RoundTrip, ALongParagraphEditedInItsPiecesIsWrittenAsOneParagraph)
{
    QString log;
    for (int i = 0; i < 12; ++i)
        log += u"line "_s + QString::number(i) + u" was recieved at 10:0"_s + QString::number(i)
            + u" "_s;
    log = log.trimmed();
    const QString note = u"# Log\n\n"_s + log + u"\n\nAfter it.\n"_s;
    const NoteDocument read = MarkdownReader::read(note);
    ASSERT_EQ(read.blocks.size(), 3);
    const NoteDocument pieced = ParagraphPieces::pieced(read, 40, 0);
    ASSERT_GE(pieced.blocks.size(), 8) << "the paragraph is held in pieces";
    EXPECT_FALSE(pieced.blocks.at(1).isPiece());
    EXPECT_TRUE(pieced.blocks.at(2).isPiece());
    EXPECT_FALSE(pieced.blocks.last().isPiece());
    EXPECT_EQ(pieced.blocks.at(1).id(), read.blocks.at(1).id());
    for (qsizetype k = 1; k + 2 < pieced.blocks.size(); ++k)
        EXPECT_TRUE(pieced.blocks.at(k).text().endsWith(u' ')) << "a piece ends after a space";

    // The paragraph's text as the pieces hold it, and the place of piece `k`'s start in it.
    const auto startOf = [&](qsizetype k) {
        qsizetype at = 0;
        for (qsizetype i = 1; i < k; ++i)
            at += pieced.blocks.at(i).characterCount();
        return at;
    };
    const qsizetype middle = pieced.blocks.size() / 2;
    const Block &piece = pieced.blocks.at(middle);
    const qsizetype join = startOf(middle);
    // The Markdown of the paragraph with `text` in place of its characters [from, to).
    const auto expected = [&](qsizetype from, qsizetype to, const QString &text) {
        QString edited = log;
        edited.replace(from, to - from, text);
        return QString(u"# Log\n\n"_s + edited + u"\n\nAfter it.\n"_s);
    };
    struct Edit {
        const char *name;
        qsizetype block;
        qsizetype from;
        qsizetype to;
        QString text;
        qsizetype at; // where the change lands in the paragraph
    };
    const qsizetype last = piece.characterCount();
    const Edit edits[] = {
        { "a key typed in the middle of a piece", middle, 5, 5, u"X"_s, join + 5 },
        { "a key deleted in the middle of a piece", middle, 5, 6, QString(), join + 5 },
        { "a word typed at the start of a piece", middle, 0, 0, u"new "_s, join },
        { "the space before a join deleted: a word runs across it", middle - 1,
          pieced.blocks.at(middle - 1).characterCount() - 1,
          pieced.blocks.at(middle - 1).characterCount(), QString(), join - 1 },
        { "a word wrapped at the end of a piece, across the join", middle, last, last, u"wrapped"_s,
          join + last },
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        NoteDocument document = pieced;
        const Block &block = document.blocks.at(edit.block);
        document.replace(edit.block, block.replacingCharacters(edit.from, edit.to, edit.text));
        const QString written = MarkdownWriter::write(document);
        EXPECT_EQ(written.toStdString(),
                  expected(edit.at, edit.at + (edit.to - edit.from), edit.text).toStdString());
        MarkdownWriter::WrittenNote incremental;
        EXPECT_EQ(incremental.write(document), written);
        // What is written reads back as one paragraph.
        EXPECT_EQ(MarkdownReader::read(written).blocks.size(), 3);
        // Undone: the piece as it was gives the bytes read.
        document.replace(edit.block, pieced.blocks.at(edit.block));
        EXPECT_EQ(MarkdownWriter::write(document).toStdString(), note.toStdString());
    }
    EXPECT_EQ(MarkdownWriter::write(pieced).toStdString(), note.toStdString());
    EXPECT_EQ(MarkdownWriter::write(ParagraphPieces::joined(pieced)).toStdString(),
              note.toStdString());
    EXPECT_EQ(ParagraphPieces::joined(pieced).blocks.size(), 3);
}

// A long paragraph with Markdown in it (a style over a join, characters that need their escape)
// edited in the middle of a piece, next to a join and across one: the bytes are the paragraph's
// as typed, written from its pieces as from the one block, and undoing gives back the bytes read.
TEST(RoundTrip, ALongParagraphWithMarkupEditedInItsPiecesKeepsItsBytes)
{
    QString log;
    for (int i = 0; i < 10; ++i)
        log += u"step "_s + QString::number(i) + u" **took a long** while\\* _here_ "_s;
    log = log.trimmed();
    const QString note = u"Intro.\n\n"_s + log + u"\n"_s;
    const NoteDocument read = MarkdownReader::read(note);
    ASSERT_EQ(read.blocks.size(), 2);
    const NoteDocument pieced = ParagraphPieces::pieced(read, 30, 0);
    ASSERT_GE(pieced.blocks.size(), 6);
    EXPECT_EQ(MarkdownWriter::write(pieced).toStdString(), note.toStdString());
    const NoteDocument one = read;
    const auto text = [](const NoteDocument &document) {
        return ParagraphPieces::joined(document).blocks.at(1).text();
    };
    ASSERT_EQ(text(pieced), one.blocks.at(1).text());
    struct Edit {
        const char *name;
        qsizetype block;
        bool atEnd; // at the end of the piece, else 3 characters in
        QString text;
    };
    const qsizetype middle = pieced.blocks.size() / 2;
    const Edit edits[] = {
        { "a key in the middle of a piece", middle, false, u"X"_s },
        { "a star typed at the end of a piece", middle - 1, true, u"*"_s },
        { "an underscore typed at the start of a piece", middle, false, u"_"_s },
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        NoteDocument document = pieced;
        const Block &block = document.blocks.at(edit.block);
        const qsizetype at = edit.atEnd ? block.characterCount() : 3;
        document.replace(edit.block, block.replacingCharacters(at, at, edit.text));
        // The same edit in the paragraph held as one block.
        qsizetype offset = at;
        for (qsizetype k = 1; k < edit.block; ++k)
            offset += pieced.blocks.at(k).characterCount();
        NoteDocument whole = one;
        whole.replace(1, whole.blocks.at(1).replacingCharacters(offset, offset, edit.text));
        const QString written = MarkdownWriter::write(document);
        EXPECT_EQ(written.toStdString(), MarkdownWriter::write(whole).toStdString());
        EXPECT_EQ(MarkdownReader::read(written).blocks.at(1).content(),
                  whole.blocks.at(1).content());
        document.replace(edit.block, pieced.blocks.at(edit.block));
        EXPECT_EQ(MarkdownWriter::write(document).toStdString(), note.toStdString());
    }
}

} // namespace
} // namespace Quillora
