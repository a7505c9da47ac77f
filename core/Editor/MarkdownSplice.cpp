// Writing a text-edited block inside the bytes it was read from: the characters the user did not
// touch keep their spelling (emphasis markers, escapes, entities, line ends, indentation) and
// only what changed is written anew. Each result is read back before it is used.

#include "Editor/MarkdownWriterParts.h"

#include "Editor/InlineWriter.h"
#include "Editor/MarkdownReader.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace Quillora::MarkdownWriter::Splice {

namespace {

// One UTF-16 unit of a block's text with its formatting.
struct Unit {
    QChar c;
    InlineStyle style;
    const std::optional<QString> *link;
    std::optional<QChar> emphasisMarker;

    bool operator==(const Unit &other) const
    {
        return c == other.c && style == other.style && *link == *other.link;
    }
};

// The units of a block's text read through its runs in place: a paragraph of megabytes is
// millions of units, and a copy of each with its formatting took hundreds of megabytes and most
// of a write. Reading them in order, forwards or backwards, finds each in the run of the one
// before it.
class Units final {
public:
    explicit Units(const InlineRuns &runs)
        : m_runs(runs)
    {
        m_starts.reserve(std::size_t(runs.size()) + 1);
        qsizetype at = 0;
        for (const InlineRun &run : runs) {
            m_starts.push_back(at);
            at += run.text.size();
        }
        m_starts.push_back(at);
    }

    qsizetype size() const { return m_starts.back(); }

    Unit operator[](qsizetype i) const
    {
        const InlineRun &run = m_runs[runOf(i)];
        return { run.text[i - m_starts[std::size_t(m_run)]], run.style, &run.link,
                 run.emphasisMarker };
    }

private:
    qsizetype runOf(qsizetype i) const
    {
        const auto holds = [&](qsizetype run) {
            return m_starts[std::size_t(run)] <= i && i < m_starts[std::size_t(run) + 1];
        };
        if (holds(m_run))
            return m_run;
        if (m_run + 1 < m_runs.size() && holds(m_run + 1))
            return ++m_run;
        if (m_run > 0 && holds(m_run - 1))
            return --m_run;
        // The last run that starts at or before the unit: an empty run never holds one.
        m_run = qsizetype(std::upper_bound(m_starts.begin(), m_starts.end() - 1, i)
                          - m_starts.begin())
            - 1;
        return m_run;
    }

    const InlineRuns &m_runs;
    std::vector<qsizetype> m_starts;
    mutable qsizetype m_run = 0;
};

bool isBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Just past the line break at `at` (CR LF, LF or a lone CR) and the container syntax and
// indentation that open the next line.
qsizetype pastLineBreak(const QString &source, qsizetype at)
{
    if (source[at] == u'\r' && at + 1 < source.size() && source[at + 1] == u'\n')
        ++at;
    ++at;
    while (at < source.size() && (source[at] == u' ' || source[at] == u'\t' || source[at] == u'>'))
        ++at;
    return at;
}

// The entity or numeric character reference at `at` ("&copy;", "&#35;", "&#x1F600;"), as its
// length; 0 when none stands there.
qsizetype entityLength(const QString &source, qsizetype at)
{
    if (source[at] != u'&')
        return 0;
    qsizetype end = at + 1;
    while (end < source.size() && end - at <= 32
           && (source[end].isLetterOrNumber() || source[end] == u'#'))
        ++end;
    return end < source.size() && source[end] == u';' && end > at + 1 ? end + 1 - at : 0;
}

// What a numeric character reference or one of the common named ones reads as; none for other
// names (the parser knows two thousand of them).
std::optional<QString> decodedEntity(QStringView entity)
{
    entity = entity.mid(1, entity.size() - 2);
    if (entity.startsWith(u'#')) {
        const bool hex = entity.size() > 1 && (entity[1] == u'x' || entity[1] == u'X');
        bool ok = false;
        const uint value = entity.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok)
            return std::nullopt;
        const char32_t scalar
            = value == 0 || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)
            ? U'\uFFFD'
            : char32_t(value);
        return QString::fromUcs4(&scalar, 1);
    }
    static const std::pair<QStringView, QStringView> common[] = {
        { u"amp", u"&" },   { u"lt", u"<" },        { u"gt", u">" },
        { u"quot", u"\"" }, { u"nbsp", u"\u00A0" },
    };
    for (const auto &[name, text] : common) {
        if (entity == name)
            return text.toString();
    }
    // Any other name as the reader reads it, standing alone.
    const NoteDocument probe = MarkdownReader::read(u'&' + entity.toString() + u';');
    if (probe.blocks.size() != 1 || probe.blocks[0].text().startsWith(u'&'))
        return std::nullopt;
    return probe.blocks[0].text();
}

// Where units of the text read stand in the recorded body: the half-open range of the bytes each
// was read from (an escape with its backslash, an entity whole, a line break with the trailing
// spaces or backslash before it and the container syntax after it). Markup between the units
// (emphasis markers, code span backticks, link syntax) belongs to no unit. Every unit is followed
// through the body, and the places of those asked for are kept. None when the text cannot be
// followed through the body.
class SourcePlaces final {
public:
    explicit SourcePlaces(std::vector<qsizetype> wanted)
        : m_wanted(std::move(wanted))
    {
        std::sort(m_wanted.begin(), m_wanted.end());
    }

    std::pair<qsizetype, qsizetype> operator[](qsizetype unit) const
    {
        const auto at
            = std::lower_bound(m_places.begin(), m_places.end(), unit,
                               [](const auto &place, qsizetype u) { return place.first < u; });
        Q_ASSERT(at != m_places.end() && at->first == unit);
        return at->second;
    }

    void put(qsizetype unit, qsizetype from, qsizetype to)
    {
        if (std::binary_search(m_wanted.begin(), m_wanted.end(), unit))
            m_places.push_back({ unit, { from, to } });
    }

private:
    std::vector<qsizetype> m_wanted;
    std::vector<std::pair<qsizetype, std::pair<qsizetype, qsizetype>>> m_places;
};

std::optional<SourcePlaces> sourceMap(const Units &units, const QString &body,
                                      std::vector<qsizetype> wanted)
{
    SourcePlaces map(std::move(wanted));
    // The place of the unit last followed, and how many have been.
    std::pair<qsizetype, qsizetype> last;
    qsizetype followed = 0;
    const auto put = [&](qsizetype from, qsizetype to) {
        last = { from, to };
        map.put(followed++, from, to);
    };
    qsizetype j = 0;
    for (qsizetype i = 0; i < units.size(); ++i) {
        const Unit unit = units[i];
        const bool code = unit.style.contains(InlineStyle::code);
        if (unit.c == QChar(lineSeparator)) {
            qsizetype k = j;
            while (k < body.size() && !isBreak(body[k]))
                ++k;
            if (k == body.size())
                return std::nullopt;
            qsizetype start = k;
            while (start > j
                   && (body[start - 1] == u' ' || body[start - 1] == u'\t'
                       || body[start - 1] == u'\\'))
                --start;
            put(start, pastLineBreak(body, k));
            j = last.second;
            continue;
        }
        bool found = false;
        for (qsizetype k = j; k < body.size() && !found; ++k) {
            const QChar b = body[k];
            if (isBreak(b)) {
                // Inline HTML keeps its line breaks; one inside a code span reads as a space.
                if (b == unit.c) {
                    put(k, k + 1);
                    found = true;
                } else if (code && unit.c == u' ') {
                    put(k, pastLineBreak(body, k));
                    found = true;
                }
                continue;
            }
            if (const qsizetype length = code ? 0 : entityLength(body, k); length > 0) {
                const auto decoded = decodedEntity(QStringView(body).mid(k, length));
                QString ahead;
                const qsizetype wanted = decoded ? decoded->size() : 1;
                for (qsizetype u = i; u < units.size() && ahead.size() < wanted; ++u)
                    ahead += units[u].c;
                if (decoded && ahead.startsWith(*decoded)) {
                    // A character beyond the first plane is two units of one reference.
                    put(k, k + length);
                    for (qsizetype extra = 1; extra < decoded->size(); ++extra) {
                        put(k + length, k + length);
                        ++i;
                    }
                    found = true;
                    continue;
                }
                if (!decoded && unit.c.unicode() >= 0x80) {
                    put(k, k + length);
                    if (unit.c.isHighSurrogate() && i + 1 < units.size()) {
                        put(k + length, k + length);
                        ++i;
                    }
                    found = true;
                    continue;
                }
            }
            if (!code && b == u'\\' && k + 1 < body.size() && body[k + 1] == unit.c
                && unit.c.unicode() < 0x80 && unit.c.isPunct()) {
                put(k, k + 2);
                found = true;
            } else if (b == unit.c) {
                put(k, k + 1);
                found = true;
            }
        }
        if (!found)
            return std::nullopt;
        j = last.second;
    }
    return map;
}

} // namespace

std::optional<QString> inlineBody(const QString &body, const InlineRuns &read,
                                  const InlineRuns &now,
                                  const std::function<bool(const QString &)> &readsBack)
{
    const Units before(read);
    const Units after(now);
    const qsizetype n0 = before.size();
    const qsizetype n1 = after.size();
    qsizetype head = 0;
    while (head < n0 && head < n1 && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < n0 - head && tail < n1 - head && before[n0 - 1 - tail] == after[n1 - 1 - tail])
        ++tail;
    // Never between the two halves of a surrogate pair.
    if (head > 0 && before[head - 1].c.isHighSurrogate())
        --head;
    if (tail > 0 && before[n0 - tail].c.isLowSurrogate())
        --tail;
    const qsizetype removedEnd = n0 - tail;
    // The lines the change touched, written afresh when no smaller change reads back.
    const auto isLine = [&](qsizetype i) { return before[i].c == QChar(lineSeparator); };
    qsizetype firstUnit = head;
    while (firstUnit > 0 && !isLine(firstUnit - 1))
        --firstUnit;
    qsizetype endUnit = removedEnd;
    while (endUnit < n0 && !isLine(endUnit))
        ++endUnit;
    const auto map = sourceMap(
        before, body, { head - 1, head, removedEnd - 1, removedEnd, firstUnit - 1, endUnit });
    if (!map)
        return std::nullopt;
    // The places the change may start and end at: right after the unit before it (inside its
    // markers, so that the new text takes its style), or right before the unit after it.
    const qsizetype lowStart = head > 0 ? (*map)[head - 1].second : 0;
    const qsizetype highStart = head < n0 ? (*map)[head].first : body.size();
    const qsizetype lowEnd = removedEnd > 0 ? (*map)[removedEnd - 1].second : 0;
    const qsizetype highEnd = removedEnd < n0 ? (*map)[removedEnd].first : body.size();
    const InlineRuns added = [&] {
        InlineRuns runs;
        for (qsizetype i = head; i < n1 - tail; ++i) {
            runs.append(InlineRun(QString(after[i].c), after[i].style, *after[i].link));
            runs.last().emphasisMarker = after[i].emphasisMarker;
        }
        return Block::normalise(runs);
    }();
    QString plain;
    for (const InlineRun &run : added)
        plain += run.text;
    QStringList texts { plain, InlineWriter::escape(plain) };
    for (const bool escaping : { false, true }) {
        const QString written = InlineWriter::serialise(added, escaping);
        if (!texts.contains(written))
            texts.append(written);
    }
    // An item read without text holds only its marker: text typed into it goes after a space.
    texts.append(u' ' + plain);
    // Text typed into an empty heading goes before the space of its closing hashes.
    texts.append(plain + u' ');
    // Places that take out only the changed characters come first, then those that also take
    // the markup between them and their neighbours.
    const std::pair<qsizetype, qsizetype> places[] = {
        { lowStart, lowEnd }, { highStart, highEnd }, { lowStart, highEnd }, { highStart, lowEnd }
    };
    for (const auto &pair : { std::pair { 0, 2 }, std::pair { 2, 4 } }) {
        for (const QString &text : texts) {
            for (int p = pair.first; p < pair.second; ++p) {
                const auto [start, end] = places[p];
                if (start > end || end > body.size())
                    continue;
                QString candidate = body.left(start) + text + body.mid(end);
                if (candidate != body && readsBack(candidate))
                    return candidate;
            }
        }
    }
    // Else the lines the change touched are written afresh, and every other line as it was.
    if (firstUnit == 0 && endUnit == n0)
        return std::nullopt;
    const qsizetype start = firstUnit > 0 ? (*map)[firstUnit - 1].second : 0;
    const qsizetype end = endUnit < n0 ? (*map)[endUnit].first : body.size();
    InlineRuns lines;
    for (qsizetype i = firstUnit; i < n1 - (n0 - endUnit); ++i) {
        if (after[i].c == QChar(lineSeparator))
            return std::nullopt;
        lines.append(InlineRun(QString(after[i].c), after[i].style, *after[i].link));
        lines.last().emphasisMarker = after[i].emphasisMarker;
    }
    lines = InlineWriter::canonicalise(Block::normalise(lines));
    for (const bool escaping : { false, true }) {
        QString text = InlineWriter::serialise(lines, escaping);
        if (escaping && firstUnit > 0)
            text = InlineWriter::escapingLeadingBlockMarker(text);
        const QString candidate = body.left(start) + text + body.mid(end);
        if (start <= end && candidate != body && readsBack(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> codeBody(const QString &body, const QString &read, const QString &now,
                                const QString &indentation, const QString &le,
                                const std::function<bool(const QString &)> &readsBack)
{
    // The recorded lines: what stands before the code of each (container syntax, indentation)
    // and the line break after it.
    struct Line {
        QString lead;
        QString code;
        QString end;
    };
    const QStringList codeBefore = read.split(QChar(lineSeparator));
    const QStringList codeAfter = now.split(QChar(lineSeparator));
    // Every line of the code stands on a line of its own in the body (trailing blank lines of
    // an unclosed fence lie outside it).
    if (QStringView(body).count(u'\n') + QStringView(body).count(u'\r')
            - QStringView(body).count(u"\r\n")
        != codeBefore.size() - 1)
        return std::nullopt;
    std::vector<Line> lines;
    qsizetype at = 0;
    for (const QString &code : codeBefore) {
        qsizetype end = at;
        while (end < body.size() && !isBreak(body[end]))
            ++end;
        const QString text = body.mid(at, end - at);
        if (!text.endsWith(code))
            return std::nullopt;
        qsizetype next = end;
        if (next < body.size())
            next
                += body[next] == u'\r' && next + 1 < body.size() && body[next + 1] == u'\n' ? 2 : 1;
        lines.push_back({ text.left(text.size() - code.size()), code, body.mid(end, next - end) });
        at = next;
    }
    if (at != body.size())
        return std::nullopt;
    const qsizetype n0 = qsizetype(lines.size());
    const qsizetype n1 = codeAfter.size();
    qsizetype head = 0;
    while (head < n0 && head < n1 && lines[head].code == codeAfter[head])
        ++head;
    qsizetype tail = 0;
    while (tail < n0 - head && tail < n1 - head
           && lines[n0 - 1 - tail].code == codeAfter[n1 - 1 - tail])
        ++tail;
    // A new line takes the lead of the line it replaces, else of the line above it; the first
    // line's lead may stand in the recorded prefix instead (an indented block).
    // A blank line may stand without the indentation of its block; it lends none.
    const auto hasLead = [&](qsizetype k) {
        return k >= 0 && k < n0 && !lines[k].code.isEmpty()
            && (k > 0 || !lines[0].lead.isEmpty() || indentation.isEmpty());
    };
    const auto leadFor = [&](qsizetype i) -> QString {
        if (i == 0 && !hasLead(0))
            return QString();
        if (hasLead(i))
            return lines[i].lead;
        for (qsizetype d = 1; d < n0 + i; ++d) {
            for (const qsizetype k : { i - d, i + d }) {
                if (hasLead(k))
                    return lines[k].lead;
            }
        }
        return indentation;
    };
    std::vector<Line> written(lines.begin(), lines.begin() + head);
    for (qsizetype i = head; i < n1 - tail; ++i)
        written.push_back({ leadFor(i), codeAfter[i], i < n0 - tail ? lines[i].end : QString() });
    written.insert(written.end(), lines.end() - tail, lines.end());
    // Every line but the block's last ends with a line break; the last keeps what it had.
    for (std::size_t k = 0; k + 1 < written.size(); ++k) {
        if (written[k].end.isEmpty())
            written[k].end = le;
    }
    if (!written.empty())
        written.back().end = lines.back().end;
    QString out;
    for (const Line &line : written)
        out += line.lead + line.code + line.end;
    if (out == body || !readsBack(out))
        return std::nullopt;
    return out;
}

} // namespace Quillora::MarkdownWriter::Splice
