#pragma once

#include "Dictation/PolishPreview.h"
#include "app/Engines/Insertion/SecureFieldProbe.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace Quillora {

// The notebook as a dictation sees it: where the words of a dictation spoken into Quillora itself
// go. The window's side provides it and makes the notebook when it is first needed, so a
// dictation with Quillora in front always has a note to land in. Main thread only.
class NotebookEnd {
public:
    virtual ~NotebookEnd();

    // The notebook's page editor has the keyboard focus of the active window.
    virtual bool editorHasFocus() const = 0;
    // Whether the field with the keyboard focus in Quillora's own windows is a password field,
    // read from the widgets themselves; unreadable when none of them has the focus.
    virtual SecureFieldProbe::Answer ownFocusedField() const = 0;
    // Starts live capture into the open page; false when no page can take it.
    virtual bool beginStreamingCapture(const QDateTime &at) = 0;
    virtual void updateStreamingCapture(const PolishPreview &preview) = 0;
    virtual void settleStreamingCapture(const QString &text) = 0;
    virtual void cancelStreamingCapture() = 0;
    // A finished dictation: into the open page when `openNote` and it can take it, else into a
    // new note of its own.
    virtual void writeDictation(const QString &text, bool openNote) = 0;
};

// Where the coordinator finds the notebook end: made by the composition root before the
// coordinator and kept as long as it lives. The window's side plugs its end in while it lives
// and takes it out before it goes, so a dictation that ends later never reaches a window that is
// gone; until then a dictation has no notebook to write to. Main thread only.
class NotebookSlot final {
public:
    void plug(NotebookEnd &end);
    // Takes `end` out, when it is the one plugged in.
    void unplug(NotebookEnd &end);
    // The end plugged in now; none while no window's side lives.
    NotebookEnd *end() const { return m_end; }

private:
    NotebookEnd *m_end = nullptr;
};

} // namespace Quillora
