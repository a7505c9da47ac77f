// Writing one block afresh: the readings of a block's recorded syntax (its fence, list marker,
// container lines) that let a regenerated block keep what the file said, and the block writer
// that puts text-edited blocks back inside that syntax or writes them in the canonical form.

#include "Editor/MarkdownWriter.h"

#include "Base/Text.h"
#include "Editor/InlineWriter.h"
#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriterParts.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora::MarkdownWriter {

namespace Syntax {

// A line break is an LF with the CR before it, if any, or a CR alone (old Mac line ends). The
// recorded syntax is looked at through `lineFeeds`: the same text with every lone CR made an LF,
// one unit for one, so that offsets found in it hold in the recorded text.
QString lineFeeds(const QString &text)
{
    if (!text.contains(u'\r'))
        return text;
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == u'\r' && (i + 1 == out.size() || out[i + 1] != u'\n'))
            out[i] = u'\n';
    }
    return out;
}

// The line end written between generated lines: the document's, except in a note with old Mac
// line ends only, where an LF after a recorded CR would make the two one CR LF line end.
QString lineEndingOf(const NoteDocument &document)
{
    bool lone = false;
    const auto look = [&](const QString &text) {
        if (!text.contains(u'\r'))
            return true;
        if (text.contains(u'\n'))
            return false;
        lone = true;
        return true;
    };
    bool onlyLone = look(document.prologue) && look(document.epilogue);
    for (qsizetype i = 0; onlyLone && i < document.blocks.size(); ++i) {
        if (const auto &spelling = document.blocks[i].spelling())
            onlyLone = look(spelling->prefix) && look(spelling->body) && look(spelling->suffix);
    }
    return onlyLone && lone ? u"\r"_s : rawValue(document.lineEnding);
}

bool endsWithLineBreak(QStringView text)
{
    return text.endsWith(u'\n') || text.endsWith(u'\r');
}

// Index where the last line break of `text` begins (the CR of a CR LF), or -1.
qsizetype lastLineBreak(QStringView text, qsizetype *breakEnd = nullptr)
{
    const qsizetype lf = text.lastIndexOf(u'\n');
    const qsizetype cr = text.lastIndexOf(u'\r');
    if (cr > lf) {
        if (breakEnd)
            *breakEnd = cr + 1;
        return cr;
    }
    if (lf < 0)
        return -1;
    if (breakEnd)
        *breakEnd = lf + 1;
    return lf > 0 && text[lf - 1] == u'\r' ? lf - 1 : lf;
}

QString joinedLines(QString text)
{
    text.replace(u"\r\n"_s, QString(QChar(lineSeparator)));
    text.replace(QLatin1Char('\r'), QChar(lineSeparator));
    text.replace(QLatin1Char('\n'), QChar(lineSeparator));
    return text;
}

// Normalised content has no empty runs, so this needs no count of characters.
bool hasNoText(const Block &block)
{
    return block.content().isEmpty();
}

qsizetype levelWidth(const ListLevel &level)
{
    if (level.kind == ListKind::bulleted)
        return 2;
    return QString::number(level.number).size() + 2;
}

// `marker` is the bullet character or the delimiter after the number; a list written with "*"
// or "1)" must keep it, since another marker would start a new list.
QString listPrefix(const Block &block, std::optional<QChar> marker)
{
    const ListPath &path = block.listPath();
    if (path.isEmpty())
        return {};
    QString out;
    for (qsizetype i = 0; i + 1 < path.size(); ++i)
        out += QString(levelWidth(path[i]), u' ');
    const ListLevel &last = path.last();
    if (last.kind == ListKind::bulleted)
        out += QString(marker.value_or(u'-')) + u' ';
    else
        out += QString::number(last.number) + QString(marker.value_or(u'.')) + u' ';
    if (block.checkbox())
        out += *block.checkbox() ? u"[x] "_s : u"[ ] "_s;
    return out;
}

QString quotes(int depth)
{
    return u"> "_s.repeated(std::max(depth, 0));
}

QString continuation(const Block &block)
{
    qsizetype width = 0;
    for (const ListLevel &level : block.listPath())
        width += levelWidth(level);
    if (!block.listPath().isEmpty() && block.checkbox())
        width += 4;
    return quotes(block.quoteDepth()) + QString(width, u' ');
}

struct RecordedFence {
    QChar character;
    qsizetype length = 0;
};

std::optional<RecordedFence> recordedFence(const QString &recorded)
{
    const QString prefix = lineFeeds(recorded);
    // The lines from the last one backwards, without splitting the prefix into copies.
    qsizetype end = prefix.size();
    for (;;) {
        const qsizetype lf = end > 0 ? prefix.lastIndexOf(u'\n', end - 1) : -1;
        QStringView line = QStringView(prefix).mid(lf + 1, end - lf - 1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The fence of a code block that opens a list item stands after the item's marker.
        qsizetype i = 0;
        for (;;) {
            while (i < line.size() && (line[i] == u' ' || line[i] == u'\t' || line[i] == u'>'))
                ++i;
            const auto spaceAt = [&](qsizetype at) {
                return at < line.size() && (line[at] == u' ' || line[at] == u'\t');
            };
            if (i < line.size() && (line[i] == u'-' || line[i] == u'+' || line[i] == u'*')
                && spaceAt(i + 1)) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < line.size() && j - i < 9 && line[j] >= u'0' && line[j] <= u'9')
                ++j;
            if (j > i && j < line.size() && (line[j] == u'.' || line[j] == u')')
                && spaceAt(j + 1)) {
                i = j + 1;
                continue;
            }
            break;
        }
        line = line.mid(i);
        if (!line.isEmpty()) {
            if (line[0] != u'`' && line[0] != u'~')
                return std::nullopt;
            qsizetype n = 0;
            while (n < line.size() && line[n] == line[0])
                ++n;
            return RecordedFence { line[0], n };
        }
        if (lf < 0)
            return std::nullopt;
        end = lf;
    }
}

// A code block read without fence lines: its recorded prefix ends with its first line's
// indentation, and no fence stands before it.
bool readAsIndentedCode(const Block &block)
{
    return block.kind().is(BlockKind::Case::codeBlock) && block.spelling()
        && !recordedFence(block.spelling()->prefix);
}

bool canReuseFence(const Block &block)
{
    if (!block.spelling())
        return false;
    const auto fence = recordedFence(block.spelling()->prefix);
    return fence && longestClosingFenceRun(block.text(), fence->character) < fence->length;
}

QString canonicalFence(const Block &block)
{
    // A backtick fence cannot carry a language that holds a backtick (the line would read as
    // a paragraph and the code would spill into the text after it); such a block keeps tildes.
    const QChar fence = block.kind().language.value_or(QString()).contains(u'`') ? u'~' : u'`';
    return QString(std::max<qsizetype>(longestClosingFenceRun(block.text(), fence) + 1, 3), fence);
}

MarkerScan scanContainerLine(QStringView line)
{
    MarkerScan scan;
    qsizetype i = 0;
    const qsizetype n = line.size();
    auto endsMarker = [&](qsizetype at) {
        return at >= n || line[at] == u' ' || line[at] == u'\t' || line[at] == u'\r';
    };
    while (i < n) {
        const QChar c = line[i];
        if (c == u' ' || c == u'\t') {
            ++i;
        } else if (c == u'>') {
            ++scan.quotes;
            ++i;
        } else if ((c == u'-' || c == u'+' || c == u'*') && endsMarker(i + 1)) {
            scan.hasMarker = true;
            scan.last = c;
            ++i;
            scan.markerEnd = i;
            while (scan.markerEnd < n
                   && (line[scan.markerEnd] == u' ' || line[scan.markerEnd] == u'\t'))
                ++scan.markerEnd;
        } else if (c.isDigit() && c.unicode() < 0x80) {
            qsizetype j = i;
            while (j < n && j - i < 9 && line[j].unicode() >= u'0' && line[j].unicode() <= u'9')
                ++j;
            if (j < n && (line[j] == u'.' || line[j] == u')') && endsMarker(j + 1)) {
                scan.hasMarker = true;
                scan.last = line[j];
                scan.number = line.mid(i, j - i).toLongLong();
                i = j + 1;
                scan.markerEnd = i;
                while (scan.markerEnd < n
                       && (line[scan.markerEnd] == u' ' || line[scan.markerEnd] == u'\t'))
                    ++scan.markerEnd;
            } else {
                break;
            }
        } else {
            break;
        }
    }
    return scan;
}

// The recorded line on which a block's own syntax begins: for a fenced code block the opening
// fence line, for any other block what its prefix holds after the last line break.
QString recordedMarkerLine(const Block &block)
{
    if (!block.spelling())
        return {};
    const QString lines = lineFeeds(block.spelling()->prefix);
    QStringView prefix(lines);
    if (block.kind().is(BlockKind::Case::codeBlock) && prefix.endsWith(u'\n')) {
        prefix.chop(1);
        if (prefix.endsWith(u'\r'))
            prefix.chop(1);
    }
    const qsizetype lf = prefix.lastIndexOf(u'\n');
    return (lf >= 0 ? prefix.mid(lf + 1) : prefix).toString();
}

// True when a recorded block stands inside a list item without being the item's first block (a
// second paragraph, a code block under the item's text): regenerated, it must keep to the
// item's indentation rather than open an item of its own.
bool continuesListItem(const Block &block)
{
    if (!block.spelling() || block.listPath().isEmpty()
        || (hasNoText(block) && scanContainerLine(block.spelling()->body).hasMarker))
        return false;
    // A block read outside every list and put in one since (Bulleted List on a paragraph) has no
    // item to continue: it starts one, with a marker of its own.
    if (block.asRead() && block.asRead()->listPath.isEmpty())
        return false;
    const QString marker = recordedMarkerLine(block);
    const MarkerScan scan = scanContainerLine(marker);
    if (scan.hasMarker || scan.quotes != block.quoteDepth())
        return false;
    // An item may hold its marker alone on a line above its first block.
    const QString prefix = lineFeeds(block.spelling()->prefix);
    const qsizetype firstBreak = prefix.indexOf(u'\n');
    if (firstBreak >= 0) {
        for (QStringView line : QStringView(prefix).mid(firstBreak + 1).split(u'\n')) {
            if (scanContainerLine(line).hasMarker)
                return false;
        }
    }
    return true;
}

// White space of the width of a recorded container line, its quote signs and tabs kept.
QString blankedContainerLine(QString line)
{
    for (QChar &c : line) {
        if (c != u'>' && c != u'\t')
            c = u' ';
    }
    return line;
}

// The recorded container syntax in front of a list item's first block ("> 1.  ", "  * "), when
// it still says what the block's list level is: a regenerated item keeps its marker, delimiter
// and spacing, so that neither its list nor the blocks further inside the item change. The task
// box is the block's current one.
std::optional<QString> recordedItemPrefix(const Block &block)
{
    if (!block.spelling() || block.listPath().isEmpty())
        return std::nullopt;
    // The recorded indentation is as wide as the items it was read nested in: under an item
    // whose number has grown a digit since (9 became 10) it would leave the list.
    if (const auto read = block.asRead();
        read && read->listPath.size() == block.listPath().size()) {
        for (qsizetype i = 0; i + 1 < read->listPath.size(); ++i) {
            if (levelWidth(read->listPath[i]) != levelWidth(block.listPath()[i]))
                return std::nullopt;
        }
    }
    QString line = recordedMarkerLine(block);
    MarkerScan scan = scanContainerLine(line);
    if (!scan.hasMarker && hasNoText(block)) {
        // An item read without content holds its marker as its body.
        line += block.spelling()->body;
        scan = scanContainerLine(line);
    }
    if (!scan.hasMarker || scan.quotes != block.quoteDepth())
        return std::nullopt;
    const ListLevel &level = block.listPath().last();
    const bool bullet = scan.last != u'.' && scan.last != u')';
    if (bullet != (level.kind == ListKind::bulleted) || (!bullet && scan.number != level.number))
        return std::nullopt;
    QString out = line.left(scan.markerEnd);
    if (!out.endsWith(u' ') && !out.endsWith(u'\t'))
        out += u' ';
    if (block.checkbox())
        out += *block.checkbox() ? u"[x] "_s : u"[ ] "_s;
    return out;
}

// A list item read without content keeps only its marker as the recorded body; its recorded
// prefix ends before that marker, so the marker has to be written anew once text is typed in.
bool isBareListMarker(const QString &body)
{
    static const QRegularExpression marker(
        u"^[ \\t]*(?:[-+*]|[0-9]{1,9}[.)])(?:[ \\t]+\\[[ xX]\\])?[ \\t]*$"_s);
    return marker.match(body).hasMatch();
}

bool wasReadAsEmptyItem(const Block &block)
{
    return block.spelling() && !block.listPath().isEmpty()
        && block.kind().is(BlockKind::Case::paragraph) && isBareListMarker(block.spelling()->body);
}

bool runsHaveItalic(const InlineRuns &runs)
{
    return std::any_of(runs.begin(), runs.end(),
                       [](const InlineRun &r) { return r.style.contains(InlineStyle::italic); });
}

// A line break at either end of a paragraph has no spelling (a backslash there is literal).
InlineRuns trimmedEdges(InlineRuns runs)
{
    auto isSpace = [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(lineSeparator); };
    while (!runs.isEmpty() && !runs.first().style.contains(InlineStyle::code)) {
        QString &text = runs.first().text;
        qsizetype n = 0;
        while (n < text.size() && isSpace(text[n]))
            ++n;
        text.remove(0, n);
        if (!text.isEmpty())
            break;
        runs.removeFirst();
    }
    while (!runs.isEmpty() && !runs.last().style.contains(InlineStyle::code)) {
        QString &text = runs.last().text;
        qsizetype n = 0;
        while (n < text.size() && isSpace(text[text.size() - 1 - n]))
            ++n;
        text.chop(n);
        if (!text.isEmpty())
            break;
        runs.removeLast();
    }
    return Block::normalise(runs);
}

class BlockWriter {
public:
    BlockWriter(const NoteDocument &document, qsizetype index, const Definitions &definitions,
                const QString &le)
        : m_document(document)
        , m_definitions(definitions)
        , m_block(document.blocks[index])
        , m_index(index)
        , m_le(le)
    {
        m_reusesStructure
            = m_block.structureIsOriginal() && m_block.spelling() && !wasReadAsEmptyItem(m_block);
        m_reusesFence = m_reusesStructure && isCode() && canReuseFence(m_block);
        m_continuesItem
            = !m_reusesStructure && !wasReadAsEmptyItem(m_block) && continuesListItem(m_block);
        if (m_reusesFence) {
            const QString line = recordedMarkerLine(m_block);
            qsizetype fence = 0;
            while (fence < line.size() && line[fence] != u'`' && line[fence] != u'~')
                ++fence;
            m_continuation = blankedContainerLine(line.left(fence));
        } else if (m_continuesItem) {
            m_continuation = containerIndent();
            // An indented code block's own four columns are not the item's.
            const bool indented = readAsIndentedCode(m_block);
            if (indented && m_continuation.endsWith(u"    "_s))
                m_continuation.chop(4);
            else if (indented && m_continuation.endsWith(u'\t'))
                m_continuation.chop(1);
        } else {
            if (!m_reusesStructure)
                m_itemPrefix = recordedItemPrefix(m_block);
            m_continuation
                = m_itemPrefix ? blankedContainerLine(*m_itemPrefix) : continuation(m_block);
        }
    }

    QString write() const
    {
        if (auto spliced = splicedWrite())
            return *spliced;
        const QString prefix = this->prefix();
        const QString suffix = this->suffix();
        qsizetype breakEnd = 0;
        const QString marker
            = lastLineBreak(prefix, &breakEnd) >= 0 ? prefix.mid(breakEnd) : prefix;
        QString out = prefix + body(marker, suffix) + suffix;
        // An item without text ends with its marker. A space after it is not read back as part
        // of the item, so it would stay behind in the file and another be added at every save.
        if (!m_block.listPath().isEmpty() && !m_block.checkbox() && hasNoText(m_block)
            && m_block.kind().is(BlockKind::Case::paragraph) && suffix.isEmpty()) {
            while (out.endsWith(u' '))
                out.chop(1);
        }
        return out;
    }

private:
    bool isCode() const { return m_block.kind().is(BlockKind::Case::codeBlock); }

    // A block that still stands where it was read, its text edited: its recorded bytes with only
    // the changed characters written anew.
    std::optional<QString> splicedWrite() const
    {
        if (!m_block.standsAsRead())
            return std::nullopt;
        const SourceSpelling &spelling = *m_block.spelling();
        const Block::AsRead read = *m_block.asRead();
        qsizetype breakEnd = 0;
        const QString marker = lastLineBreak(lineFeeds(spelling.prefix), &breakEnd) >= 0
            ? spelling.prefix.mid(breakEnd)
            : spelling.prefix;
        std::optional<QString> body;
        if (isCode()) {
            const QString code = m_block.text();
            const QString readCode = Block(BlockKind::paragraph(), read.content).text();
            // The code the recorded syntax holds when read alone: outside its list it can show
            // the item's indentation on every line, which the new code must show the same way.
            const auto codeOf = [&](const QString &b) -> std::optional<QString> {
                const NoteDocument probe
                    = MarkdownReader::read(spelling.prefix + b + spelling.suffix);
                std::optional<QString> found;
                for (const Block &block : probe.blocks) {
                    if (!block.kind().is(BlockKind::Case::codeBlock))
                        continue;
                    if (found || block.kind() != m_block.kind())
                        return std::nullopt;
                    found = block.text();
                }
                return found;
            };
            const auto alone = codeOf(spelling.body);
            const QStringList readLines = readCode.split(QChar(lineSeparator));
            QString pad;
            if (alone) {
                const QStringList aloneLines = alone->split(QChar(lineSeparator));
                for (qsizetype i = 0; i < readLines.size() && i < aloneLines.size(); ++i) {
                    if (!readLines[i].isEmpty() && aloneLines[i].endsWith(readLines[i])) {
                        pad = aloneLines[i].left(aloneLines[i].size() - readLines[i].size());
                        break;
                    }
                }
            }
            const auto padded = [&](const QString &text) {
                QStringList lines = text.split(QChar(lineSeparator));
                for (QString &line : lines) {
                    if (!line.isEmpty())
                        line.prepend(pad);
                }
                return lines.join(QChar(lineSeparator));
            };
            if (alone && *alone == padded(readCode))
                body = Splice::codeBody(
                    spelling.body, readCode, code, readAsIndentedCode(m_block) ? marker : QString(),
                    m_le, [&](const QString &b) { return codeOf(b) == padded(code); });
        } else if (m_block.kind().is(BlockKind::Case::paragraph)
                   || m_block.kind().is(BlockKind::Case::heading)) {
            qsizetype headStart = 0;
            while (headStart < marker.size()
                   && (marker[headStart] == u' ' || marker[headStart] == u'\t'))
                ++headStart;
            // A line break in front keeps a byte-order mark that starts the text a character
            // of the block rather than the mark of a file.
            const QString head = headStart == marker.size() ? u"\n"_s : marker.mid(headStart);
            // A block that continues a list item (a second paragraph) reads back alone as one
            // outside the list.
            const Block probe = !m_block.listPath().isEmpty() && !scanContainerLine(head).hasMarker
                    && !wasReadAsEmptyItem(m_block)
                ? m_block.settingListPath({})
                : m_block;
            body = Splice::inlineBody(
                spelling.body, read.content, m_block.content(), [&](const QString &b) {
                    return MarkdownReader::reparses(head + b + spelling.suffix, probe,
                                                    m_block.content(), m_definitions.text,
                                                    m_definitions.blocks);
                });
        }
        if (!body)
            return std::nullopt;
        return spelling.prefix + *body + spelling.suffix;
    }

    // The recorded quote signs and indentation in front of a block that continues a list item.
    // An indented code block's own four columns of indentation are not part of it.
    QString containerIndent() const
    {
        const QString line = recordedMarkerLine(m_block);
        qsizetype end = 0;
        while (end < line.size() && (line[end] == u' ' || line[end] == u'\t' || line[end] == u'>'))
            ++end;
        return line.left(end);
    }

    // Further lines of a block written inside its recorded syntax line up with the recorded
    // marker: its quote signs stay, everything else becomes white space of the same width.
    QString lineContinuation(const QString &marker) const
    {
        if (!m_reusesStructure)
            return m_continuation;
        return blankedContainerLine(marker);
    }

    QString separator() const
    {
        // A regenerated item that keeps its recorded marker line keeps the lines above it too:
        // they may hold the markers of parent items that have no block of their own.
        if (m_block.spelling()
            && (m_block.structureIsOriginal() || m_continuesItem || m_itemPrefix)) {
            const QString &recorded = m_block.spelling()->prefix;
            qsizetype breakEnd = 0;
            if (wasReadAsEmptyItem(m_block)) {
                if (lastLineBreak(recorded, &breakEnd) >= 0)
                    return recorded.left(breakEnd);
                if (m_index == 0)
                    return {};
            } else if (isCode() && endsWithLineBreak(recorded) && recordedFence(recorded)) {
                // The recorded opening fence is the last line; what stands before it separates.
                const qsizetype cut = lastLineBreak(recorded);
                const QString kept = cut >= 0 ? recorded.left(cut) : QString();
                return lastLineBreak(kept, &breakEnd) >= 0 ? kept.left(breakEnd) : QString();
            } else {
                return lastLineBreak(recorded, &breakEnd) >= 0 ? recorded.left(breakEnd)
                                                               : QString();
            }
        }
        if (m_index == 0)
            return {};
        const Block &previous = m_document.blocks[m_index - 1];
        // Front matter ends with its line break and takes one blank line after it as its own.
        if (previous.kind() == BlockKind::verbatim(VerbatimKind::frontMatter) && previous.spelling()
            && endsWithLineBreak(previous.spelling()->source()))
            return {};
        if (!m_block.listPath().isEmpty() && !previous.listPath().isEmpty())
            return m_le;
        return m_le + m_le;
    }

    QString prefix() const
    {
        if (m_reusesStructure && (!isCode() || m_reusesFence)) {
            const QString &recorded = m_block.spelling()->prefix;
            // A fence line that ended the file, or its container, has no line break of its own;
            // the code written after it needs one.
            if (m_reusesFence && !endsWithLineBreak(recorded))
                return recorded + m_le;
            // An empty ATX heading read as bare hashes needs a space before its new text.
            if (m_block.kind().is(BlockKind::Case::heading) && recorded.endsWith(u'#')
                && !hasNoText(m_block))
                return recorded + u' ';
            return recorded;
        }
        QString out = separator();
        if (m_continuesItem)
            out += m_continuation;
        else if (m_itemPrefix)
            out += *m_itemPrefix;
        else
            out += quotes(m_block.quoteDepth())
                + listPrefix(m_block, listMarker(m_document, m_index));
        if (isCode())
            out += canonicalFence(m_block) + m_block.kind().language.value_or(QString()) + m_le
                + m_continuation;
        else if (m_block.kind().is(BlockKind::Case::heading))
            out += QString(std::clamp(m_block.kind().headingLevel, 1, 6), u'#') + u' ';
        return out;
    }

    QString suffix() const
    {
        if (m_reusesStructure && (!isCode() || m_reusesFence)) {
            // A fence left open runs on to the end of its container; once the block is edited it
            // is closed, so that what follows it in the file is not read as more code.
            if (m_reusesFence && m_block.spelling()->suffix.isEmpty()) {
                if (const auto fence = recordedFence(m_block.spelling()->prefix))
                    return m_le + m_continuation + QString(fence->length, fence->character);
            }
            return m_block.spelling()->suffix;
        }
        if (isCode())
            return m_le + m_continuation + canonicalFence(m_block);
        return {};
    }

    QString body(const QString &marker, const QString &suffix) const
    {
        switch (m_block.kind().kind) {
        case BlockKind::Case::verbatim: {
            // The recorded body stands only while it still says what the block holds.
            const auto &spelling = m_block.spelling();
            if (spelling && joinedLines(spelling->body) == m_block.text())
                return spelling->body;
            return m_block.text().replace(QChar(lineSeparator), m_le + m_continuation);
        }
        case BlockKind::Case::thematicBreak:
            return u"***"_s;
        case BlockKind::Case::codeBlock: {
            // A reused opening fence line ends with its line break; the first code line still
            // needs the container's indentation.
            const QString lines
                = m_block.text().replace(QChar(lineSeparator), m_le + m_continuation);
            return m_reusesFence ? m_continuation + lines : lines;
        }
        case BlockKind::Case::paragraph:
            return inlineBody(m_block.content(), marker, suffix);
        case BlockKind::Case::heading: {
            InlineRuns runs = m_block.content();
            for (InlineRun &run : runs)
                run.text.replace(QChar(lineSeparator), u' ');
            return inlineBody(Block::normalise(runs), marker, suffix);
        }
        }
        return {};
    }

    QString inlineBody(const InlineRuns &content, const QString &marker,
                       const QString &suffix) const
    {
        const InlineRuns runs = InlineWriter::canonicalise(trimmedEdges(content));
        qsizetype headStart = 0;
        while (headStart < marker.size()
               && (marker[headStart] == u' ' || marker[headStart] == u'\t'))
            ++headStart;
        const QString head = marker.mid(headStart);
        const QString hardBreak = u'\\' + m_le;
        const QString joiner = hardBreak + lineContinuation(marker);
        auto render = [&](bool escaping, InlineWriter::ItalicMarker italic) {
            QStringList lines
                = InlineWriter::lines(InlineWriter::serialise(runs, escaping, italic));
            if (escaping) {
                for (QString &line : lines)
                    line = InlineWriter::escapingLeadingBlockMarker(line);
            }
            return lines;
        };
        // Checked with the lines as they will stand, behind the block's own indentation: a line
        // of "=" there underlines a heading where a line of its own would not.
        auto readsBack = [&](const QStringList &lines) {
            return MarkdownReader::reparses(head + lines.join(joiner) + suffix, m_block, runs,
                                            m_definitions.text, m_definitions.blocks);
        };
        const QStringList plain = render(false, InlineWriter::ItalicMarker::underscore);
        if (readsBack(plain))
            return plain.join(joiner);
        const QStringList escaped = render(true, InlineWriter::ItalicMarker::underscore);
        if (!runsHaveItalic(runs) || readsBack(escaped))
            return escaped.join(joiner);
        // An underscore cannot open or close emphasis inside a word; asterisks can.
        for (bool escaping : { false, true }) {
            const QStringList starred = render(escaping, InlineWriter::ItalicMarker::asterisk);
            if (readsBack(starred))
                return starred.join(joiner);
        }
        return escaped.join(joiner);
    }

    const NoteDocument &m_document;
    const Definitions &m_definitions;
    const Block &m_block;
    qsizetype m_index;
    QString m_le;
    bool m_reusesStructure = false;
    bool m_reusesFence = false;
    bool m_continuesItem = false;
    std::optional<QString> m_itemPrefix;
    QString m_continuation;
};

} // namespace Syntax

Definitions Definitions::of(const NoteDocument &document)
{
    Definitions result;
    for (const Block &block : document.blocks) {
        if (!block.kind().is(BlockKind::Case::verbatim) || !block.spelling()
            || !block.spelling()->body.startsWith(u'['))
            continue;
        if (!result.text.isEmpty())
            result.text += u"\n\n"_s;
        result.text += block.spelling()->body;
    }
    if (!result.text.isEmpty())
        result.blocks = MarkdownReader::read(result.text).blocks.size();
    return result;
}

QString writtenBlock(const NoteDocument &document, qsizetype index, const Definitions &definitions,
                     const QString &le)
{
    return Syntax::BlockWriter(document, index, definitions, le).write();
}

} // namespace Quillora::MarkdownWriter
