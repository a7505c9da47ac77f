// The Markdown writer: what is written between two blocks, so that a block written from its
// recorded source after a changed neighbour still reads back as the block it is, and how long a
// code block's fence must be to hold its text.

#include "Editor/MarkdownWriterParts.h"

#include "Editor/MarkdownWriter.h"

#include "Base/Text.h"
#include "Editor/MarkdownReader.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora::MarkdownWriter::Separation {

using namespace Syntax;

// Blocks whose last line a following line can continue: a paragraph with text, also one kept
// verbatim for its inline content (but not a heading kept so).
bool absorbsFollowingLines(const Block &block)
{
    if (block.kind().is(BlockKind::Case::paragraph))
        return !hasNoText(block);
    if (!block.kind().is(BlockKind::Case::verbatim)
        || block.kind().verbatimKind != VerbatimKind::unsupportedInline || !block.spelling())
        return false;
    const QString body = lineFeeds(block.spelling()->body).trimmed();
    if (body.startsWith(u'#'))
        return false;
    const QString last = body.mid(body.lastIndexOf(u'\n') + 1).trimmed();
    const bool underline = !last.isEmpty() && body.contains(u'\n')
        && (last.count(u'=') == last.size() || last.count(u'-') == last.size());
    return !underline;
}

// Whether HTML that starts a line may interrupt a paragraph: comments, processing instructions,
// declarations, raw text elements and the block-level elements may; any other tag on a line of
// its own starts HTML only where no paragraph is open, and right after text continues it.
bool interruptsParagraph(QStringView html)
{
    html = html.trimmed();
    if (!html.startsWith(u'<'))
        return false;
    if (html.startsWith(u"<!") || html.startsWith(u"<?"))
        return true;
    const qsizetype nameStart = html.startsWith(u"</") ? 2 : 1;
    qsizetype end = nameStart;
    while (end < html.size() && html[end].unicode() < 0x80 && html[end].isLetterOrNumber())
        ++end;
    if (end < html.size() && html[end] != u' ' && html[end] != u'\t' && html[end] != u'>'
        && html[end] != u'/' && html[end] != u'\r' && html[end] != u'\n')
        return false;
    const QString name = html.mid(nameStart, end - nameStart).toString().toLower();
    static const QStringList rawTextNames { u"script"_s, u"pre"_s, u"style"_s, u"textarea"_s };
    static const QStringList blockNames {
        u"address"_s,  u"article"_s,    u"aside"_s,  u"base"_s,     u"basefont"_s, u"blockquote"_s,
        u"body"_s,     u"caption"_s,    u"center"_s, u"col"_s,      u"colgroup"_s, u"dd"_s,
        u"details"_s,  u"dialog"_s,     u"dir"_s,    u"div"_s,      u"dl"_s,       u"dt"_s,
        u"fieldset"_s, u"figcaption"_s, u"figure"_s, u"footer"_s,   u"form"_s,     u"frame"_s,
        u"frameset"_s, u"h1"_s,         u"h2"_s,     u"h3"_s,       u"h4"_s,       u"h5"_s,
        u"h6"_s,       u"head"_s,       u"header"_s, u"hr"_s,       u"html"_s,     u"iframe"_s,
        u"legend"_s,   u"li"_s,         u"link"_s,   u"main"_s,     u"menu"_s,     u"menuitem"_s,
        u"nav"_s,      u"noframes"_s,   u"ol"_s,     u"optgroup"_s, u"option"_s,   u"p"_s,
        u"param"_s,    u"section"_s,    u"source"_s, u"summary"_s,  u"table"_s,    u"tbody"_s,
        u"td"_s,       u"tfoot"_s,      u"th"_s,     u"thead"_s,    u"title"_s,    u"tr"_s,
        u"track"_s,    u"ul"_s,
    };
    return (nameStart == 1 && rawTextNames.contains(name)) || blockNames.contains(name);
}

// True when a block, written from its recorded source right after a paragraph line, could not
// have started a block there: the paragraph would swallow it. In an untouched note that never
// happens; after a neighbour was deleted or turned into a paragraph it does.
// A block whose first line, right after a paragraph line, would read as more of that paragraph:
// a paragraph, a setext heading (its text comes first), an indented code block, or would turn
// it into a heading (a break of hyphens, an empty "-" item).
bool cannotInterruptParagraph(const Block &block)
{
    if (block.kind().is(BlockKind::Case::paragraph))
        return true;
    if (!block.spelling())
        return false;
    const SourceSpelling &spelling = *block.spelling();
    if (block.kind().is(BlockKind::Case::heading))
        return lineFeeds(spelling.suffix).contains(u'\n');
    // Nor can a link reference definition: it reads as more of the paragraph's text.
    if (block.kind() == BlockKind::verbatim(VerbatimKind::other))
        return spelling.body.startsWith(u'[');
    if (block.kind() == BlockKind::verbatim(VerbatimKind::html))
        return !interruptsParagraph(spelling.body);
    if (block.kind().is(BlockKind::Case::verbatim))
        return block.kind().verbatimKind == VerbatimKind::unsupportedInline
            && !spelling.body.trimmed().startsWith(u'#');
    if (block.kind().is(BlockKind::Case::codeBlock))
        return readAsIndentedCode(block);
    // A break of hyphens under a paragraph line underlines it as a heading.
    if (block.kind().is(BlockKind::Case::thematicBreak))
        return spelling.body.trimmed().startsWith(u'-');
    return false;
}

// An HTML block other than a comment, processing instruction, declaration, CDATA section or
// script, pre, style or textarea element runs on to the next blank line, whatever that holds.
bool runsToBlankLine(const Block &block)
{
    if (block.kind() != BlockKind::verbatim(VerbatimKind::html) || !block.spelling())
        return false;
    const QString body = block.spelling()->body.trimmed().toLower();
    for (const char16_t *start : { u"<!", u"<?", u"<script", u"<pre", u"<style", u"<textarea" }) {
        if (body.startsWith(QStringView(start)))
            return false;
    }
    return body.startsWith(u'<');
}

bool isTable(const Block &block)
{
    return block.kind() == BlockKind::verbatim(VerbatimKind::table);
}

bool wouldContinueParagraph(const Block &previous, const Block &block, const QString &recorded)
{
    const QString prefix = lineFeeds(recorded);
    const qsizetype firstBreak = prefix.indexOf(u'\n');
    if (firstBreak < 0)
        return false;
    // The usual case: a blank line right after the previous block's last line.
    {
        qsizetype i = firstBreak + 1;
        while (i < prefix.size() && (prefix[i] == u' ' || prefix[i] == u'\t' || prefix[i] == u'\r'))
            ++i;
        if (i < prefix.size() && prefix[i] == u'\n')
            return false;
    }
    if (!runsToBlankLine(previous) && !cannotInterruptParagraph(block))
        return false;
    // A blank line already separates them (the last line holds the block's own markers). The
    // lines are looked at in place: this runs for every item of a tight list.
    const qsizetype lastBreak = prefix.lastIndexOf(u'\n');
    const QStringView lastLine = QStringView(prefix).mid(lastBreak + 1);
    const bool oneLine = lastBreak == firstBreak;
    for (qsizetype start = firstBreak + 1; start <= lastBreak;) {
        const qsizetype end = prefix.indexOf(u'\n', start);
        bool blank = true;
        for (qsizetype i = start; i < end; ++i) {
            const QChar c = prefix[i];
            blank = blank && (c == u' ' || c == u'\t' || c == u'\r' || c == u'>');
        }
        if (blank)
            return false;
        start = end + 1;
    }
    if (runsToBlankLine(previous))
        return true;
    // Indented code ends a table.
    if (isTable(previous) && block.kind().is(BlockKind::Case::codeBlock))
        return false;
    // A deeper quote starts a block of its own; an item read empty holds its marker as its body.
    if (block.quoteDepth() > previous.quoteDepth())
        return false;
    MarkerScan scan = scanContainerLine(lastLine);
    // An empty item whose line opens another item before it ("- -"): that outer item holds the
    // inner list, so it is not empty.
    const bool insideItemOfItsLine = scan.hasMarker && hasNoText(block);
    if (!scan.hasMarker && hasNoText(block))
        scan = scanContainerLine(block.spelling()->body);
    // Only paragraph text continues lazily across containers; a break or an empty item turns
    // a paragraph into a heading only inside the same ones.
    const bool sameContainers = previous.listPath().isEmpty()
        && previous.quoteDepth() == block.quoteDepth() && !isTable(previous);
    if (block.kind().is(BlockKind::Case::thematicBreak))
        return sameContainers;
    if (!scan.hasMarker && hasNoText(block) && block.kind().is(BlockKind::Case::paragraph))
        return sameContainers;
    // HTML is never a lazy line: where its line leaves the paragraph's containers, it starts a
    // block of its own.
    if (block.kind() == BlockKind::verbatim(VerbatimKind::html))
        return sameContainers && block.listPath().isEmpty();
    if (!scan.hasMarker)
        return true;
    // A list item ends a table.
    if (isTable(previous))
        return false;
    // An empty item cannot interrupt a paragraph: nested in the paragraph's own item, its marker
    // would underline the paragraph as a heading.
    if (hasNoText(block) && block.kind().is(BlockKind::Case::paragraph) && oneLine
        && !previous.listPath().isEmpty() && block.quoteDepth() == previous.quoteDepth()
        && block.listPath().size() > previous.listPath().size())
        return true;
    // The next item of a list continues it; a list's first item interrupts a paragraph only
    // when it has text and is a bullet or starts at 1.
    if (!previous.listPath().isEmpty() || !oneLine)
        return false;
    // A task item's box is text to the parser ("- [ ] " is not an empty item).
    if (hasNoText(block) && !block.checkbox() && !insideItemOfItsLine)
        return sameContainers;
    if (scan.last != u'.' && scan.last != u')')
        return false;
    const QStringView rest = lastLine.trimmed();
    return !(rest.startsWith(u"1.") || rest.startsWith(u"1)"));
}

QString separated(const QString &prefix, const Block &previous, const Block &block,
                  const QString &le)
{
    const qsizetype firstBreak = lineFeeds(prefix).indexOf(u'\n');
    const int depth = std::min(previous.quoteDepth(), block.quoteDepth());
    QString blank = QString(u">"_s).repeated(depth);
    return prefix.left(firstBreak + 1) + blank + le + prefix.mid(firstBreak + 1);
}

// Where the written text must be read again to tell whether an indented code block, written from
// its recorded source, stays a block of its own: after a list (whose item may take it in as more
// of its text) or after another indented code block (which would run on into it). In a note as
// read that never happens; once the blocks that kept them apart are deleted it does. Returns the
// offset in the written text from which to read, or none when the block cannot be taken in.
std::optional<qsizetype> joinCheckStart(const NoteDocument &document, qsizetype index,
                                        qsizetype listStart, qsizetype previousStart)
{
    const Block &block = document.blocks[index];
    const Block &previous = document.blocks[index - 1];
    if (!readAsIndentedCode(block) || !block.listPath().isEmpty()
        || previous.quoteDepth() != block.quoteDepth())
        return std::nullopt;
    if (!previous.listPath().isEmpty())
        return listStart;
    if (previous.isAsRead() && readAsIndentedCode(previous))
        return previousStart;
    return std::nullopt;
}

bool readsAsItsOwnBlock(const QString &written, const Block &block)
{
    const NoteDocument probe = MarkdownReader::read(written);
    const Block &last = probe.blocks.last();
    return last.kind().is(BlockKind::Case::codeBlock) && last.listPath().isEmpty()
        && last.quoteDepth() == block.quoteDepth() && last.content() == block.content();
}

bool isDefinitions(const Block &block)
{
    return block.kind() == BlockKind::verbatim(VerbatimKind::other) && block.spelling()
        && block.spelling()->body.startsWith(u'[');
}

// A block that, right after link definitions, reads as the text they open: a paragraph (also
// one kept verbatim) or a setext heading, outside lists.
bool isTextAfterDefinitions(const Block &block)
{
    if (!block.listPath().isEmpty())
        return false;
    if (block.kind().is(BlockKind::Case::paragraph)
        || block.kind() == BlockKind::verbatim(VerbatimKind::unsupportedInline))
        return true;
    return block.kind().is(BlockKind::Case::heading) && block.spelling()
        && lineFeeds(block.spelling()->suffix).contains(u'\n');
}

// Whether a recorded prefix holds a line with nothing but white space and quote signs after its
// first line break.
bool hasBlankLine(const QString &recorded)
{
    const QString text = lineFeeds(recorded);
    const QStringView prefix(text);
    const qsizetype firstBreak = prefix.indexOf(u'\n');
    if (firstBreak < 0)
        return false;
    const QList<QStringView> lines = prefix.mid(firstBreak + 1).split(u'\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        bool blank = true;
        for (QChar c : lines[i])
            blank = blank && (c == u' ' || c == u'\t' || c == u'\r' || c == u'>');
        if (blank)
            return true;
    }
    return false;
}

// An empty block quote line ends a list or an indented code block without adding a block of its
// own, so the code after it keeps its recorded bytes and stays a block by itself.
QString separatedByEmptyQuote(const QString &prefix, int quoteDepth, const QString &le)
{
    const qsizetype firstBreak = lineFeeds(prefix).indexOf(u'\n');
    if (firstBreak < 0)
        return prefix;
    return prefix.left(firstBreak + 1) + QString(u">"_s).repeated(quoteDepth + 1) + le
        + prefix.mid(firstBreak + 1);
}

} // namespace Quillora::MarkdownWriter::Separation

namespace Quillora::MarkdownWriter {

qsizetype longestClosingFenceRun(const QString &code, QChar fence)
{
    qsizetype longest = 0;
    for (QStringView line : QStringView(code).split(QChar(lineSeparator))) {
        qsizetype i = 0;
        while (i < line.size() && line[i] == u' ')
            ++i;
        qsizetype n = 0;
        while (i + n < line.size() && line[i + n] == fence)
            ++n;
        if (n == 0)
            continue;
        qsizetype j = i + n;
        while (j < line.size() && line[j] == u' ')
            ++j;
        if (j == line.size())
            longest = std::max(longest, n);
    }
    return longest;
}

} // namespace Quillora::MarkdownWriter
