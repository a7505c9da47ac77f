#include "app/Notebook/PageEditor.h"

#include "app/Notebook/PageText.h"

#include "Base/Text.h"
#include "Base/Worker.h"
#include "Editor/InputRules.h"
#include "Editor/ListNumbering.h"
#include "Editor/ListReturn.h"
#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"
#include "Editor/ParagraphPieces.h"
#include "Editor/TextOffsets.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <QtCore/QSet>

#include <algorithm>

namespace Quillora {

namespace {

// From this many characters on, a note's first push (every block written) is made on a worker.
constexpr int wholeOnWorkerFrom = 256 * 1024;

bool closed(const Block &block)
{
    return !block.isEditable();
}

// A paragraph that continues `model` after a break: same kind and list place, fresh identity.
Block continuing(const Block &model, InlineRuns runs)
{
    if (closed(model))
        return Block(BlockKind::paragraph(), std::move(runs), {}, 0, std::nullopt, std::nullopt,
                     true, false);
    return Block(model.kind(), std::move(runs), model.listPath(), model.quoteDepth(),
                 model.checkbox(), std::nullopt, true, false);
}

} // namespace

QString PageEditor::normalisedLineEnds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar(0x2029), u'\n');
    return text;
}

DocumentRange PageEditor::ordered(const NoteDocument &document, DocumentRange range)
{
    const auto a = document.index(range.lowerBound.block);
    const auto b = document.index(range.upperBound.block);
    if (a && b && (*b < *a || (*a == *b && range.upperBound.offset < range.lowerBound.offset)))
        std::swap(range.lowerBound, range.upperBound);
    return range;
}

PageEditor::PageEditor(NoteBodyTextView *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
{
    view->setEditing(this);
    m_pushTimer.setSingleShot(true);
    // Never before the delay: a coarse timer may fire up to 5 % early.
    m_pushTimer.setTimerType(Qt::PreciseTimer);
    m_pushTimer.setInterval(pushDelayMs);
    connect(&m_pushTimer, &QTimer::timeout, this, &PageEditor::push);
    connect(&m_writing, &QFutureWatcher<QString>::finished, this, &PageEditor::writtenBack);
    // A style carried at the caret belongs to that place: moving away drops it.
    connect(view, &QTextEdit::cursorPositionChanged, this, [this] { m_typingStyle.reset(); });
}

PageEditor::~PageEditor()
{
    if (m_view && m_view->editing() == this)
        m_view->setEditing(nullptr);
}

void PageEditor::load(const QString &markdown)
{
    if (!m_view)
        return;
    // The same note in another version (another program wrote it, or the user took the file's
    // version): the caret and the selection stay where they were, by block where it is still
    // there, else at the same characters.
    const QTextCursor cursor = m_view->textCursor();
    const DocumentTextMap &before = m_view->textMap();
    const auto offsetOf = [&](int utf16) -> std::int64_t {
        const auto at = position(utf16);
        return at ? before.offset(*at).value_or(0) : 0;
    };
    const std::int64_t anchor = offsetOf(cursor.anchor());
    const std::int64_t caret = offsetOf(cursor.position());
    const auto kept = SelectionAnchor::fromCharacters(
        { std::min(anchor, caret), std::max(anchor, caret) }, before);
    open(markdown);
    if (!kept)
        return;
    const DocumentTextMap &after = m_view->textMap();
    const CharacterRange range = kept->resolve(after);
    const auto lower = after.position(range.lowerBound);
    const auto upper = after.position(range.upperBound);
    if (!lower || !upper)
        return;
    // The anchor stays the end the selection grows from.
    if (caret < anchor)
        select(DocumentRange(*upper, *lower));
    else
        select(DocumentRange(*lower, *upper));
}

void PageEditor::open(const QString &markdown)
{
    if (m_view)
        open(NoteBodyTextView::makePage(MarkdownReader::read(markdown), m_view->pageMaking()));
}

void PageEditor::open(const NoteBodyTextView::MadePage &made)
{
    if (!m_view)
        return;
    m_pushTimer.stop();
    m_writingRevision = 0;
    m_wholeWritten.reset();
    m_capture.reset();
    m_view->setCaptureStreaming(false);
    m_view->setPendingCaptureRange(std::nullopt);
    m_undo.clear();
    m_undoIndex = 0;
    m_coalescing = false;
    m_view->showMadePage(made);
    // Written whole at the first push, not before the page shows: every push after it writes
    // only what changed.
    m_written.clear();
    Q_EMIT documentChanged();
}

QString PageEditor::markdown() const
{
    if (!m_view)
        return QString();
    return m_written.write(m_view->noteDocument());
}

void PageEditor::flush()
{
    // Every change schedules a push: with none pending, the owner has the page's text already,
    // or it is being written away from this thread, and it is waited for.
    if (!m_pushTimer.isActive()) {
        if (m_writingRevision != 0) {
            m_writing.waitForFinished();
            writtenBack();
        }
        return;
    }
    m_pushTimer.stop();
    if (!m_view)
        return;
    m_writingRevision = 0;
    Q_EMIT pushed(markdown(), ++m_revision);
}

void PageEditor::schedulePush()
{
    m_pushTimer.start();
}

void PageEditor::push()
{
    if (!m_view)
        return;
    const NoteDocument &document = m_view->noteDocument();
    const bool pieced = ParagraphPieces::isPieced(document);
    if (!pieced && m_view->document()->characterCount() < wholeOnWorkerFrom) {
        m_writingRevision = 0;
        Q_EMIT pushed(markdown(), ++m_revision);
        return;
    }
    if (!pieced) {
        // A long note is written on a worker: the first write goes over every block, and even
        // one that writes a single block anew copies megabytes of the last text around it. The
        // worker first makes its own copy of the block list and lets go of the page's, so a key
        // typed meanwhile changes the page's list alone. It starts from what the last write
        // recorded (shared, not copied), and what it records is kept for the pushes after it
        // unless the page changed meanwhile: then the last record, told of those changes too,
        // serves the next push.
        m_writingRevision = ++m_revision;
        auto note = std::make_shared<MarkdownWriter::WrittenNote>(m_written);
        m_wholeWritten = note;
        m_changesWritten = m_changes;
        m_writing.setFuture(onWorker<QString>([document = NoteDocument(document), note]() mutable {
            NoteDocument own = document;
            own.blocks = QList<Block>(document.blocks.cbegin(), document.blocks.cend());
            document = NoteDocument();
            return note->write(own);
        }));
        return;
    }
    // The long paragraph is written whole, megabytes of it: on a worker, from a copy of the
    // block list that shares every block, so the window answers keys meanwhile. A key before it
    // is back pushes again later, and this push's text is never sent. The worker lets go of the
    // page's list as soon as it has joined the pieces: a key typed while the list is shared
    // copies every block of it (tens of milliseconds for a note of megabytes), one typed while
    // the text is written changes the page's list alone.
    m_writingRevision = ++m_revision;
    m_changesWritten = m_changes;
    m_writing.setFuture(onWorker<QString>([document = NoteDocument(document)]() mutable {
        const NoteDocument whole = ParagraphPieces::joined(document);
        document = NoteDocument();
        return MarkdownWriter::write(whole);
    }));
}

void PageEditor::writtenBack()
{
    if (m_writing.future().resultCount() == 0)
        return;
    // A write the page changed under is stale: its text would take the owner back to before the
    // change until the push that change scheduled, and its record is not the page's.
    const bool current = m_changes == m_changesWritten;
    if (const auto note = std::exchange(m_wholeWritten, nullptr);
        note && current && m_writingRevision == m_revision)
        m_written = std::move(*note);
    if (current)
        pushWritten(m_writingRevision, m_writing.result());
}

void PageEditor::pushWritten(quint64 revision, const QString &markdown)
{
    if (revision == 0 || revision != m_writingRevision || revision != m_revision)
        return;
    m_writingRevision = 0;
    Q_EMIT pushed(markdown, revision);
}

std::optional<DocumentPosition> PageEditor::position(int utf16) const
{
    if (!m_view)
        return std::nullopt;
    const QTextBlock block = m_view->document()->findBlock(utf16);
    const NoteDocument &document = m_view->noteDocument();
    if (!block.isValid() || block.blockNumber() >= document.blocks.size())
        return std::nullopt;
    const QString text = PageText::stored(block.text());
    const int local = std::clamp(utf16 - block.position(), 0, int(text.size()));
    return DocumentPosition(document.blocks.at(block.blockNumber()).id(),
                            TextOffsets::characterOffset(text, local));
}

std::optional<int> PageEditor::utf16(const DocumentPosition &position) const
{
    if (!m_view)
        return std::nullopt;
    const auto index = indexOf(m_view->noteDocument(), position.block);
    if (!index)
        return std::nullopt;
    const QTextBlock block = m_view->document()->findBlockByNumber(int(*index));
    if (!block.isValid())
        return std::nullopt;
    const QString text = PageText::stored(block.text());
    return block.position()
        + int(Text::utf16Offset(text, std::min<qsizetype>(position.offset, text.size())));
}

std::optional<DocumentRange> PageEditor::selectedRange() const
{
    if (!m_view)
        return std::nullopt;
    const QTextCursor cursor = m_view->textCursor();
    const auto a = position(cursor.selectionStart());
    const auto b = position(cursor.selectionEnd());
    if (!a || !b)
        return std::nullopt;
    return DocumentRange(*a, *b);
}

std::optional<qsizetype> PageEditor::indexOf(const NoteDocument &document, BlockID id) const
{
    // An edit's blocks are the caret's or next to it: found there, not by a walk down the note.
    return document.index(id, m_view ? m_view->textCursor().blockNumber() : 0);
}

void PageEditor::select(const DocumentRange &range)
{
    m_typingStyle.reset();
    if (!m_view)
        return;
    const auto a = utf16(range.lowerBound);
    const auto b = utf16(range.upperBound);
    if (!a || !b)
        return;
    QTextCursor cursor(m_view->document());
    cursor.setPosition(*a);
    cursor.setPosition(*b, QTextCursor::KeepAnchor);
    m_view->setTextCursor(cursor);
}

void PageEditor::carryStyle(InlineStyle style)
{
    if (!m_view)
        return;
    const auto at = position(m_view->textCursor().position());
    const auto index = at ? indexOf(m_view->noteDocument(), at->block) : std::nullopt;
    if (!index)
        return;
    const Block *block = &m_view->noteDocument().blocks.at(*index);
    // The caret's own format too, so a preedit is drawn as the committed text will be.
    m_view->setCurrentCharFormat(
        PageText::attributes(InlineRun(QString(), style), *block, m_view->look()));
    m_typingStyle = style;
}

bool PageEditor::admits(const DocumentRange &range, EditOrigin origin, bool opensParagraph) const
{
    if (isCapturing() && origin != EditOrigin::capture)
        return false;
    const NoteDocument &document = m_view->noteDocument();
    const auto a = indexOf(document, range.lowerBound.block);
    const auto b = indexOf(document, range.upperBound.block);
    if (!a || !b)
        return false;
    for (qsizetype i = *a; i <= *b; ++i) {
        if (!closed(document.blocks.at(i)))
            continue;
        // A new paragraph after a table or rule leaves that block as it is.
        const Block &block = document.blocks.at(i);
        const bool afterIt = opensParagraph && *a == *b && range.isCollapsed()
            && range.lowerBound.offset >= block.characterCount();
        if (!afterIt)
            return false;
    }
    return true;
}

std::optional<NoteDocument> PageEditor::replacingDocument(const NoteDocument &document,
                                                          const DocumentRange &range,
                                                          const QString &text) const
{
    const auto replacement = replacing(document, range, text);
    if (!replacement)
        return std::nullopt;
    NoteDocument next = document;
    next.blocks.remove(replacement->span.first, replacement->span.oldCount);
    for (qsizetype i = 0; i < replacement->made.size(); ++i)
        next.blocks.insert(replacement->span.first + i, replacement->made.at(i));
    return next;
}

std::optional<PageEditor::Replacement> PageEditor::replacing(const NoteDocument &document,
                                                             const DocumentRange &range,
                                                             const QString &text) const
{
    const auto a = indexOf(document, range.lowerBound.block);
    const auto b = indexOf(document, range.upperBound.block);
    if (!a || !b)
        return std::nullopt;
    const Block &first = document.blocks.at(*a);
    const Block &last = document.blocks.at(*b);
    const qsizetype lower = std::min<qsizetype>(range.lowerBound.offset, first.characterCount());
    const qsizetype upper = std::min<qsizetype>(range.upperBound.offset, last.characterCount());
    const QStringList lines = text.split(u'\n');
    const InlineRuns tail = last.runs(upper, last.characterCount());
    QList<Block> made;
    if (closed(first)) {
        // Only a new paragraph after the block: the block itself stays.
        made.append(first);
        for (qsizetype i = 1; i < lines.size(); ++i)
            made.append(continuing(first, { InlineRun(lines.at(i)) }));
        if (lines.size() > 1 && !tail.isEmpty())
            return std::nullopt;
    } else {
        Block head = first.replacingCharacters(lower, first.characterCount(), lines.first());
        if (head.content() == first.content())
            head = first;
        if (lines.size() == 1) {
            InlineRuns runs = head.content();
            runs += tail;
            made.append(head.content() == first.content() && tail.isEmpty() && *a == *b
                                && upper == first.characterCount()
                            ? first
                            : head.settingContent(Block::normalise(runs)));
        } else {
            made.append(head);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                InlineRuns runs { InlineRun(lines.at(i)) };
                if (i + 1 == lines.size())
                    runs += tail;
                made.append(continuing(first, Block::normalise(runs)));
            }
        }
    }
    const qsizetype replaced = *b - *a + 1;
    return Replacement { Span { *a, replaced, made.size() }, made };
}

bool PageEditor::replace(NoteBodyTextView &view, int from, int to, const QString &raw,
                         EditOrigin origin)
{
    if (&view != m_view)
        return false;
    const auto a = position(std::min(from, to));
    const auto b = position(std::max(from, to));
    if (!a || !b)
        return false;
    const DocumentRange range(*a, *b);
    const QString text = normalisedLineEnds(raw);
    if (!admits(range, origin, text.startsWith(u'\n')))
        return false;
    const NoteDocument &document = view.noteDocument();
    std::optional<Replacement> replacement = replacing(document, range, text);
    if (!replacement)
        return false;
    QList<Block> &made = replacement->made;
    const Block edited = made.first();
    const qsizetype lastLine = text.count(u'\n');
    const BlockID caretBlock = made.at(std::min<qsizetype>(lastLine, made.size() - 1)).id();
    const QString lastText = text.section(u'\n', -1);
    std::int64_t caret = (lastLine == 0 ? a->offset : 0) + Text::graphemeCount(lastText);
    if (origin == EditOrigin::capture && lastLine == 0 && !text.isEmpty() && edited.isEditable()) {
        // Dictated words take the plain look of their block whatever the caret stood in.
        const std::int64_t start = a->offset;
        made[0] = edited.settingContent(edited.replacingRuns(start, caret, [](InlineRuns runs) {
            for (InlineRun &run : runs) {
                run.style = InlineStyle::none;
                run.link.reset();
            }
            return runs;
        }));
    }
    if (origin == EditOrigin::typing && lastLine == 0 && !text.isEmpty() && m_typingStyle
        && made.first().isEditable()) {
        // A style toggled at a bare caret is what the next typed characters get.
        const InlineStyle style = *m_typingStyle;
        const Block &block = made.first();
        made[0]
            = block.settingContent(block.replacingRuns(a->offset, caret, [style](InlineRuns runs) {
                  for (InlineRun &run : runs)
                      run.style = style;
                  return runs;
              }));
    }
    bool typing = origin == EditOrigin::typing && lastLine == 0;
    std::optional<InlineStyle> carried;
    if (origin == EditOrigin::typing && range.isCollapsed() && lastLine == 0
        && edited.isEditable()) {
        if (const auto rule
            = InputRules::consumeAfterTyping(text, made.first(), caret, formatsAsYouType)) {
            made[0] = rule->block;
            caret = rule->caret;
            carried = rule->carriedStyle;
            typing = false;
        }
    }
    const DocumentPosition at(caretBlock, caret);
    const bool done = commitBlocks(replacement->span, made, DocumentRange::collapsedAt(at), typing);
    if (done && !typing)
        m_coalescing = false;
    // The closing markers end the run they styled: what is typed next takes the style the text
    // had before, not the one the rule just gave it.
    if (done && carried)
        carryStyle(*carried);
    return done;
}

bool PageEditor::splice(NoteBodyTextView &view, const NoteDocument &document,
                        const DocumentPosition &caret)
{
    if (&view != m_view)
        return false;
    return commit(document, DocumentRange::collapsedAt(caret), false);
}

bool PageEditor::commit(const NoteDocument &next, const DocumentRange &selection, bool typing)
{
    const Span span = difference(m_view->noteDocument(), next);
    return commitBlocks(span, next.blocks.mid(span.first, span.newCount), selection, typing);
}

bool PageEditor::commitBlocks(Span span, const QList<Block> &made, const DocumentRange &selection,
                              bool typing)
{
    if (!m_view)
        return false;
    // A word never runs across the join of two pieces: a piece an edit left ending inside a word
    // takes in the piece after it, and a piece that now starts inside one goes into the piece
    // before it, so spelling, word moves and word selection see whole words.
    const NoteDocument &current = m_view->noteDocument();
    const qsizetype next = span.first + span.oldCount;
    if (!made.isEmpty() && next < current.blocks.size()
        && ParagraphPieces::joins(made.last(), current.blocks.at(next))
        && ParagraphPieces::wordAcross(made.last())) {
        QList<Block> merged = made;
        merged.last() = merged.last().settingContent(merged.last().content()
                                                     + current.blocks.at(next).content());
        return commitBlocks(Span { span.first, span.oldCount + 1, span.newCount }, merged,
                            selection, typing);
    }
    if (!made.isEmpty() && span.first > 0
        && ParagraphPieces::joins(current.blocks.at(span.first - 1), made.first())
        && ParagraphPieces::wordAcross(current.blocks.at(span.first - 1))) {
        const Block &before = current.blocks.at(span.first - 1);
        QList<Block> merged = made;
        const BlockID gone = merged.first().id();
        merged.first() = before.settingContent(before.content() + merged.first().content());
        const qsizetype shift = before.characterCount();
        const auto moved = [&](DocumentPosition at) {
            return at.block == gone ? DocumentPosition(before.id(), at.offset + shift) : at;
        };
        return commitBlocks(Span { span.first - 1, span.oldCount + 1, span.newCount }, merged,
                            DocumentRange(moved(selection.lowerBound), moved(selection.upperBound)),
                            typing);
    }
    // A long paragraph an edit made (a pasted log, pieces merged) goes in as pieces, the
    // selection where its characters went.
    if (std::any_of(made.cbegin(), made.cend(), [](const Block &block) {
            qsizetype units = 0;
            for (const InlineRun &run : block.content())
                units += run.text.size();
            return units > 2 * ParagraphPieces::pieceCharacters;
        })) {
        NoteDocument pieces;
        pieces.blocks = made;
        pieces = ParagraphPieces::pieced(std::move(pieces));
        span.newCount = pieces.blocks.size();
        return commitPieces(span, pieces.blocks,
                            DocumentRange(ParagraphPieces::located(pieces, selection.lowerBound),
                                          ParagraphPieces::located(pieces, selection.upperBound)),
                            typing);
    }
    return commitPieces(span, made, selection, typing);
}

bool PageEditor::commitPieces(Span span, const QList<Block> &edited, const DocumentRange &selection,
                              bool typing)
{
    const NoteDocument &current = m_view->noteDocument();
    // The items after an item put in or taken out count on, on the page and in the file alike:
    // the edit takes in those it renumbers.
    const ListNumbering::Change counted
        = ListNumbering::countingOn(current, { span.first, span.oldCount, edited });
    span.oldCount = counted.oldCount;
    span.newCount = counted.made.size();
    const QList<Block> &made = counted.made;
    // Blocks the edit left as they were at either end are not replaced.
    qsizetype head = 0;
    while (head < span.oldCount && head < made.size()
           && current.blocks.at(span.first + head) == made.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < span.oldCount - head && tail < made.size() - head
           && current.blocks.at(span.first + span.oldCount - 1 - tail)
               == made.at(made.size() - 1 - tail))
        ++tail;
    const Span narrowed { span.first + head, span.oldCount - head - tail,
                          made.size() - head - tail };
    if (narrowed.isEmpty())
        return false;
    const QList<Block> blocks = made.mid(head, narrowed.newCount);
    const DocumentRange selectionBefore = selectedRange().value_or(selection);
    const QList<Block> before = current.blocks.mid(narrowed.first, narrowed.oldCount);
    if (!spliceBlocks(narrowed, blocks))
        return false;
    select(selection);
    record(narrowed, before, blocks, selectionBefore, selection, typing);
    schedulePush();
    Q_EMIT documentChanged();
    return true;
}

PageEditor::Span PageEditor::difference(const NoteDocument &before, const NoteDocument &after,
                                        std::optional<Span> hint)
{
    Span span = hint.value_or(Span { 0, before.blocks.size(), after.blocks.size() });
    while (span.oldCount > 0 && span.newCount > 0
           && before.blocks.at(span.first) == after.blocks.at(span.first)) {
        ++span.first;
        --span.oldCount;
        --span.newCount;
    }
    while (span.oldCount > 0 && span.newCount > 0
           && before.blocks.at(span.first + span.oldCount - 1)
               == after.blocks.at(span.first + span.newCount - 1)) {
        --span.oldCount;
        --span.newCount;
    }
    return span;
}

bool PageEditor::spliceBlocks(const Span &span, const QList<Block> &made)
{
    if (!m_view)
        return false;
    // The document is changed in place: only the replaced blocks are copied, never the note.
    m_view->replaceBlocks(span.first, span.oldCount, made);
    const NoteDocument &next = m_view->noteDocument();
    m_written.replaced(span.first, span.oldCount, span.newCount);
    ++m_changes;
    const qsizetype nNew = next.blocks.size();
    const qsizetype p = span.first;
    const PageText::Look &look = m_view->look();
    QTextDocument *page = m_view->document();
    NoteBodyTextView::Applying applying(*m_view);
    QTextCursor c(page);
    c.beginEditBlock();
    const auto begin = [&](qsizetype k) {
        PageText::setParagraph(c, k, next, look);
        const QTextCharFormat plain = PageText::attributes(InlineRun(), next.blocks.at(k), look);
        c.setBlockCharFormat(plain);
        c.setCharFormat(plain);
        PageText::renderContent(c, next.blocks.at(k), look);
    };
    const qsizetype oldEnd = p + span.oldCount;
    const qsizetype newEnd = p + span.newCount;
    if (oldEnd > p) {
        const QTextBlock first = page->findBlockByNumber(int(p));
        const QTextBlock last = page->findBlockByNumber(int(oldEnd - 1));
        if (newEnd > p) {
            c.setPosition(first.position());
            c.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
            c.removeSelectedText();
            for (qsizetype k = p; k < newEnd; ++k) {
                if (k > p)
                    c.insertBlock();
                begin(k);
            }
        } else if (p > 0) {
            const QTextBlock previous = page->findBlockByNumber(int(p - 1));
            c.setPosition(previous.position() + previous.length() - 1);
            c.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        } else {
            const QTextBlock kept = page->findBlockByNumber(int(oldEnd));
            c.setPosition(0);
            c.setPosition(kept.position(), QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    } else if (newEnd > p) {
        if (p > 0) {
            const QTextBlock previous = page->findBlockByNumber(int(p - 1));
            c.setPosition(previous.position() + previous.length() - 1);
            for (qsizetype k = p; k < newEnd; ++k) {
                c.insertBlock();
                begin(k);
            }
        } else {
            c.setPosition(0);
            for (qsizetype k = 0; k < newEnd; ++k) {
                begin(k);
                c.insertBlock();
            }
        }
    }
    // Neighbours' spacing depends on whether the blocks beside them continue them.
    for (const qsizetype k : { p - 1, p, newEnd - 1, newEnd }) {
        if (k < 0 || k >= nNew)
            continue;
        QTextCursor fix(page->findBlockByNumber(int(k)));
        PageText::setParagraph(fix, k, next, look);
    }
    c.endEditBlock();
    return page->blockCount() == nNew;
}

bool PageEditor::returnKey()
{
    if (!m_view)
        return false;
    const auto range = selectedRange();
    if (!range || !admits(*range, EditOrigin::typing, true))
        return false;
    m_coalescing = false;
    if (!range->isCollapsed()) {
        NoteDocument document = m_view->noteDocument();
        const DocumentRange sorted = ordered(document, *range);
        const auto cleared = replacingDocument(document, sorted, QString());
        const Block *block = cleared ? cleared->block(sorted.lowerBound.block) : nullptr;
        if (!block)
            return false;
        const auto result = ListReturn::apply(
            ListReturn::onReturn(*block, sorted.lowerBound.offset), *cleared, sorted.lowerBound);
        return result && commit(result->document, DocumentRange::collapsedAt(result->caret), false);
    }
    return blockRule(range->lowerBound, ListReturn::onReturn);
}

bool PageEditor::blockRule(
    const DocumentPosition &at,
    const std::function<std::optional<ListReturn::Outcome>(const Block &, std::int64_t)> &rule)
{
    // The rules change the caret's block and may add one after it: they run on that block
    // alone, so the note is never copied for a Return.
    const NoteDocument &document = m_view->noteDocument();
    const auto index = indexOf(document, at.block);
    if (!index)
        return false;
    const Block &block = document.blocks.at(*index);
    const auto outcome = rule(block, at.offset);
    if (!outcome)
        return false;
    NoteDocument one;
    one.blocks = { block };
    const auto result = ListReturn::apply(*outcome, one, at);
    if (!result)
        return false;
    return commitBlocks(Span { *index, 1, result->document.blocks.size() }, result->document.blocks,
                        DocumentRange::collapsedAt(result->caret), false);
}

bool PageEditor::backspace(bool word)
{
    if (!m_view)
        return false;
    QTextCursor cursor = m_view->textCursor();
    if (!cursor.hasSelection()) {
        const auto at = position(cursor.position());
        if (!at)
            return false;
        const NoteDocument &document = m_view->noteDocument();
        const qsizetype index = *indexOf(document, at->block);
        const Block &block = document.blocks.at(index);
        if (at->offset == 0) {
            if (isCapturing())
                return false;
            if (ListReturn::onBackspaceAtStart(block)) {
                m_coalescing = false;
                return blockRule(*at, [](const Block &b, std::int64_t) {
                    return ListReturn::onBackspaceAtStart(b);
                });
            }
            if (index == 0 || closed(block) || closed(document.blocks.at(index - 1)))
                return false;
        }
        cursor.movePosition(word ? QTextCursor::PreviousWord : QTextCursor::PreviousCharacter,
                            QTextCursor::KeepAnchor);
        // At the start of a piece the character before is the last of the piece before: the
        // join between them is no character.
        if (at->offset == 0 && ParagraphPieces::joinsPrevious(document, index))
            cursor.movePosition(word ? QTextCursor::PreviousWord : QTextCursor::PreviousCharacter,
                                QTextCursor::KeepAnchor);
    }
    return replace(*m_view, cursor.selectionStart(), cursor.selectionEnd(), QString(),
                   EditOrigin::typing);
}

bool PageEditor::deleteForward(bool word)
{
    if (!m_view)
        return false;
    QTextCursor cursor = m_view->textCursor();
    if (!cursor.hasSelection()) {
        // At the end of a piece the next character is the first of the piece after it.
        const auto at = position(cursor.position());
        const NoteDocument &document = m_view->noteDocument();
        const auto index = at ? indexOf(document, at->block) : std::nullopt;
        const bool beforeJoin
            = index && cursor.atBlockEnd() && ParagraphPieces::joinsNext(document, *index);
        if (beforeJoin)
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        cursor.movePosition(word ? QTextCursor::NextWord : QTextCursor::NextCharacter,
                            QTextCursor::KeepAnchor);
    }
    if (!cursor.hasSelection())
        return false;
    return replace(*m_view, cursor.selectionStart(), cursor.selectionEnd(), QString(),
                   EditOrigin::typing);
}

void PageEditor::rerender()
{
    if (!m_view)
        return;
    const auto range = selectedRange();
    m_view->showDocument(m_view->noteDocument());
    if (range)
        select(*range);
}

void PageEditor::reconcile()
{
    m_reconcileQueued = false;
    if (!m_view)
        return;
    const NoteDocument &document = m_view->noteDocument();
    NoteDocument next = document;
    next.blocks.clear();
    QSet<std::uint64_t> seen;
    for (QTextBlock paragraph = m_view->document()->begin(); paragraph.isValid();
         paragraph = paragraph.next()) {
        const InlineRuns runs = PageText::runs(paragraph);
        const auto id = PageText::blockOf(paragraph);
        const Block *previous = id && !seen.contains(id->value) ? document.block(*id) : nullptr;
        if (id)
            seen.insert(id->value);
        if (previous) {
            next.blocks.append(previous->content() == runs ? *previous
                                                           : previous->settingContent(runs));
        } else {
            // A paragraph split off another continues it; one from nowhere is body text.
            next.blocks.append(
                continuing(next.blocks.isEmpty() ? Block() : next.blocks.last(), runs));
        }
    }
    m_coalescing = false;
    const Span span = difference(document, next);
    if (span.isEmpty())
        return;
    const QList<Block> before = document.blocks.mid(span.first, span.oldCount);
    const QList<Block> after = next.blocks.mid(span.first, span.newCount);
    const DocumentRange selection = DocumentRange::collapsedAt(
        DocumentPosition(after.isEmpty() ? next.blocks.first().id() : after.first().id(), 0));
    // The page shows `next` already: only the paragraphs' formats and identities are set.
    m_view->adoptDocument(next);
    m_written.replaced(span.first, span.oldCount, span.newCount);
    ++m_changes;
    {
        NoteBodyTextView::Applying applying(*m_view);
        for (qsizetype k = std::max<qsizetype>(span.first - 1, 0);
             k <= span.first + span.newCount && k < next.blocks.size(); ++k) {
            QTextCursor fix(m_view->document()->findBlockByNumber(int(k)));
            PageText::setParagraph(fix, k, next, m_view->look());
        }
    }
    record(span, before, after, selectedRange().value_or(selection),
           selectedRange().value_or(selection), false);
    schedulePush();
    Q_EMIT documentChanged();
}

} // namespace Quillora

#include "moc_PageEditor.cpp"
