#pragma once

// The page's text view: shows the rendering of a NoteDocument and is the one funnel for changes
// to it. Keys that change text, IME commits (preedit passes through), paste, middle-click paste,
// drops and the undo keys are turned into document edits through the page's editing interface
// (PageEditing, which the page editor implements); QTextDocument's own undo is off. Draws the list
// and checkbox markers in the gutter, the empty page's placeholder and a 2-pixel caret.
//
// Offsets: the document side counts characters (grapheme clusters), QTextDocument counts UTF-16
// units; everything that crosses converts on the text of the one paragraph concerned.

#include "app/Notebook/PageEditing.h"
#include "app/Notebook/PageText.h"

#include "Editor/DocumentTextMap.h"
#include "Editor/NoteDocument.h"
#include "app/Shell/WindowActions.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QTextFrameFormat>
#include <QtGui/QTextOption>
#include <QtWidgets/QTextEdit>

class QMenu;

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

class NoteBodyTextView final : public QTextEdit, public ActionAnswering {
    Q_OBJECT

public:
    // The window's menu while the page has the focus (see PageActions.cpp).
    std::optional<WindowActions::Handler> answerAction(MenuCommand action,
                                                       WindowActions::Via via) override;

    explicit NoteBodyTextView(QWidget *parent = nullptr);
    ~NoteBodyTextView() override;
    // Has a screen reader read the page's own way (a long paragraph as the one paragraph it is,
    // edits through the page's editing); the first page installs it.
    static void installReading();

    const NoteDocument &noteDocument() const { return m_document; }
    // Shows `document` as the new page.
    void showDocument(const NoteDocument &document);

    // What a page is made with: the view's page settings and look as they are when asked.
    struct PageMaking final {
        QFont font;
        QTextOption option;
        qreal indentWidth = 0;
        qreal margin = 0;
        QSizeF pageSize;
        QTextFrameFormat rootFrame;
        PageText::Look look;
    };
    PageMaking pageMaking() const;
    // A note's page made away from the view: its text and formats in a document with no layout
    // yet, which belongs to the thread it was made for.
    class MadePage final {
    public:
        MadePage() = default;
        MadePage(NoteDocument document, std::unique_ptr<QTextDocument> page, PageText::Look look);
        const NoteDocument &document() const { return m_document; }
        const PageText::Look &look() const { return m_look; }
        // The page, once: the view that shows it owns it from then on.
        QTextDocument *take() const;

    private:
        struct Holder;
        NoteDocument m_document;
        std::shared_ptr<Holder> m_page;
        PageText::Look m_look;
    };
    // Makes the page of `document` with `making` on the calling thread, for `owner` (the calling
    // thread's when null). A long paragraph's characters are classified for the caret here too, so
    // the view's thread does not go over its megabytes when the page is shown.
    static MadePage makePage(NoteDocument document, const PageMaking &making,
                             QThread *owner = nullptr);
    // Shows a made page as the new page; one made with another look is made again here.
    void showMadePage(const MadePage &made);
    // Takes `document` as what the page now holds, without drawing it again.
    void adoptDocument(const NoteDocument &document);
    // Puts `made` in place of the `count` blocks from `first` of the document, changed in place
    // (only the replaced blocks are copied, never the note), without drawing them; the text map
    // is dropped.
    void replaceBlocks(qsizetype first, qsizetype count, const QList<Block> &made);

    // The text map of the document, built once per document.
    const DocumentTextMap &textMap();
    const std::optional<DocumentTextMap> &cachedTextMap() const { return m_cachedTextMap; }

    const PageText::Look &look() const { return m_look; }
    // A new step or appearance redraws the page; text, selection, marks, undo and the text at
    // the view's top stay. The blocks in view take the look at once, the rest in slices after.
    void setLook(const PageText::Look &look);
    // Every block has the page's look: no slice of a change of look waits.
    bool isRestyled() const { return !m_restyler.isActive(); }
    int documentStep() const { return int(m_look.step.index); }

    // The text drawn on an empty page.
    const QString &placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &text);
    // True only while the view's own pointer tracking runs (a press until its release).
    bool isSelectingByPointer() const { return m_pointerSelecting; }
    // The page's margins for the view's size: the text column centred at the step's measure.
    PageMetrics metrics() const;
    // The space above the first line: the host's, which counts the window's title bar area
    // (the page's own 64 points without one).
    void setTopInset(double inset);

    // While a live dictation streams into the page it refuses every key, paste and drop.
    bool isCaptureStreaming() const { return m_captureStreaming; }
    void setCaptureStreaming(bool streaming) { m_captureStreaming = streaming; }
    // The raw tail of a live dictation, drawn dimmer without changing the document.
    const std::optional<CharacterRange> &pendingCaptureRange() const { return m_pendingCapture; }
    void setPendingCaptureRange(std::optional<CharacterRange> range);
    // The same with its UTF-16 offsets in the page, for a caller that knows them already.
    void setPendingCapture(CharacterRange range, std::pair<int, int> utf16);

    // The find bar's matches (UTF-16 ranges of the page), marked on the page; `current` is drawn
    // stronger (-1 for none).
    void setFindMarks(QList<std::pair<int, int>> ranges, int current);
    const QList<std::pair<int, int>> &findMarks() const { return m_findMarks; }
    // The misspelled words (UTF-16 ranges of the page), underlined as the desktop underlines
    // spelling; the text and its formats stay as they are.
    void setSpellingMarks(QList<std::pair<int, int>> ranges);
    const QList<std::pair<int, int>> &spellingMarks() const { return m_spellingMarks; }
    // What goes at the top of the page's context menu for the text at `position` (a UTF-16
    // offset): the spelling's suggestions and choices.
    using MenuAddition = std::function<void(QMenu &menu, int position)>;
    void setMenuAddition(MenuAddition addition) { m_menuAddition = std::move(addition); }

    // The editing interface of the editor that drives this view; without one the page takes no
    // edits.
    PageEditing *editing() const { return m_editing; }
    void setEditing(PageEditing *editing) { m_editing = editing; }

    // The page's text as offsets count it: block texts joined by LF.
    QString string() const;

    // A programmatic change goes through the editing interface like typing does.
    bool replaceText(int from, int to, const QString &text, EditOrigin origin);

    // What copy, cut and a drag of the selection carry: the selection as Markdown (as
    // "text/markdown" and as the plain text, so another editor receives the Markdown source), or
    // the characters alone for a selection inside one code or verbatim block.
    // Dropped back onto this page while the selection is still the one it was taken from, it
    // moves the selection.
    QMimeData *selectionMimeData() const { return createMimeDataFromSelection(); }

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

    // While one lives the view stays where it is, whatever the caret does: words written in
    // where the user is not looking (a dictation into a page scrolled up) never pull the page
    // down to them. The caret's lines are still laid out after the edit, but not scrolled to.
    class ScrollHeld final {
    public:
        explicit ScrollHeld(NoteBodyTextView &view);
        ~ScrollHeld();
        ScrollHeld(const ScrollHeld &) = delete;
        ScrollHeld &operator=(const ScrollHeld &) = delete;

    private:
        struct Bar {
            int value = 0;
            int minimum = 0;
            int maximum = 0;
        };
        QPointer<NoteBodyTextView> m_view;
        bool m_outermost;
        Bar m_bars[2];
    };

Q_SIGNALS:
    // A web or mail link the user Ctrl+clicked.
    void linkActivated(const QUrl &url);
    // What the selection bar follows: a pointer gesture that ended, a key typed (Escape or
    // another), a scroll, and the keyboard focus leaving the page.
    void pointerGestureEnded();
    void keystroke(bool escape);
    void scrolled();
    void resignedKey();
    // A new page (another note, or the same drawn anew) is on the view.
    void pageShown();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void paintMarkers(QPainter &painter, const QRect &clip);
    void applyMetrics();
    void applyMetrics(QTextDocument &page);
    // Puts the page's own layout on the document, or the stock one for a document with tables.
    void chooseLayout();
    // The page is laid out to its end: the work of opening it is over.
    void settled();
    // Watches a document the view has just taken for changes outside the funnel.
    void watch(QTextDocument *page);
    // Lets go of a document the view no longer shows, once the one after it has been painted.
    void retire(QTextDocument *page);
    // While blocks above the view are laid out, the text in view stays where it is.
    void holdPlace();
    void keepPlace();
    // The caret's lines are laid out, for the caret the user moves only while the view has focus:
    // a long paragraph's lines for the caret are made from all of its text at once.
    void placeCaret();
    void layCaret(bool scrolls);
    bool m_caretQueued = false;
    // The queued placement was asked for while the view was held: it lays out, never scrolls.
    bool m_caretQueuedHeld = false;
    int m_scrollHeld = 0;
    void applyPalette();
    // Gives the waiting blocks the look in place (see NoteBodyTextViewStyle.cpp): those from
    // block `first` on until they reach `height` below its top, the ones in view, and a slice of
    // the rest.
    void restyleDown(qsizetype first, qreal height);
    void restyleShown();
    void restyleSlice();
    // Scans at most `scan` blocks from block `first` and gives the look to those that wait for
    // it, counting them off `budget` until it is spent; returns the index after the last block
    // scanned.
    qsizetype restyleBlocks(qsizetype first, qsizetype scan, qsizetype &budget);
    bool handleFormatKey(QKeyEvent *event);
    // After a caret key moved the caret from `from` (drawn at `caret`): a move that only went
    // over the join between two pieces of a paragraph goes on, and Home and End reach the
    // ends of the line as the paragraph shows it.
    void acrossJoins(QKeyEvent *event, int from, const QRect &caret);
    void dim(std::optional<std::pair<int, int>> utf16);
    bool marksHeld() const;
    bool insertMime(const QMimeData *source);

    // The page's selection, as a drag of it takes it.
    struct Drag {
        int from = 0;
        int to = 0;
        QString text;
    };
    std::optional<Drag> draggedSelection() const;

    NoteDocument m_document = NoteDocument::empty();
    std::optional<DocumentTextMap> m_cachedTextMap;
    PageText::Look m_look;
    PageEditing *m_editing = nullptr;
    QString m_placeholder;
    bool m_captureStreaming = false;
    std::optional<CharacterRange> m_pendingCapture;
    int m_applying = 0;
    int m_strayChanges = 0;
    bool m_pointerSelecting = false;
    std::optional<double> m_topInset;
    std::optional<std::pair<int, int>> m_dimmed;
    QList<std::pair<int, int>> m_findMarks;
    QList<std::pair<int, int>> m_spellingMarks;
    // The ranges the extra selections were made over, in their order.
    QList<std::pair<int, int>> m_marked;
    MenuAddition m_menuAddition;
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
    // A page was laid out to its end since the view was made.
    bool m_settledOnce = false;
    // A page was shown and has not been laid out to its end since.
    bool m_shownSinceSettled = false;
    // Started when the first page or a long note's edit has been laid out; the freed heap goes
    // back when it runs out.
    QTimer m_heapRelease;
    // A change of look under way: the blocks that have it carry m_style as their user state; the
    // slices go round the document from m_restyleNext until a whole round finds none waiting.
    QTimer m_restyler;
    QPointer<QTextDocument> m_restyling;
    int m_style = 0;
    qsizetype m_restyleNext = 0;
    qsizetype m_restyleClean = 0;
};

} // namespace Quillora
