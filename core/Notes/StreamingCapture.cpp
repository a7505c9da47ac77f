/*
 * Keeps track of the text a dictation has placed in the page and turns each new version into one
 * replacement of the whole span, counted in graphemes, not QString units.
 */
#include "Notes/StreamingCapture.h"

#include "Base/Text.h"

namespace Quillora {

StreamingCapture::StreamingCapture(std::int64_t insertionOffset, bool perWordPolish)
    : m_anchor(insertionOffset)
    , m_perWord(perWordPolish)
{
}

CharacterRange StreamingCapture::liveRange() const
{
    return { m_anchor, m_anchor + m_ownedLength };
}

std::optional<StreamingEdit> StreamingCapture::update(const PolishPreview &preview)
{
    const QString text = preview.polished + preview.pendingRaw;
    if (text == m_lastText)
        return std::nullopt;
    return replaceSpan(text, Text::graphemeCount(preview.polished));
}

StreamingEdit StreamingCapture::settle(const QString &finalText)
{
    return replaceSpan(finalText, Text::graphemeCount(finalText));
}

StreamingEdit StreamingCapture::replaceSpan(const QString &text, std::int64_t polishedPrefixLength)
{
    // The range must be taken before the length changes. With anchor 10 and 5 owned, an
    // 8-character text replaces 10 to 15, and the live range becomes 10 to 18.
    StreamingEdit edit { liveRange(), text, polishedPrefixLength };
    m_lastText = text;
    m_ownedLength = Text::graphemeCount(text);
    return edit;
}

} // namespace Quillora
