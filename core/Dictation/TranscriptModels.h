#pragma once

#include <QtCore/QString>

#include <utility>

namespace Quillora {

// One update from a speech-to-text back end: either a settled segment that will not change again
// (isFinal), or the current unsettled tail of the utterance, which replaces any earlier tail.
// The text is taken exactly as the back end produced it; nothing is trimmed here.
class TranscriptUpdate final {
public:
    TranscriptUpdate(QString text, bool isFinal)
        : m_text(std::move(text))
        , m_isFinal(isFinal)
    {
    }

    const QString &text() const { return m_text; }
    bool isFinal() const { return m_isFinal; }

    bool operator==(const TranscriptUpdate &other) const = default;

private:
    QString m_text;
    bool m_isFinal;
};

// Folds the updates of one dictation into the raw transcript: the settled segments joined by
// single spaces, plus the latest unsettled tail. A plain value, one per dictation.
class TranscriptAccumulator final {
public:
    TranscriptAccumulator() = default;

    const QString &stableText() const { return m_stableText; }
    const QString &pendingText() const { return m_pendingText; }

    void apply(const TranscriptUpdate &update);

    // The transcript as the user would see it now.
    QString fullText() const;

    bool operator==(const TranscriptAccumulator &other) const = default;

private:
    QString m_stableText;
    QString m_pendingText;
};

} // namespace Quillora
