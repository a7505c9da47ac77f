#include "app/Notebook/NoteBodyTextView.h"

#include "app/Notebook/PageLayout.h"

#include "Base/Heap.h"
#include "Base/Text.h"
#include "Editor/DocumentRenderer.h"
#include "Editor/MarkdownWriter.h"
#include "Editor/NoteLink.h"

#include <QtCore/QMimeData>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

#include <chrono>
#include <utility>

namespace Quillora {

namespace {

// A note this long (UTF-16 units) has the heap give back what its opening freed once it is laid
// out: the page shows fewer characters than its Markdown holds, and a note of a megabyte on disk
// leaves tens of megabytes freed behind it.
constexpr int longNote = 256 * 1024;

// Holds a note's blocks until the page document they were shown in goes.
class KeptBlocks final : public QObject {
public:
    KeptBlocks(NoteDocument document, QObject *page)
        : QObject(page)
        , m_document(std::move(document))
    {
    }

private:
    NoteDocument m_document;
};

// What a copy or a drag of the page's selection carries, with the page and the selection it was
// taken from. A drag started on the page carries this very object, so a drop of it back onto
// the page, whose selection is still that one, is a move within the page.
class PageSelectionData final : public QMimeData {
public:
    PageSelectionData(const QObject *page, const QTextCursor &selection)
        : page(page)
        , from(selection.selectionStart())
        , to(selection.selectionEnd())
        , text(selection.selectedText())
    {
    }

    const QObject *const page;
    const int from;
    const int to;
    const QString text;
};

} // namespace

PageEditing::~PageEditing() = default;

namespace {

bool isTypedText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && c != u'\t')
            return false;
    }
    return true;
}

// Keys whose stock handling would change the text behind the funnel's back.
bool isStockEdit(const QKeyEvent *event)
{
    static const QKeySequence::StandardKey edits[] = {
        QKeySequence::DeleteEndOfLine,     QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord,     QKeySequence::DeleteCompleteLine,
        QKeySequence::Backspace,           QKeySequence::Delete,
        QKeySequence::InsertLineSeparator, QKeySequence::InsertParagraphSeparator,
    };
    for (const auto key : edits) {
        if (event->matches(key))
            return true;
    }
    return false;
}

} // namespace

NoteBodyTextView::NoteBodyTextView(QWidget *parent)
    : QTextEdit(parent)
{
    installReading();
    // The page's own layout first: the caret width below is kept on it.
    chooseLayout();
    setAcceptRichText(false);
    setCursorWidth(2);
    setFrameShape(QFrame::NoFrame);
    // A caret moved past the lines of a long paragraph made so far is placed once they are.
    connect(this, &QTextEdit::cursorPositionChanged, this, &NoteBodyTextView::placeCaret);
    // The slices of a change of look run whenever the events waiting are handled.
    m_restyler.setInterval(0);
    connect(&m_restyler, &QTimer::timeout, this, &NoteBodyTextView::restyleSlice);
    // What the first page or typing into a long note freed goes back once the user pauses, on a
    // worker: the walk of the heap holds the heaps' locks, not the window.
    m_heapRelease.setSingleShot(true);
    m_heapRelease.setInterval(std::chrono::seconds(2));
    connect(&m_heapRelease, &QTimer::timeout, this,
            [] { QThreadPool::globalInstance()->start([] { releaseFreedHeap(); }); });
    // Every change is a document edit with its own undo; the text document keeps none.
    document()->setUndoRedoEnabled(false);
    watch(document());
    applyPalette();
    applyMetrics();
}

void NoteBodyTextView::watch(QTextDocument *page)
{
    // The watchdog: a change that bypassed the funnel is read back into the document once the
    // change is complete, as an undoable step.
    connect(page, &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (m_applying > 0 || (removed == 0 && added == 0))
            return;
        ++m_strayChanges;
        if (m_editing)
            m_editing->reconcileLater();
    });
}

PageMetrics NoteBodyTextView::metrics() const
{
    // The page's own size, not the viewport's: a scroll bar coming or going never moves the
    // column.
    PageMetrics metrics = PageMetrics::metrics(width(), height(), m_look.step, false, 0);
    if (m_topInset)
        metrics.topInset = *m_topInset;
    return metrics;
}

void NoteBodyTextView::setTopInset(double inset)
{
    if (m_topInset == inset)
        return;
    m_topInset = inset;
    applyMetrics();
}

void NoteBodyTextView::applyMetrics()
{
    applyMetrics(*document());
}

void NoteBodyTextView::applyMetrics(QTextDocument &page)
{
    const PageMetrics m = metrics();
    QTextFrameFormat frame = page.rootFrame()->frameFormat();
    frame.setLeftMargin(m.side);
    frame.setRightMargin(std::max(0.0, viewport()->width() - m.side - m.measure));
    frame.setTopMargin(m.topInset);
    frame.setBottomMargin(m.bottomInset);
    if (frame != page.rootFrame()->frameFormat()) {
        Applying applying(*this);
        page.rootFrame()->setFrameFormat(frame);
    }
}

void NoteBodyTextView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    applyMetrics();
}

void NoteBodyTextView::focusOutEvent(QFocusEvent *event)
{
    Q_EMIT resignedKey();
    QTextEdit::focusOutEvent(event);
}

void NoteBodyTextView::scrollContentsBy(int dx, int dy)
{
    // Following the text the layout moved: what the viewport shows is already right.
    if (m_keepingPlace)
        return;
    QTextEdit::scrollContentsBy(dx, dy);
    // Text scrolled into view before the slices gave it a new look takes it now.
    restyleShown();
    Q_EMIT scrolled();
}

void NoteBodyTextView::mousePressEvent(QMouseEvent *event)
{
    if ((event->modifiers() & Qt::ControlModifier) && event->button() == Qt::LeftButton) {
        const QString href = anchorAt(event->position().toPoint());
        // Only a web or mail link opens; any other Ctrl+click is an ordinary click.
        if (const auto target = NoteLink::normalised(href); target) {
            Q_EMIT linkActivated(QUrl(*target));
            event->accept();
            return;
        }
    }
    m_pointerSelecting = event->button() == Qt::LeftButton;
    QTextEdit::mousePressEvent(event);
}

bool NoteBodyTextView::handleFormatKey(QKeyEvent *event)
{
    if (!m_editing || !(event->modifiers() & Qt::ControlModifier))
        return false;
    const bool alt = event->modifiers() & Qt::AltModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (shift)
        return false;
    struct Key {
        int key;
        bool alt;
        MenuCommand command;
    };
    static const Key keys[] = {
        { Qt::Key_B, false, MenuCommand::toggleBoldface },
        { Qt::Key_I, false, MenuCommand::toggleItalics },
        { Qt::Key_C, true, MenuCommand::toggleInlineCode },
        { Qt::Key_1, true, MenuCommand::setBlockLevelTitle },
        { Qt::Key_2, true, MenuCommand::setBlockLevelSection },
        { Qt::Key_3, true, MenuCommand::setBlockLevelSubsection },
        { Qt::Key_0, true, MenuCommand::setBlockLevelBody },
        { Qt::Key_Q, true, MenuCommand::toggleBlockQuote },
        { Qt::Key_K, true, MenuCommand::toggleCodeBlock },
        { Qt::Key_K, false, MenuCommand::addLink },
    };
    for (const Key &k : keys) {
        if (k.key == event->key() && k.alt == alt)
            return m_editing->performMenuCommand(k.command), true;
    }
    return false;
}

NoteBodyTextView::~NoteBodyTextView()
{
    qDeleteAll(m_retired);
}

void NoteBodyTextView::showDocument(const NoteDocument &document)
{
    showMadePage(makePage(document, pageMaking()));
}

void NoteBodyTextView::showMadePage(const MadePage &made)
{
    if (!(made.look() == m_look)) {
        showDocument(made.document());
        return;
    }
    // The page is rendered into a document of its own, made like the one shown, which then
    // takes its place whole: clearing a long note's thousands of blocks would hold up the first
    // frame, so the old document goes after the new one has been painted. Its root frame has
    // the column's margins before the text, so a long note is laid out at the column's width.
    // The blocks of the note it showed go with it, for the same reason.
    QTextDocument *old = this->document();
    new KeptBlocks(m_document, old);
    adoptDocument(made.document());
    m_shownSinceSettled = true;
    Applying applying(*this);
    QTextDocument *page = made.take();
    if (!page || page->thread() != thread()) {
        // Shown once already, or made for another thread: made again here.
        showDocument(made.document());
        return;
    }
    page->setParent(this);
    // At the view's width and the column's margins before anything is laid out, as the text
    // control would set them on taking the page: a long paragraph is laid out once, not again
    // for each.
    page->setPageSize(QSizeF(viewport()->width(), -1));
    page->setDocumentLayout(new PageLayout(*page));
    applyMetrics(*page);
    // The caret width lives on the layout.
    page->documentLayout()->setProperty("cursorWidth",
                                        old->documentLayout()->property("cursorWidth"));
    // The text control deletes a document it owns when it takes another: this one waits.
    old->setParent(nullptr);
    m_place.reset();
    setDocument(page);
    watch(page);
    chooseLayout();
    applyMetrics();
    retire(old);
    // The find bar's marks and a dimmed tail are offsets of the text, marked again on this one.
    dim(m_dimmed);
    setTextCursor(QTextCursor(page));
    Q_EMIT pageShown();
}

void NoteBodyTextView::retire(QTextDocument *page)
{
    disconnect(page, nullptr, this, nullptr);
    if (auto *layout = qobject_cast<PageLayout *>(page->documentLayout())) {
        disconnect(layout, nullptr, this, nullptr);
        layout->suspend();
    }
    // Not shown, the view paints nothing: nothing is waiting for it.
    if (!isVisible()) {
        page->deleteLater();
        return;
    }
    // Only the one before the page about to be painted waits for that paint.
    for (QTextDocument *earlier : std::as_const(m_retired))
        earlier->deleteLater();
    m_retired = { page };
}

void NoteBodyTextView::settled()
{
    // Reading and laying out a long note freed far more than it keeps, and the first page comes
    // after the start-up's own bursts; the heap holds on to that unless told otherwise. The first
    // page's is a walk of the whole heap that also makes the room's first frames fault its pages
    // in again: it waits until the room has come in. The walk of a long note's heap held the
    // window for milliseconds after every key, seconds on a busy machine: only a page just shown
    // is followed by one here, and what typing frees goes back after a pause.
    const bool shown = std::exchange(m_shownSinceSettled, false);
    if (document()->characterCount() >= longNote && shown)
        releaseFreedHeap();
    else if (document()->characterCount() >= longNote || !std::exchange(m_settledOnce, true))
        m_heapRelease.start();
}

void NoteBodyTextView::chooseLayout()
{
    // Putting a layout on the document reports its whole text as changed.
    Applying applying(*this);
    if (PageLayout::install(document())) {
        auto *layout = static_cast<PageLayout *>(document()->documentLayout());
        // Frames (tables) are the stock layout's: it takes over once the change is complete.
        connect(layout, &PageLayout::framesAppeared, this, &NoteBodyTextView::chooseLayout,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        connect(layout, &PageLayout::reflowing, this, &NoteBodyTextView::holdPlace,
                Qt::UniqueConnection);
        connect(layout, &PageLayout::reflowed, this, &NoteBodyTextView::keepPlace,
                Qt::UniqueConnection);
        connect(layout, &PageLayout::allLaidOut, this, &NoteBodyTextView::settled,
                Qt::UniqueConnection);
    }
}

void NoteBodyTextView::adoptDocument(const NoteDocument &document)
{
    m_document = document;
    m_cachedTextMap.reset();
}

void NoteBodyTextView::replaceBlocks(qsizetype first, qsizetype count, const QList<Block> &made)
{
    m_cachedTextMap.reset();
    QList<Block> &blocks = m_document.blocks;
    const qsizetype common = std::min(count, made.size());
    for (qsizetype i = 0; i < common; ++i)
        blocks[first + i] = made.at(i);
    if (count > common)
        blocks.remove(first + common, count - common);
    for (qsizetype i = common; i < made.size(); ++i)
        blocks.insert(first + i, made.at(i));
}

const DocumentTextMap &NoteBodyTextView::textMap()
{
    if (!m_cachedTextMap)
        m_cachedTextMap.emplace(m_document);
    return *m_cachedTextMap;
}

void NoteBodyTextView::applyPalette()
{
    const DocumentPalette::Mode mode = m_look.mode;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, PageText::color(DocumentPalette::pageGround(mode)));
    palette.setColor(QPalette::Text, PageText::ink(mode, DocumentPalette::caret));
    palette.setColor(QPalette::Highlight, PageText::ink(mode, DocumentPalette::selectionFocused));
    palette.setColor(QPalette::HighlightedText, PageText::ink(mode, DocumentPalette::heading));
    setPalette(palette);
}

QString NoteBodyTextView::string() const
{
    QString text = document()->toRawText();
    text.replace(QChar(0x2029), u'\n');
    return PageText::stored(text);
}

bool NoteBodyTextView::replaceText(int from, int to, const QString &text, EditOrigin origin)
{
    return m_editing && m_editing->replace(*this, from, to, text, origin);
}

void NoteBodyTextView::setPlaceholder(const QString &text)
{
    if (text == m_placeholder)
        return;
    m_placeholder = text;
    viewport()->update();
}

bool NoteBodyTextView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The Format keys act on the page while it has the focus.
        if (m_editing && (key->modifiers() & Qt::ControlModifier)
            && !(key->modifiers() & Qt::ShiftModifier)
            && (key->key() == Qt::Key_B || key->key() == Qt::Key_I || key->key() == Qt::Key_K
                || ((key->modifiers() & Qt::AltModifier)
                    && QList<int> { Qt::Key_C, Qt::Key_0, Qt::Key_1, Qt::Key_2, Qt::Key_3,
                                    Qt::Key_Q }
                           .contains(key->key())))) {
            event->accept();
            return true;
        }
        // Deleting a word must never reach the window's Delete Note.
        if ((key->modifiers() & Qt::ControlModifier)
            && (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // Tab types a tab in the page; Ctrl+Tab and Ctrl+Shift+Tab leave it, as in every text
        // area of the desktop, so the keyboard is never caught in a note.
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->modifiers() & Qt::ControlModifier)
            && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // QTextEdit's own step refuses while Tab types.
            QAbstractScrollArea::focusNextPrevChild(key->key() == Qt::Key_Tab
                                                    && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QTextEdit::event(event);
}

void NoteBodyTextView::keyPressEvent(QKeyEvent *event)
{
    if (m_captureStreaming) {
        event->accept();
        return;
    }
    Q_EMIT keystroke(event->key() == Qt::Key_Escape);
    if (handleFormatKey(event)) {
        event->accept();
        return;
    }
    // Shift+F10 opens the page's menu at the caret, as the menu key does on every desktop.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        event->accept();
        const QPoint caret = cursorRect().bottomLeft();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, caret, viewport()->mapToGlobal(caret));
        contextMenuEvent(&menu);
        return;
    }
    PageEditing *editor = m_editing;
    if (!editor) {
        if (!isTypedText(event) && !isStockEdit(event))
            QTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    const bool word = event->modifiers() & Qt::ControlModifier;
    if (event->matches(QKeySequence::Undo)) {
        editor->undo();
    } else if (event->matches(QKeySequence::Redo)) {
        editor->redo();
    } else if (event->matches(QKeySequence::Paste)) {
        if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
            insertFromMimeData(data);
    } else if (event->matches(QKeySequence::Cut)) {
        if (textCursor().hasSelection()) {
            copy();
            const QTextCursor c = textCursor();
            replaceText(c.selectionStart(), c.selectionEnd(), QString(), EditOrigin::typing);
        }
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ShiftModifier) {
            const QTextCursor c = textCursor();
            replaceText(c.selectionStart(), c.selectionEnd(), QString(QChar(lineSeparator)),
                        EditOrigin::typing);
        } else {
            editor->returnKey();
        }
    } else if (event->key() == Qt::Key_Backspace) {
        editor->backspace(word);
    } else if (event->key() == Qt::Key_Delete) {
        editor->deleteForward(word);
    } else if (isTypedText(event)) {
        const QTextCursor c = textCursor();
        replaceText(c.selectionStart(), c.selectionEnd(), event->text(), EditOrigin::typing);
    } else if (!isStockEdit(event)) {
        editor->breakTyping();
        const int from = textCursor().position();
        const QRect caret = cursorRect();
        QTextEdit::keyPressEvent(event);
        acrossJoins(event, from, caret);
    }
}

namespace {

// A piece of a long paragraph whose first line goes on beside the last line of the paragraph
// before it.
bool goesOn(const QTextBlock &block)
{
    if (!block.isValid() || !block.blockFormat().boolProperty(PageText::pieceProperty))
        return false;
    const QTextLayout *layout = block.layout();
    return layout && layout->lineCount() > 0 && layout->lineAt(0).x() > 0.5;
}

} // namespace

void NoteBodyTextView::acrossJoins(QKeyEvent *event, int from, const QRect &caret)
{
    // The end of one piece and the start of the next are one place of the paragraph: a move
    // that only crossed the join goes on, and the ends of a line are the paragraph's.
    QTextCursor c = textCursor();
    if (c.position() == from)
        return;
    const auto mode = event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                             : QTextCursor::MoveAnchor;
    const bool vertical = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    const bool home = event->matches(QKeySequence::MoveToStartOfLine)
        || event->matches(QKeySequence::SelectStartOfLine);
    const bool end = event->matches(QKeySequence::MoveToEndOfLine)
        || event->matches(QKeySequence::SelectEndOfLine);
    if (home && c.atBlockStart() && goesOn(c.block())) {
        c.setPosition(c.position() - 1, mode);
        c.movePosition(QTextCursor::StartOfLine, mode);
        setTextCursor(c);
        return;
    }
    if (end && c.atBlockEnd() && goesOn(c.block().next())) {
        c.setPosition(c.position() + 1, mode);
        c.movePosition(QTextCursor::EndOfLine, mode);
        setTextCursor(c);
        return;
    }
    const int later = std::max(from, c.position());
    const QTextBlock after = document()->findBlock(later);
    const bool overJoin = std::min(from, c.position()) == later - 1 && after.position() == later
        && after.blockFormat().boolProperty(PageText::pieceProperty);
    const bool sameLine = vertical && cursorRect().top() == caret.top()
        && (goesOn(c.block()) || goesOn(c.block().next()));
    if (sameLine || overJoin)
        QTextEdit::keyPressEvent(event);
}

void NoteBodyTextView::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_captureStreaming) {
        event->accept();
        return;
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        QTextCursor c = textCursor();
        int from = c.selectionStart();
        int to = c.selectionEnd();
        if (event->replacementLength() > 0) {
            from = c.position() + event->replacementStart();
            to = from + event->replacementLength();
        }
        // The preedit is shown by the stock handling; the commit is an edit of the document.
        QInputMethodEvent preedit(event->preeditString(), event->attributes());
        {
            // A preedit is drawn in the layout, but reported as a change of its paragraph.
            Applying applying(*this);
            QTextEdit::inputMethodEvent(&preedit);
        }
        replaceText(from, to, event->commitString(), EditOrigin::typing);
        event->accept();
        return;
    }
    Applying applying(*this);
    QTextEdit::inputMethodEvent(event);
}

bool NoteBodyTextView::canInsertFromMimeData(const QMimeData *source) const
{
    return !m_captureStreaming && source && source->hasText();
}

void NoteBodyTextView::insertFromMimeData(const QMimeData *source)
{
    insertMime(source);
}

QMimeData *NoteBodyTextView::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return QTextEdit::createMimeDataFromSelection();
    auto *data = new PageSelectionData(this, cursor);
    if (m_editing) {
        if (const auto excerpt = m_editing->selectedExcerpt()) {
            const QString markdown = MarkdownWriter::write(*excerpt);
            data->setData(QStringLiteral("text/markdown"), markdown.toUtf8());
            data->setText(markdown);
            return data;
        }
    }
    // The characters as the document holds them, a line break inside a block as LF.
    QString text
        = string().mid(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
    text.replace(QChar(lineSeparator), u'\n');
    data->setText(text);
    return data;
}

bool NoteBodyTextView::insertMime(const QMimeData *source)
{
    if (m_captureStreaming || !source || !m_editing || !source->hasText())
        return false; // images and files carry no text to insert
    const QString text = source->text();
    const bool rich = source->hasHtml() || source->hasFormat(QStringLiteral("text/rtf"))
        || source->hasFormat(QStringLiteral("text/markdown"));
    if (rich)
        return m_editing->insertMarkdown(text);
    return m_editing->insertPlain(text, EditOrigin::paste);
}

std::optional<NoteBodyTextView::Drag> NoteBodyTextView::draggedSelection() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return std::nullopt;
    return Drag { cursor.selectionStart(), cursor.selectionEnd(), cursor.selectedText() };
}

void NoteBodyTextView::dropEvent(QDropEvent *event)
{
    if (m_captureStreaming || !m_editing) {
        event->ignore();
        return;
    }
    const int at = cursorForPosition(event->position().toPoint()).position();
    const bool copy = event->modifiers().testFlag(Qt::ControlModifier);
    // The page's own selection still as the drag took it: a move unless the copy key is held.
    const auto *dragged = dynamic_cast<const PageSelectionData *>(event->mimeData());
    const std::optional<Drag> selection = draggedSelection();
    const bool ownSelection = dragged && dragged->page == this && selection
        && selection->from == dragged->from && selection->to == dragged->to
        && selection->text == dragged->text;
    if (ownSelection) {
        // The page's own text goes in as the document holds it, formatting and blocks
        // included. The selection is still the dragged one, so its excerpt is taken here,
        // before the move; straight from the document, not read back from Markdown, it also
        // keeps its spaces at either end.
        const std::optional<NoteDocument> excerpt = m_editing->selectedExcerpt();
        const QString text = dragged->text;
        const auto insert = [this, excerpt, text] {
            return excerpt ? m_editing->insertDocument(*excerpt, EditOrigin::drop)
                           : m_editing->insertPlain(text, EditOrigin::drop);
        };
        if (copy) {
            QTextCursor cursor(document());
            cursor.setPosition(at);
            setTextCursor(cursor);
            insert();
        } else {
            m_editing->moveText(dragged->from, dragged->to, at, insert);
        }
    } else {
        QTextCursor cursor(document());
        cursor.setPosition(at);
        setTextCursor(cursor);
        insertMime(event->mimeData());
    }
    // Reported as a copy whatever happened: the stock drag would otherwise delete the dragged
    // text behind the editor's back.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void NoteBodyTextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_editing)
        m_editing->breakTyping();
    QTextEdit::mouseReleaseEvent(event);
    if (m_pointerSelecting) {
        m_pointerSelecting = false;
        Q_EMIT pointerGestureEnded();
    }
}

void NoteBodyTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    if (m_menuAddition) {
        // The word under the pointer, or at the caret for the menu key.
        const int position = event->reason() == QContextMenuEvent::Mouse
            ? cursorForPosition(event->pos()).position()
            : textCursor().position();
        m_menuAddition(menu, position);
    }
    PageEditing *editor = m_editing;
    const bool selected = textCursor().hasSelection();
    const bool editable = editor && !m_captureStreaming;
    menu.addAction(tr("Undo"), this, [editor] { editor->undo(); })
        ->setEnabled(editable && editor->canUndo());
    menu.addAction(tr("Redo"), this, [editor] { editor->redo(); })
        ->setEnabled(editable && editor->canRedo());
    menu.addSeparator();
    menu.addAction(tr("Cut"), this,
                   [this] {
                       copy();
                       const QTextCursor c = textCursor();
                       replaceText(c.selectionStart(), c.selectionEnd(), QString(),
                                   EditOrigin::typing);
                   })
        ->setEnabled(editable && selected);
    menu.addAction(tr("Copy"), this, [this] { copy(); })->setEnabled(selected);
    menu.addAction(tr("Paste"), this,
                   [this] {
                       if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
                           insertFromMimeData(data);
                   })
        ->setEnabled(editable);
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, [this] { selectAll(); });
    // A popup menu is in no window's tree on the accessibility bus: a screen reader meets it only
    // through the item that takes the focus. Opened without a current item, as a pointer opens
    // it, nothing on the bus says it is there; so it opens with its first item current, as the
    // menu key opens it.
    const QList<QAction *> actions = menu.actions();
    const auto first = std::find_if(actions.begin(), actions.end(), [](QAction *action) {
        return action->isEnabled() && !action->isSeparator() && action->isVisible();
    });
    if (first != actions.end()) {
        connect(&menu, &QMenu::aboutToShow, &menu, [&menu, action = *first] {
            QTimer::singleShot(0, &menu, [&menu, action] {
                if (!menu.activeAction())
                    menu.setActiveAction(action);
            });
        });
    }
    // An item chosen by a screen reader's action is triggered without the menu's own click, which
    // would close it: the menu stays open over the changed page unless it closes itself.
    connect(&menu, &QMenu::triggered, &menu, &QMenu::close);
    menu.exec(event->globalPos());
}

void NoteBodyTextView::paintEvent(QPaintEvent *event)
{
    const QScopedValueRollback painting(m_painting, true);
    QTextEdit::paintEvent(event);
    // The page shown before this one goes once this one is on the screen.
    for (QTextDocument *page : std::exchange(m_retired, {}))
        page->deleteLater();
    QPainter painter(viewport());
    if (document()->isEmpty() && !m_placeholder.isEmpty()) {
        const QTextFrameFormat frame = document()->rootFrame()->frameFormat();
        const QTextCharFormat format = PageText::placeholderAttributes(m_look);
        painter.setFont(format.font());
        painter.setPen(format.foreground().color());
        const QRectF rect(frame.leftMargin() - horizontalScrollBar()->value(),
                          frame.topMargin() - verticalScrollBar()->value(), m_look.step.measure,
                          m_look.step.leading * 2);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_placeholder);
    }
    paintMarkers(painter, event->rect());
}

} // namespace Quillora

#include "moc_NoteBodyTextView.cpp"
