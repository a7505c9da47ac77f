#pragma once

// Writes dictated text into the page text view without the keyboard: where a dictation goes,
// replacing a range as an undoable user edit with the look of plain text of its block, a whole
// one-shot capture as one undo step with dictated Markdown markers turned into formatting, and
// whether the page is scrolled to its end. No state of its own; main thread only.
//
// Ranges and offsets are characters of the view's text; each call converts them to UTF-16 on the
// text as it is at that moment.

#include "Editor/DocumentCapture.h"

#include <QtGui/QTextCharFormat>

#include <optional>

namespace Quillora {

class NoteBodyTextView;

namespace NoteCaptureWriter {

// How far from the end a page still counts as scrolled to the bottom.
inline constexpr int bottomSlack = 4;

// Where `text` would go if dictated now: at the caret and selection of `focus`, the page in focus
// (the notes room's page; without one the caret counts as the page's start).
std::optional<DocumentCaptureEdit> site(NoteBodyTextView &view, const QString &text,
                                        const NoteBodyTextView *focus);
// Replaces `range` as a user-visible, undoable edit; false when the page refuses the change.
bool replace(CharacterRange range, const QString &text, NoteBodyTextView &view);
// One whole capture as one undo step; false when the page refused it (nothing changed then).
bool apply(const DocumentCaptureEdit &edit, NoteBodyTextView &view);
// Turns dictated Markdown markers inside a freshly inserted range into formatting; the number of
// characters the markers took (0 when nothing was converted).
std::int64_t consumeMarkup(CharacterRange range, NoteBodyTextView &view);
bool isScrolledToBottom(const NoteBodyTextView &view);
// The look of unformatted text at `offset`: that of the block it falls in, whatever inline style
// surrounds it, so dictated words never come out bold because the caret stood in bold text.
QTextCharFormat plainAttributes(std::int64_t offset, NoteBodyTextView &view);

} // namespace NoteCaptureWriter

} // namespace Quillora
