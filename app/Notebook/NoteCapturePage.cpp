/*
 * Writes dictated words into the note's text view, either as one finished insertion or as a live
 * span rewritten with each update, and forwards the editor's pushes to the model. A live capture
 * starts with beginLiveCapture, which fixes the span's start and whether the page follows its end.
 * Each applyLive then replaces the whole span, and endLiveCapture closes or cancels the capture.
 * Offsets exchanged with the caller count graphemes, while those given to the document count
 * UTF-16 units.
 */
#include "app/Notebook/NoteCapturePage.h"

#include "app/Notebook/NoteCaptureWriter.h"
#include "app/Notebook/PageEditor.h"

#include "Base/Text.h"

#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>

namespace Quillora {

namespace {

// Takes a grapheme offset, with negatives clamped to 0. After one emoji of two UTF-16 units,
// offset 5 becomes position 6.
void placeCaret(NoteBodyTextView &view, std::int64_t offset)
{
    QTextCursor cursor(view.document());
    cursor.setPosition(
        int(Text::utf16Offset(view.string(), qsizetype(std::max<std::int64_t>(offset, 0)))));
    view.setTextCursor(cursor);
}

} // namespace

// The model is the connection's context, so the connection also ends with the model and the lambda
// never uses a dead reference.
NoteCapturePage::NoteCapturePage(PageEditor &editor, NotebookModel &model)
    : m_editor(&editor)
    , m_pushes(QObject::connect(
          &editor, &PageEditor::pushed, &model,
          [&model](const QString &markdown, quint64 revision) { model.edit(markdown, revision); }))
{
}

NoteCapturePage::~NoteCapturePage()
{
    // The page may go on to another note: its pushes are that note's, not this one's.
    QObject::disconnect(m_pushes);
}

void NoteCapturePage::flush()
{
    if (view())
        m_editor->flush();
}

bool NoteCapturePage::insertDictation(const QString &text)
{
    const QPointer<NoteBodyTextView> view = this->view();
    if (!view || view->isCaptureStreaming())
        return false;
    const auto edit = NoteCaptureWriter::site(*view, text, view);
    if (!edit)
        return false;
    // Only a page that was at its end follows the words; one scrolled up stays where it is.
    const bool followsEnd = NoteCaptureWriter::isScrolledToBottom(*view);
    {
        std::optional<NoteBodyTextView::ScrollHeld> held;
        if (!followsEnd)
            held.emplace(*view);
        if (!NoteCaptureWriter::apply(*edit, *view))
            return false;
    }
    // The QPointer is tested again because applying the edit can run code that destroys the view.
    if (followsEnd && view)
        view->ensureCursorVisible();
    return true;
}

std::optional<std::int64_t> NoteCapturePage::beginLiveCapture()
{
    const QPointer<NoteBodyTextView> view = this->view();
    PageEditor *editor = m_editor;
    if (!view || editor->isCapturing())
        return std::nullopt;
    const auto edit = NoteCaptureWriter::site(*view, QString(), view);
    if (!edit)
        return std::nullopt;
    // Decided once, before any text goes in: the growing words would themselves change the answer,
    // so applyLive reuses it.
    m_followsEnd = NoteCaptureWriter::isScrolledToBottom(*view);
    const NoteBodyTextView::ScrollHeld held(*view);
    editor->beginCapture();
    if (!edit->inserted.isEmpty()
        && !NoteCaptureWriter::replace(edit->replacedRange, edit->inserted, *view)) {
        editor->cancelCapture();
        return std::nullopt;
    }
    placeCaret(*view, edit->caretAfter);
    // Read only after the inserted text and caret are in place, so the live span starts behind
    // that text and is still empty.
    m_anchorUtf16 = view->textCursor().position();
    m_spanText.clear();
    view->setCaptureStreaming(true);
    return edit->caretAfter;
}

bool NoteCapturePage::applyLive(const StreamingEdit &edit, bool final)
{
    const QPointer<NoteBodyTextView> view = this->view();
    if (!view || !view->isCaptureStreaming())
        return false;
    // A page scrolled up stays where it is while the words grow below (or above) what it shows.
    std::optional<NoteBodyTextView::ScrollHeld> held;
    if (!m_followsEnd)
        held.emplace(*view);
    const int from = m_anchorUtf16;
    // The last text's length tells how much to replace: with the anchor at 10 and "hel" shown,
    // "hello" replaces 10 to 13 and ends at 15. A refused edit leaves m_spanText matching the
    // page.
    if (!view->replaceText(from, from + int(m_spanText.size()), edit.with, EditOrigin::capture))
        return false;
    m_spanText = edit.with;
    const int end = from + int(edit.with.size());
    const std::int64_t start = edit.replace.lowerBound;
    const std::int64_t last = start + Text::graphemeCount(edit.with);
    if (final) {
        view->setPendingCaptureRange(std::nullopt);
        // The caret moves back by the count consumeMarkup returns, since last was measured before
        // it ran.
        placeCaret(*view,
                   last - NoteCaptureWriter::consumeMarkup(CharacterRange { start, last }, *view));
    } else {
        // The raw tail after the polished words is drawn dimmer.
        const int polished
            = from + int(Text::utf16Offset(edit.with, qsizetype(edit.polishedPrefixLength)));
        // From anchor 10, "Hello wor" with 6 polished graphemes dims 16 to 19.
        if (polished < end)
            view->setPendingCapture(CharacterRange { start + edit.polishedPrefixLength, last },
                                    { polished, end });
        else
            view->setPendingCaptureRange(std::nullopt);
        QTextCursor cursor(view->document());
        cursor.setPosition(end);
        view->setTextCursor(cursor);
    }
    if (m_followsEnd)
        view->ensureCursorVisible();
    return true;
}

void NoteCapturePage::endLiveCapture(bool cancelled)
{
    const QPointer<NoteBodyTextView> view = this->view();
    if (!view)
        return;
    view->setCaptureStreaming(false);
    view->setPendingCaptureRange(std::nullopt);
    // A cancel puts the caret back where it was, which is no reason to move the page either.
    const NoteBodyTextView::ScrollHeld held(*view);
    if (cancelled)
        m_editor->cancelCapture();
    else
        m_editor->endCapture();
}

bool NoteCapturePage::hasKeyboardFocus() const
{
    const NoteBodyTextView *page = view();
    return page && page->isVisible() && page->isActiveWindow()
        && QApplication::focusWidget() == page;
}

} // namespace Quillora
