#pragma once

// The small formatting bar over a pointer selection on the note page: the three block levels,
// bold, italic, a bulleted list and a link, and, when the last dictation went to another
// application that still runs, a button that sends the selection there. It shows as
// SelectionBarModel says (0.3 s after the pointer gesture ends, never for a keyboard selection),
// sits 8 pixels above the selection's first line (below it where there is no room above) and
// never takes keyboard focus, so the page keeps the caret and the selection.

#include "Editor/SelectionBarModel.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <optional>

class QAbstractButton;

namespace Quillora {

class NoteBodyTextView;
class PageEditing;

// Where the bar's send button sends the selection: the application that last received a
// dictation.
class SelectionSend {
public:
    virtual ~SelectionSend();
    // That application's name while the page's selection can be sent to it; none otherwise.
    virtual std::optional<QString> sendTargetName() const = 0;
    virtual void sendSelection() = 0;
};

class SelectionBar final : public QWidget {
    Q_OBJECT

public:
    // Sits over `view` and follows its selection, keys, scrolling and focus; the cells act
    // through the view's editing interface, while it has one.
    explicit SelectionBar(NoteBodyTextView &view);

    const SelectionBarModel &model() const { return m_model; }
    // Without one the bar has no send button.
    void setSend(SelectionSend *send) { m_send = send; }

    // Events of the page, fed to the model (the bar follows the view's own signals).
    void selectionChanged(bool isEmpty, bool byPointer);
    void gestureEnded();
    void keystroke(bool escape);
    void scrolled();
    void resignedKey();

    // The cells in their order (Title, Section, Body, Bold, Italic, Bulleted list, Link), then
    // the send button while it shows.
    QAbstractButton *button(int index) const;
    QAbstractButton *sendButton() const;
    // The bar's panel within the widget (the rest is its shadow).
    QRect panelRect() const;
    // The panel's top-left corner for a panel of `size` over the selection's first line
    // `line` in a viewport of `viewport`: centred 8 pixels above the line, below it where
    // there is no room above, and 8 pixels inside the viewport's sides (the right one wins).
    static QPoint placement(const QRect &line, QSize size, QSize viewport);

    // Renders and places the bar for the current selection, or hides it.
    void sync();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    double now() const { return double(m_clock.nsecsElapsed()) / 1e9; }
    bool selectionIsOnScreen() const;
    // The selection's first line, in the viewport's coordinates.
    QRect firstLineRect() const;
    void retranslate();
    void render();
    // The page's editing interface; none once its editor has gone while the page is taken down.
    PageEditing *editing() const;

    NoteBodyTextView *m_view;
    SelectionSend *m_send = nullptr;
    SelectionBarModel m_model;
    QTimer m_dwell;
    QElapsedTimer m_clock;
    QList<QAbstractButton *> m_cells;
    QWidget *m_sendDivider = nullptr;
    QAbstractButton *m_sendButton = nullptr;
    // A cell's command is being performed.
    bool m_acting = false;
};

} // namespace Quillora
