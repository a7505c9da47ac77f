// The page editor's formatting commands: the Format menu's commands, a style carried at a bare
// caret, and the link sheet.

#include "app/Notebook/PageEditor.h"

#include "app/Notebook/NoteLinkSheet.h"

#include "Base/Text.h"
#include "Editor/NoteLink.h"
#include "Editor/ParagraphPieces.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextCursor>

namespace Quillora {

// Applies a formatting command to the selection by computing a whole new document and handing it
// to commit. Returns false with the page untouched when the command changes nothing, so no empty
// undo step arises.
bool PageEditor::perform(const EditorCommand &command)
{
    if (!m_view)
        return false;
    // Only an exclusive capture refuses commands here; a step opened by beginGroup lets them
    // through.
    if (isCapturing())
        return false;
    const auto range = selectedRange();
    if (!range)
        return false;
    const NoteDocument &current = m_view->noteDocument();
    const auto a = indexOf(current, range->lowerBound.block);
    const auto b = indexOf(current, range->upperBound.block);
    // A command acts on the whole of a long paragraph held as pieces, as on any paragraph: a
    // heading, a list or a quote takes all of it, and a style over a join styles one stretch of
    // text. An inline style inside one piece needs no more than that piece.
    const bool inOnePiece = a && b && *a == *b && command.inlineStyle();
    if (!inOnePiece && a && b
        && (current.blocks.at(*a).isPiece() || current.blocks.at(*b).isPiece()
            || ParagraphPieces::joinsNext(current, *a)
            || ParagraphPieces::joinsNext(current, *b))) {
        // The command sees a document with the pieces joined and the range moved to match. Its
        // outcome is compared with that joined document, not with the page's, since the joining
        // alone may make the two differ and would pass for a change.
        const auto [whole, joinedRange] = ParagraphPieces::joinedAround(current, *range);
        const EditOutcome outcome = EditorCommands::apply(command, whole, joinedRange);
        if (outcome.document == whole)
            return false;
        // Ends the typing run, so this command does not merge into the undo step of the words
        // typed before it.
        m_coalescing = false;
        return commit(outcome.document, outcome.range, false);
    }
    const EditOutcome outcome = EditorCommands::apply(command, current, *range);
    if (outcome.document == current)
        return false;
    m_coalescing = false;
    return commit(outcome.document, outcome.range, false);
}

// Works on a local copy: the new text and its link reach the page in a single commit, and a
// refusal on the way leaves the page as it was.
bool PageEditor::commitLink(const QString &text, const QString &url, const DocumentRange &range)
{
    if (!m_view || isCapturing() || !NoteLink::normalised(url))
        return false;
    NoteDocument document = m_view->noteDocument();
    DocumentRange target = ordered(document, range);
    // The sheet was filled with the same U+2029 to LF conversion, so text the user left alone
    // compares equal and its runs are not rewritten.
    const QString selected = m_view->textCursor().selectedText().replace(QChar(0x2029), u'\n');
    if (target.isCollapsed() || text != selected) {
        // The text is written in the first block of the range only.
        const auto index = document.index(target.lowerBound.block);
        if (!index || !document.blocks.at(*index).isEditable())
            return false;
        const Block &block = document.blocks.at(*index);
        // The range dates from when the sheet opened, so its offsets are clamped to the block's
        // present length.
        const qsizetype count = block.characterCount();
        const qsizetype a = std::min<qsizetype>(target.lowerBound.offset, count);
        // A range that ends in a later block is cut at the end of the first. With 10 characters
        // and a selection from 6 into the next block, a is 6 and b is 10; writing "site" then
        // links 6 to 10, and the later block keeps its text.
        const qsizetype b = target.upperBound.block == block.id()
            ? std::min<qsizetype>(target.upperBound.offset, count)
            : count;
        const QString written = text.isEmpty() ? url : text;
        document.blocks[*index]
            = block.replacingCharacters(std::min(a, b), std::max(a, b), written);
        const qsizetype start = std::min(a, b);
        // Offsets count graphemes, so the end comes from graphemeCount; QString's size would
        // overshoot on a letter with a combining accent.
        target = DocumentRange(DocumentPosition(block.id(), start),
                               DocumentPosition(block.id(), start + Text::graphemeCount(written)));
    }
    const EditOutcome outcome
        = EditorCommands::apply(EditorCommand::setLinkTo(url), document, target);
    m_coalescing = false;
    return commit(outcome.document, outcome.range, false);
}

// Returns without waiting for the user: the link is made later, when the sheet emits committed.
// The sheet deletes itself on closing, so the returned pointer must not be kept beyond that.
NoteLinkSheet *PageEditor::presentLinkSheet()
{
    if (!m_view || isCapturing())
        return nullptr;
    const auto range = selectedRange();
    if (!range)
        return nullptr;
    const CommandState state = EditorCommands::state(m_view->noteDocument(), *range);
    const QString selected = m_view->textCursor().selectedText().replace(QChar(0x2029), u'\n');
    // An existing link's address wins over whatever the clipboard offers.
    const QString url
        = state.link.value_or(NoteLink::acceptable(QGuiApplication::clipboard()->text()));
    auto *sheet = new NoteLinkSheet(state.link.has_value(), selected, url, m_view);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    const DocumentRange opened = *range;
    connect(sheet, &NoteLinkSheet::committed, this,
            [this, opened](const QString &text, const QString &target) {
                commitLink(text, target, opened);
            });
    sheet->open();
    return sheet;
}

bool PageEditor::performMenuCommand(MenuCommand action)
{
    if (!m_view || isCapturing())
        return false;
    // True here means that the sheet opened, not that a link was made.
    if (action == MenuCommand::addLink)
        return presentLinkSheet() != nullptr;
    const auto command = EditorCommands::command(action);
    const auto range = selectedRange();
    if (!command || !range)
        return false;
    if (range->isCollapsed() && command->inlineStyle()) {
        // A bare caret: the style goes with what is typed next.
        const InlineStyle bit = *command->inlineStyle();
        const auto at = position(m_view->textCursor().position());
        const Block *block = at ? m_view->noteDocument().block(at->block) : nullptr;
        if (!block)
            return false;
        InlineStyle current = m_typingStyle.value_or(InlineStyle::none);
        // The first toggle starts from the style of the character before the caret, or from none
        // at offset 0. After bold text, the first bold command stores none and the second stores
        // bold again, because a stored none still counts as a value and the text is not consulted
        // twice.
        if (!m_typingStyle) {
            const InlineRuns before
                = at->offset > 0 ? block->runs(at->offset - 1, at->offset) : InlineRuns {};
            if (!before.isEmpty())
                current = before.last().style;
        }
        m_typingStyle = current.contains(bit) ? current.subtracting(bit) : current.united(bit);
        return true;
    }
    return perform(*command);
}

PageEditor::MenuState PageEditor::validate(MenuCommand action) const
{
    if (!m_view || isCapturing())
        return {};
    const auto range = selectedRange();
    if (!range)
        return {};
    if (action == MenuCommand::addLink)
        return { true, false };
    const auto command = EditorCommands::command(action);
    if (!command)
        return {};
    const CommandState state = EditorCommands::state(m_view->noteDocument(), *range);
    // The code block toggle stays available even where the selection cannot be formatted.
    const bool enabled
        = state.isFormattable || command->command == EditorCommand::Case::toggleCodeBlock;
    return { enabled, EditorCommands::isOn(*command, state) };
}

} // namespace Quillora
