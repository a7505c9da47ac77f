/*
 * Turns styled runs into Markdown inline text. canonicalise prepares runs by moving edge
 * whitespace out of styled stretches; serialise does not do this itself, so a caller that needs it
 * runs canonicalise first. serialise splits runs by link and has span write each group: span takes
 * the outermost style still to be written, the longest stretch of runs sharing it, and recurses
 * between the two markers. `applied` carries the styles already open, so each recursion has fewer
 * left and ends at plain text or code. Whole-line concerns, such as list markers at a line start,
 * have their own functions at the end.
 */
#include "Editor/InlineWriter.h"

#include "Base/Text.h"

#include <array>

using namespace Qt::StringLiterals;

namespace Quillora::InlineWriter {

namespace {

// Code has no entry, because its fence depends on the text: span leaves it to inlineCode once
// these three are applied.
struct Wrapper {
    InlineStyle style;
    QLatin1StringView marker;
};

// The order decides nesting: the first is outermost.
const std::array<Wrapper, 3> wrappers { {
    { InlineStyle::strikethrough, "~~"_L1 },
    { InlineStyle::bold, "**"_L1 },
    { InlineStyle::italic, "_"_L1 },
} };

// Null means all wrapper styles of the run are already in `applied`, which is what ends the
// recursion in span and canonicalise.
const Wrapper *firstNeededWrapper(const InlineRun &run, InlineStyle applied)
{
    for (const Wrapper &w : wrappers) {
        if (run.style.contains(w.style) && !applied.contains(w.style))
            return &w;
    }
    return nullptr;
}

bool isEdgeWhitespace(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(lineSeparator);
}

// Consecutive groups of runs sharing one link.
QList<InlineRuns> linkGroups(const InlineRuns &runs)
{
    QList<InlineRuns> groups;
    for (const InlineRun &run : runs) {
        // Only neighbours are joined: links A, A, none, A give three groups. A new group gets its
        // run at once, so `first()` on the last group always has something to read.
        if (groups.isEmpty() || groups.last().first().link != run.link)
            groups.append(InlineRuns {});
        groups.last().append(run);
    }
    return groups;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// True when the "&" at `at` starts something the reader would decode as an entity or a numeric
// character reference; such an ampersand must be escaped to stay literal.
bool beginsEntity(const QString &text, qsizetype at)
{
    qsizetype i = at + 1;
    const qsizetype n = text.size();
    if (i < n && text[i] == u'#') {
        ++i;
        qsizetype digits = 0;
        if (i < n && (text[i] == u'x' || text[i] == u'X')) {
            ++i;
            // Reads one digit past the limit of six, so that an overlong reference is seen and
            // rejected: "&#x1234567;" stops at seven digits and returns false. The decimal branch
            // does the same with seven and eight.
            while (i < n && isHexDigit(text[i]) && digits < 7) {
                ++i;
                ++digits;
            }
            return digits >= 1 && digits <= 6 && i < n && text[i] == u';';
        }
        while (i < n && isAsciiDigit(text[i]) && digits < 8) {
            ++i;
            ++digits;
        }
        return digits >= 1 && digits <= 7 && i < n && text[i] == u';';
    }
    if (i >= n || !isAsciiLetter(text[i]))
        return false;
    qsizetype length = 0;
    // Names are checked by shape, not looked up, so "&foo;" counts too. That costs at most a
    // needless backslash, which still reads back as a plain ampersand.
    while (i < n && (isAsciiLetter(text[i]) || isAsciiDigit(text[i])) && length < 33) {
        ++i;
        ++length;
    }
    return length <= 32 && i < n && text[i] == u';';
}

// These are the characters a Markdown backslash can escape; before anything else a backslash
// stands for itself.
bool isAsciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60)
        || (u >= 0x7B && u <= 0x7E);
}

// An absolute URI as an autolink accepts it: a scheme of 2 to 32 characters, a colon, then no
// white space, control characters or angle brackets.
bool isAbsoluteUri(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    // A missing colon gives -1 and fails the first test, so `text[0]` is never read from an empty
    // string.
    if (colon < 2 || colon > 32 || !isAsciiLetter(text[0]))
        return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = text[i];
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'+' && c != u'.' && c != u'-')
            return false;
    }
    for (qsizetype i = colon + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() <= 0x20 || c == u'<' || c == u'>' || c.unicode() == 0x7F)
            return false;
        // The reader decodes entities inside autolinks, so those cannot be written this way.
        if (c == u'&' && beginsEntity(text, i))
            return false;
    }
    return true;
}

// A line feed or carriage return inside a run came from a character reference; written raw it
// would end the line (and a blank one would end the paragraph).
QString literalLineBreaks(QString text)
{
    if (text.contains(u'\n') || text.contains(u'\r')) {
        text.replace(u'\n', u"&#10;"_s);
        text.replace(u'\r', u"&#13;"_s);
    }
    return text;
}

} // namespace

// Whitespace taken off an edge keeps its link but only the styles in `applied`. With none applied,
// bold " a " becomes a plain space, bold "a" and a plain space. A stretch of nothing but
// whitespace goes entirely to `leading` and leaves `core` empty.
Hoisted hoistingEdgeWhitespace(const InlineRuns &runs, InlineStyle applied)
{
    Hoisted result;
    InlineRuns core = runs;
    // Leading edge.
    while (!core.isEmpty()) {
        InlineRun &first = core.first();
        // Spaces inside code are part of its content, so peeling stops at a code run.
        if (first.style.contains(InlineStyle::code) || first.text.isEmpty())
            break;
        qsizetype n = 0;
        while (n < first.text.size() && isEdgeWhitespace(first.text[n]))
            ++n;
        if (n == 0)
            break;
        result.leading.append(InlineRun(first.text.left(n), applied, first.link));
        if (n == first.text.size()) {
            core.removeFirst();
            continue;
        }
        first.text.remove(0, n);
        break;
    }
    // Trailing edge.
    while (!core.isEmpty()) {
        InlineRun &last = core.last();
        if (last.style.contains(InlineStyle::code) || last.text.isEmpty())
            break;
        qsizetype n = 0;
        while (n < last.text.size() && isEdgeWhitespace(last.text[last.text.size() - 1 - n]))
            ++n;
        if (n == 0)
            break;
        // This loop walks backwards, so each piece goes in front of those found before it to keep
        // the text in order.
        result.trailing.prepend(InlineRun(last.text.right(n), applied, last.link));
        if (n == last.text.size()) {
            core.removeLast();
            continue;
        }
        last.text.chop(n);
        break;
    }
    result.core = core;
    return result;
}

// Each level hoists only out of the style it is about to open. With strikethrough bold "a "
// followed by strikethrough "b", the outer stretch has no edge whitespace; one level down the
// space leaves the bold but stays struck through, to be written as "~~**a** b~~".
InlineRuns canonicalise(const InlineRuns &runs, InlineStyle applied)
{
    InlineRuns out;
    qsizetype i = 0;
    while (i < runs.size()) {
        const Wrapper *w = firstNeededWrapper(runs[i], applied);
        if (!w) {
            out.append(runs[i]);
            ++i;
            continue;
        }
        // Run i itself has the style, so the stretch holds at least one run and the outer loop
        // always advances.
        qsizetype end = i;
        while (end < runs.size() && runs[end].style.contains(w->style))
            ++end;
        const Hoisted hoisted = hoistingEdgeWhitespace(runs.mid(i, end - i), applied);
        out += hoisted.leading;
        out += canonicalise(hoisted.core, applied.united(w->style));
        out += hoisted.trailing;
        i = end;
    }
    return out;
}

// Link groups are handled apart because serialise writes markers inside the link's brackets, so no
// styled stretch may reach across two links.
InlineRuns canonicalise(const InlineRuns &runs)
{
    InlineRuns out;
    for (const InlineRuns &group : linkGroups(Block::normalise(runs)))
        out += canonicalise(group, InlineStyle::none);
    return Block::normalise(out);
}

// Links are ignored here; serialise adds them around the result. Bold "a" then bold italic "b"
// gives "**a_b_**": one bold stretch, with the italic one opened inside it.
QString span(const InlineRuns &runs, InlineStyle applied, bool escaping, ItalicMarker italic)
{
    QString out;
    qsizetype i = 0;
    while (i < runs.size()) {
        const InlineRun &run = runs[i];
        const Wrapper *w = firstNeededWrapper(run, applied);
        if (!w) {
            if (!run.text.isEmpty()) {
                // escape has to run before literalLineBreaks; in the other order it would take the
                // new "&#10;" for an entity and put a backslash before it.
                if (run.style.contains(InlineStyle::code))
                    out += inlineCode(run.text);
                else
                    out += literalLineBreaks(escaping ? escape(run.text) : run.text);
            }
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < runs.size() && runs[end].style.contains(w->style))
            ++end;
        // A run keeps the character its emphasis was typed with.
        const std::optional<QChar> typed = run.emphasisMarker;
        // The first run of a stretch decides the marker for the whole stretch, so both ends match.
        // For italic, a typed marker wins over the `italic` argument.
        QLatin1StringView marker = w->marker;
        if (w->style == InlineStyle::italic)
            marker = typed ? (*typed == u'*' ? "*"_L1 : "_"_L1)
                           : (italic == ItalicMarker::asterisk ? "*"_L1 : "_"_L1);
        else if (w->style == InlineStyle::bold && typed == u'_')
            marker = "__"_L1;
        out += marker;
        out += span(runs.mid(i, end - i), applied.united(w->style), escaping, italic);
        out += marker;
        i = end;
    }
    return out;
}

QString serialise(const InlineRuns &runs, bool escaping, ItalicMarker italic)
{
    QString out;
    for (const InlineRuns &group : linkGroups(runs)) {
        const QString inner = span(group, InlineStyle::none, escaping, italic);
        const std::optional<QString> &link = group.first().link;
        if (!link) {
            out += inner;
            continue;
        }
        QString plain;
        bool styled = false;
        for (const InlineRun &run : group) {
            plain += run.text;
            styled = styled || !run.style.isEmpty();
        }
        // An autolink has no place for separate text or styles, so the text must equal the target
        // and be unstyled. "tel:1" linked to itself becomes "<tel:1>", while "call" linked to it
        // becomes "[call](tel:1)".
        if (plain == *link && !styled && isAbsoluteUri(*link))
            out += u'<' + *link + u'>';
        else
            out += u'[' + inner + u"]("_s + destination(*link) + u')';
    }
    return out;
}

// Backslashes do not escape inside code, so the fence is made one backtick longer than the longest
// row in the text: two in a row need a fence of three.
QString inlineCode(const QString &text)
{
    qsizetype longest = 0;
    qsizetype current = 0;
    for (QChar c : text) {
        current = c == u'`' ? current + 1 : 0;
        longest = std::max(longest, current);
    }
    const QString fence(longest + 1, u'`');
    const bool onlySpaces
        = std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; });
    // A reader strips one space from both ends of a code span unless it is all spaces. The padding
    // gives it spaces to strip, so the text's own edge spaces survive, and it keeps an edge
    // backtick apart from the fence.
    const bool padded = !text.isEmpty() && !onlySpaces
        && (text.startsWith(u'`') || text.endsWith(u'`') || text.startsWith(u' ')
            || text.endsWith(u' '));
    const QString padding = padded ? u" "_s : QString();
    return fence + padding + text + padding + fence;
}

// Works without regard to position. Characters that matter only at a line start, such as "-" or
// the dot after a number, are left to escapingLeadingBlockMarker.
QString escape(const QString &text)
{
    static const QString dangerous = u"\\`*_[]<>~#!|"_s;
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (dangerous.contains(c) || (c == u'&' && beginsEntity(text, i)))
            out += u'\\';
        out += c;
    }
    return out;
}

QString destination(const QString &link)
{
    // Backslashes before punctuation and entity-like ampersands would be decoded by the reader.
    QString escaped;
    escaped.reserve(link.size());
    for (qsizetype i = 0; i < link.size(); ++i) {
        const QChar c = link[i];
        // A backslash at the very end is doubled as well, since it would otherwise escape the
        // closing ")" or ">".
        if ((c == u'\\' && i + 1 < link.size() && isAsciiPunctuation(link[i + 1]))
            || (c == u'&' && beginsEntity(link, i)) || (c == u'\\' && i + 1 == link.size()))
            escaped += u'\\';
        escaped += c;
    }
    const bool bracketed = std::any_of(link.begin(), link.end(), [](QChar c) {
        return c == u' ' || c == u'(' || c == u')' || c == u'<' || c == u'>';
    });
    if (!bracketed)
        return escaped;
    // These replacements come after the loop, which would double a backslash already put before
    // "<".
    escaped.replace(u'>', u"%3E"_s);
    // A bare "<" would end the bracketed form early.
    escaped.replace(u'<', u"\\<"_s);
    return u'<' + escaped + u'>';
}

QStringList lines(const QString &text)
{
    return text.split(QChar(lineSeparator));
}

// "12. a" becomes "12\. a": the backslash goes before the dot because before a digit it would be
// literal text. Markers such as "#" and ">" are not handled here, as escape covers them anywhere.
QString escapingLeadingBlockMarker(const QString &line)
{
    if (line.isEmpty())
        return line;
    if (line.startsWith(u'-') || line.startsWith(u'+') || line.startsWith(u'='))
        return u'\\' + line;
    const QStringList characters = Text::graphemes(line);
    // Counted in code units apart from `digits`, since one number character can take two of them.
    qsizetype utf16 = 0;
    qsizetype digits = 0;
    for (const QString &character : characters) {
        if (!Text::isNumber(character))
            break;
        utf16 += character.size();
        ++digits;
    }
    if (digits > 0 && utf16 < line.size() && (line[utf16] == u'.' || line[utf16] == u')'))
        return line.left(utf16) + u'\\' + line.mid(utf16);
    return line;
}

} // namespace Quillora::InlineWriter
