#include "Editor/MarkdownReader.h"

#include "Base/Text.h"
#include "Editor/MarkdownReaderSource.h"
#include "Editor/MarkdownTree.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace Quillora::MarkdownReader {

namespace {

using namespace Source;
using Markdown::Node;
using Markdown::NodeType;

struct Leaf {
    enum class Kind { heading, code, verbatim, paragraph, thematicBreak };
    Kind kind = Kind::paragraph;
    int headingLevel = 0;
    std::optional<QString> language;
    bool fenced = false; // a code block with an opening fence line
    VerbatimKind verbatimKind = VerbatimKind::other;
    Markdown::SourceRange range;
    InlineRuns content;
    ListPath listPath;
    int quoteDepth = 0;
    std::optional<bool> checkbox;
    bool isDeliberatelyEmpty = false;
    // Made from a heading node, even when its inlines could only be kept verbatim: cmark-gfm's
    // end position of a setext heading needs the same correction either way.
    bool isHeadingNode = false;
    // Made from a paragraph or heading node: its text may follow link reference definitions.
    bool isTextNode = false;
    // Where a paragraph's text really begins when link reference definitions stand in front of
    // it: the parser keeps the definitions inside the paragraph's range.
    std::optional<Markdown::SourceRange> textStart;
};

QString joinedLines(QString text)
{
    // Text without a line break keeps sharing its string. A lone CR ends a line too.
    if (text.contains(u'\r')) {
        text.replace(u"\r\n"_s, QString(QChar(lineSeparator)));
        text.replace(QLatin1Char('\r'), QChar(lineSeparator));
    }
    text.replace(QLatin1Char('\n'), QChar(lineSeparator));
    return text;
}

// --- Inline mapping ----------------------------------------------------------------------------

// Deeper nesting than this is not modelled (the paragraph is kept verbatim, a container's deeper
// blocks travel in the neighbouring blocks' sources), so hostile input cannot exhaust the stack.
constexpr int maximumDepth = 256;

// Gathers the runs of one paragraph or heading as they are mapped: neighbours of equal formatting
// are joined as UTF-8 and decoded once, so a run split by the parser into many text nodes costs
// one string, and the runs come out normalised.
class RunBuilder {
public:
    void add(QByteArrayView utf8, InlineStyle style, const std::optional<QString> &link)
    {
        if (utf8.isEmpty())
            return;
        if (!m_pending.empty() && !(style == m_style && link == m_link))
            flush();
        if (m_pending.empty()) {
            m_style = style;
            m_link = link;
        }
        m_pending.append(utf8.data(), std::size_t(utf8.size()));
        m_added += utf8.size();
    }

    // Bytes added so far, to tell whether a construct contributed any text.
    qsizetype added() const { return m_added; }

    // The runs gathered, in a list of their exact size; the builder is then empty again.
    InlineRuns take()
    {
        flush();
        InlineRuns runs;
        runs.reserve(qsizetype(m_runs.size()));
        for (InlineRun &run : m_runs)
            runs.append(std::move(run));
        m_runs.clear();
        m_added = 0;
        return runs;
    }

    void reset()
    {
        m_runs.clear();
        m_pending.clear();
        m_added = 0;
    }

private:
    void flush()
    {
        if (m_pending.empty())
            return;
        m_runs.emplace_back(Markdown::decodeUtf8(QByteArrayView(m_pending)), m_style, m_link);
        m_pending.clear();
    }

    // Reused from one paragraph to the next, so that growing it costs nothing after the first.
    std::vector<InlineRun> m_runs;
    std::string m_pending;
    InlineStyle m_style;
    std::optional<QString> m_link;
    qsizetype m_added = 0;
};

// U+2028 in UTF-8.
constexpr QByteArrayView lineSeparatorUtf8("\xE2\x80\xA8");

bool mapInlines(const Node &parent, InlineStyle style, const std::optional<QString> &link,
                RunBuilder &out, int depth)
{
    if (depth >= maximumDepth)
        return false;
    for (const Node node : parent.children()) {
        switch (node.type()) {
        case NodeType::text:
            out.add(node.literalBytes(), style, link);
            break;
        case NodeType::htmlInline: {
            // A tag may run over lines; its line breaks are the block's own.
            QByteArrayView raw = node.literalBytes();
            if (!raw.contains('\n') && !raw.contains('\r')) {
                out.add(raw, style, link);
                break;
            }
            QByteArray html = raw.toByteArray();
            html.replace("\r\n", lineSeparatorUtf8.toByteArray());
            html.replace('\r', lineSeparatorUtf8.toByteArray());
            html.replace('\n', lineSeparatorUtf8.toByteArray());
            out.add(html, style, link);
            break;
        }
        case NodeType::code:
            out.add(node.literalBytes(), style.united(InlineStyle::code), link);
            break;
        case NodeType::strong:
            if (!mapInlines(node, style.united(InlineStyle::bold), link, out, depth + 1))
                return false;
            break;
        case NodeType::emphasis:
            if (!mapInlines(node, style.united(InlineStyle::italic), link, out, depth + 1))
                return false;
            break;
        case NodeType::strikethrough:
            if (!mapInlines(node, style.united(InlineStyle::strikethrough), link, out, depth + 1))
                return false;
            break;
        case NodeType::link: {
            const std::optional<QString> url = node.url();
            if (link || !url || node.title())
                return false;
            // A link without text has no run to carry its destination.
            const qsizetype before = out.added();
            if (!mapInlines(node, style, url, out, depth + 1))
                return false;
            if (out.added() == before)
                return false;
            break;
        }
        // A line break inside a paragraph stays one on the page, whether the file ends the line
        // with a backslash, two spaces or nothing at all: the writer keeps how it was spelled.
        case NodeType::softBreak:
        case NodeType::lineBreak:
            out.add(lineSeparatorUtf8, style, link);
            break;
        default:
            return false;
        }
    }
    return true;
}

std::optional<InlineRuns> inlineRuns(const Node &node, RunBuilder &builder)
{
    builder.reset();
    if (!mapInlines(node, InlineStyle::none, std::nullopt, builder, 0))
        return std::nullopt;
    return builder.take();
}

// --- Collecting leaves -------------------------------------------------------------------------

struct Collector {
    std::vector<Leaf> leaves;
    RunBuilder runs;

    void collect(const Node &container, const ListPath &path, int depth,
                 std::optional<bool> pending, int nesting = 0)
    {
        if (nesting >= maximumDepth)
            return;
        for (const Node child : container.children()) {
            const NodeType type = child.type();
            switch (type) {
            case NodeType::blockQuote:
                collect(child, path, depth + 1, std::nullopt, nesting + 1);
                break;
            case NodeType::list: {
                const bool ordered = child.ordered();
                const std::int64_t start = child.listStart();
                std::int64_t i = 0;
                // Every item of a bulleted list has the same path: one shared list serves them all.
                ListPath bulletPath;
                if (!ordered) {
                    bulletPath.reserve(path.size() + 1);
                    bulletPath.append(path);
                    bulletPath.append(ListLevel(ListKind::bulleted, 1));
                }
                for (const Node item : child.children()) {
                    ListPath itemPath = bulletPath;
                    if (ordered) {
                        itemPath.reserve(path.size() + 1);
                        itemPath.append(path);
                        itemPath.append(ListLevel(ListKind::ordered, start + i));
                    }
                    ++i;
                    std::optional<bool> checkbox;
                    const Markdown::TaskState task = item.task();
                    if (task == Markdown::TaskState::checked)
                        checkbox = true;
                    else if (task == Markdown::TaskState::unchecked)
                        checkbox = false;
                    if (!item.hasChildren()) {
                        const auto itemRange = item.range();
                        if (!itemRange)
                            continue;
                        Leaf leaf;
                        leaf.range = *itemRange;
                        leaf.listPath = itemPath;
                        leaf.quoteDepth = depth;
                        leaf.checkbox = checkbox;
                        leaf.isDeliberatelyEmpty = true;
                        leaves.push_back(std::move(leaf));
                    } else {
                        collect(item, itemPath, depth, checkbox, nesting + 2);
                    }
                }
                break;
            }
            case NodeType::item:
                collect(child, path, depth, pending, nesting + 1);
                break;
            default: {
                const auto childRange = child.range();
                if (!childRange)
                    break;
                Leaf leaf;
                leaf.range = *childRange;
                leaf.listPath = path;
                leaf.quoteDepth = depth;
                switch (type) {
                case NodeType::paragraph:
                case NodeType::heading:
                    if (auto content = inlineRuns(child, runs)) {
                        leaf.kind = type == NodeType::heading ? Leaf::Kind::heading
                                                              : Leaf::Kind::paragraph;
                        leaf.headingLevel = type == NodeType::heading ? child.headingLevel() : 0;
                        leaf.content = std::move(*content);
                    } else {
                        leaf.kind = Leaf::Kind::verbatim;
                        leaf.verbatimKind = VerbatimKind::unsupportedInline;
                    }
                    leaf.checkbox = pending;
                    leaf.isHeadingNode = type == NodeType::heading;
                    leaf.isTextNode = true;
                    if (type == NodeType::paragraph && child.hasChildren()) {
                        const auto first = child.firstChild().range();
                        if (first && first->startLine > childRange->startLine)
                            leaf.textStart = first;
                    }
                    break;
                case NodeType::codeBlock: {
                    leaf.kind = Leaf::Kind::code;
                    leaf.language = child.info();
                    leaf.fenced = child.fenced();
                    QByteArrayView code = child.literalBytes();
                    if (code.endsWith('\n'))
                        code.chop(1);
                    leaf.content = { InlineRun(joinedLines(Markdown::decodeUtf8(code))) };
                    leaf.checkbox = pending;
                    break;
                }
                case NodeType::thematicBreak:
                    leaf.kind = Leaf::Kind::thematicBreak;
                    break;
                case NodeType::table:
                    leaf.kind = Leaf::Kind::verbatim;
                    leaf.verbatimKind = VerbatimKind::table;
                    break;
                case NodeType::htmlBlock:
                    leaf.kind = Leaf::Kind::verbatim;
                    leaf.verbatimKind = VerbatimKind::html;
                    break;
                default:
                    leaf.kind = Leaf::Kind::verbatim;
                    leaf.verbatimKind = VerbatimKind::other;
                    break;
                }
                leaves.push_back(std::move(leaf));
                pending.reset();
                break;
            }
            }
        }
    }
};

// --- Cutting the blocks out of the bytes -------------------------------------------------------

// One reading of a note: the bytes, where their lines start, the leaves the parser gave and the
// blocks cut so far. Each step of reading is one method; `document()` runs them in order.
class Reading {
public:
    explicit Reading(const QString &text);

    NoteDocument document() &&;

private:
    // The byte-order mark and the front matter: the prologue and the first block.
    void takeOpening(QByteArray raw);
    void indexLines();
    void collectLeaves();
    // Where the leaf's bytes begin and end, as the parser's positions say after their mending.
    std::pair<qsizetype, qsizetype> extentOf(std::size_t k);
    qsizetype setextEnd(const Leaf &leaf, qsizetype from, qsizetype to) const;
    qsizetype htmlEnd(std::size_t k, qsizetype to) const;
    std::optional<Markdown::SourceRange> definitionsEnd(const Leaf &leaf, qsizetype from,
                                                        qsizetype to) const;
    // Link reference definitions standing in front of a paragraph's text become a block of their
    // own; gives where the text begins.
    qsizetype takeDefinitions(const Leaf &leaf, qsizetype from, qsizetype to);
    // Whole lines of content between blocks become verbatim blocks of their own.
    void takeGap(qsizetype end);
    void cutLeaf(std::size_t k);
    void appendBlock(Leaf &leaf, qsizetype startCut, qsizetype endCut);
    void finish();

    qsizetype offsetOf(int line, int column) const
    {
        if (line < 1 || std::size_t(line) > m_lineStarts.size())
            return m_total;
        return std::min(m_total, m_lineStarts[std::size_t(line - 1)] + std::max(column, 0));
    }
    qsizetype startOf(const Leaf &leaf) const
    {
        const Markdown::SourceRange &start = leaf.textStart ? *leaf.textStart : leaf.range;
        return offsetOf(start.startLine, start.startColumn - 1);
    }
    // The same bytes in the original text (where a lone CR is still a CR).
    QByteArrayView originalOf(QByteArrayView view) const
    {
        if (view.isEmpty())
            return {};
        return QByteArrayView(m_original.constData() + (view.data() - m_body.constData()),
                              view.size());
    }

    NoteDocument m_document;
    // QString::toUtf8 already replaced unpaired surrogates, so the body is valid UTF-8.
    QByteArray m_original;
    // The parser ends a line at a lone CR (old Mac line ends) as at an LF. Everything here finds
    // lines by their LF, so it works on a copy where each lone CR is an LF: one byte for one, so
    // every offset is the same in both. What the blocks record is cut from the original bytes.
    QByteArray m_body;
    qsizetype m_total = 0;
    std::vector<qsizetype> m_lineStarts;
    Collector m_collector;
    qsizetype m_cursor = 0;
    ListPath m_gapPath;
    int m_gapDepth = 0;
    ShortTexts m_shortTexts;
};

Reading::Reading(const QString &text)
{
    m_document.lineEnding = detectedLineEnding(text);
    // A lone surrogate has no UTF-8 form; it reads as U+FFFD like any other broken sequence.
    takeOpening(!hasSurrogates(text) || QStringView(text).isValidUtf16()
                    ? text.toUtf8()
                    : Text::fromScalars(Text::scalars(text)).toUtf8());
    m_body = withLoneCarriageReturnsAsLineFeeds(m_original);
    m_total = m_body.size();
    indexLines();
    collectLeaves();
}

void Reading::takeOpening(QByteArray raw)
{
    qsizetype start = 0;
    if (raw.startsWith("\xEF\xBB\xBF")) {
        start = 3;
        m_document.prologue = QString(QChar(0xFEFF));
    }
    if (const qsizetype length = frontMatterLength(raw, start)) {
        const QString frontMatter = decode(raw, start, start + length);
        m_document.blocks.append(Block(BlockKind::verbatim(VerbatimKind::frontMatter),
                                       { InlineRun(joinedLines(frontMatter)) }, {}, 0, std::nullopt,
                                       SourceSpelling { {}, frontMatter, {} }, false, true));
        start += length;
    }
    m_original = raw.mid(start);
}

void Reading::indexLines()
{
    m_lineStarts.reserve(std::size_t(m_total / 32 + 2));
    m_lineStarts.push_back(0);
    for (qsizetype lf = m_body.indexOf('\n'); lf >= 0; lf = m_body.indexOf('\n', lf + 1))
        m_lineStarts.push_back(lf + 1);
}

void Reading::collectLeaves()
{
    m_collector.leaves.reserve(std::size_t(m_total / 64 + 16));
    const Markdown::Tree tree(m_body);
    m_collector.collect(tree.root(), {}, 0, std::nullopt);
}

// cmark-gfm reports the end of a setext heading at the end of whatever paragraph follows its
// underline (or of the link definitions there); the heading really ends with its underline.
// It also ends an ATX heading before its closing hashes; an ATX heading is one whole line.
qsizetype Reading::setextEnd(const Leaf &leaf, qsizetype from, qsizetype to) const
{
    if (!leaf.isHeadingNode || from >= m_total)
        return to;
    if (opensAtxHeading(m_body, from)) {
        const qsizetype lineEnd = m_body.indexOf('\n', from);
        return std::max(to, lineEnd < 0 ? m_total : lineEnd);
    }
    if (leaf.range.endLine <= leaf.range.startLine)
        return to;
    for (int line = leaf.range.startLine + 1; line <= leaf.range.endLine; ++line) {
        const qsizetype lineStart = offsetOf(line, 0);
        if (lineStart >= m_total)
            break;
        qsizetype lineEnd = m_body.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = m_total;
        qsizetype i = lineStart;
        while (i < lineEnd && (m_body[i] == ' ' || m_body[i] == '>' || m_body[i] == '\t'))
            ++i;
        if (i == lineEnd || (m_body[i] != '=' && m_body[i] != '-'))
            continue;
        const char mark = m_body[i];
        while (i < lineEnd && m_body[i] == mark)
            ++i;
        while (i < lineEnd && isTrailingTrim(m_body[i]))
            ++i;
        if (i == lineEnd)
            return std::min(to, lineEnd);
    }
    return to;
}

// The parser can end an HTML block a line early (its closing tag left out); the block runs on to
// the next blank line or the next block.
qsizetype Reading::htmlEnd(std::size_t k, qsizetype to) const
{
    const auto &leaves = m_collector.leaves;
    const qsizetype limit = k + 1 < leaves.size()
        ? offsetOf(leaves[k + 1].range.startLine, leaves[k + 1].range.startColumn - 1)
        : m_total;
    qsizetype lineEnd = m_body.indexOf('\n', std::min(to, m_total));
    while (lineEnd >= 0 && lineEnd + 1 < limit) {
        const qsizetype next = m_body.indexOf('\n', lineEnd + 1);
        const qsizetype nextEnd = next < 0 ? m_total : next;
        if (nextEnd > limit || !holdsContent(m_body, lineEnd + 1, nextEnd))
            break;
        to = nextEnd;
        lineEnd = next;
    }
    return to;
}

// `end` is where the next block starts (its unfinished line holds that block's container
// syntax), or the end of the text. Nothing then rides in the next block's prefix (or the
// epilogue) and goes with it when that is edited.
void Reading::takeGap(qsizetype end)
{
    const bool atEnd = end == m_total;
    qsizetype line = 0;
    if (m_cursor > 0) {
        const qsizetype firstBreak = m_body.indexOf('\n', m_cursor);
        if (firstBreak < 0 || firstBreak >= end)
            return;
        line = firstBreak + 1;
    }
    while (line < end) {
        qsizetype lineEnd = m_body.indexOf('\n', line);
        if (lineEnd < 0 || lineEnd > end)
            lineEnd = end;
        if (!holdsContent(m_body, line, lineEnd) || (lineEnd == end && !atEnd)) {
            // The last, unfinished line holds the next block's own container syntax.
            line = lineEnd + 1;
            continue;
        }
        qsizetype groupEnd = lineEnd;
        while (groupEnd < end) {
            qsizetype next = m_body.indexOf('\n', groupEnd + 1);
            if (next < 0 || next > end)
                next = end;
            if ((next == end && !atEnd) || !holdsContent(m_body, groupEnd + 1, next))
                break;
            groupEnd = next;
        }
        qsizetype contentStart = line;
        while (contentStart < groupEnd
               && (m_body[contentStart] == ' ' || m_body[contentStart] == '\t'
                   || m_body[contentStart] == '>'))
            ++contentStart;
        qsizetype contentEnd = groupEnd;
        while (contentEnd > contentStart && isTrailingTrim(m_body[contentEnd - 1]))
            --contentEnd;
        const QString source = decode(m_original, contentStart, contentEnd);
        m_document.blocks.append(Block(
            BlockKind::verbatim(source.startsWith(u'<') ? VerbatimKind::html : VerbatimKind::other),
            { InlineRun(joinedLines(source)) }, m_gapPath, m_gapDepth, std::nullopt,
            SourceSpelling { decode(m_original, m_cursor, contentStart), source, {} }));
        m_cursor = contentEnd;
        line = groupEnd + 1;
    }
}

// The parser keeps link reference definitions that open a paragraph (or a setext heading's text)
// inside its range, and places its inlines as if the text began on its first line: the leading
// lines that read as nothing by themselves hold the definitions. Only blocks outside containers
// are looked at, whose lines read the same alone.
std::optional<Markdown::SourceRange> Reading::definitionsEnd(const Leaf &leaf, qsizetype from,
                                                             qsizetype to) const
{
    if (!leaf.isTextNode || leaf.quoteDepth > 0 || !leaf.listPath.isEmpty() || from >= to
        || m_body[from] != '[')
        return std::nullopt;
    qsizetype textEnd = to;
    if (leaf.isHeadingNode) {
        // The lines above the underline.
        textEnd = from + lastLineBreakStart(QByteArrayView(m_body).sliced(from, to - from));
        if (textEnd <= from)
            return std::nullopt;
    }
    std::vector<qsizetype> lineStartsWithin;
    for (qsizetype lf = m_body.indexOf('\n', from); lf >= 0 && lf + 1 < textEnd;
         lf = m_body.indexOf('\n', lf + 1))
        lineStartsWithin.push_back(lf + 1);
    // Definitions stand first, so the run grows line by line until the text shows; a paragraph
    // that opens with a bracket but no definition costs one short read.
    std::size_t definitionLines = 0;
    for (std::size_t k = 1; k <= lineStartsWithin.size(); ++k) {
        if (Markdown::Tree(m_body.mid(from, lineStartsWithin[k - 1] - from)).root().hasChildren())
            break;
        definitionLines = k;
    }
    if (definitionLines == 0)
        return std::nullopt;
    const qsizetype textStart = lineStartsWithin[definitionLines - 1];
    qsizetype column = 0;
    while (textStart + column < m_total && isHorizontalSpace(m_body[textStart + column]))
        ++column;
    return Markdown::SourceRange { leaf.range.startLine + int(definitionLines), int(column) + 1, 0,
                                   0 };
}

qsizetype Reading::takeDefinitions(const Leaf &leaf, qsizetype from, qsizetype to)
{
    const qsizetype textFrom = startOf(leaf);
    if (textFrom <= from || textFrom > to)
        return from;
    takeGap(std::max(m_cursor, from));
    qsizetype defsEnd = std::max(from, textFrom);
    while (defsEnd > from && isTrailingTrim(m_body[defsEnd - 1]))
        --defsEnd;
    const qsizetype defsStart = snapped(m_body, std::max(m_cursor, from));
    if (defsStart < defsEnd) {
        const QString source = decode(m_original, defsStart, defsEnd);
        m_document.blocks.append(
            Block(BlockKind::verbatim(VerbatimKind::other), { InlineRun(joinedLines(source)) },
                  leaf.listPath, leaf.quoteDepth, std::nullopt,
                  SourceSpelling { decode(m_original, m_cursor, defsStart), source, {} }));
        m_cursor = defsEnd;
    }
    return textFrom;
}

std::pair<qsizetype, qsizetype> Reading::extentOf(std::size_t k)
{
    const auto &leaves = m_collector.leaves;
    const Leaf &leaf = leaves[k];
    const qsizetype from = offsetOf(leaf.range.startLine, leaf.range.startColumn - 1);
    qsizetype to = setextEnd(leaf, from, offsetOf(leaf.range.endLine, leaf.range.endColumn));
    // A block never reaches into the next one: the parser can report a fenced code block closed
    // by the end of its quote or list item as ending on the line after it. Whatever stands before
    // the next block on its line is that block's container syntax.
    if (k + 1 < leaves.size()) {
        const Leaf &following = leaves[k + 1];
        const qsizetype next = offsetOf(following.range.startLine, following.range.startColumn - 1);
        if (next > from && next < to) {
            const qsizetype nextLine = offsetOf(following.range.startLine, 0);
            to = nextLine > from ? nextLine : next;
        }
    }
    if (leaf.kind == Leaf::Kind::verbatim && leaf.verbatimKind == VerbatimKind::html)
        to = htmlEnd(k, to);
    return { from, to };
}

void Reading::cutLeaf(std::size_t k)
{
    Leaf &leaf = m_collector.leaves[k];
    auto [from, to] = extentOf(k);
    if (!leaf.textStart)
        leaf.textStart = definitionsEnd(leaf, from, to);
    if (leaf.textStart)
        from = takeDefinitions(leaf, from, to);
    const qsizetype startCut = snapped(m_body, std::max(m_cursor, std::min(from, to)));
    qsizetype endCut = std::min(m_total, std::max({ m_cursor, from, to, qsizetype(0) }));
    while (endCut > startCut && isTrailingTrim(m_body[endCut - 1]))
        --endCut;
    // Spaces at the end of a code line are code; they stay with the block. So is the space after
    // the box of a task item without text ("- [ ] "): without it the item reads as the text
    // "[ ]".
    if (leaf.kind == Leaf::Kind::code
        || (leaf.isDeliberatelyEmpty && endCut > startCut && m_body[endCut - 1] == ']')) {
        while (endCut < m_total && (m_body[endCut] == ' ' || m_body[endCut] == '\t'))
            ++endCut;
    }
    endCut = snapped(m_body, std::max(endCut, startCut));
    if (!(startCut < endCut || leaf.kind == Leaf::Kind::thematicBreak || leaf.isDeliberatelyEmpty))
        return;
    takeGap(startCut);
    m_gapPath = leaf.listPath;
    m_gapDepth = leaf.quoteDepth;
    appendBlock(leaf, startCut, endCut);
    m_cursor = endCut;
}

void Reading::appendBlock(Leaf &leaf, qsizetype startCut, qsizetype endCut)
{
    const QByteArrayView slice = QByteArrayView(m_body).sliced(startCut, endCut - startCut);
    // The recorded prefix runs from the cursor through the block's opening syntax, which starts
    // the slice: one contiguous stretch of the bytes.
    auto prefixThrough = [&](QByteArrayView opening) {
        return m_shortTexts(
            QByteArrayView(m_original).sliced(m_cursor, startCut - m_cursor + opening.size()));
    };
    // The text of a simple paragraph or heading is its source: the run and the recorded body
    // share one string.
    auto sharedBody = [&](QByteArrayView bytes) {
        if (leaf.content.size() == 1
            && QAnyStringView::equal(QStringView(leaf.content.first().text),
                                     QUtf8StringView(bytes.data(), bytes.size())))
            return leaf.content.first().text;
        return Markdown::decodeUtf8(bytes);
    };
    QList<Block> &blocks = m_document.blocks;
    switch (leaf.kind) {
    case Leaf::Kind::paragraph: {
        SourceSpelling spelling { prefixThrough({}), sharedBody(originalOf(slice)), {} };
        blocks.append(Block(BlockKind::paragraph(), std::move(leaf.content),
                            std::move(leaf.listPath), leaf.quoteDepth, leaf.checkbox,
                            std::move(spelling)));
        break;
    }
    case Leaf::Kind::thematicBreak:
        blocks.append(Block(
            BlockKind::thematicBreak(), {}, std::move(leaf.listPath), leaf.quoteDepth, std::nullopt,
            SourceSpelling { prefixThrough({}), m_shortTexts(originalOf(slice)), {} }));
        break;
    case Leaf::Kind::verbatim: {
        const QString source = Markdown::decodeUtf8(originalOf(slice));
        blocks.append(Block(BlockKind::verbatim(leaf.verbatimKind),
                            { InlineRun(joinedLines(source)) }, std::move(leaf.listPath),
                            leaf.quoteDepth, std::nullopt,
                            SourceSpelling { prefixThrough({}), source, {} }));
        break;
    }
    case Leaf::Kind::heading: {
        const Cut cut = headingCut(slice);
        SourceSpelling spelling { prefixThrough(cut.opening), sharedBody(originalOf(cut.body)),
                                  m_shortTexts(originalOf(cut.closing)) };
        blocks.append(Block(BlockKind::heading(leaf.headingLevel), std::move(leaf.content),
                            std::move(leaf.listPath), leaf.quoteDepth, std::nullopt,
                            std::move(spelling)));
        break;
    }
    case Leaf::Kind::code: {
        const Cut cut = codeCut(slice, leaf.quoteDepth, leaf.fenced);
        blocks.append(Block(BlockKind::codeBlock(std::move(leaf.language)), std::move(leaf.content),
                            std::move(leaf.listPath), leaf.quoteDepth, std::nullopt,
                            SourceSpelling { prefixThrough(cut.opening),
                                             Markdown::decodeUtf8(originalOf(cut.body)),
                                             m_shortTexts(originalOf(cut.closing)) },
                            false, !cut.opening.isEmpty()));
        break;
    }
    }
}

void Reading::finish()
{
    takeGap(m_total);
    m_document.epilogue = decode(m_original, m_cursor, m_total);
    if (m_document.blocks.isEmpty()) {
        m_document.blocks.append(Block());
        m_document.epilogue = Markdown::decodeUtf8(m_original);
    }
    for (qsizetype i = 1; i < m_document.blocks.size(); ++i)
        m_document.blocks[i].setReadAfter(m_document.blocks[i - 1].id());
}

NoteDocument Reading::document() &&
{
    m_document.blocks.reserve(m_document.blocks.size() + qsizetype(m_collector.leaves.size()));
    for (std::size_t k = 0; k < m_collector.leaves.size(); ++k)
        cutLeaf(k);
    finish();
    return std::move(m_document);
}

} // namespace

NoteDocument read(const QString &text)
{
    return Reading(text).document();
}

bool reparses(const QString &markdown, const Block &block, const InlineRuns &runs,
              const QString &definitions, qsizetype definitionBlocks)
{
    const NoteDocument document
        = read(definitions.isEmpty() ? markdown : markdown + u"\n\n"_s + definitions);
    if (document.blocks.size() != 1 + (definitions.isEmpty() ? 0 : definitionBlocks)
        || !document.prologue.isEmpty() || !Text::isBlank(document.epilogue))
        return false;
    for (qsizetype i = 1; i < document.blocks.size(); ++i) {
        if (!document.blocks[i].kind().is(BlockKind::Case::verbatim))
            return false;
    }
    const Block &read = document.blocks.first();
    return read.kind() == block.kind() && read.quoteDepth() == block.quoteDepth()
        && read.checkbox() == block.checkbox()
        && read.listPath().isEmpty() == block.listPath().isEmpty()
        && read.content() == Block::normalise(runs);
}

} // namespace Quillora::MarkdownReader
