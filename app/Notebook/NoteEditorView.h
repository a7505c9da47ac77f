#pragma once

// The page column of the notebook room: the open note's page (made when the first note opens and
// kept for every note after it), or the first-open view when no note is selected, with the status
// line over it and the notice bar along its foot. It lays out the page geometry from its size and
// the model's step, loads the model's draft into the page and reports the caret back.

#include "app/Notebook/NotebookJoins.h"

#include "app/Notebook/NoteBodyTextView.h"
#include "Editor/PageScale.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QThreadPool>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace Quillora {

class NoteCapturePage;
struct NoteRecord;
class NoteTextView;
class NotebookFirstOpenView;
class NotebookModel;
class NoticeBarView;
class PageEditor;
class PageFindBar;
class SelectionSend;
class StatusLineView;

class NoteEditorView final : public QWidget {
    Q_OBJECT
public:
    // While a long note is read away from the window, the page shows its head: at least this
    // many characters, more than fill a tall screen.
    static constexpr qsizetype headCharacters = 16 * 1024;

    // `send` is where the page's formatting bar sends its selection.
    NoteEditorView(NotebookModel &model, const NotebookJoins &joins, SelectionSend &send,
                   QWidget *parent = nullptr);
    ~NoteEditorView() override;

    NotebookFirstOpenView *firstOpen() const { return m_firstOpen; }
    StatusLineView *statusLine() const { return m_status; }
    NoticeBarView *noticeBar() const { return m_notice; }
    // The page's text view while a note is open on it; none otherwise.
    NoteBodyTextView *textView() const { return m_view; }
    // The page's editor while a note is open on it; none otherwise.
    PageEditor *editor() const;
    // The page's find bar; none before the first note opened.
    PageFindBar *findBar() const;
    // The page geometry now: the same numbers for the page, the status line and the first-open
    // view.
    PageMetrics pageMetrics() const;

    // The page takes the keyboard focus with the caret at the end of the selected note `id`, now
    // when it is open, otherwise once it is.
    void writeAtEnd(const QUuid &id);
    // The capture readiness, asked again each time the room is shown.
    void syncCaptureReady();
    // The widget the keyboard reaches after the index column's last control.
    void setTabAfter(QWidget *previous) { m_tabAfter = previous; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildPage();
    // Shows `made`, the selected note's draft read and made into a page, on the page.
    void openPage(const NoteRecord &selected, const NoteBodyTextView::MadePage &made);
    // A long note read away from this thread comes back to the page.
    void finishReading();
    // Shows the head of the long note being read, what the page shows at its top, until the
    // whole note takes its place: read-only, its keys kept for the whole page.
    void showHead(const NoteRecord &selected, const QString &draft);
    // The head leaves the page: the whole note came, or another note took the page.
    void leaveHead();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The one page, made with its editor when the first note opens and kept for every note
    // after it.
    NoteTextView *page();
    void layoutPage();
    void applyLook();
    void applyLook(NoteBodyTextView &view);

    NotebookModel &m_model;
    NotebookJoins m_joins;
    SelectionSend &m_send;
    NotebookFirstOpenView *m_firstOpen = nullptr;
    StatusLineView *m_status = nullptr;
    NoticeBarView *m_notice = nullptr;
    QPointer<QWidget> m_tabAfter;
    // The page while a note is open on it (none otherwise), and the page itself.
    QPointer<NoteBodyTextView> m_view;
    NoteTextView *m_page = nullptr;
    std::unique_ptr<NoteCapturePage> m_capture;
    std::optional<QUuid> m_pageNote;
    // A note this long is read on a worker, not while the window waits.
    static constexpr qsizetype readAsideCharacters = 64 * 1024;
    // The note whose draft is being read there, and the draft as it was given.
    std::optional<QUuid> m_reading;
    QString m_readDraft;
    // The page shows the head of the note being read.
    bool m_headShown = false;
    // Where a click on the head put the caret.
    std::optional<int> m_headCaret;
    QFutureWatcher<NoteBodyTextView::MadePage> m_reader;
    // Pages are made one at a time on a thread of their own, never waiting behind the shared
    // workers nor keeping them (Qt's own drawing waits for those).
    QThreadPool m_making { this };
    bool m_caretToEnd = false;
    // Keys typed on the first-open page while the note they start is being made; the new page
    // receives them as typing once it is open.
    struct TypedKey {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    std::optional<QList<TypedKey>> m_typedAhead;
};

} // namespace Quillora
