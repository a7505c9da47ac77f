// Writing a list item afresh: which bullet character or number delimiter its marker gets, so that
// it stays in the list it was read in, and a list the user started under another one stays a list
// of its own with the numbers the page shows.

#include "Editor/MarkdownWriterParts.h"

namespace Quillora::MarkdownWriter::Syntax {

namespace {

// The highest number a list marker can carry (nine digits); a longer one makes no list item.
constexpr std::int64_t largestItemNumber = 999'999'999;

// The bullet character or delimiter recorded in front of a block, if any.
std::optional<QChar> recordedMarker(const Block &block)
{
    if (!block.spelling())
        return std::nullopt;
    QString line = recordedMarkerLine(block);
    MarkerScan scan = scanContainerLine(line);
    if (!scan.hasMarker) {
        // A marker alone on the line above, or the bare marker of an item read empty.
        const QString prefix = lineFeeds(block.spelling()->prefix);
        for (QStringView l : QStringView(prefix).split(u'\n')) {
            const MarkerScan s = scanContainerLine(l);
            if (s.hasMarker)
                scan = s;
        }
        const MarkerScan body = scanContainerLine(block.spelling()->body);
        if (!scan.hasMarker && body.hasMarker && hasNoText(block))
            scan = body;
    }
    return scan.hasMarker ? std::optional<QChar>(scan.last) : std::nullopt;
}

// Whether `next`, the item right after `previous` at the same level of the same list, is numbered
// as no item of one list can be: a reader counts a list on from its first number, so such an item
// must open a list of its own to keep its number.
bool startsAnotherList(const Block &previous, const Block &next)
{
    const ListPath &before = previous.listPath();
    const ListPath &after = next.listPath();
    if (before.last().kind != ListKind::ordered || after.last().kind != ListKind::ordered
        || previous.quoteDepth() != next.quoteDepth()
        || before.mid(0, before.size() - 1) != after.mid(0, after.size() - 1))
        return false;
    const std::int64_t number = after.last().number;
    const std::int64_t last = before.last().number;
    const auto isItemNumber = [](std::int64_t n) { return n >= 0 && n <= largestItemNumber; };
    return isItemNumber(number) && isItemNumber(last) && number != last + 1;
}

} // namespace

// Its own recorded marker, else that of the list item before it at the same depth; but where the
// item cannot continue the list before it by its number, the other delimiter than that list's,
// since a change of delimiter starts a new list.
std::optional<QChar> listMarker(const NoteDocument &document, qsizetype index)
{
    const Block &block = document.blocks[index];
    if (block.listPath().isEmpty())
        return std::nullopt;
    const qsizetype depth = block.listPath().size();
    const ListKind kind = block.listPath().last().kind;
    auto fits = [kind](QChar marker) {
        return (kind == ListKind::bulleted) == (marker != u'.' && marker != u')');
    };
    // Each list started above flips the delimiter once; counted, not recursed, so a long run of
    // such lists costs one walk back.
    int flips = 0;
    const auto flipped = [&flips](std::optional<QChar> marker) -> std::optional<QChar> {
        if (flips % 2 == 0)
            return marker;
        return marker.value_or(u'.') == u'.' ? u')' : u'.';
    };
    qsizetype at = index;
    for (;;) {
        if (const auto own = recordedMarker(document.blocks[at]); own && fits(*own))
            return flipped(own);
        qsizetype next = at;
        bool restarted = false;
        for (qsizetype i = at - 1; i >= 0; --i) {
            const Block &previous = document.blocks[i];
            if (previous.listPath().size() < depth)
                break;
            if (previous.listPath().size() > depth)
                continue;
            if (previous.listPath().last().kind != kind)
                break;
            if (startsAnotherList(previous, document.blocks[next])) {
                // The item opens a list under the one `previous` is in: the delimiter is the
                // other one than `previous` is written with.
                ++flips;
                at = i;
                restarted = true;
                break;
            }
            if (const auto marker = recordedMarker(previous); marker && fits(*marker))
                return flipped(marker);
            if (previous.spelling())
                break;
            next = i;
        }
        if (!restarted)
            return flipped(std::nullopt);
    }
}

} // namespace Quillora::MarkdownWriter::Syntax
