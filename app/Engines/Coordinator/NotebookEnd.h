#pragma once

#include "Dictation/PolishPreview.h"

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
    // Starts live capture into the open page; false when no page can take it.
    virtual bool beginStreamingCapture(const QDateTime &at) = 0;
    virtual void updateStreamingCapture(const PolishPreview &preview) = 0;
    virtual void settleStreamingCapture(const QString &text) = 0;
    virtual void cancelStreamingCapture() = 0;
    // A finished dictation: into the open page when `openNote` and it can take it, else into a
    // new note of its own.
    virtual void writeDictation(const QString &text, bool openNote) = 0;
};

} // namespace Quillora
