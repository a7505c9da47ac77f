// An edit changes only what it edits: small notes with one edit each and the text that must be
// written, then every kind of edit applied to every block of the round-trip notes, read back and
// compared with the intended document.

#include "EditorDocuments.h"
#include "RoundTripSupport.h"

#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <functional>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

using namespace RoundTripSupport;

using Tests::ls;

qsizetype indexOfText(const NoteDocument &document, const QString &text)
{
    for (qsizetype i = 0; i < document.blocks.size(); ++i) {
        if (document.blocks[i].text() == text)
            return i;
    }
    return -1;
}

// One kind of edit, as the page editor makes it.
using Edit = std::function<void(NoteDocument &)>;

Edit addCodeLine(QString code)
{
    return [code](NoteDocument &document) {
        const qsizetype i = indexOfText(document, code);
        ASSERT_GE(i, 0);
        Block &block = document.blocks[i];
        InlineRuns runs = block.content();
        runs.append(InlineRun(ls + u"added line"_s));
        block = block.settingContent(runs);
    };
}

Edit setText(QString from, QString to)
{
    return [from, to](NoteDocument &document) {
        const qsizetype i = indexOfText(document, from);
        ASSERT_GE(i, 0);
        document.blocks[i] = document.blocks[i].settingContent({ InlineRun(to) });
    };
}

Edit typeIntoEmptyItem(qsizetype index, QString to)
{
    return [index, to](NoteDocument &document) {
        ASSERT_LT(index, document.blocks.size());
        ASSERT_TRUE(document.blocks[index].isEmpty());
        document.blocks[index] = document.blocks[index].settingContent({ InlineRun(to) });
    };
}

Edit rewriteBlock(qsizetype index)
{
    return [index](NoteDocument &document) {
        ASSERT_LT(index, document.blocks.size());
        document.blocks[index]
            = document.blocks[index].settingContent(document.blocks[index].content());
    };
}

Edit removeBlock(QString text)
{
    return [text](NoteDocument &document) {
        const qsizetype i = indexOfText(document, text);
        ASSERT_GE(i, 0);
        document.blocks.removeAt(i);
    };
}

Edit setKind(QString text, BlockKind kind)
{
    return [text, kind](NoteDocument &document) {
        const qsizetype i = indexOfText(document, text);
        ASSERT_GE(i, 0);
        document.blocks[i] = document.blocks[i].settingKind(kind);
    };
}

Edit toggleTask(QString text)
{
    return [text](NoteDocument &document) {
        const qsizetype i = indexOfText(document, text);
        ASSERT_GE(i, 0);
        const Block &block = document.blocks[i];
        const std::optional<bool> next = !block.checkbox() ? std::optional<bool>(false)
            : !*block.checkbox()                           ? std::optional<bool>(true)
                                                           : std::nullopt;
        document.blocks[i] = block.settingCheckbox(next);
    };
}

// What is compared of a read document. Front matter takes one blank line after it as its own, so
// whether the block after it starts with one (after a block was deleted, say) shows only in the
// front matter's last line. A block kept verbatim is written as it was read wherever it stands;
// whether the lines around it put it inside a quote or list is not compared.
QList<Shape> comparable(QList<Shape> list)
{
    for (Shape &shape : list) {
        if (shape.kind.is(BlockKind::Case::verbatim)) {
            shape.quoteDepth = 0;
            shape.inList = false;
        }
        // A heading keeps the line breaks it was read with while it is written inside its
        // recorded syntax, and is written on one line when written afresh.
        if (shape.kind.is(BlockKind::Case::heading)) {
            for (InlineRun &run : shape.content)
                run.text.replace(QChar(lineSeparator), u' ');
            shape.content = Block::normalise(shape.content);
        }
        if (shape.kind == BlockKind::verbatim(VerbatimKind::frontMatter)
            && !shape.content.isEmpty()) {
            QString &text = shape.content.last().text;
            while (text.endsWith(QString(2, QChar(lineSeparator))))
                text.chop(1);
        }
    }
    return list;
}

// What a reader must see after an edit: the edited document, with the inline text of paragraphs
// and headings as the writer canonically spells it.
QList<Shape> intended(const NoteDocument &document)
{
    NoteDocument expected = document;
    for (Block &block : expected.blocks) {
        if (block.isEdited()
            && (block.kind().is(BlockKind::Case::paragraph)
                || block.kind().is(BlockKind::Case::heading)))
            block = block.settingContent(writtenRuns(block));
    }
    return comparable(shapes(expected));
}

// Shapes followed by the whole list paths, so that a list that splits or renumbers shows. With
// `numbers` false ordered levels are compared without their numbers (items count on from their
// list's first number, whatever they were numbered before).
std::string describeStructure(const NoteDocument &document, const QList<Shape> &list,
                              bool numbers = true)
{
    std::string out = describe(list);
    out += "paths:";
    for (const Block &block : document.blocks) {
        if (block.kind().is(BlockKind::Case::verbatim)) {
            out += " [verbatim]";
            continue;
        }
        out += " [";
        for (const ListLevel &level : block.listPath())
            out += (level.kind == ListKind::bulleted ? "b" : "o")
                + (numbers ? std::to_string(level.number) : std::string());
        out += "]";
    }
    return out;
}

struct EditCase {
    const char *name;
    QString note;
    Edit edit;
    QString written;
};

TEST(EditPaths, AnEditChangesOnlyWhatItEdits)
{
    const QList<EditCase> cases {
        { "code block inside a list item, a line added",
          u"- item\n  ```\n  one\n  two\n  ```\n- next\n"_s, addCodeLine(u"one"_s + ls + u"two"_s),
          u"- item\n  ```\n  one\n  two\n  added line\n  ```\n- next\n"_s },
        { "fenced code inside a block quote, a line added", u"> ```\n> one\n> ```\n\nafter\n"_s,
          addCodeLine(u"one"_s), u"> ```\n> one\n> added line\n> ```\n\nafter\n"_s },
        { "HTML comment before a deleted paragraph",
          u"Intro\n\n<!-- keep me -->\n\nNext paragraph\n"_s, removeBlock(u"Next paragraph"_s),
          u"Intro\n\n<!-- keep me -->\n"_s },
        { "HTML comment before a paragraph turned into a heading",
          u"Intro\n\n<!-- keep me -->\n\nNext paragraph\n"_s,
          setKind(u"Next paragraph"_s, BlockKind::heading(2)),
          u"Intro\n\n<!-- keep me -->\n\n## Next paragraph\n"_s },
        { "link reference definition before a deleted paragraph",
          u"See [docs][d].\n\n[d]: https://example.com\n\nNext paragraph\n"_s,
          removeBlock(u"Next paragraph"_s), u"See [docs][d].\n\n[d]: https://example.com\n"_s },
        { "closing line of an HTML block before a deleted paragraph",
          u"<style>\np { color: red; }\n</style>\n\nNext paragraph\n"_s,
          removeBlock(u"Next paragraph"_s), u"<style>\np { color: red; }\n</style>\n"_s },
        { "indented code inside a list item, a line added",
          u"1.  A paragraph\n    with two lines.\n\n        indented code\n"_s,
          addCodeLine(u"indented code"_s),
          u"1.  A paragraph\n    with two lines.\n\n        indented code\n        added line\n"_s },
        { "escape needed only because of a definition elsewhere",
          u"Text \\[docs\\] here\n\n[docs]: https://example.com\n"_s,
          setText(u"Text [docs] here"_s, u"Text [docs] there"_s),
          u"Text \\[docs\\] there\n\n[docs]: https://example.com\n"_s },
        { "typing into an empty item of a star list", u"* a\n*\n* c\n"_s,
          typeIntoEmptyItem(1, u"b"_s), u"* a\n* b\n* c\n"_s },
        { "typing into an empty item of a parenthesis list", u"1) a\n2)\n3) c\n"_s,
          typeIntoEmptyItem(1, u"b"_s), u"1) a\n2) b\n3) c\n"_s },
        { "task toggled in a star list", u"* [ ] a\n* [ ] b\n* [ ] c\n"_s, toggleTask(u"b"_s),
          u"* [ ] a\n* [x] b\n* [ ] c\n"_s },
        { "task toggled in a parenthesis list", u"1) [ ] a\n2) [x] b\n3) c\n"_s, toggleTask(u"a"_s),
          u"1) [x] a\n2) [x] b\n3) c\n"_s },
        { "link with empty text keeps its destination", u"A [](https://example.com) link\n"_s,
          rewriteBlock(0), u"A [](https://example.com) link\n"_s },
        { "character reference of a line feed stays one paragraph", u"one&#10;two\n"_s,
          setText(u"one\ntwo"_s, u"one\ntwo!"_s), u"one&#10;two!\n"_s },
        { "fence indented by two spaces keeps its code's indentation",
          u"  ```\n  one\n    two\n  ```\n"_s, addCodeLine(u"one"_s + ls + u"  two"_s),
          u"  ```\n  one\n    two\n  added line\n  ```\n"_s },
        { "lazy line after quoted code", u"> ```\n> one\nlazy\n"_s, addCodeLine(u"one"_s), u""_s },
        { "indented code beginning with a tilde, a line added", u"Intro\n\n    ~one\n    two\n"_s,
          addCodeLine(u"~one"_s + ls + u"two"_s),
          u"Intro\n\n    ~one\n    two\n    added line\n"_s },
        { "fence line ending the note, a line added", u"Intro\n\n```js"_s, addCodeLine(QString()),
          u"Intro\n\n```js\n\nadded line\n```"_s },
        { "paragraph between two indented code blocks deleted", u"    one\n\nmiddle\n\n    two\n"_s,
          removeBlock(u"middle"_s), u"    one\n>\n\n    two\n"_s },
        { "comment ending a list before indented code deleted",
          u"- item\n\n<!-- end -->\n\n    code\n"_s, removeBlock(u"<!-- end -->"_s),
          u"- item\n>\n\n    code\n"_s },
        { "quoted list before quoted indented code keeps its bytes",
          u"> - item\n\n>     code\n\nafter\n"_s, removeBlock(u"after"_s),
          u"> - item\n\n>     code\n"_s },
        { "definition above a setext heading, the heading edited",
          u"[d]: https://example.com\nTitle\n=====\n\nText\n"_s,
          setText(u"Title"_s, u"New title"_s),
          u"[d]: https://example.com\nNew title\n=====\n\nText\n"_s },
        { "heading between a definition and a paragraph deleted",
          u"[d]: https://example.com\n\n# Heading\nText\n"_s, removeBlock(u"Heading"_s),
          u"[d]: https://example.com\nText\n"_s },
        { "code between two link definitions deleted",
          u"[a]: https://a.example\n\n    code\n[b]: https://b.example\n"_s, removeBlock(u"code"_s),
          u"[a]: https://a.example\n\n[b]: https://b.example\n"_s },
        { "heading between a definition and indented code deleted",
          u"[d]: https://example.com\n# Heading\n    code\n"_s, removeBlock(u"Heading"_s),
          u"[d]: https://example.com\n\n    code\n"_s },
        { "first item of an ordered list after a definition deleted",
          u"[d]: https://example.com\n1. one\n2. two\n"_s, removeBlock(u"one"_s),
          u"[d]: https://example.com\n\n2. two\n"_s },
        { "code between two tables deleted",
          u"| a |\n|---|\n| 1 |\n\n    code\n| b |\n|---|\n| 2 |\n"_s, removeBlock(u"code"_s),
          u"| a |\n|---|\n| 1 |\n\n| b |\n|---|\n| 2 |\n"_s },
        { "quote between a paragraph and a line of HTML deleted", u"Text\n\n> quote\n<tag>\n"_s,
          removeBlock(u"quote"_s), u"Text\n\n<tag>\n"_s },
        { "fence left open in a list item before another list, a line added",
          u"1. ```js\n\n2) next\n"_s, addCodeLine(QString()),
          u"1. ```js\n   \n   added line\n   ```\n\n2) next\n"_s },
        { "item between a paragraph and an empty nested item deleted", u"- a\n  + b\n  -\n"_s,
          removeBlock(u"b"_s), u"- a\n\n  -\n"_s },
        { "task toggled in an item whose parent item has no text", u"+ \n  - [x] C++\n"_s,
          toggleTask(u"C++"_s), u"+ \n  - C++\n"_s },
        { "definition under a heading turned into a paragraph",
          u"Title\n=====\n[d]: https://example.com\n\nText\n"_s,
          setKind(u"Title"_s, BlockKind::paragraph()),
          u"Title\n\n[d]: https://example.com\n\nText\n"_s },
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        NoteDocument document = MarkdownReader::read(c.note);
        ASSERT_EQ(MarkdownWriter::write(document), c.note);
        c.edit(document);
        const QString written = MarkdownWriter::write(document);
        if (!c.written.isEmpty()) {
            EXPECT_EQ(written.toStdString(), c.written.toStdString());
        }
        const NoteDocument reread = MarkdownReader::read(written);
        EXPECT_EQ(describeStructure(reread, comparable(shapes(reread))),
                  describeStructure(document, intended(document)))
            << written.toStdString();
    }
}

// A block inside a list item that is not the item's first: its marker line has no list marker.
bool continuesItem(const Block &block)
{
    static const QRegularExpression marker(u"(^|[ \\t>])([-+*]|[0-9]+[.)])([ \\t]|$)"_s);
    if (block.listPath().isEmpty() || !block.spelling())
        return false;
    const QString &prefix = block.spelling()->prefix;
    return !marker.match(prefix.mid(prefix.lastIndexOf(u'\n') + 1)).hasMatch()
        && !marker.match(block.spelling()->body).hasMatch();
}

// Every kind of edit the page makes, applied to one block; none when it does not apply there.
std::optional<NoteDocument> edited(const NoteDocument &document, qsizetype i, int kind)
{
    NoteDocument result = document;
    const Block &block = document.blocks[i];
    const bool isText
        = block.kind().is(BlockKind::Case::paragraph) || block.kind().is(BlockKind::Case::heading);
    switch (kind) {
    case 0: // set content
        if (!isText)
            return std::nullopt;
        {
            InlineRuns runs = block.content();
            runs.append(InlineRun(u" added"_s));
            result.blocks[i] = block.settingContent(runs);
        }
        return result;
    case 1: // delete the block
        // Deleting link reference definitions changes what other blocks read as, and deleting
        // the text of an item whose nested list follows leaves that list without its parent:
        // both are what the edit means, not something the writer may keep.
        // Deleting the only block inside an item whose own text is an empty task box (kept
        // verbatim) leaves an empty task item, which reads back as one.
        if (document.blocks.size() < 2
            || (block.kind().is(BlockKind::Case::verbatim) && block.spelling()
                && block.spelling()->body.startsWith(u'['))
            || (i > 0 && document.blocks[i - 1].kind().is(BlockKind::Case::verbatim)
                && document.blocks[i - 1].listPath().size() < block.listPath().size()
                && !document.blocks[i - 1].listPath().isEmpty())
            || (i + 1 < document.blocks.size()
                && (document.blocks[i + 1].listPath().size() > block.listPath().size()
                    || continuesItem(document.blocks[i + 1]))))
            return std::nullopt;
        result.blocks.removeAt(i);
        return result;
    case 2: // change its kind
        // Markdown has no empty paragraph, and no heading inside a task item.
        if (block.isEmpty() || block.checkbox())
            return std::nullopt;
        if (block.kind().is(BlockKind::Case::paragraph))
            result.blocks[i] = block.settingKind(BlockKind::heading(2));
        else if (block.kind().is(BlockKind::Case::heading))
            result.blocks[i] = block.settingKind(BlockKind::paragraph());
        else
            return std::nullopt;
        return result;
    case 3: // toggle its task box
        // The parser takes no task box inside a block quote ("> - [ ] a" is an item whose text
        // begins with the brackets), so a quoted item cannot be given one.
        // The box belongs to the item's text, so only paragraphs get one here.
        if (block.listPath().isEmpty() || !block.kind().is(BlockKind::Case::paragraph)
            || block.quoteDepth() > 0 || block.isEmpty())
            return std::nullopt;
        result.blocks[i]
            = block.settingCheckbox(!block.checkbox()        ? std::optional<bool>(false)
                                        : !*block.checkbox() ? std::optional<bool>(true)
                                                             : std::nullopt);
        return result;
    case 4: // type into an empty item
        if (block.listPath().isEmpty() || !block.isEmpty() || !isText)
            return std::nullopt;
        result.blocks[i] = block.settingContent({ InlineRun(u"typed"_s) });
        return result;
    case 5: // add a line to code
        if (!block.kind().is(BlockKind::Case::codeBlock))
            return std::nullopt;
        {
            InlineRuns runs = block.content();
            runs.append(InlineRun(ls + u"added line"_s));
            result.blocks[i] = block.settingContent(runs);
        }
        return result;
    default:
        return std::nullopt;
    }
}

const char *const editNames[]
    = { "set content", "delete", "change kind", "toggle task", "type into item", "add code line" };

// Applies every kind of edit to every block of each note; returns how many edits were checked.
int checkEveryEdit(const QList<Sample> &samples)
{
    int checked = 0;
    for (const Sample &sample : samples) {
        const NoteDocument document = MarkdownReader::read(sample.text);
        for (qsizetype i = 0; i < document.blocks.size(); ++i) {
            for (int kind = 0; kind < 6; ++kind) {
                const std::optional<NoteDocument> changed = edited(document, i, kind);
                if (!changed)
                    continue;
                SCOPED_TRACE(sample.name.toStdString() + ", block " + std::to_string(i) + ", "
                             + editNames[kind]);
                const QString written = MarkdownWriter::write(*changed);
                const NoteDocument reread = MarkdownReader::read(written);
                // Deleting an item renumbers the items after it.
                const bool numbers = kind != 1;
                // Text written inside the bytes it was read from keeps white space inside its
                // markers, where text written afresh has it moved outside them.
                const std::string got
                    = describeStructure(reread, comparable(shapes(reread)), numbers);
                if (got != describeStructure(*changed, comparable(shapes(*changed)), numbers)) {
                    EXPECT_EQ(got, describeStructure(*changed, intended(*changed), numbers))
                        << "source:\n"
                        << sample.text.toStdString() << "\nwritten:\n"
                        << written.toStdString();
                }
                // Whatever was not edited is still there, byte for byte.
                for (const Block &block : changed->blocks) {
                    if (!block.isEdited() && block.spelling()) {
                        EXPECT_TRUE(written.contains(block.spelling()->body))
                            << block.spelling()->body.toStdString();
                    }
                }
                ++checked;
            }
        }
    }
    return checked;
}

TEST(EditPaths, EveryEditOfEveryBlockReadsBackAsIntended)
{
    EXPECT_GT(checkEveryEdit(corpusFiles()), 300);
}

// The seeded generator gives the same notes on every run; they stack constructs that no
// hand-written note does (lazy lines, open fences, definitions and HTML between blocks).
TEST(EditPaths, EveryEditOfEveryGeneratedNoteReadsBackAsIntended)
{
    EXPECT_GT(checkEveryEdit(generatedDocuments(300)), 3000);
}

} // namespace
} // namespace Quillora
