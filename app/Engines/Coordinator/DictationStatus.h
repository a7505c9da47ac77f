#pragma once

#include "Base/ChangeSetter.h"
#include "Dictation/DictationState.h"

#include <QtCore/QObject>

namespace Quillora {

// The running dictation as the pill shows it: its state, whether it is hands-free, whether its
// words go into the notebook, and the microphone's last level. The coordinator alone writes it;
// the pill follows its signals (the practice screen hears the dictation through its own bridge).
// Hands-free and the note target are announced on a change only; every state and every level
// reading is announced, a repeated one too. Main thread only.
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

Q_SIGNALS:
    void stateChanged(const Quillora::DictationState &state);
    void handsFreeChanged(bool handsFree);
    void targetsNoteChanged(bool targetsNote);
    void levelRead(float rms, double time);

private:
    DictationState m_state = DictationState::idle();
    bool m_handsFree = false;
    bool m_targetsNote = false;
    float m_level = 0;
};

} // namespace Quillora
