#pragma once

// The page's text view: shows the rendering of a NoteDocument and is the one funnel for changes
// to it. Keys that change text, IME commits (preedit passes through), paste, middle-click paste,
// drops and the undo keys are turned into document edits for the delegate (the page editor's
// coordinator); QTextDocument's own undo is off. Draws the list and checkbox markers in the
// gutter, the empty page's placeholder and a 2-pixel caret.
//
// Offsets: the document side counts characters (grapheme clusters), QTextDocument counts UTF-16
// units; everything that crosses converts on the text of the one paragraph concerned.

#include "app/Notebook/PageText.h"

#include "Editor/DocumentTextMap.h"
#include "Editor/NoteDocument.h"
#include "app/Shell/WindowActions.h"

#include <QtCore/QPointer>
#include <QtWidgets/QTextEdit>

#include <functional>
#include <optional>

namespace Quillora {

class NoteBodyTextView;

// Where a change comes from: a live dictation admits only its own.
enum class EditOrigin { typing, paste, drop, command, capture, undo };

class NoteTextViewDelegate {
public:
    virtual ~NoteTextViewDelegate();
    // Replaces the UTF-16 range [from, to) by `text` (LF starts a paragraph) as a user edit;
    // false when refused (nothing changed then).
    virtual bool replace(NoteBodyTextView &view, int from, int to, const QString &text,
                         EditOrigin origin)
        = 0;
    // Puts `document` on the page with the caret at `caret` and no selection, as one edit.
    virtual bool splice(NoteBodyTextView &view, const NoteDocument &document,
                        const DocumentPosition &caret)
        = 0;
};

class PageEditor;
class SelectionBar;

class NoteBodyTextView final : public QTextEdit, public ActionAnswering {
    Q_OBJECT

public:
    // The window's menu while the page has the focus (see PageActions.cpp).
    std::optional<WindowActions::Handler> answerAction(MenuCommand action,
                                                       WindowActions::Via via) override;

    explicit NoteBodyTextView(QWidget *parent = nullptr);
    ~NoteBodyTextView() override;

    const NoteDocument &noteDocument() const { return m_document; }
    // Shows `document` as the new page.
    void showDocument(const NoteDocument &document);
    // Takes `document` as what the page now holds, without drawing it again.
    void adoptDocument(const NoteDocument &document);
    // The document to change in place (the editor's splice); the text map is dropped.
    NoteDocument &editableDocument()
    {
        m_cachedTextMap.reset();
        return m_document;
    }

    // The text map of the document, built once per document.
    const DocumentTextMap &textMap();
    const std::optional<DocumentTextMap> &cachedTextMap() const { return m_cachedTextMap; }

    const PageText::Look &look() const { return m_look; }
    // A new step or appearance redraws the page; text, selection and undo stay.
    void setLook(const PageText::Look &look);
    int documentStep() const { return int(m_look.step.index); }

    QString placeholder;
    // Opens a link the user Ctrl+clicked (only web and mail links are opened).
    std::function<void(const QUrl &)> openLink;
    SelectionBar *selectionBar() const { return m_selectionBar; }
    // The page's margins for the view's size: the text column centred at the step's measure.
    PageMetrics metrics() const;
    // The space above the first line: the host's, which counts the window's title bar area
    // (the page's own 64 points without one).
    void setTopInset(double inset);

    bool isCaptureStreaming = false;
    // The raw tail of a live dictation, drawn dimmer without changing the document.
    std::optional<CharacterRange> pendingCaptureRange;
    void setPendingCaptureRange(std::optional<CharacterRange> range);
    // The same with its UTF-16 offsets in the page, for a caller that knows them already.
    void setPendingCapture(CharacterRange range, std::pair<int, int> utf16);

    // The find bar's matches (UTF-16 ranges of the page), marked on the page; `current` is drawn
    // stronger (-1 for none).
    void setFindMarks(QList<std::pair<int, int>> ranges, int current);
    const QList<std::pair<int, int>> &findMarks() const { return m_findMarks; }

    NoteTextViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(NoteTextViewDelegate *delegate) { m_delegate = delegate; }
    // The page editor that drives this view, when there is one (keys, paste and undo need it).
    void setEditor(PageEditor *editor) { m_editor = editor; }
    PageEditor *editor() const { return m_editor; }

    // The page's text as offsets count it: block texts joined by LF.
    QString string() const;

    // A programmatic change goes through the delegate like typing does.
    bool replaceText(int from, int to, const QString &text, EditOrigin origin);

    // What copy, cut and a drag of the selection carry: the selection as Markdown (as
    // "text/markdown" and as the plain text, so another editor receives the Markdown source), or
    // the characters alone for a selection inside one code or verbatim block.
    QMimeData *selectionMimeData() const { return createMimeDataFromSelection(); }
    // Paste and drop enter here (tests call it for a paste without a clipboard).
    void insertFromMimeDataForTest(const QMimeData *source) { insertFromMimeData(source); }
    // A drop as the page receives it; `fromThisPage` stands for a drag of the current selection
    // started on this page (the drag itself needs a windowing system).
    void dropForTest(QDropEvent *event, bool fromThisPage)
    {
        if (fromThisPage)
            m_drag = draggedSelection();
        dropEvent(event);
        m_drag.reset();
    }

    // Changes that reached the document outside the funnel (should stay 0).
    int strayChanges() const { return m_strayChanges; }
    bool isApplyingEdit() const { return m_applying > 0; }
    struct Applying {
        explicit Applying(NoteBodyTextView &view)
            : m_view(view)
        {
            ++m_view.m_applying;
        }
        ~Applying() { --m_view.m_applying; }
        Applying(const Applying &) = delete;
        Applying &operator=(const Applying &) = delete;

    private:
        NoteBodyTextView &m_view;
    };

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dropEvent(QDropEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void paintMarkers(QPainter &painter, const QRect &clip);
    void applyMetrics();
    // Puts the page's own layout on the document, or the stock one for a document with tables.
    void chooseLayout();
    // Watches a document the view has just taken for changes outside the funnel.
    void watch(QTextDocument *page);
    // Lets go of a document the view no longer shows, once the one after it has been painted.
    void retire(QTextDocument *page);
    // While blocks above the view are laid out, the text in view stays where it is.
    void holdPlace();
    void keepPlace();
    void applyPalette();
    bool handleFormatKey(QKeyEvent *event);
    void dim(std::optional<std::pair<int, int>> utf16);
    bool insertMime(const QMimeData *source);

    // The selection a drag started on this page carries, while that drag runs.
    struct Drag {
        int from = 0;
        int to = 0;
        QString text;
    };
    std::optional<Drag> draggedSelection() const;

    NoteDocument m_document = NoteDocument::empty();
    std::optional<DocumentTextMap> m_cachedTextMap;
    PageText::Look m_look;
    NoteTextViewDelegate *m_delegate = nullptr;
    PageEditor *m_editor = nullptr;
    int m_applying = 0;
    int m_strayChanges = 0;
    bool m_pointerSelecting = false;
    std::optional<double> m_topInset;
    std::optional<Drag> m_drag;
    SelectionBar *m_selectionBar = nullptr;
    std::optional<std::pair<int, int>> m_dimmed;
    QList<std::pair<int, int>> m_findMarks;
    int m_currentFindMark = -1;
    // Documents shown before the current one, released after its first paint.
    QList<QTextDocument *> m_retired;
    // The block at the view's top and how far above the view's top it starts, kept across the
    // layout's slices while the view is not scrolled otherwise.
    struct Place {
        qsizetype block = 0;
        qreal above = 0;
        int scroll = 0;
        int revision = 0;
    };
    std::optional<Place> m_place;
    bool m_keepingPlace = false;
    bool m_painting = false;
};

} // namespace Quillora
