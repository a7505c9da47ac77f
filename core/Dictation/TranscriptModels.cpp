#include "Dictation/TranscriptModels.h"

namespace Quillora {

void TranscriptAccumulator::apply(const TranscriptUpdate &update)
{
    if (!update.isFinal()) {
        // An empty tail is a real tail too: the back end withdrew what it had guessed.
        m_pendingText = update.text();
        return;
    }
    if (m_stableText.isEmpty())
        m_stableText = update.text();
    else if (!update.text().isEmpty())
        m_stableText += QLatin1Char(' ') + update.text();
    // A final segment always settles whatever tail was showing.
    m_pendingText.clear();
}

QString TranscriptAccumulator::fullText() const
{
    if (!m_stableText.isEmpty() && !m_pendingText.isEmpty())
        return m_stableText + QLatin1Char(' ') + m_pendingText;
    if (!m_stableText.isEmpty())
        return m_stableText;
    return m_pendingText;
}

} // namespace Quillora
