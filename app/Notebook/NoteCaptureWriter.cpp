/*
 * Turns a dictation into an edit of the page in two separate calls. One reads caret and selection
 * in UTF-16, maps them through the view's text map to document positions and plans the edit. The
 * other carries the plan out: it replaces the range, converts markers on the text that results,
 * and sets the caret last, since its place depends on how many characters the markers took. A plan
 * holds plain character offsets, so it fits only the text it was made from.
 */
#include "app/Notebook/NoteCaptureWriter.h"

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/PageText.h"

#include "Base/Text.h"
#include "Editor/InputRules.h"
#include "Editor/TextOffsets.h"

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace Quillora::NoteCaptureWriter {

namespace {

int utf16(const QString &text, std::int64_t characters)
{
    // A negative count is taken as 0, the start of the text.
    return int(Text::utf16Offset(text, qsizetype(std::max<std::int64_t>(characters, 0))));
}

std::int64_t characters(const QString &text, int utf16Offset)
{
    return TextOffsets::characterOffset(text, utf16Offset);
}

// Makes the capture one undo step however it ends.
class EditGroup final {
public:
    explicit EditGroup(NoteBodyTextView &view)
        : m_editor(view.editing())
    {
        if (m_editor)
            m_editor->beginGroup();
    }
    ~EditGroup()
    {
        if (m_editor)
            m_editor->endGroup();
    }
    EditGroup(const EditGroup &) = delete;
    EditGroup &operator=(const EditGroup &) = delete;

private:
    // Null when the view has no editing; then no group is opened and none is closed.
    PageEditing *m_editor;
};

} // namespace

std::optional<DocumentCaptureEdit> site(NoteBodyTextView &view, const QString &text,
                                        const NoteBodyTextView *focus)
{
    // Offsets counted in the text of `focus` are looked up in the map of `view`, so both must show
    // the same text.
    const DocumentTextMap &map = view.textMap();
    std::int64_t caretOffset = 0;
    std::optional<DocumentRange> selection;
    if (focus) {
        const QString string = focus->string();
        const QTextCursor cursor = focus->textCursor();
        caretOffset = characters(string, cursor.position());
        if (cursor.hasSelection()) {
            const CharacterRange range { characters(string, cursor.selectionStart()),
                                         characters(string, cursor.selectionEnd()) };
            selection = map.documentRange(range);
        }
    }
    const std::optional<DocumentPosition> caret = map.position(caretOffset);
    const NoteDocument &document = view.noteDocument();
    const auto found = DocumentCapture::site(document, caret, selection, true, text);
    if (!found)
        return std::nullopt;
    return DocumentCapture::edit(*found, document);
}

QTextCharFormat plainAttributes(std::int64_t offset, NoteBodyTextView &view)
{
    const DocumentTextMap &map = view.textMap();
    if (const auto position = map.position(offset)) {
        // An empty run carries no inline style of its own, so only the block and the page's look
        // decide.
        if (const Block *block = view.noteDocument().block(position->block))
            return PageText::attributes(InlineRun(), *block, view.look());
    }
    return PageText::bodyAttributes(view.look());
}

bool replace(CharacterRange range, const QString &text, NoteBodyTextView &view)
{
    const QString string = view.string();
    const int from = utf16(string, range.lowerBound);
    // A reversed range collapses to its lower bound: 5 to 3 becomes 5 to 5, a plain insertion.
    const int to = utf16(string, std::max(range.upperBound, range.lowerBound));
    return view.replaceText(from, to, text, EditOrigin::capture);
}

std::int64_t consumeMarkup(CharacterRange range, NoteBodyTextView &view)
{
    PageEditing *coordinator = view.editing();
    if (!coordinator)
        return 0;
    const DocumentTextMap &map = view.textMap();
    const auto start = map.position(range.lowerBound);
    const auto end = map.position(range.upperBound);
    // Offsets are relative to a block, so a range with ends in two blocks, or an end the map
    // cannot place, is left as dictated.
    if (!start || !end || start->block != end->block)
        return 0;
    const NoteDocument &document = view.noteDocument();
    const auto index = document.index(start->block);
    if (!index)
        return 0;
    const Block &block = document.blocks.at(*index);
    // Front matter, tables, HTML and rules keep every character as dictated.
    if (block.kind().is(BlockKind::Case::verbatim)
        || block.kind().is(BlockKind::Case::thematicBreak))
        return 0;
    const auto converted = InputRules::consumingDictatedMarkup(block, start->offset, end->offset);
    if (!converted)
        return 0;
    NoteDocument next = document;
    next.replace(*index, converted->block);
    const DocumentPosition caret(converted->block.id(),
                                 std::max<std::int64_t>(start->offset + converted->characters, 0));
    // When the splice is refused the markers stay in the text, and 0 tells the caller to leave its
    // offsets alone.
    if (!coordinator->splice(view, next, caret))
        return 0;
    // What is left of the range is subtracted from its length: 10 characters of which 8 remain
    // gives 2.
    return range.length() - converted->characters;
}

bool apply(const DocumentCaptureEdit &edit, NoteBodyTextView &view)
{
    EditGroup group(view);
    if (!replace(edit.replacedRange, edit.inserted, view))
        return false;
    // Markers are looked for in the dictated words only: a capture that starts a paragraph of
    // its own begins with the break, which still belongs to the block before, and a range over
    // both blocks would never be converted.
    const std::int64_t inserted = Text::graphemeCount(edit.inserted);
    // With a lower bound of 10 and "\nHello" inserted, 6 characters, the range searched is 11 to
    // 16.
    const std::int64_t start
        = edit.replacedRange.lowerBound + (edit.inserted.startsWith(QLatin1Char('\n')) ? 1 : 0);
    const std::int64_t removed
        = consumeMarkup(CharacterRange { start, edit.replacedRange.lowerBound + inserted }, view);
    CharacterRange target = edit.selectionAfter
        ? *edit.selectionAfter
        : CharacterRange { edit.caretAfter, edit.caretAfter };
    // With `start` 10 and 4 characters removed, 16 becomes 12, 12 stops at 10, and 10 stays.
    if (removed > 0) {
        // What followed the markers moved back by their length, but never before the insertion.
        const auto pulled
            = [&](std::int64_t at) { return at > start ? std::max(start, at - removed) : at; };
        target = { pulled(target.lowerBound), pulled(target.upperBound) };
        target.upperBound = std::max(target.upperBound, target.lowerBound);
    }
    // Read again here, because the replacement and the conversion may both have changed the text.
    const QString string = view.string();
    QTextCursor cursor(view.document());
    cursor.setPosition(utf16(string, target.lowerBound));
    cursor.setPosition(utf16(string, target.upperBound), QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
    return true;
}

bool isScrolledToBottom(const NoteBodyTextView &view)
{
    const QScrollBar *bar = view.verticalScrollBar();
    // A page with nothing to scroll counts as being at its end.
    if (!bar || bar->maximum() <= 0)
        return true;
    return bar->value() >= bar->maximum() - bottomSlack;
}

} // namespace Quillora::NoteCaptureWriter
