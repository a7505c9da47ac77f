#include "Editor/ListNumbering.h"

#include <QtCore/QHash>

#include <algorithm>
#include <limits>

namespace Quillora::ListNumbering {

namespace {

// The largest number has no successor: an item after it keeps it rather than wrapping around.
std::int64_t following(std::int64_t number)
{
    return number < std::numeric_limits<std::int64_t>::max() ? number + 1 : number;
}

bool orderedAt(const Block *block, qsizetype depth, int quoteDepth)
{
    return block && block->quoteDepth() == quoteDepth && block->listPath().size() > depth
        && block->listPath().at(depth).kind == ListKind::ordered;
}

bool samePlace(const Block &a, const Block &b)
{
    return a.listPath() == b.listPath() && a.quoteDepth() == b.quoteDepth();
}

// Whether the ordered item `now` keeps its own number after the item before it. `was` is the same
// block before the edit (none for a block the edit made) and `wasAfter` the block it followed
// then. A block the edit put in a list got its number there (a typed "7. ", Numbered List); an
// item that did not follow the item before it was numbered so by the user and stays a list of its
// own. Every other item (new, moved out of a nested list, or one that followed) counts on.
bool keepsItsNumber(const Block &now, const Block *was, const Block *wasAfter)
{
    if (!was)
        return false;
    const ListPath &path = was->listPath();
    if (path.isEmpty())
        return true;
    const qsizetype depth = path.size() - 1;
    if (path.size() != now.listPath().size() || path.last().kind != ListKind::ordered)
        return false;
    return orderedAt(wasAfter, depth, was->quoteDepth())
        && path.last().number != following(wasAfter->listPath().at(depth).number);
}

// `block` numbered after `previous`: nested in the item before it, the outer ordered levels carry
// that item's numbers; its own level counts on from the item before it at its depth, unless it
// keeps its own number. A level whose list does not go on from the block before (another kind,
// another quote, none at all) keeps its number: it starts its list.
Block numbered(const Block &block, const Block *previous, bool keepsOwn)
{
    const ListPath &path = block.listPath();
    if (path.isEmpty())
        return block;
    ListPath next = path;
    const qsizetype innermost = path.size() - 1;
    for (qsizetype depth = 0; depth < path.size(); ++depth) {
        if (path.at(depth).kind != ListKind::ordered
            || !orderedAt(previous, depth, block.quoteDepth()))
            continue;
        const std::int64_t before = previous->listPath().at(depth).number;
        if (depth < innermost)
            next[depth].number = before;
        else if (!keepsOwn)
            next[depth].number = following(before);
    }
    return block.settingListPath(next);
}

} // namespace

Change countingOn(const NoteDocument &before, Change change)
{
    const QList<Block> &old = before.blocks;
    const qsizetype first = std::clamp<qsizetype>(change.first, 0, old.size());
    change.first = first;
    change.oldCount = std::clamp<qsizetype>(change.oldCount, 0, old.size() - first);
    // Typing inside blocks leaves every list place as it was: nothing to count.
    bool moved = change.made.size() != change.oldCount;
    for (qsizetype i = 0; !moved && i < change.oldCount; ++i)
        moved = !samePlace(old.at(first + i), change.made.at(i));
    if (!moved)
        return change;
    change.made.detach(); // the blocks before are pointed at while they change

    // Where the edit's blocks stood before it; a block it made stood nowhere.
    QHash<std::uint64_t, qsizetype> stood;
    for (qsizetype j = first; j < first + change.oldCount; ++j)
        stood.insert(old.at(j).id().value, j);
    const auto previousOf = [&](qsizetype k) -> const Block * {
        if (k > 0)
            return &change.made.at(k - 1);
        return first > 0 ? &old.at(first - 1) : nullptr;
    };
    for (qsizetype k = 0; k < change.made.size(); ++k) {
        const Block &block = change.made.at(k);
        if (block.listPath().isEmpty())
            continue;
        const auto at = stood.constFind(block.id().value);
        const Block *was = at == stood.cend() ? nullptr : &old.at(*at);
        const Block *wasAfter = was && *at > 0 ? &old.at(*at - 1) : nullptr;
        change.made[k] = numbered(block, previousOf(k), keepsItsNumber(block, was, wasAfter));
    }
    // The items after the edit follow it, as far as their numbers change.
    for (qsizetype j = first + change.oldCount; j < old.size(); ++j) {
        const Block &block = old.at(j);
        if (block.listPath().isEmpty())
            break;
        const Block now = numbered(block, previousOf(change.made.size()),
                                   keepsItsNumber(block, &block, j > 0 ? &old.at(j - 1) : nullptr));
        if (now.listPath() == block.listPath())
            break;
        change.made.append(now);
        ++change.oldCount;
    }
    return change;
}

NoteDocument countingOn(const NoteDocument &before, const NoteDocument &after)
{
    const QList<Block> &a = before.blocks;
    const QList<Block> &b = after.blocks;
    qsizetype first = 0;
    while (first < a.size() && first < b.size() && a.at(first) == b.at(first))
        ++first;
    qsizetype tail = 0;
    while (tail < a.size() - first && tail < b.size() - first
           && a.at(a.size() - 1 - tail) == b.at(b.size() - 1 - tail))
        ++tail;
    const qsizetype newCount = b.size() - first - tail;
    const Change counted
        = countingOn(before, Change { first, a.size() - first - tail, b.mid(first, newCount) });
    // The blocks after the edit are the same in both: those it renumbered are in `made`.
    const qsizetype renumbered = counted.made.size() - newCount;
    NoteDocument result = after;
    result.blocks = b.mid(0, first) + counted.made + b.mid(first + newCount + renumbered);
    return result;
}

} // namespace Quillora::ListNumbering
