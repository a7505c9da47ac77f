#pragma once

// The page editor's coordinator: every change to a note page is a change of the page's
// NoteDocument, computed here and spliced into the text view by the common prefix and suffix of
// the two block lists. Typing, paste, deletion, Return, Backspace, typing rules, formatting
// commands, dictation, undo and redo all arrive as one of these document edits; verbatim blocks
// and rules are refused, and while a live dictation streams every edit that is not the
// dictation's is refused. Undo keeps document values (the blocks an edit replaced and the blocks
// it put in their place), so undoing every step gives back the loaded blocks and the file's
// bytes. The page's Markdown reaches the owner 0.4 s after the last change and at every flush,
// each push with a revision of its own, so the owner's draft tells the page's own text from one
// the page must show.

#include "app/Notebook/NoteBodyTextView.h"

#include "Editor/DocumentTextMap.h"
#include "Editor/EditorCommands.h"
#include "Editor/ListReturn.h"
#include "Editor/MarkdownWriter.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

class PageEditor final : public QObject, public PageEditing {
    Q_OBJECT

public:
    static constexpr int pushDelayMs = 400;

    explicit PageEditor(NoteBodyTextView *view, QObject *parent = nullptr);
    ~PageEditor() override;

    NoteBodyTextView *view() const { return m_view; }

    // Opens a note's Markdown on the page; undo starts afresh.
    void open(const QString &markdown);
    // The same, with the page already made (a long note is read and made away from the page's
    // thread).
    void open(const NoteBodyTextView::MadePage &made);
    // Another version of the open note (the file's, words kept from a failed save): shown with
    // the caret and the selection kept where they still are. Never the page's own push.
    void load(const QString &markdown);
    // Pushes a change not pushed yet now, instead of after the delay.
    void flush();
    // Whether a draft that carries `revision` is the page's own text: the revision of its last
    // push (a page that never pushed owns none).
    bool isOwn(std::optional<quint64> revision) const
    {
        return revision && *revision == m_revision && m_revision != 0;
    }
    QString markdown() const;
    bool formatsAsYouType = true;

    // Document edits (UTF-16 offsets of the page). Each returns false and changes nothing when
    // refused.
    bool replace(NoteBodyTextView &view, int from, int to, const QString &text,
                 EditOrigin origin) override;
    bool splice(NoteBodyTextView &view, const NoteDocument &document,
                const DocumentPosition &caret) override;
    bool returnKey() override;
    bool backspace(bool word) override;
    bool deleteForward(bool word) override;
    bool perform(const EditorCommand &command);
    // Plain text with its line ends made LF; paragraphs become blocks.
    bool insertPlain(const QString &text, EditOrigin origin) override;
    // A Markdown document merged in as blocks at the selection.
    bool insertMarkdown(const QString &text) override;
    // The same for a document already read (a drag of the page's own text): one body paragraph
    // goes in as its runs, inside the paragraph at the selection; more blocks split it there.
    bool insertDocument(const NoteDocument &pasted, EditOrigin origin) override;
    // The selection as the clipboard and a drag carry it: its excerpt of the document. None for
    // an empty selection and for one inside a single code or verbatim block, whose characters
    // are copied as they stand.
    std::optional<NoteDocument> selectedExcerpt() const override;
    // Moves the page's [from, to) to `at` (a drag within the page) as one undo step: the source
    // goes, then `insert` puts the dragged text at the caret. A drop inside the source changes
    // nothing; when either half is refused the page stays as it was.
    bool moveText(int from, int to, int at, const std::function<bool()> &insert) override;

    // The link sheet's commit over `range` (the selection when the sheet opened): writes the
    // text where needed, then links it.
    bool commitLink(const QString &text, const QString &url, const DocumentRange &range);
    // Opens the link sheet for the selection; the sheet when one opened.
    class NoteLinkSheet *presentLinkSheet();
    bool performMenuCommand(MenuCommand command) override;
    MenuState validate(MenuCommand command) const override;
    std::optional<InlineStyle> typingStyle() const { return m_typingStyle; }

    bool canUndo() const override { return m_undoIndex > 0; }
    bool canRedo() const override { return m_undoIndex < m_undo.size(); }
    bool undo() override;
    bool redo() override;
    // Starts a new undo step with the next edit.
    void breakTyping() override { m_coalescing = false; }

    // The live dictation: one undo step from begin to settle; cancel restores the page as it was
    // at begin without leaving a step.
    void beginCapture();
    void endCapture();
    void cancelCapture();
    bool isCapturing() const { return m_capture && m_capture->exclusive; }
    // Edits between these two are one undo step (a one-shot dictation with its markup).
    void beginGroup() override;
    void endGroup() override { endCapture(); }

    std::optional<DocumentRange> selectedRange() const override;
    std::optional<DocumentPosition> position(int utf16) const;
    std::optional<int> utf16(const DocumentPosition &position) const;
    // Where block `id` is in `document` (the page's, or the next one an edit makes of it).
    std::optional<qsizetype> indexOf(const NoteDocument &document, BlockID id) const;
    void select(const DocumentRange &range);
    // What the next typed characters get at the caret, until it moves.
    void carryStyle(InlineStyle style);

    // Redraws the whole page at the view's look, keeping the selection.
    void rerender() override;
    // Takes a change that reached the page's text behind the editor's back into the document (a
    // full read of the page) as an undoable step. Never needed for the input the page handles.
    void reconcile();
    // Reads the page back once the change in progress is complete.
    void reconcileLater() override
    {
        if (!std::exchange(m_reconcileQueued, true))
            QMetaObject::invokeMethod(this, &PageEditor::reconcile, Qt::QueuedConnection);
    }

Q_SIGNALS:
    // The page's Markdown after the user changed it, and the revision of this push (counted up
    // from 1 over the page's life).
    void pushed(const QString &markdown, quint64 revision);
    void documentChanged();

private:
    // Opens one undo step for what follows; `exclusive` also refuses every other change until it
    // ends (a live dictation).
    void beginStep(bool exclusive);
    struct Entry {
        qsizetype first = 0;
        QList<Block> before;
        QList<Block> after;
        DocumentRange selectionBefore;
        DocumentRange selectionAfter;
        bool typing = false;
    };
    struct Capture {
        NoteDocument document;
        DocumentRange selection;
        qsizetype undoSize = 0;
        bool exclusive = true;
    };

    // The blocks an edit replaced: [first, first + oldCount) of the old list became
    // [first, first + newCount) of the new one.
    struct Span {
        qsizetype first = 0;
        qsizetype oldCount = 0;
        qsizetype newCount = 0;
        bool isEmpty() const { return oldCount == 0 && newCount == 0; }
    };
    // Narrows `hint` (or the whole lists) past equal blocks at both ends.
    static Span difference(const NoteDocument &before, const NoteDocument &after,
                           std::optional<Span> hint = std::nullopt);

    struct Replacement {
        Span span;
        QList<Block> made;
    };

    // Line ends of any convention as LF.
    static QString normalisedLineEnds(QString text);
    // The range with its bounds in document order.
    static DocumentRange ordered(const NoteDocument &document, DocumentRange range);
    bool commit(const NoteDocument &next, const DocumentRange &selection, bool typing);
    bool commitBlocks(Span span, const QList<Block> &edited, const DocumentRange &selection,
                      bool typing);
    // The same with every long paragraph of `made` in pieces already.
    bool commitPieces(Span span, const QList<Block> &made, const DocumentRange &selection,
                      bool typing);
    bool spliceBlocks(const Span &span, const QList<Block> &made);
    bool blockRule(
        const DocumentPosition &at,
        const std::function<std::optional<ListReturn::Outcome>(const Block &, std::int64_t)> &rule);
    bool admits(const DocumentRange &range, EditOrigin origin, bool opensParagraph) const;
    // Puts one pasted body paragraph's runs in place of the (ordered) selection.
    bool insertRuns(const NoteDocument &document, const DocumentRange &sorted, const Block &pasted,
                    EditOrigin origin);
    std::optional<Replacement> replacing(const NoteDocument &document, const DocumentRange &range,
                                         const QString &text) const;
    std::optional<NoteDocument> replacingDocument(const NoteDocument &document,
                                                  const DocumentRange &range,
                                                  const QString &text) const;
    void record(const Span &span, const QList<Block> &before, const QList<Block> &after,
                const DocumentRange &selectionBefore, const DocumentRange &selectionAfter,
                bool typing);
    void schedulePush();
    void push();
    // Emits the written text of the push that `revision` numbers, unless a later push came since.
    void pushWritten(quint64 revision, const QString &markdown);
    // The worker's write is back: its record is taken and its text pushed.
    void writtenBack();

    // The view goes first when a page closes; everything here checks for it.
    QPointer<NoteBodyTextView> m_view;
    quint64 m_revision = 0;
    // The page's Markdown as last written, told of every change to the page's blocks.
    mutable MarkdownWriter::WrittenNote m_written;
    QTimer m_pushTimer;
    // A note holding a long paragraph in pieces is written whole at each push, the paragraph
    // joined back: that is written on a worker, and the revision it carries is pushed when it
    // comes back. 0 when no write is on its way.
    QFutureWatcher<QString> m_writing;
    quint64 m_writingRevision = 0;
    // Every write of a long note is made on a worker too, from a shared copy of the record of
    // where each block's bytes stand, with which the pushes after it write only the changes: the
    // worker's record is taken when it comes back, unless the page's blocks changed meanwhile
    // (m_changes counts their changes).
    std::shared_ptr<MarkdownWriter::WrittenNote> m_wholeWritten;
    quint64 m_changes = 0;
    quint64 m_changesWritten = 0;
    QList<Entry> m_undo;
    qsizetype m_undoIndex = 0;
    bool m_coalescing = false;
    std::optional<Capture> m_capture;
    std::optional<InlineStyle> m_typingStyle;
    bool m_reconcileQueued = false;
};

} // namespace Quillora
