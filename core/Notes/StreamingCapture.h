#pragma once

// The span of the open page that a running dictation owns. Every live preview (polished text so
// far plus the raw tail) and the final text become replacements of that span; the page editor
// applies them and marks the polished prefix.

#include "Editor/DocumentTextMap.h"
#include "Dictation/PolishPreview.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace Quillora {

// One replacement in the page's text.
struct StreamingEdit final {
    CharacterRange replace; // the live span before this edit
    QString with; // the span's new text
    std::int64_t polishedPrefixLength = 0; // characters at the start of `with` that are polished

    friend bool operator==(const StreamingEdit &, const StreamingEdit &) = default;
};

// One per live dictation into the page, main thread only. The anchor never moves; the live span
// grows and shrinks with every update and after settle() holds exactly the final text.
class StreamingCapture final {
public:
    StreamingCapture(std::int64_t insertionOffset, bool perWordPolish);

    std::int64_t anchor() const { return m_anchor; }
    std::int64_t ownedLength() const { return m_ownedLength; }
    const QString &lastText() const { return m_lastText; }
    // Stored for the page editor's marking of the live text; the operations do not consult it.
    bool isPerWordEnabled() const { return m_perWord; }

    CharacterRange liveRange() const;

    // Nothing when the span would not change.
    std::optional<StreamingEdit> update(const PolishPreview &preview);
    // Always an edit: the span becomes exactly the final text.
    StreamingEdit settle(const QString &finalText);

private:
    StreamingEdit replaceSpan(const QString &text, std::int64_t polishedPrefixLength);

    std::int64_t m_anchor;
    std::int64_t m_ownedLength = 0;
    QString m_lastText;
    bool m_perWord;
};

} // namespace Quillora
