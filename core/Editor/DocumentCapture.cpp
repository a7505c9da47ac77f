/*
 * Decides where dictated text lands in a note and carries the insertion out. site() picks a block,
 * an offset, the text with any separating space, and the caret and selection to leave behind. From
 * that site, edit() derives a replacement in the offsets of the whole document's text, while
 * apply() builds a changed copy of the document. Both look the destination up again, so they need
 * the document the site was made for. Lengths are counted in grapheme clusters, not UTF-16 units.
 */
#include "Editor/DocumentCapture.h"

#include "Base/Text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora::DocumentCapture {

namespace {

// The dictated text with one separating space when the block's text does not already end in
// white space.
QString spaced(const Block &block, const QString &text)
{
    const QString current = block.text();
    if (current.isEmpty())
        return text;
    // The whole last grapheme is fetched but only its first scalar is tested. After "Hello" the
    // text "world" becomes " world"; after "Hello " it stays as it is.
    const QString last = Text::lastGrapheme(current);
    if (Text::isWhiteSpace(Text::firstScalar(last)) || Text::isNewline(Text::firstScalar(last)))
        return text;
    return u' ' + text;
}

// Holds the document and the text by reference, so it must not outlive the call that supplied
// them.
struct Context {
    const NoteDocument &document;
    std::optional<DocumentPosition> caret;
    std::optional<DocumentRange> selection;
    const QString &text;
};

// Handles a block k that cannot be edited. Only its direct neighbour is tried; if that is missing
// or not editable either, the text becomes a new paragraph after k.
std::optional<DocumentCaptureSite> afterBlockTakingNoText(const Context &context, qsizetype k,
                                                          bool caretFollows)
{
    const QList<Block> &blocks = context.document.blocks;
    if (k < 0 || k >= blocks.size())
        return std::nullopt;
    const std::int64_t textLength = Text::graphemeCount(context.text);
    if (k + 1 < blocks.size() && blocks[k + 1].isEditable()) {
        const Block &next = blocks[k + 1];
        DocumentCaptureSite site;
        site.destination = next.id();
        site.blockRole = next.role();
        site.selectionAfter = context.selection;
        if (next.isEmpty()) {
            site.offset = 0;
            site.inserted = context.text;
            site.caretAfter = DocumentPosition(next.id(), textLength);
        } else {
            const std::int64_t count = next.characterCount();
            site.offset = count;
            site.inserted = spaced(next, context.text);
            // The added space counts: 5 characters in the block plus " world" put the caret at 11.
            if (caretFollows)
                site.caretAfter
                    = DocumentPosition(next.id(), count + Text::graphemeCount(site.inserted));
            else
                site.caretAfter
                    = context.caret ? *context.caret : DocumentPosition(next.id(), count);
        }
        return site;
    }
    const Block &block = blocks[k];
    DocumentCaptureSite site;
    site.destination = block.id();
    site.blockRole = block.role();
    site.offset = 0;
    site.inserted = context.text;
    // The destination here is the block before the new paragraph, and edit() and apply() do not
    // use the offset when this flag is set.
    site.startsNewParagraph = true;
    site.caretAfter = context.caret ? *context.caret : DocumentPosition(block.id(), 0);
    site.selectionAfter = context.selection;
    return site;
}

} // namespace

std::optional<DocumentCaptureSite> site(const NoteDocument &document,
                                        const std::optional<DocumentPosition> &caret,
                                        const std::optional<DocumentRange> &selection,
                                        bool editorHasFocus, const QString &text)
{
    if (document.blocks.isEmpty())
        return std::nullopt;
    const Context context { document, caret, selection, text };
    const std::int64_t textLength = Text::graphemeCount(text);

    auto landIn
        = [&](qsizetype index, bool caretFollows, std::optional<DocumentPosition> keptCaret,
              std::optional<DocumentRange> keptSelection) -> std::optional<DocumentCaptureSite> {
        const Block &block = document.blocks[index];
        if (!block.isEditable())
            return afterBlockTakingNoText({ document, keptCaret, keptSelection, text }, index,
                                          caretFollows);
        DocumentCaptureSite site;
        site.destination = block.id();
        site.blockRole = block.role();
        site.selectionAfter = keptSelection;
        // An empty block takes the caret to the end of the new text even when caretFollows is
        // false.
        if (block.isEmpty()) {
            site.inserted = text;
            site.caretAfter = DocumentPosition(block.id(), textLength);
        } else {
            const std::int64_t count = block.characterCount();
            site.offset = count;
            site.inserted = spaced(block, text);
            if (caretFollows)
                site.caretAfter
                    = DocumentPosition(block.id(), count + Text::graphemeCount(site.inserted));
            else
                site.caretAfter = keptCaret ? *keptCaret : DocumentPosition(block.id(), count);
        }
        return site;
    };

    // The caret chooses the block, not the point within it: text goes to the block's end. A caret
    // whose block is no longer in the document is treated like a missing one.
    if (editorHasFocus && caret) {
        if (const auto caretIndex = document.index(caret->block)) {
            if (!selection || selection->isCollapsed())
                return landIn(*caretIndex, true, caret, std::nullopt);
            // A real selection is kept, and the text goes after the block where it ends, or into
            // that block's end, so the selected text is not replaced.
            const qsizetype target
                = document.index(selection->upperBound.block).value_or(document.blocks.size() - 1);
            return landIn(target, false, caret, selection);
        }
    }
    Q_UNUSED(context);
    return landIn(document.blocks.size() - 1, false, caret, selection);
}

std::optional<DocumentCaptureEdit> edit(const DocumentCaptureSite &site,
                                        const NoteDocument &document)
{
    const DocumentTextMap map(document);
    const auto span = map.range(site.destination);
    if (!span)
        return std::nullopt;
    DocumentCaptureEdit edit;
    const std::int64_t siteLength = Text::graphemeCount(site.inserted);
    if (site.startsNewParagraph) {
        // The line feed opens the paragraph and counts as one position: a block ending at 9 and
        // the text "Hi" put the caret at 12.
        edit.inserted = u'\n' + site.inserted;
        edit.replacedRange = { span->upperBound, span->upperBound };
        edit.caretAfter = span->upperBound + 1 + siteLength;
    } else {
        // An offset beyond the block is pulled back to its end, so the text cannot spill into the
        // next block.
        const std::int64_t point = std::min(span->lowerBound + site.offset, span->upperBound);
        edit.replacedRange = { point, point };
        edit.inserted = site.inserted;
        const std::int64_t insertedLength = Text::graphemeCount(edit.inserted);
        // Within the destination, the site's caret offset already allows for the insertion, so it
        // is only moved by the block's start.
        if (site.caretAfter && site.caretAfter->block == site.destination) {
            edit.caretAfter = span->lowerBound + site.caretAfter->offset;
        } else if (const auto caret
                   = site.caretAfter ? map.offset(*site.caretAfter) : std::nullopt) {
            // A caret in another block moves only if it is at or after the insertion: with point 9
            // and 6 characters inserted, 12 becomes 18 and 3 stays 3.
            edit.caretAfter = *caret >= point ? *caret + insertedLength : *caret;
        } else {
            edit.caretAfter = point + insertedLength;
        }
    }
    if (site.selectionAfter)
        edit.selectionAfter = map.range(*site.selectionAfter);
    return edit;
}

NoteDocument apply(const DocumentCaptureSite &site, const NoteDocument &document)
{
    // An unknown destination gives the document back unchanged, whereas edit() returns no value.
    const auto index = document.index(site.destination);
    if (!index)
        return document;
    NoteDocument result = document;
    const Block &block = document.blocks[*index];
    if (site.startsNewParagraph) {
        result.insert(Block(BlockKind::paragraph(), { InlineRun(site.inserted) }, {}, 0,
                            std::nullopt, std::nullopt, true, true),
                      *index + 1);
        return result;
    }
    const qsizetype count = block.characterCount();
    const qsizetype at = std::clamp<qsizetype>(site.offset, 0, count);
    // The new text becomes a run of its own between the runs before and after the split.
    InlineRuns runs = block.runs(0, at);
    runs.append(InlineRun(site.inserted));
    runs += block.runs(at, count);
    result.blocks[*index] = block.settingContent(runs);
    return result;
}

} // namespace Quillora::DocumentCapture
