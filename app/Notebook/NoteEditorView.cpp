#include "app/Notebook/NoteEditorView.h"

#include "Base/Heap.h"
#include "Base/Worker.h"
#include "Editor/MarkdownHead.h"
#include "Editor/MarkdownReader.h"
#include "Interface/Strings.h"
#include "Notebook/NotebookModel.h"
#include "Notes/NoteDeletion.h"
#include "Notes/NoteStore.h"
#include "Notes/NotesPreferences.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteCapturePage.h"
#include "app/Notebook/NoteTextView.h"
#include "app/Notebook/NotebookStates.h"
#include "app/Notebook/NoticeBar.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/StatusLine.h"
#include "app/Shell/DesktopActions.h"
#include "app/Shell/DictationKeyLabel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

namespace Quillora {

NoteEditorView::NoteEditorView(NotebookModel &model, const NotebookJoins &joins,
                               SelectionSend &send, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_joins(joins)
    , m_send(send)
{
    setObjectName(QStringLiteral("notesPage"));
    m_firstOpen = new NotebookFirstOpenView(this);
    connect(m_firstOpen, &NotebookFirstOpenView::typed, this, [this](const QKeyEvent &event) {
        // Keys still waiting with nothing being made: the note they started never came.
        if (m_typedAhead && m_model.isIdle())
            m_typedAhead.reset();
        const bool starting = !m_typedAhead;
        if (starting)
            m_typedAhead.emplace();
        m_typedAhead->append({ event.key(), event.modifiers(), event.text() });
        if (starting) {
            m_caretToEnd = true;
            m_model.newNote(QString());
        }
    });
    connect(m_firstOpen, &NotebookFirstOpenView::setUpRequested, this,
            [this] { m_joins.needs.setUp(); });
    m_firstOpen->setCaptureReady(m_joins.needs.isCaptureReady());
    m_status = new StatusLineView(m_model, this);
    const QString glyph = m_joins.dictationKey.text();
    m_firstOpen->setHoldGlyph(glyph);
    m_status->setHoldGlyph(glyph);
    m_notice = new NoticeBarView(m_model, this);
    connect(m_notice, &NoticeBarView::showFolderRequested, this,
            [this] { m_joins.desktop.reveal(m_joins.preferences.root()); });
    connect(m_notice, &NoticeBarView::setUpRequested, this, [this] { m_joins.needs.setUp(); });

    connect(&model, &NotebookModel::selectionChanged, this, [this] {
        // The page leaves the model at once, so nothing reads the last note's page as the new
        // note's draft; the new page is built once the model has switched its draft.
        if (m_view && m_pageNote != m_model.selection()) {
            m_model.setPage(nullptr);
            m_view->hide();
        }
        // Keys typed on a head were meant for its note, not the next.
        if (m_headShown && m_pageNote != m_model.selection()) {
            m_typedAhead.reset();
            leaveHead();
            m_page->textView()->hide();
        }
        QMetaObject::invokeMethod(this, &NoteEditorView::rebuildPage, Qt::QueuedConnection);
    });
    connect(&model, &NotebookModel::notesChanged, this, [this] {
        // The page is read out by its note's title, which its first line makes.
        if (const auto open = m_model.note(m_pageNote); open && m_view)
            m_view->setAccessibleName(open->title.isEmpty() ? NoteDeletion::untitled()
                                                            : open->title);
        // A note whose record went away takes its page with it.
        if (m_pageNote && !m_model.note(m_pageNote))
            rebuildPage();
    });
    connect(&model, &NotebookModel::draftChanged, this, [this] {
        // The page's own push does not come back to it: only a draft the model set itself (the
        // file's version, words kept from a failed save) replaces what the page shows.
        if (m_view && m_pageNote == m_model.selection() && m_view->isVisible()
            && !m_page->editor().isOwn(m_model.draftRevision()))
            m_page->editor().load(m_model.draft());
        // A long note that changed while it is read is read again now: its head shows the new
        // words at once, not once the old version has been made.
        else if (m_headShown && m_reading == m_model.selection() && m_model.draft() != m_readDraft)
            rebuildPage();
    });
    connect(&model, &NotebookModel::stepIndexChanged, this, [this] {
        applyLook();
        layoutPage();
    });
    // The page gives up the bar's height step by step as the bar comes and goes.
    connect(m_notice, &NoticeBarView::presenceChanged, this, &NoteEditorView::layoutPage);
    connect(&model, &NotebookModel::pageFocusNoteChanged, this, [this] {
        if (m_view && m_model.pageFocusNote() && m_model.pageFocusNote() == m_pageNote) {
            m_view->setFocus(Qt::OtherFocusReason);
            m_model.setPageFocusNote(std::nullopt);
        }
    });
    Look::onChange(this, [this] { applyLook(); });
    connect(&m_joins.preferences, &NotesPreferences::settingsChanged, this, [this] {
        if (m_page)
            m_page->editor().formatsAsYouType = m_joins.preferences.settings().formatsAsYouType;
    });
    connect(&m_joins.dictationKey, &DictationKeyLabel::textChanged, this, [this] {
        m_firstOpen->setHoldGlyph(m_joins.dictationKey.text());
        m_status->setHoldGlyph(m_joins.dictationKey.text());
        layoutPage();
    });
    m_making.setObjectName(QStringLiteral("pageMaking"));
    m_making.setMaxThreadCount(1);
    connect(&m_reader, &QFutureWatcherBase::finished, this, &NoteEditorView::finishReading);
    rebuildPage();
}

NoteEditorView::~NoteEditorView()
{
    // A page being made is finished and let go; none waiting is started.
    m_making.clear();
    // The page goes with the room: the model must not keep asking it.
    m_model.setPage(nullptr);
}

PageEditor *NoteEditorView::editor() const
{
    return m_view.isNull() ? nullptr : &m_page->editor();
}

PageFindBar *NoteEditorView::findBar() const
{
    return m_page ? m_page->findBar() : nullptr;
}

void NoteEditorView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Look::color(style::surface().pageGround));
}

void NoteEditorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPage();
}

void NoteEditorView::syncCaptureReady()
{
    m_firstOpen->setCaptureReady(m_joins.needs.isCaptureReady());
}

PageMetrics NoteEditorView::pageMetrics() const
{
    QSize area = size();
    area.setHeight(area.height() - m_notice->shownHeight());
    const bool fullScreen = window() && window()->isFullScreen();
    // The title bar's 28 points over the page's own 64, except in full screen.
    return PageMetrics::metrics(area.width(), area.height(),
                                DocumentScale::step(m_model.stepIndex()), fullScreen, 28);
}

void NoteEditorView::layoutPage()
{
    const QSize size = this->size();
    // The bar rises from the page's foot as it fades in, and sinks back as it fades out.
    const int pageHeight = size.height() - m_notice->shownHeight();
    m_notice->setGeometry(0, pageHeight, size.width(), NoticeBarView::barHeight);
    const QRect area(0, 0, size.width(), pageHeight);
    const PageMetrics metrics = pageMetrics();
    if (m_page) {
        // The first line sits where the first-open view and the status line expect it.
        if (m_view)
            m_view->setTopInset(metrics.topInset);
        m_page->setGeometry(area);
    }
    m_firstOpen->setGeometry(area);
    m_firstOpen->setMetrics(metrics);
    m_status->place(metrics, area.size());
    m_status->raise();
    m_notice->raise();
}

void NoteEditorView::applyLook()
{
    if (m_view)
        applyLook(*m_view);
}

void NoteEditorView::applyLook(NoteBodyTextView &view)
{
    view.setLook({ DocumentScale::step(m_model.stepIndex()),
                   Look::isPaper() ? DocumentPalette::Mode::paper : DocumentPalette::Mode::glass });
}

void NoteEditorView::rebuildPage()
{
    const auto selected = m_model.selectedNote();
    const std::optional<QUuid> id
        = selected ? std::optional<QUuid>(selected->id) : std::optional<QUuid>();
    // The note on its way in is still the one to show.
    if (id && id == m_reading && m_model.draft() == m_readDraft)
        return;
    if (id == m_pageNote && (m_view.isNull() == !id)) {
        if (m_view) {
            m_view->show();
            // Back on the note before the page had left it: the model let go of the page when
            // the selection moved away, and takes it back now (its saves flush it, a dictation
            // goes into it).
            m_model.setPage(m_capture.get());
        }
        layoutPage();
        return;
    }
    // One page for every note: the next note's document takes the last one's place, and
    // nothing of the last note (caret, scroll, undo, find marks) carries over.
    leaveHead();
    if (m_view) {
        m_page->forgetSearch();
        m_model.setPage(nullptr);
        m_capture.reset();
        m_view = nullptr;
    }
    m_pageNote = id;
    m_reading.reset();
    if (id) {
        const QString draft = m_model.draft();
        NoteBodyTextView *view = page()->textView();
        applyLook(*view);
        const NoteBodyTextView::PageMaking making = view->pageMaking();
        if (draft.size() < readAsideCharacters) {
            openPage(*selected, NoteBodyTextView::makePage(MarkdownReader::read(draft), making));
        } else {
            // A note of megabytes is read and made into a page away from this thread: the
            // window keeps answering meanwhile, with the page area empty until the note shows.
            // (A page made with a look that changed meanwhile is made again when it shows.)
            m_reading = *id;
            m_readDraft = draft;
            QThread *owner = thread();
            // A page still waiting to be made is no longer wanted.
            m_making.clear();
            m_reader.setFuture(
                onWorker<NoteBodyTextView::MadePage>(m_making, [draft, making, owner] {
                    return NoteBodyTextView::makePage(MarkdownReader::read(draft), making, owner);
                }));
            // What reading the note freed (several times the note's size) goes back to the
            // system from the same thread once the page is made, while the window shows it,
            // rather than only once the whole page is laid out.
            m_making.start([] { releaseFreedHeap(); });
            showHead(*selected, draft);
        }
    }
    if (!id && m_page) {
        m_page->textView()->hide();
        m_page->hide();
        // The last note's text is not kept out of sight.
        m_page->editor().open(QString());
    }
    m_firstOpen->setVisible(!id);
    layoutPage();
}

void NoteEditorView::finishReading()
{
    if (!m_reading || m_reader.isCanceled() || m_reader.future().resultCount() == 0)
        return;
    const QUuid id = *std::exchange(m_reading, std::nullopt);
    const auto selected = m_model.selectedNote();
    if (!selected || selected->id != id || id != m_pageNote)
        return;
    // The draft changed while it was read (a dictation went into it, the file changed): read
    // what it holds now.
    if (m_model.draft() != m_readDraft) {
        m_pageNote.reset();
        rebuildPage();
        return;
    }
    m_readDraft.clear();
    // The watcher lets go of the made page as the page takes it: the blocks it kept would stay
    // shared with the page's, so the first edit copied every block of the note and the copy
    // stayed while the note was open.
    const NoteBodyTextView::MadePage made = m_reader.result();
    m_reader.setFuture(QFuture<NoteBodyTextView::MadePage>());
    openPage(*selected, made);
    layoutPage();
}

void NoteEditorView::openPage(const NoteRecord &selected, const NoteBodyTextView::MadePage &made)
{
    const QUuid id = selected.id;
    NoteTextView *page = this->page();
    NoteBodyTextView *view = page->textView();
    PageEditor &editor = page->editor();
    // The whole note opens where its head was scrolled to.
    const int scrolled = m_headShown ? view->verticalScrollBar()->value() : 0;
    const std::optional<int> clicked = m_headShown ? m_headCaret : std::nullopt;
    leaveHead();
    m_view = view;
    page->searchThisPage();
    view->setAccessibleName(selected.title.isEmpty() ? NoteDeletion::untitled() : selected.title);
    editor.formatsAsYouType = m_joins.preferences.settings().formatsAsYouType;
    applyLook();
    // Shown and placed before the note goes in: the note is laid out at the page's column,
    // and the last note's document is let go once this one has been painted.
    page->show();
    view->show();
    layoutPage();
    editor.open(made);
    if (scrolled > 0)
        view->verticalScrollBar()->setValue(scrolled);
    m_capture = std::make_unique<NoteCapturePage>(editor, m_model);
    m_model.setPage(m_capture.get());
    // A page opened to be written in (quick open, a new or duplicated note) takes the keys
    // with the caret after its last word: typing goes on from there, never in front of the
    // title.
    const bool takesTheKeys = m_model.pageFocusNote() == id;
    if (m_caretToEnd || takesTheKeys) {
        QTextCursor cursor = view->textCursor();
        cursor.movePosition(QTextCursor::End);
        view->setTextCursor(cursor);
        m_caretToEnd = false;
    }
    if (takesTheKeys) {
        view->setFocus(Qt::OtherFocusReason);
        m_model.setPageFocusNote(std::nullopt);
    }
    // A click on the head put the caret there, the last place chosen; it is in view, so the
    // page does not move.
    if (clicked) {
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(std::min(*clicked, view->document()->characterCount() - 1));
        view->setTextCursor(cursor);
    }
    if (m_typedAhead) {
        // Through the page's own key handling, so its typing rules apply as if typed there.
        const QList<TypedKey> keys = *std::exchange(m_typedAhead, std::nullopt);
        for (const TypedKey &typed : keys) {
            QKeyEvent press(QEvent::KeyPress, typed.key, typed.modifiers, typed.text);
            QCoreApplication::sendEvent(view, &press);
        }
    }
}

void NoteEditorView::showHead(const NoteRecord &selected, const QString &draft)
{
    // A note opened to be written at its end opens there, never at its head.
    if (m_caretToEnd || m_model.pageFocusNote() == selected.id)
        return;
    const qsizetype cut = MarkdownHead::length(draft, headCharacters);
    if (cut == 0)
        return;
    NoteTextView *page = this->page();
    NoteBodyTextView *view = page->textView();
    view->setAccessibleName(selected.title.isEmpty() ? NoteDeletion::untitled() : selected.title);
    page->show();
    view->show();
    layoutPage();
    // The head is never the note's draft: no edit may reach it (the model has no page meanwhile,
    // so a dictation goes into the draft, and the whole note is read again with it). Keys typed
    // on it are kept and typed on the whole page once it opens.
    page->editor().open(
        NoteBodyTextView::makePage(MarkdownReader::read(draft.left(cut)), view->pageMaking()));
    view->setReadOnly(true);
    // Drawn now: the whole page of a note not much longer than its head may come back before
    // the next paint, which would then wait for it.
    view->viewport()->repaint();
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    m_headShown = true;
    m_headCaret.reset();
}

void NoteEditorView::leaveHead()
{
    if (!std::exchange(m_headShown, false))
        return;
    NoteBodyTextView *view = m_page->textView();
    view->removeEventFilter(this);
    view->viewport()->removeEventFilter(this);
    view->setReadOnly(false);
}

bool NoteEditorView::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_headShown || !m_page
        || (watched != m_page->textView() && watched != m_page->textView()->viewport()))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!m_typedAhead)
            m_typedAhead.emplace();
        m_typedAhead->append({ key->key(), key->modifiers(), key->text() });
        return true;
    }
    case QEvent::InputMethod: {
        const auto *input = static_cast<QInputMethodEvent *>(event);
        if (!input->commitString().isEmpty()) {
            if (!m_typedAhead)
                m_typedAhead.emplace();
            m_typedAhead->append({ 0, Qt::NoModifier, input->commitString() });
        }
        return true;
    }
    // A click places the caret where the whole page will have it.
    case QEvent::MouseButtonPress: {
        const auto *click = static_cast<QMouseEvent *>(event);
        if (watched == m_page->textView()->viewport() && click->button() == Qt::LeftButton
            && click->modifiers() == Qt::NoModifier)
            m_headCaret
                = m_page->textView()->cursorForPosition(click->position().toPoint()).position();
        return true;
    }
    // Nothing else the pointer does may change the head: a drag, a drop, a menu. The wheel
    // scrolls it.
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

NoteTextView *NoteEditorView::page()
{
    if (m_page)
        return m_page;
    m_page = new NoteTextView(m_joins.speller, this);
    NoteBodyTextView *view = m_page->textView();
    // Made on the first open, the page is still read after the index column, not straight after
    // the rail.
    if (m_tabAfter)
        QWidget::setTabOrder(m_tabAfter, view);
    view->setPlaceholder(Strings::get(Strings::Key::notesStartWriting));
    Look::onLanguageChange(
        view, [view] { view->setPlaceholder(Strings::get(Strings::Key::notesStartWriting)); });
    m_page->setSend(&m_send);
    const auto caret = [this] {
        if (!m_view)
            return;
        QPointer<NoteBodyTextView> page = m_view;
        m_model.caretMoved(m_view->textCursor().position(), [page]() -> std::optional<QString> {
            if (!page || !page->textCursor().hasSelection())
                return std::nullopt;
            return page->textCursor().selectedText();
        });
    };
    connect(view, &QTextEdit::cursorPositionChanged, this, caret);
    connect(view, &QTextEdit::selectionChanged, this, caret);
    return m_page;
}

void NoteEditorView::writeAtEnd(const QUuid &id)
{
    m_caretToEnd = true;
    m_model.setPageFocusNote(id);
    if (m_model.selection() == id && m_view) {
        QTextCursor cursor = m_view->textCursor();
        cursor.movePosition(QTextCursor::End);
        m_view->setTextCursor(cursor);
        m_caretToEnd = false;
        m_view->setFocus(Qt::OtherFocusReason);
        m_model.setPageFocusNote(std::nullopt);
        return;
    }
    m_model.setSelection(id);
}

} // namespace Quillora

#include "moc_NoteEditorView.cpp"
