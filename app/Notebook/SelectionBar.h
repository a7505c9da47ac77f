#pragma once

// The small formatting bar over a pointer selection on the note page: bold, italic, inline code
// and link. It shows as SelectionBarModel says (0.3 s after the pointer gesture ends, never for a
// keyboard selection) and never takes keyboard focus.

#include "Editor/SelectionBarModel.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

class QToolButton;

namespace Quillora {

class NoteBodyTextView;

class SelectionBar final : public QWidget {
    Q_OBJECT

public:
    explicit SelectionBar(NoteBodyTextView *view);

    const SelectionBarModel &model() const { return m_model; }

    // Events of the page, fed to the model.
    void selectionChanged(bool isEmpty, bool byPointer);
    void gestureEnded();
    void keystroke(bool escape);
    void scrolled();
    void resignedKey();

    QToolButton *button(int index) const;

private:
    void sync();
    double now() const { return double(m_clock.nsecsElapsed()) / 1e9; }
    bool selectionIsOnScreen() const;

    NoteBodyTextView *m_view;
    SelectionBarModel m_model;
    QTimer m_dwell;
    QElapsedTimer m_clock;
    QList<QToolButton *> m_buttons;
};

} // namespace Quillora
