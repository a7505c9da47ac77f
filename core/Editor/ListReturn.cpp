/*
 * Turns a Return or a Backspace at a block's start into a document edit, in two steps. `onReturn`
 * and `onBackspaceAtStart` only look at the block and choose an outcome. `apply` then carries the
 * outcome out on a copy of the document and gives back that copy with the new caret. The trimming
 * and numbering helpers shape the two halves of a split and the list place of the new item.
 */
#include "Editor/ListReturn.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace Quillora::ListReturn {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A new block: a fresh identifier, no recorded source, edited, structure "original" (there is
// none to lose).
Block newBlock(InlineRuns content, ListPath path, int quoteDepth, std::optional<bool> checkbox)
{
    return Block(BlockKind::paragraph(), std::move(content), std::move(path), quoteDepth, checkbox,
                 std::nullopt, true, true);
}

// A new item gets a box only when its neighbour has one, and always an empty one: Return in a
// ticked task must not make a second ticked task.
std::optional<bool> uncheckedIfAny(const Block &block)
{
    return block.checkbox() ? std::optional<bool>(false) : std::nullopt;
}

bool endsWithLineSeparator(const Block &block)
{
    return block.text().endsWith(QChar(lineSeparator));
}

} // namespace

QString toString(Outcome outcome)
{
    switch (outcome) {
    case Outcome::split:
        return u"split"_s;
    case Outcome::continueList:
        return u"continueList"_s;
    case Outcome::endList:
        return u"endList"_s;
    case Outcome::lineInBlock:
        return u"lineInBlock"_s;
    case Outcome::leaveBlock:
        return u"leaveBlock"_s;
    }
    return {};
}

ListPath renumbered(const ListPath &path)
{
    if (path.isEmpty() || path.last().kind == ListKind::bulleted)
        return path;
    ListPath next = path;
    // The largest number has no successor; the new item keeps it rather than wrapping around.
    if (next.last().number < std::numeric_limits<std::int64_t>::max())
        next.last().number += 1;
    return next;
}

// Works from the last run backwards: a run of blanks alone is dropped and the run before it is
// trimmed next, so "one " followed by a bold " " ends as "one". Line separators are not blanks
// here and stay.
InlineRuns trimmingTrailingSpaces(const InlineRuns &runs)
{
    InlineRuns result = runs;
    while (!result.isEmpty()) {
        InlineRun &run = result.last();
        // Spaces in inline code are content, so trimming stops there.
        if (run.style.contains(InlineStyle::code))
            break;
        qsizetype n = 0;
        while (n < run.text.size() && isSpaceOrTab(run.text[run.text.size() - 1 - n]))
            ++n;
        if (n == 0)
            break;
        run.text.chop(n);
        if (!run.text.isEmpty())
            break;
        result.removeLast();
    }
    return Block::normalise(result);
}

InlineRuns trimmingLeadingSpaces(const InlineRuns &runs)
{
    InlineRuns result = runs;
    while (!result.isEmpty()) {
        InlineRun &run = result.first();
        if (run.style.contains(InlineStyle::code))
            break;
        qsizetype n = 0;
        while (n < run.text.size() && isSpaceOrTab(run.text[n]))
            ++n;
        if (n == 0)
            break;
        run.text.remove(0, n);
        if (!run.text.isEmpty())
            break;
        result.removeFirst();
    }
    return Block::normalise(result);
}

Outcome onReturn(const Block &block, std::int64_t caret)
{
    const qsizetype count = block.characterCount();
    switch (block.kind().kind) {
    case BlockKind::Case::codeBlock:
        if (count == 0)
            return Outcome::leaveBlock;
        // With "a" and a line separator (count 2), a caret at 1 adds a line, while a caret at 2
        // stands on the empty last line and leaves the block.
        if (caret < count)
            return Outcome::lineInBlock;
        return endsWithLineSeparator(block) ? Outcome::leaveBlock : Outcome::lineInBlock;
    case BlockKind::Case::verbatim:
    case BlockKind::Case::thematicBreak:
        return Outcome::split;
    default:
        break;
    }
    if (block.listPath().isEmpty())
        return Outcome::split;
    // Must come before the caret test: in an empty item the caret is also at the end, and the list
    // would go on without end.
    if (count == 0)
        return Outcome::endList;
    return caret >= count ? Outcome::continueList : Outcome::split;
}

// No caret is passed in, so the caller has to know that it stands at offset 0. No value means that
// the block has no list level, quote or heading to take off, or cannot be edited.
std::optional<Outcome> onBackspaceAtStart(const Block &block)
{
    if (!block.isEditable())
        return std::nullopt;
    if (!block.listPath().isEmpty() || block.quoteDepth() > 0
        || block.kind().is(BlockKind::Case::heading))
        return Outcome::endList;
    return std::nullopt;
}

std::optional<Result> apply(Outcome outcome, const NoteDocument &document,
                            const DocumentPosition &position)
{
    const auto index = document.index(position.block);
    if (!index)
        return std::nullopt;
    NoteDocument result = document;
    // Refers to the document passed in, not to `result`, so it stays valid while blocks of
    // `result` are replaced and inserted.
    const Block &block = document.blocks[*index];
    const qsizetype count = block.characterCount();
    const qsizetype h = std::clamp<qsizetype>(position.offset, 0, count);

    switch (outcome) {
    case Outcome::split: {
        if (!block.isEditable()) {
            // Verbatim content and rules cannot be cut: Return after them opens an empty paragraph
            // and leaves the block exactly as it was.
            const Block next = newBlock({}, {}, block.quoteDepth(), std::nullopt);
            result.insert(next, *index + 1);
            return Result { result, DocumentPosition(next.id(), 0) };
        }
        // Blanks on both sides of the cut go: "one two" cut after the space gives "one" and "two".
        // The second half is always a paragraph, even when the block cut is a heading.
        const Block first = block.settingContent(trimmingTrailingSpaces(block.runs(0, h)));
        const Block next
            = newBlock(trimmingLeadingSpaces(block.runs(h, count)), renumbered(block.listPath()),
                       block.quoteDepth(), uncheckedIfAny(block));
        result.blocks[*index] = first;
        result.insert(next, *index + 1);
        return Result { result, DocumentPosition(next.id(), 0) };
    }
    case Outcome::continueList: {
        const Block next
            = newBlock({}, renumbered(block.listPath()), block.quoteDepth(), uncheckedIfAny(block));
        result.insert(next, *index + 1);
        return Result { result, DocumentPosition(next.id(), 0) };
    }
    case Outcome::endList: {
        Block changed = block;
        const ListPath &path = block.listPath();
        // One layer goes per call, innermost list level first, then a quote level, then the
        // heading. A block two levels deep in a single quote needs three calls to become unquoted
        // text outside lists.
        if (path.size() >= 2)
            changed = block.settingListPath(path.mid(0, path.size() - 1));
        else if (path.size() == 1)
            changed = block.settingListPath({});
        else if (block.quoteDepth() > 0)
            changed = block.settingQuoteDepth(block.quoteDepth() - 1);
        else
            changed = block.settingKind(BlockKind::paragraph());
        result.blocks[*index] = changed;
        return Result { result, DocumentPosition(block.id(), h) };
    }
    case Outcome::lineInBlock: {
        InlineRuns runs = block.runs(0, h);
        runs.append(InlineRun(QString(QChar(lineSeparator))));
        runs += block.runs(h, count);
        result.blocks[*index] = block.settingContent(runs);
        // The separator takes one offset, so the caret lands just after it: "ab" cut at 1 puts the
        // caret at 2, before the "b".
        return Result { result, DocumentPosition(block.id(), h + 1) };
    }
    case Outcome::leaveBlock: {
        InlineRuns runs = block.content();
        // Only the one separator that made the empty last line is removed; earlier empty lines
        // stay in the code.
        if (endsWithLineSeparator(block))
            runs = block.runs(0, count - 1);
        result.blocks[*index] = block.settingContent(runs);
        // The new paragraph stands outside lists and quotes, even when the code block was inside
        // them.
        const Block next = newBlock({}, {}, 0, std::nullopt);
        result.insert(next, *index + 1);
        return Result { result, DocumentPosition(next.id(), 0) };
    }
    }
    return std::nullopt;
}

} // namespace Quillora::ListReturn
