#pragma once

#include "Base/ChangeSetter.h"
#include "Dictation/DictationState.h"
#include "Dictation/PolishPreview.h"

#include <QtCore/QObject>

namespace Quillora {

// The running dictation as the pill shows it: its state, whether it is hands-free, whether its
// words go into the notebook, the microphone's last level, the polish's words so far and whether
// the last delivered words went in raw. The coordinator alone writes it; the pill follows its
// signals (the practice screen hears the dictation through its own bridge). Hands-free and the
// note target are announced on a change only; every state, level reading, preview and delivery
// is announced, a repeated one too. Main thread only.
class DictationStatus final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const DictationState &state() const { return m_state; }
    bool isHandsFree() const { return m_handsFree; }
    bool targetsNote() const { return m_targetsNote; }
    float level() const { return m_level; }

    // Every state is announced, a repeated one too: the pill shows an error for its own time
    // from each report of it.
    void setState(const DictationState &state)
    {
        m_state = state;
        Q_EMIT stateChanged(m_state);
    }
    void setHandsFree(bool handsFree)
    {
        assignIfChanged(m_handsFree, handsFree, this, &DictationStatus::handsFreeChanged);
    }
    void setTargetsNote(bool targetsNote)
    {
        assignIfChanged(m_targetsNote, targetsNote, this, &DictationStatus::targetsNoteChanged);
    }
    // One reading of the microphone's level; `time` in seconds since 2001-01-01 UTC, the clock
    // the pill draws by.
    void pushLevel(float rms, double time)
    {
        m_level = rms;
        Q_EMIT levelRead(rms, time);
    }

    // The words of the running polish as far as they go: polished words, then the raw tail.
    void setPreview(const PolishPreview &preview) { Q_EMIT previewChanged(preview); }
    // A dictation's words were delivered, raw (polishing off, failed or without effect) or not.
    // Announced at every delivery, before the state that ends the dictation, so the pill's
    // drain after it takes the time raw words are given.
    void setRawFallback(bool rawFallback)
    {
        m_rawFallback = rawFallback;
        Q_EMIT rawFallbackDelivered(m_rawFallback);
    }
    bool isRawFallback() const { return m_rawFallback; }

Q_SIGNALS:
    void stateChanged(const Quillora::DictationState &state);
    void handsFreeChanged(bool handsFree);
    void targetsNoteChanged(bool targetsNote);
    void levelRead(float rms, double time);
    void previewChanged(const Quillora::PolishPreview &preview);
    void rawFallbackDelivered(bool rawFallback);

private:
    DictationState m_state = DictationState::idle();
    bool m_handsFree = false;
    bool m_targetsNote = false;
    float m_level = 0;
    bool m_rawFallback = false;
};

} // namespace Quillora
