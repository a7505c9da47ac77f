/*
 * Decides whether a typed character completes a Markdown shortcut and builds the rewritten block.
 * consume and consumeAfterTyping both bring their input to one form, a block without the typed
 * character and the caret position `p`, and pass it to rules. A space tries the line-start markers
 * in blockRule; other characters go to inlineRule, which looks back for a matching opening marker.
 * Positions count user-visible characters, not UTF-16 units. Dictated text takes a separate path
 * through MarkdownReader and is changed only where nothing but markers would disappear.
 */
#include "Editor/InputRules.h"

#include "Base/Text.h"
#include "Editor/MarkdownReader.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora::InputRules {

namespace {

using Case = InputRule::Case;

// Removes the marker, the first `p` characters, so the caret lands at 0. The space that triggered
// the rule is not in the block and is thereby used up.
InputRuleOutcome blockOutcome(const Block &rewritten, qsizetype p, Case rule,
                              std::int64_t value = 0)
{
    const Block block = rewritten.settingContent(rewritten.runs(p, rewritten.characterCount()));
    return { block, 0, { rule, value }, std::nullopt };
}

// Everything before the caret must be the marker, so "a -" and a space does nothing, while text
// after the caret is kept as the content.
std::optional<InputRuleOutcome> blockRule(const Block &block, qsizetype p)
{
    const QString prefix = Text::graphemeMid(block.text(), 0, p);
    if (!block.listPath().isEmpty()) {
        if (block.checkbox())
            return std::nullopt;
        // The space typed inside "[ ]" finds only "[" before it and matches nothing, so the rule
        // waits for the space after the closing bracket.
        if (prefix == u"[]" || prefix == u"[ ]" || prefix == u"[x]" || prefix == u"[X]")
            return blockOutcome(block.settingCheckbox(prefix.toLower() == u"[x]"), p,
                                Case::checkbox);
        return std::nullopt;
    }
    if (prefix == u"-" || prefix == u"*" || prefix == u"+")
        return blockOutcome(block.settingListPath({ ListLevel(ListKind::bulleted, 1) }), p,
                            Case::bulletedList);
    if (prefix == u">") {
        // A quoted block keeps a further ">" as text; typing cannot deepen a quote.
        if (block.quoteDepth() > 0)
            return std::nullopt;
        return blockOutcome(block.settingQuoteDepth(1), p, Case::quote);
    }
    if (prefix == u"```" || prefix == u"~~~")
        return blockOutcome(block.settingKind(BlockKind::codeBlock()), p, Case::codeBlock);
    // "###" gives level 3. Seven or more match no rule and stay text.
    if (!prefix.isEmpty() && prefix.size() <= 6
        && std::all_of(prefix.begin(), prefix.end(), [](QChar c) { return c == u'#'; })) {
        const int level = int(prefix.size());
        return blockOutcome(block.settingKind(BlockKind::heading(level)), p, Case::heading, level);
    }
    // Digits followed by exactly one "." or ")".
    const QStringList characters = Text::graphemes(prefix);
    // At least two characters are required because the digit check below would pass on an empty
    // list. "7)" starts a list at 7.
    if (characters.size() >= 2 && (characters.last() == u"." || characters.last() == u")")) {
        const QStringList digits = characters.mid(0, characters.size() - 1);
        if (std::all_of(digits.begin(), digits.end(),
                        [](const QString &c) { return Text::isNumber(c); })) {
            const QString number = digits.join(QString());
            // Only ASCII digits parse; a sign is not a number character.
            if (!number.startsWith(u'+') && !number.startsWith(u'-')) {
                if (const auto start = Text::parseInt64(number))
                    return blockOutcome(
                        block.settingListPath({ ListLevel(ListKind::ordered, *start) }), p,
                        Case::numberedList, *start);
            }
        }
    }
    return std::nullopt;
}

// `length` is the marker's size in characters, the same for the opening and the closing one.
struct Candidate {
    qsizetype length;
    InlineStyle style;
    Case rule;
};

// The typed character is the last of the closing marker, so only the rest of it is looked for
// before `p`. With "**a*" and a typed "*", `p` is 4, the closing marker starts at 3, the opening
// one is found at 0, and the result is bold "a" with the caret at 1.
std::optional<InputRuleOutcome> inlineRule(const Block &block, const QString &typed, qsizetype p)
{
    QList<Candidate> candidates;
    if (typed == u"*" || typed == u"_")
        candidates
            = { { 2, InlineStyle::bold, Case::bold }, { 1, InlineStyle::italic, Case::italic } };
    else if (typed == u"`")
        candidates = { { 1, InlineStyle::code, Case::inlineCode } };
    else if (typed == u"~")
        candidates = { { 2, InlineStyle::strikethrough, Case::strikethrough } };
    else
        return std::nullopt;

    const QStringList text = Text::graphemes(block.text());
    // Out-of-range positions answer false, so the neighbour checks below need no bounds of their
    // own.
    auto is = [&](qsizetype i) { return i >= 0 && i < text.size() && text[i] == typed; };
    for (const Candidate &candidate : candidates) {
        const qsizetype n = candidate.length;
        if (p < n - 1)
            continue;
        bool closes = true;
        for (qsizetype i = p - (n - 1); i < p; ++i)
            closes = closes && is(i);
        if (!closes)
            continue;
        const qsizetype close = p - (n - 1);
        std::optional<qsizetype> open;
        // Searching backwards from just before the closing marker makes the nearest opening marker
        // win.
        for (qsizetype o = close - n; o >= 0; --o) {
            bool run = true;
            for (qsizetype k = 0; k < n; ++k)
                run = run && is(o + k);
            if (!run)
                continue;
            // A single marker must stand alone. After "**a" a first "*" would otherwise close
            // italic at once, and bold could never be completed by the second.
            if (n == 1 && (is(o - 1) || (o + 1 < close && is(o + 1))))
                continue;
            open = o;
            break;
        }
        if (!open)
            continue;
        const qsizetype innerStart = *open + n;
        if (innerStart >= close)
            continue;
        // Whitespace alone is not styled, so "* *" stays as typed.
        bool blank = true;
        for (qsizetype i = innerStart; i < close; ++i)
            blank = blank && Text::isWhiteSpaceCharacter(text[i]);
        if (blank)
            continue;
        InlineRuns inner = block.runs(innerStart, close);
        // Read before the new style is added: after a plain word turns bold, the style handed on
        // for further typing is still none.
        const InlineStyle carried = inner.isEmpty() ? InlineStyle::none : inner.last().style;
        for (InlineRun &run : inner) {
            run.style = run.style.united(candidate.style);
            // Emphasis typed with "*" is written with "*", and bold typed with "__" with "__".
            if (candidate.style == InlineStyle::italic || candidate.style == InlineStyle::bold)
                run.emphasisMarker = typed.front();
        }
        // The opening marker and the part of the closing one already in the block, from `close` to
        // `p`, are left out by skipping their ranges.
        InlineRuns content = block.runs(0, *open);
        content += inner;
        content += block.runs(p, block.characterCount());
        return InputRuleOutcome { block.settingContent(content),
                                  *open + (close - innerStart),
                                  { candidate.rule, 0 },
                                  carried };
    }
    return std::nullopt;
}

std::optional<InputRuleOutcome> rules(const QString &typed, const Block &block, qsizetype p)
{
    // Markers typed in other kinds of block, such as a code block, stay literal.
    const BlockKind::Case kind = block.kind().kind;
    if (kind != BlockKind::Case::paragraph && kind != BlockKind::Case::heading)
        return std::nullopt;
    if (typed == u" ") {
        if (auto outcome = blockRule(block, p))
            return outcome;
    }
    return inlineRule(block, typed, p);
}

bool isSingleCharacter(const QString &typed)
{
    return Text::graphemeCount(typed) == 1;
}

QString withoutMarkers(QString text)
{
    text.remove(u'*');
    text.remove(u'_');
    text.remove(u'`');
    text.remove(u'~');
    return text;
}

} // namespace

// Takes the typed character out again so that both entry points share the same rules. The
// outcome's block lacks it too, since the shortcut has consumed it.
std::optional<InputRuleOutcome> consumeAfterTyping(const QString &typed, const Block &block,
                                                   std::int64_t caret, bool enabled)
{
    if (!enabled || !isSingleCharacter(typed) || caret <= 0)
        return std::nullopt;
    // The character before the caret, found without listing the paragraph's (a pasted log is one
    // paragraph of megabytes).
    const QString text = block.text();
    const qsizetype from = Text::utf16Offset(text, caret - 1);
    // If the text before the caret is not what was typed, nothing may be removed, so no rule runs.
    if (QStringView(text).sliced(from, Text::utf16Offset(text, caret) - from) != typed)
        return std::nullopt;
    const Block without = block.replacingCharacters(caret - 1, caret, QString());
    return rules(typed, without, std::min<qsizetype>(without.characterCount(), caret - 1));
}

std::optional<InputRuleOutcome> consume(const QString &typed, const Block &block,
                                        std::int64_t caret, bool enabled)
{
    if (!enabled || !isSingleCharacter(typed))
        return std::nullopt;
    return rules(typed, block, std::clamp<qsizetype>(caret, 0, block.characterCount()));
}

// Falls back to the whole text as one unstyled run whenever the reader's result is not accepted.
InlineRuns consumeDictated(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QStringList characters = Text::graphemes(text);
    qsizetype lead = 0;
    // Outer whitespace is set aside and put back around the result, so that it plays no part in
    // the parse.
    while (lead < characters.size() && Text::isWhiteSpaceCharacter(characters[lead]))
        ++lead;
    qsizetype trail = characters.size();
    while (trail > lead && Text::isWhiteSpaceCharacter(characters[trail - 1]))
        --trail;
    if (lead == trail)
        return { InlineRun(text) };
    const QString leading = characters.mid(0, lead).join(QString());
    const QString core = characters.mid(lead, trail - lead).join(QString());
    const QString trailing = characters.mid(trail).join(QString());
    const NoteDocument document = MarkdownReader::read(core);
    if (document.blocks.size() == 1) {
        const Block &block = document.blocks.first();
        // Accepts only a plain paragraph whose text is the same once marker characters are
        // ignored. "1. milk" reads as a list item and so stays literal, as does anything where the
        // reader drops or decodes other characters.
        if (block.kind().is(BlockKind::Case::paragraph) && block.listPath().isEmpty()
            && block.quoteDepth() == 0 && withoutMarkers(core) == withoutMarkers(block.text())) {
            InlineRuns runs { InlineRun(leading) };
            runs += block.content();
            runs.append(InlineRun(trailing));
            return Block::normalise(runs);
        }
    }
    return { InlineRun(text) };
}

std::optional<DictatedMarkup> consumingDictatedMarkup(const Block &block, std::int64_t from,
                                                      std::int64_t to)
{
    const qsizetype count = block.characterCount();
    const qsizetype lower = std::clamp<qsizetype>(from, 0, count);
    // Bounding the end by `lower` turns a reversed span into an empty one, which returns none
    // below.
    const qsizetype upper = std::clamp<qsizetype>(to, lower, count);
    QString dictated;
    for (const InlineRun &run : block.runs(lower, upper))
        dictated += run.text;
    if (dictated.isEmpty())
        return std::nullopt;
    const InlineRuns parsed = consumeDictated(dictated);
    QString joined;
    for (const InlineRun &run : parsed)
        joined += run.text;
    // Recognised markers are gone from the parsed text, so equal text means there was nothing to
    // apply.
    if (joined == dictated)
        return std::nullopt;
    InlineRuns content = block.runs(0, lower);
    content += parsed;
    content += block.runs(upper, count);
    // The count is that of the replacement, not of the span passed in: "say *hi*" goes in as 8
    // characters and comes back as 6.
    return DictatedMarkup { block.settingContent(content), Text::graphemeCount(joined) };
}

} // namespace Quillora::InputRules
