// Writes a whole note: untouched blocks as the bytes they were read from, with what separates
// them checked against their new neighbours, and edited blocks through the block writer.

#include "Editor/MarkdownWriter.h"

#include "Editor/MarkdownWriterParts.h"
#include "Editor/ParagraphPieces.h"

#include <QtCore/QScopeGuard>

using namespace Qt::StringLiterals;

namespace Quillora::MarkdownWriter {

using namespace Syntax;

using namespace Separation;

namespace {

// What one writer of a note holds while it goes through the blocks in order.
class DocumentWriter {
public:
    DocumentWriter(const NoteDocument &document, QString le, std::optional<Definitions> definitions)
        : le(std::move(le))
        , definitions(std::move(definitions))
        , m_document(document)
    {
    }

    // Appends block i's bytes.
    void block(qsizetype i)
    {
        const NoteDocument &document = m_document;
        const Block &block = document.blocks[i];
        if (!block.listPath().isEmpty()
            && (i == 0 || document.blocks[i - 1].listPath().isEmpty()
                || document.blocks[i - 1].quoteDepth() != block.quoteDepth()))
            listStart = out.size();
        const qsizetype blockStart = out.size();
        const auto started = qScopeGuard([&] { previousStart = blockStart; });
        if (block.isAsRead()) {
            const SourceSpelling &spelling = *block.spelling();
            // Next to the block it was read after, which still stands as it was read (its text
            // may be edited, but not emptied or filled; its kind, list and quote are not), a
            // block's recorded prefix is exactly what separated the two: the reader made both
            // blocks of these very bytes.
            const auto standsAsItWas = [](const Block &previous) {
                return previous.isAsRead()
                    || (previous.standsAsRead()
                        && previous.content().isEmpty() == previous.asRead()->content.isEmpty());
            };
            const bool besideItsNeighbour = i > 0 && block.readAfter()
                && *block.readAfter() == document.blocks[i - 1].id()
                && standsAsItWas(document.blocks[i - 1]);
            if (i == 0 || besideItsNeighbour) {
                out += spelling.prefix;
                out += spelling.body;
                out += spelling.suffix;
                return;
            }
            QString prefix = spelling.prefix;
            // A block read at the very start of its note recorded no line break before it (a
            // pasted note, or the first block after front matter once something is put between):
            // here it needs one, and a blank line, to stay a block of its own.
            if (!out.isEmpty() && !lineFeeds(prefix).contains(u'\n')) {
                const bool onFreshLine = out.endsWith(u'\n') || out.endsWith(u'\r');
                // Front matter ends with its closing line and takes nothing after it in.
                const Block &previous = document.blocks[i - 1];
                const bool afterFrontMatter
                    = previous.kind() == BlockKind::verbatim(VerbatimKind::frontMatter);
                // A list item put after an item of a list at its depth joins that list as
                // it is: a blank line would make a tight list loose.
                const bool joinsList = !block.listPath().isEmpty() && !previous.listPath().isEmpty()
                    && previous.quoteDepth() == block.quoteDepth();
                if (joinsList)
                    prefix = (onFreshLine ? QString() : le) + prefix;
                else if (!(onFreshLine && afterFrontMatter))
                    prefix = (onFreshLine ? le : le + le) + prefix;
            }
            {
                const Block &previous = document.blocks[i - 1];
                // Spaces that ended the last line of a block deleted since would become code.
                if (previous.kind().is(BlockKind::Case::codeBlock)) {
                    qsizetype n = 0;
                    while (n < prefix.size() && (prefix[n] == u' ' || prefix[n] == u'\t'))
                        ++n;
                    if (n > 0)
                        prefix.remove(0, n);
                }
                if ((absorbsFollowingLines(previous) || isTable(previous)
                     || runsToBlankLine(previous))
                    && wouldContinueParagraph(previous, block, prefix))
                    prefix = separated(prefix, previous, block, le);
                // Two groups of link definitions, or two tables, read as one once the block
                // between them is gone; a blank line keeps them two.
                if (((isDefinitions(previous) && isDefinitions(block))
                     || (isTable(previous) && isTable(block)))
                    && !hasBlankLine(prefix))
                    prefix = separated(prefix, previous, block, le);
                // Definitions are read as the start of a paragraph: text after them stays text
                // after them, but a block that cannot interrupt a paragraph would become its text.
                else if (isDefinitions(previous) && !isTextAfterDefinitions(block)
                         && wouldContinueParagraph(previous, block, prefix))
                    prefix = separated(prefix, previous, block, le);
                if (const auto from = joinCheckStart(document, i, listStart, previousStart);
                    from
                    && !readsAsItsOwnBlock(
                        out.mid(*from) + prefix + spelling.body + spelling.suffix, block))
                    prefix = separatedByEmptyQuote(prefix, block.quoteDepth(), le);
            }
            out += prefix;
            out += spelling.body;
            out += spelling.suffix;
            return;
        }
        if (!definitions)
            definitions = Definitions::of(document);
        if (!definitions)
            definitions = Definitions::of(document);
        out += writtenBlock(document, i, *definitions, le);
    }

    // Appends what follows the last block.
    void finish()
    {
        // Spaces that ended the line of a last block deleted since would become code.
        QStringView epilogue(m_document.epilogue);
        if (!m_document.blocks.isEmpty()
            && m_document.blocks.last().kind().is(BlockKind::Case::codeBlock))
            while (epilogue.startsWith(u' ') || epilogue.startsWith(u'\t'))
                epilogue = epilogue.mid(1);
        out += epilogue;
    }

    QString out;
    // Where the current run of list blocks and the previous block begin in the written text.
    qsizetype listStart = 0;
    qsizetype previousStart = 0;
    const QString le;
    std::optional<Definitions> definitions;

private:
    const NoteDocument &m_document;
};

qsizetype spelledSize(const NoteDocument &document)
{
    qsizetype size = document.prologue.size() + document.epilogue.size();
    for (const Block &block : document.blocks) {
        if (const auto &spelling = block.spelling())
            size += spelling->prefix.size() + spelling->body.size() + spelling->suffix.size();
    }
    return size;
}

} // namespace

QString write(const NoteDocument &document)
{
    // A paragraph held in pieces is written as the one paragraph it is.
    if (ParagraphPieces::isPieced(document))
        return write(ParagraphPieces::joined(document));
    DocumentWriter writer(document, lineEndingOf(document), std::nullopt);
    const qsizetype size = spelledSize(document);
    writer.out.reserve(size + size / 16);
    writer.out += document.prologue;
    for (qsizetype i = 0; i < document.blocks.size(); ++i)
        writer.block(i);
    writer.finish();
    return writer.out;
}

namespace {

bool staysAlike(const Block &block)
{
    const auto &spelling = block.spelling();
    if (!spelling)
        return true;
    const bool definitions
        = block.kind().is(BlockKind::Case::verbatim) && spelling->body.startsWith(u'[');
    return !definitions && !spelling->prefix.contains(u'\r') && !spelling->body.contains(u'\r')
        && !spelling->suffix.contains(u'\r');
}

} // namespace

void WrittenNote::clear()
{
    m_known = false;
    m_text.clear();
    m_entries.clear();
}

void WrittenNote::replaced(qsizetype first, qsizetype removed, qsizetype added)
{
    if (!m_known)
        return;
    if (first < 0 || removed < 0 || added < 0 || first + removed > m_count) {
        clear();
        return;
    }
    m_head = std::min(m_head, first);
    m_tail = std::min(m_tail, m_count - first - removed);
    m_count += added - removed;
}

QString WrittenNote::writeWhole(const NoteDocument &document)
{
    DocumentWriter writer(document, lineEndingOf(document), std::nullopt);
    const qsizetype size = spelledSize(document);
    writer.out.reserve(size + size / 16);
    writer.out += document.prologue;
    m_entries.clear();
    m_entries.reserve(document.blocks.size());
    for (qsizetype i = 0; i < document.blocks.size(); ++i) {
        const Block &block = document.blocks[i];
        m_entries.append({ block.id(), writer.out.size(), writer.listStart, staysAlike(block) });
        writer.block(i);
    }
    m_blocksEnd = writer.out.size();
    m_endListStart = writer.listStart;
    writer.finish();
    m_known = true;
    m_text = writer.out;
    m_prologue = document.prologue;
    m_epilogue = document.epilogue;
    m_lineEnding = document.lineEnding;
    m_le = writer.le;
    m_definitions.reset();
    if (writer.definitions)
        m_definitions.emplace(writer.definitions->text, writer.definitions->blocks);
    m_count = m_head = m_tail = document.blocks.size();
    return m_text;
}

QString WrittenNote::write(const NoteDocument &document)
{
    // Pieces are told as blocks of their own but written as their paragraph: such a note is
    // written whole.
    if (ParagraphPieces::isPieced(document)) {
        clear();
        return MarkdownWriter::write(document);
    }
    const qsizetype n = document.blocks.size();
    const qsizetype w = m_entries.size();
    if (!m_known || m_count != n || document.prologue != m_prologue
        || document.epilogue != m_epilogue || document.lineEnding != m_lineEnding)
        return writeWhole(document);
    const qsizetype head = std::min({ m_head, n, w });
    const qsizetype tail = std::min({ m_tail, n - head, w - head });
    // The blocks at either end and either side of the change are the ones last written.
    const auto same = [&](qsizetype k, qsizetype old) {
        return k < 0 || k >= n
            || (old >= 0 && old < w && document.blocks[k].id() == m_entries[old].id);
    };
    if ((head > 0 && (!same(0, 0) || !same(head - 1, head - 1)))
        || (tail > 0 && (!same(n - tail, w - tail) || !same(n - 1, w - 1))))
        return writeWhole(document);
    if (head == n && head == w)
        return m_text;
    // A CR decides the line ends of the whole note, link definitions what brackets mean in it:
    // a change of either is written whole.
    for (qsizetype k = head; k < w - tail; ++k) {
        if (!m_entries[k].staysAlike)
            return writeWhole(document);
    }
    for (qsizetype k = head; k < n - tail; ++k) {
        if (!staysAlike(document.blocks[k]))
            return writeWhole(document);
    }
    const auto startOf = [&](qsizetype k) { return k < w ? m_entries[k].start : m_blocksEnd; };
    std::optional<Definitions> definitions;
    if (m_definitions)
        definitions = Definitions { m_definitions->first, m_definitions->second };
    DocumentWriter writer(document, m_le, definitions);
    writer.out.reserve(m_text.size() + 256);
    writer.out.append(QStringView(m_text).left(startOf(head)));
    writer.listStart = head < w ? m_entries[head].listStart : m_endListStart;
    writer.previousStart = head > 0 ? startOf(head - 1) : 0;
    QList<Entry> entries = m_entries.mid(0, head);
    entries.reserve(n);
    bool rejoined = false;
    for (qsizetype i = head; i < n; ++i) {
        // Once a block of the unchanged tail is written as it was, outside a list, nothing
        // after it depends on the change: the rest of the last text stands.
        const qsizetype old = i - n + w;
        if (i - 1 >= std::max(head, n - tail) && document.blocks[i - 1].listPath().isEmpty()) {
            const qsizetype from = entries[i - 1].start;
            const QStringView now = QStringView(writer.out).mid(from);
            const QStringView before
                = QStringView(m_text).mid(startOf(old - 1), startOf(old) - startOf(old - 1));
            if (!now.isEmpty() && now == before) {
                const qsizetype shift = writer.out.size() - startOf(old);
                writer.out.append(QStringView(m_text).mid(startOf(old)));
                for (qsizetype k = old; k < w; ++k) {
                    Entry entry = m_entries[k];
                    entry.start += shift;
                    entry.listStart += shift;
                    entries.append(entry);
                }
                m_blocksEnd += shift;
                m_endListStart += shift;
                rejoined = true;
                break;
            }
        }
        const Block &block = document.blocks[i];
        entries.append({ block.id(), writer.out.size(), writer.listStart, staysAlike(block) });
        writer.block(i);
    }
    if (!rejoined) {
        m_blocksEnd = writer.out.size();
        m_endListStart = writer.listStart;
        writer.finish();
    }
    m_entries = std::move(entries);
    m_text = std::move(writer.out);
    if (!m_definitions && writer.definitions)
        m_definitions.emplace(writer.definitions->text, writer.definitions->blocks);
    m_count = m_head = m_tail = n;
    return m_text;
}

} // namespace Quillora::MarkdownWriter
