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
        case NodeType::htmlInline:
            out.add(node.literalBytes(), style, link);
            break;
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
        case NodeType::softBreak:
            out.add(" ", style, link);
            break;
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

// --- Byte helpers ------------------------------------------------------------------------------

// Offset just past the line break that ends at `lf` (an LF at index lf).
} // namespace

using namespace Source;

NoteDocument read(const QString &text)
{
    NoteDocument document;
    document.lineEnding = detectedLineEnding(text);

    // A lone surrogate has no UTF-8 form; it reads as U+FFFD like any other broken sequence.
    QByteArray raw = !hasSurrogates(text) || QStringView(text).isValidUtf16()
        ? text.toUtf8()
        : Text::fromScalars(Text::scalars(text)).toUtf8();
    qsizetype start = 0;
    if (raw.startsWith("\xEF\xBB\xBF")) {
        start = 3;
        document.prologue = QString(QChar(0xFEFF));
    }
    if (const qsizetype length = frontMatterLength(raw, start)) {
        const QString frontMatter = decode(raw, start, start + length);
        document.blocks.append(Block(BlockKind::verbatim(VerbatimKind::frontMatter),
                                     { InlineRun(joinedLines(frontMatter)) }, {}, 0, std::nullopt,
                                     SourceSpelling { {}, frontMatter, {} }, false, true));
        start += length;
    }

    // QString::toUtf8 already replaced unpaired surrogates, so the body is valid UTF-8.
    const QByteArray original = raw.mid(start);
    raw.clear();
    // The parser ends a line at a lone CR (old Mac line ends) as at an LF. Everything below finds
    // lines by their LF, so it works on a copy where each lone CR is an LF: one byte for one, so
    // every offset is the same in both. What the blocks record is cut from the original bytes.
    const QByteArray body = withLoneCarriageReturnsAsLineFeeds(original);
    const auto originalOf = [&](QByteArrayView view) {
        return QByteArrayView(original.constData() + (view.data() - body.constData()), view.size());
    };
    const qsizetype total = body.size();

    std::vector<qsizetype> lineStarts;
    lineStarts.reserve(std::size_t(total / 32 + 2));
    lineStarts.push_back(0);
    for (qsizetype lf = body.indexOf('\n'); lf >= 0; lf = body.indexOf('\n', lf + 1))
        lineStarts.push_back(lf + 1);
    auto offsetOf = [&](int line, int column) -> qsizetype {
        if (line < 1 || std::size_t(line) > lineStarts.size())
            return total;
        return std::min(total, lineStarts[std::size_t(line - 1)] + std::max(column, 0));
    };

    Collector collector;
    collector.leaves.reserve(std::size_t(total / 64 + 16));
    {
        const Markdown::Tree tree(body);
        collector.collect(tree.root(), {}, 0, std::nullopt);
    }

    // cmark-gfm reports the end of a setext heading at the end of whatever paragraph follows its
    // underline (or of the link definitions there); the heading really ends with its underline.
    // It also ends an ATX heading before its closing hashes; an ATX heading is one whole line.
    auto setextEnd = [&](const Leaf &leaf, qsizetype from, qsizetype to) {
        if (!leaf.isHeadingNode || from >= total)
            return to;
        if (opensAtxHeading(body, from)) {
            const qsizetype lineEnd = body.indexOf('\n', from);
            return std::max(to, lineEnd < 0 ? total : lineEnd);
        }
        if (leaf.range.endLine <= leaf.range.startLine)
            return to;
        for (int line = leaf.range.startLine + 1; line <= leaf.range.endLine; ++line) {
            const qsizetype lineStart = offsetOf(line, 0);
            if (lineStart >= total)
                break;
            qsizetype lineEnd = body.indexOf('\n', lineStart);
            if (lineEnd < 0)
                lineEnd = total;
            qsizetype i = lineStart;
            while (i < lineEnd && (body[i] == ' ' || body[i] == '>' || body[i] == '\t'))
                ++i;
            if (i == lineEnd || (body[i] != '=' && body[i] != '-'))
                continue;
            const char mark = body[i];
            while (i < lineEnd && body[i] == mark)
                ++i;
            while (i < lineEnd && isTrailingTrim(body[i]))
                ++i;
            if (i == lineEnd)
                return std::min(to, lineEnd);
        }
        return to;
    };

    document.blocks.reserve(document.blocks.size() + qsizetype(collector.leaves.size()));
    qsizetype cursor = 0;
    ListPath gapPath;
    int gapDepth = 0;
    // Whole lines of content between blocks become verbatim blocks of their own, so that nothing
    // rides in the next block's prefix (or the epilogue) and goes with it when that is edited.
    // `end` is where the next block starts (its unfinished line holds that block's container
    // syntax), or the end of the text.
    auto takeGap = [&](qsizetype end) {
        const bool atEnd = end == total;
        qsizetype line = 0;
        if (cursor > 0) {
            const qsizetype firstBreak = body.indexOf('\n', cursor);
            if (firstBreak < 0 || firstBreak >= end)
                return;
            line = firstBreak + 1;
        }
        while (line < end) {
            qsizetype lineEnd = body.indexOf('\n', line);
            if (lineEnd < 0 || lineEnd > end)
                lineEnd = end;
            if (!holdsContent(body, line, lineEnd) || (lineEnd == end && !atEnd)) {
                // The last, unfinished line holds the next block's own container syntax.
                line = lineEnd + 1;
                continue;
            }
            qsizetype groupEnd = lineEnd;
            while (groupEnd < end) {
                qsizetype next = body.indexOf('\n', groupEnd + 1);
                if (next < 0 || next > end)
                    next = end;
                if ((next == end && !atEnd) || !holdsContent(body, groupEnd + 1, next))
                    break;
                groupEnd = next;
            }
            qsizetype contentStart = line;
            while (contentStart < groupEnd
                   && (body[contentStart] == ' ' || body[contentStart] == '\t'
                       || body[contentStart] == '>'))
                ++contentStart;
            qsizetype contentEnd = groupEnd;
            while (contentEnd > contentStart && isTrailingTrim(body[contentEnd - 1]))
                --contentEnd;
            const QString source = decode(original, contentStart, contentEnd);
            document.blocks.append(
                Block(BlockKind::verbatim(source.startsWith(u'<') ? VerbatimKind::html
                                                                  : VerbatimKind::other),
                      { InlineRun(joinedLines(source)) }, gapPath, gapDepth, std::nullopt,
                      SourceSpelling { decode(original, cursor, contentStart), source, {} }));
            cursor = contentEnd;
            line = groupEnd + 1;
        }
    };
    // The parser keeps link reference definitions that open a paragraph (or a setext heading's
    // text) inside its range, and places its inlines as if the text began on its first line: the
    // leading lines that read as nothing by themselves hold the definitions. Only
    // blocks outside containers are looked at, whose lines read the same alone.
    auto definitionsEnd = [&](const Leaf &leaf, qsizetype from,
                              qsizetype to) -> std::optional<Markdown::SourceRange> {
        if (!leaf.isTextNode || leaf.quoteDepth > 0 || !leaf.listPath.isEmpty() || from >= to
            || body[from] != '[')
            return std::nullopt;
        qsizetype textEnd = to;
        if (leaf.isHeadingNode) {
            // The lines above the underline.
            textEnd = from + lastLineBreakStart(QByteArrayView(body).sliced(from, to - from));
            if (textEnd <= from)
                return std::nullopt;
        }
        std::vector<qsizetype> lineStartsWithin;
        for (qsizetype lf = body.indexOf('\n', from); lf >= 0 && lf + 1 < textEnd;
             lf = body.indexOf('\n', lf + 1))
            lineStartsWithin.push_back(lf + 1);
        // Definitions stand first, so the run grows line by line until the text shows; a
        // paragraph that opens with a bracket but no definition costs one short read.
        std::size_t definitionLines = 0;
        for (std::size_t k = 1; k <= lineStartsWithin.size(); ++k) {
            if (Markdown::Tree(body.mid(from, lineStartsWithin[k - 1] - from)).root().hasChildren())
                break;
            definitionLines = k;
        }
        if (definitionLines > 0) {
            const qsizetype textStart = lineStartsWithin[definitionLines - 1];
            qsizetype column = 0;
            while (textStart + column < total && isHorizontalSpace(body[textStart + column]))
                ++column;
            return Markdown::SourceRange { leaf.range.startLine + int(definitionLines),
                                           int(column) + 1, 0, 0 };
        }
        return std::nullopt;
    };
    auto startOf = [&](const Leaf &leaf) {
        const Markdown::SourceRange &start = leaf.textStart ? *leaf.textStart : leaf.range;
        return offsetOf(start.startLine, start.startColumn - 1);
    };
    ShortTexts shortTexts;
    for (std::size_t k = 0; k < collector.leaves.size(); ++k) {
        Leaf &leaf = collector.leaves[k];
        qsizetype from = offsetOf(leaf.range.startLine, leaf.range.startColumn - 1);
        qsizetype to = setextEnd(leaf, from, offsetOf(leaf.range.endLine, leaf.range.endColumn));
        // A block never reaches into the next one: the parser can report a fenced code block
        // closed by the end of its quote or list item as ending on the line after it. Whatever
        // stands before the next block on its line is that block's container syntax.
        if (k + 1 < collector.leaves.size()) {
            const Leaf &following = collector.leaves[k + 1];
            const qsizetype next
                = offsetOf(following.range.startLine, following.range.startColumn - 1);
            if (next > from && next < to) {
                const qsizetype nextLine = offsetOf(following.range.startLine, 0);
                to = nextLine > from ? nextLine : next;
            }
        }
        // The parser can end an HTML block a line early (its closing tag left out); the block
        // runs on to the next blank line or the next block.
        if (leaf.kind == Leaf::Kind::verbatim && leaf.verbatimKind == VerbatimKind::html) {
            const qsizetype limit = k + 1 < collector.leaves.size()
                ? offsetOf(collector.leaves[k + 1].range.startLine,
                           collector.leaves[k + 1].range.startColumn - 1)
                : total;
            qsizetype lineEnd = body.indexOf('\n', std::min(to, total));
            while (lineEnd >= 0 && lineEnd + 1 < limit) {
                qsizetype next = body.indexOf('\n', lineEnd + 1);
                const qsizetype nextEnd = next < 0 ? total : next;
                if (nextEnd > limit || !holdsContent(body, lineEnd + 1, nextEnd))
                    break;
                to = nextEnd;
                lineEnd = next;
            }
        }
        if (!leaf.textStart)
            leaf.textStart = definitionsEnd(leaf, from, to);
        if (leaf.textStart) {
            // The definitions in front of the paragraph's text are a block of their own.
            const qsizetype textFrom = startOf(leaf);
            if (textFrom > from && textFrom <= to) {
                takeGap(std::max(cursor, from));
                qsizetype defsEnd = std::max(from, textFrom);
                while (defsEnd > from && isTrailingTrim(body[defsEnd - 1]))
                    --defsEnd;
                const qsizetype defsStart = snapped(body, std::max(cursor, from));
                if (defsStart < defsEnd) {
                    const QString source = decode(original, defsStart, defsEnd);
                    document.blocks.append(
                        Block(BlockKind::verbatim(VerbatimKind::other),
                              { InlineRun(joinedLines(source)) }, leaf.listPath, leaf.quoteDepth,
                              std::nullopt,
                              SourceSpelling { decode(original, cursor, defsStart), source, {} }));
                    cursor = defsEnd;
                }
                from = textFrom;
            }
        }
        const qsizetype startCut = snapped(body, std::max(cursor, std::min(from, to)));
        const qsizetype rangeEnd = std::min(total, std::max({ cursor, from, to, qsizetype(0) }));
        qsizetype endCut = rangeEnd;
        while (endCut > startCut && isTrailingTrim(body[endCut - 1]))
            --endCut;
        // Spaces at the end of a code line are code; they stay with the block.
        // So is the space after the box of a task item without text ("- [ ] "): without it the
        // item reads as the text "[ ]".
        if (leaf.kind == Leaf::Kind::code
            || (leaf.isDeliberatelyEmpty && endCut > startCut && body[endCut - 1] == ']')) {
            while (endCut < total && (body[endCut] == ' ' || body[endCut] == '\t'))
                ++endCut;
        }
        endCut = snapped(body, std::max(endCut, startCut));
        if (!(startCut < endCut || leaf.kind == Leaf::Kind::thematicBreak
              || leaf.isDeliberatelyEmpty))
            continue;
        takeGap(startCut);
        gapPath = leaf.listPath;
        gapDepth = leaf.quoteDepth;
        const QByteArrayView slice = QByteArrayView(body).sliced(startCut, endCut - startCut);
        // The recorded prefix runs from the cursor through the block's opening syntax, which
        // starts the slice: one contiguous stretch of the bytes.
        auto prefixThrough = [&](QByteArrayView opening) {
            return shortTexts(
                QByteArrayView(original).sliced(cursor, startCut - cursor + opening.size()));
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

        switch (leaf.kind) {
        case Leaf::Kind::paragraph: {
            SourceSpelling spelling { prefixThrough({}), sharedBody(originalOf(slice)), {} };
            document.blocks.append(Block(BlockKind::paragraph(), std::move(leaf.content),
                                         std::move(leaf.listPath), leaf.quoteDepth, leaf.checkbox,
                                         std::move(spelling)));
            break;
        }
        case Leaf::Kind::thematicBreak:
            document.blocks.append(
                Block(BlockKind::thematicBreak(), {}, std::move(leaf.listPath), leaf.quoteDepth,
                      std::nullopt,
                      SourceSpelling { prefixThrough({}), shortTexts(originalOf(slice)), {} }));
            break;
        case Leaf::Kind::verbatim: {
            const QString source = Markdown::decodeUtf8(originalOf(slice));
            document.blocks.append(Block(BlockKind::verbatim(leaf.verbatimKind),
                                         { InlineRun(joinedLines(source)) },
                                         std::move(leaf.listPath), leaf.quoteDepth, std::nullopt,
                                         SourceSpelling { prefixThrough({}), source, {} }));
            break;
        }
        case Leaf::Kind::heading: {
            const Cut cut = headingCut(slice);
            SourceSpelling spelling { prefixThrough(cut.opening), sharedBody(originalOf(cut.body)),
                                      shortTexts(originalOf(cut.closing)) };
            document.blocks.append(Block(BlockKind::heading(leaf.headingLevel),
                                         std::move(leaf.content), std::move(leaf.listPath),
                                         leaf.quoteDepth, std::nullopt, std::move(spelling)));
            break;
        }
        case Leaf::Kind::code: {
            const Cut cut = codeCut(slice, leaf.quoteDepth, leaf.fenced);
            document.blocks.append(
                Block(BlockKind::codeBlock(std::move(leaf.language)), std::move(leaf.content),
                      std::move(leaf.listPath), leaf.quoteDepth, std::nullopt,
                      SourceSpelling { prefixThrough(cut.opening),
                                       Markdown::decodeUtf8(originalOf(cut.body)),
                                       shortTexts(originalOf(cut.closing)) },
                      false, !cut.opening.isEmpty()));
            break;
        }
        }
        cursor = endCut;
    }

    takeGap(total);
    document.epilogue = decode(original, cursor, total);
    if (document.blocks.isEmpty()) {
        document.blocks.append(Block());
        document.epilogue = Markdown::decodeUtf8(original);
    }
    for (qsizetype i = 1; i < document.blocks.size(); ++i)
        document.blocks[i].setReadAfter(document.blocks[i - 1].id());
    return document;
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
