#pragma once

// Where a finished dictation lands in the open page: appended to the end of a paragraph (never
// splitting one, never replacing a selection), or in a new paragraph after a block that cannot
// hold text.

#include "Editor/DocumentTextMap.h"
#include "Editor/NoteDocument.h"

#include <optional>

namespace Quillora {

struct DocumentCaptureSite final {
    BlockID destination;
    std::int64_t offset = 0;
    BlockRole blockRole;
    QString inserted;
    bool startsNewParagraph = false;
    std::optional<DocumentPosition> caretAfter;
    std::optional<DocumentRange> selectionAfter;

    friend bool operator==(const DocumentCaptureSite &, const DocumentCaptureSite &) = default;
};

struct DocumentCaptureEdit final {
    CharacterRange replacedRange;
    QString inserted;
    std::int64_t caretAfter = 0;
    std::optional<CharacterRange> selectionAfter;

    friend bool operator==(const DocumentCaptureEdit &, const DocumentCaptureEdit &) = default;
};

namespace DocumentCapture {

std::optional<DocumentCaptureSite> site(const NoteDocument &document,
                                        const std::optional<DocumentPosition> &caret,
                                        const std::optional<DocumentRange> &selection,
                                        bool editorHasFocus, const QString &text);
std::optional<DocumentCaptureEdit> edit(const DocumentCaptureSite &site,
                                        const NoteDocument &document);
NoteDocument apply(const DocumentCaptureSite &site, const NoteDocument &document);

} // namespace DocumentCapture

} // namespace Quillora
