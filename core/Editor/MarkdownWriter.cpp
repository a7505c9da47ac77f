#include "Editor/MarkdownWriter.h"

#include "Base/Text.h"
#include "Editor/InlineWriter.h"
#include "Editor/MarkdownReader.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora::MarkdownWriter {

namespace {

// Index where the last line break of `text` begins (the CR of a CR LF), or -1.
qsizetype lastLineBreak(QStringView text, qsizetype *breakEnd = nullptr)
{
    const qsizetype lf = text.lastIndexOf(u'\n');
    if (lf < 0)
        return -1;
    if (breakEnd)
        *breakEnd = lf + 1;
    return lf > 0 && text[lf - 1] == u'\r' ? lf - 1 : lf;
}

QString joinedLines(QString text)
{
    text.replace(u"\r\n"_s, QString(QChar(lineSeparator)));
    text.replace(QLatin1Char('\n'), QChar(lineSeparator));
    return text;
}

qsizetype levelWidth(const ListLevel &level)
{
    if (level.kind == ListKind::bulleted)
        return 2;
    return QString::number(level.number).size() + 2;
}

QString listPrefix(const Block &block)
{
    const ListPath &path = block.listPath();
    if (path.isEmpty())
        return {};
    QString out;
    for (qsizetype i = 0; i + 1 < path.size(); ++i)
        out += QString(levelWidth(path[i]), u' ');
    const ListLevel &last = path.last();
    out += last.kind == ListKind::bulleted ? u"- "_s : QString::number(last.number) + u". "_s;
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

std::optional<RecordedFence> recordedFence(const QString &prefix)
{
    const QStringList lines = prefix.split(u'\n');
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        QStringView line(*it);
        if (line.endsWith(u'\r'))
            line.chop(1);
        qsizetype i = 0;
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t' || line[i] == u'>'))
            ++i;
        line = line.mid(i);
        if (line.isEmpty())
            continue;
        if (line[0] != u'`' && line[0] != u'~')
            return std::nullopt;
        qsizetype n = 0;
        while (n < line.size() && line[n] == line[0])
            ++n;
        return RecordedFence { line[0], n };
    }
    return std::nullopt;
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

InlineRuns trimmedEdges(InlineRuns runs)
{
    auto isSpace = [](QChar c) { return c == u' ' || c == u'\t'; };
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
    BlockWriter(const NoteDocument &document, qsizetype index)
        : m_document(document)
        , m_block(document.blocks[index])
        , m_index(index)
        , m_le(rawValue(document.lineEnding))
    {
        m_reusesStructure
            = m_block.structureIsOriginal() && m_block.spelling() && !wasReadAsEmptyItem(m_block);
    }

    QString write() const
    {
        const QString prefix = this->prefix();
        const QString suffix = this->suffix();
        qsizetype breakEnd = 0;
        const QString marker
            = lastLineBreak(prefix, &breakEnd) >= 0 ? prefix.mid(breakEnd) : prefix;
        return prefix + body(marker, suffix) + suffix;
    }

private:
    bool isCode() const { return m_block.kind().is(BlockKind::Case::codeBlock); }

    // Further lines of a block written inside its recorded syntax line up with the recorded
    // marker: its quote signs stay, everything else becomes white space of the same width.
    QString lineContinuation(const QString &marker) const
    {
        if (!m_reusesStructure)
            return continuation(m_block);
        QString result = marker;
        for (QChar &c : result) {
            if (c != u'>' && c != u'\t')
                c = u' ';
        }
        return result;
    }

    QString separator() const
    {
        if (m_block.spelling() && m_block.structureIsOriginal()) {
            const QString &recorded = m_block.spelling()->prefix;
            qsizetype breakEnd = 0;
            if (wasReadAsEmptyItem(m_block)) {
                if (lastLineBreak(recorded, &breakEnd) >= 0)
                    return recorded.left(breakEnd);
                if (m_index == 0)
                    return {};
            } else {
                // The recorded opening fence is the last line; what stands before it separates.
                const qsizetype cut = lastLineBreak(recorded);
                const QString kept = cut >= 0 ? recorded.left(cut) : QString();
                return lastLineBreak(kept, &breakEnd) >= 0 ? kept.left(breakEnd) : QString();
            }
        }
        if (m_index == 0)
            return {};
        const Block &previous = m_document.blocks[m_index - 1];
        if (!m_block.listPath().isEmpty() && !previous.listPath().isEmpty())
            return m_le;
        return m_le + m_le;
    }

    QString prefix() const
    {
        if (m_reusesStructure && (!isCode() || canReuseFence(m_block)))
            return m_block.spelling()->prefix;
        QString out = separator() + quotes(m_block.quoteDepth()) + listPrefix(m_block);
        if (isCode())
            out += canonicalFence(m_block) + m_block.kind().language.value_or(QString()) + m_le
                + continuation(m_block);
        else if (m_block.kind().is(BlockKind::Case::heading))
            out += QString(std::clamp(m_block.kind().headingLevel, 1, 6), u'#') + u' ';
        return out;
    }

    QString suffix() const
    {
        if (m_reusesStructure && (!isCode() || canReuseFence(m_block)))
            return m_block.spelling()->suffix;
        if (isCode())
            return m_le + continuation(m_block) + canonicalFence(m_block);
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
            return m_block.text().replace(QChar(lineSeparator), m_le + continuation(m_block));
        }
        case BlockKind::Case::thematicBreak:
            return u"***"_s;
        case BlockKind::Case::codeBlock:
            return m_block.text().replace(QChar(lineSeparator), m_le + continuation(m_block));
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
        auto readsBack = [&](const QStringList &lines) {
            return MarkdownReader::reparses(
                head + lines.join(hardBreak + quotes(m_block.quoteDepth())) + suffix, m_block,
                runs);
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
    const Block &m_block;
    qsizetype m_index;
    QString m_le;
    bool m_reusesStructure = false;
};

} // namespace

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

QString write(const NoteDocument &document)
{
    QString out = document.prologue;
    for (qsizetype i = 0; i < document.blocks.size(); ++i) {
        const Block &block = document.blocks[i];
        if (!block.isEdited() && block.spelling())
            out += block.spelling()->source();
        else
            out += BlockWriter(document, i).write();
    }
    out += document.epilogue;
    return out;
}

} // namespace Quillora::MarkdownWriter
