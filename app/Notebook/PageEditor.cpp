#include "PageEditor.h"

#include "PageText.h"

#include "Base/Text.h"
#include "Editor/InputRules.h"
#include "Editor/ListReturn.h"
#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <algorithm>

namespace Quillora {

namespace {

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

QString normalisedLineEnds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar(0x2029), u'\n');
    return text;
}

DocumentRange ordered(const NoteDocument &document, DocumentRange range)
{
    const auto a = document.index(range.lowerBound.block);
    const auto b = document.index(range.upperBound.block);
    if (a && b && (*b < *a || (*a == *b && range.upperBound.offset < range.lowerBound.offset)))
        std::swap(range.lowerBound, range.upperBound);
    return range;
}

} // namespace

PageEditor::PageEditor(NoteBodyTextView *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
{
    view->setDelegate(this);
    view->setEditor(this);
    m_pushTimer.setSingleShot(true);
    m_pushTimer.setInterval(pushDelayMs);
    connect(&m_pushTimer, &QTimer::timeout, this, &PageEditor::push);
}

PageEditor::~PageEditor()
{
    if (m_view) {
        m_view->setDelegate(nullptr);
        m_view->setEditor(nullptr);
    }
}

void PageEditor::load(const QString &markdown)
{
    if (m_gate.isExternal(markdown))
        open(markdown);
}

void PageEditor::open(const QString &markdown)
{
    m_pushTimer.stop();
    m_capture.reset();
    m_view->isCaptureStreaming = false;
    m_view->setPendingCaptureRange(std::nullopt);
    m_gate.push(markdown);
    m_undo.clear();
    m_undoIndex = 0;
    m_coalescing = false;
    m_view->showDocument(MarkdownReader::read(markdown));
    Q_EMIT documentChanged();
}

QString PageEditor::markdown() const
{
    return MarkdownWriter::write(m_view->noteDocument());
}

QString PageEditor::flush()
{
    if (m_pushTimer.isActive()) {
        m_pushTimer.stop();
        push();
    }
    return m_gate.pushed.value_or(markdown());
}

void PageEditor::schedulePush()
{
    m_pushTimer.start();
}

void PageEditor::push()
{
    const QString text = markdown();
    m_gate.push(text);
    if (onPush)
        onPush(text);
}

std::optional<DocumentPosition> PageEditor::position(int utf16) const
{
    const QTextBlock block = m_view->document()->findBlock(utf16);
    const NoteDocument &document = m_view->noteDocument();
    if (!block.isValid() || block.blockNumber() >= document.blocks.size())
        return std::nullopt;
    const QString text = PageText::stored(block.text());
    const int local = std::clamp(utf16 - block.position(), 0, int(text.size()));
    return DocumentPosition(document.blocks.at(block.blockNumber()).id(),
                            Text::graphemeIndex(text, local));
}

std::optional<int> PageEditor::utf16(const DocumentPosition &position) const
{
    const auto index = m_view->noteDocument().index(position.block);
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
    const QTextCursor cursor = m_view->textCursor();
    const auto a = position(cursor.selectionStart());
    const auto b = position(cursor.selectionEnd());
    if (!a || !b)
        return std::nullopt;
    return DocumentRange(*a, *b);
}

void PageEditor::select(const DocumentRange &range)
{
    const auto a = utf16(range.lowerBound);
    const auto b = utf16(range.upperBound);
    if (!a || !b)
        return;
    QTextCursor cursor(m_view->document());
    cursor.setPosition(*a);
    cursor.setPosition(*b, QTextCursor::KeepAnchor);
    m_view->setTextCursor(cursor);
}

bool PageEditor::admits(const DocumentRange &range, EditOrigin origin, bool opensParagraph) const
{
    if (isCapturing() && origin != EditOrigin::capture)
        return false;
    const NoteDocument &document = m_view->noteDocument();
    const auto a = document.index(range.lowerBound.block);
    const auto b = document.index(range.upperBound.block);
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

std::optional<NoteDocument> PageEditor::replacing(const NoteDocument &document,
                                                  const DocumentRange &range,
                                                  const QString &text) const
{
    const auto a = document.index(range.lowerBound.block);
    const auto b = document.index(range.upperBound.block);
    if (!a || !b)
        return std::nullopt;
    const Block &first = document.blocks.at(*a);
    const Block &last = document.blocks.at(*b);
    const qsizetype lower = std::min<qsizetype>(range.lowerBound.offset, first.characterCount());
    const qsizetype upper = std::min<qsizetype>(range.upperBound.offset, last.characterCount());
    const QStringList lines = text.split(u'\n');
    NoteDocument next = document;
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
    next.blocks.remove(*a, *b - *a + 1);
    for (qsizetype i = 0; i < made.size(); ++i)
        next.blocks.insert(*a + i, made.at(i));
    return next;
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
    std::optional<NoteDocument> next = replacing(document, range, text);
    if (!next)
        return false;
    const qsizetype index = *document.index(a->block);
    const Block &edited = next->blocks.at(index);
    const qsizetype lastLine = text.count(u'\n');
    const Block &caretBlock = next->blocks.at(index + lastLine);
    const QString lastText = text.section(u'\n', -1);
    std::int64_t caret = (lastLine == 0 ? a->offset : 0) + Text::graphemeCount(lastText);
    if (origin == EditOrigin::capture && lastLine == 0 && !text.isEmpty() && edited.isEditable()) {
        // Dictated words take the plain look of their block whatever the caret stood in.
        const std::int64_t start = a->offset;
        next->blocks[index]
            = edited.settingContent(edited.replacingRuns(start, caret, [](InlineRuns runs) {
                  for (InlineRun &run : runs) {
                      run.style = InlineStyle::none;
                      run.link.reset();
                  }
                  return runs;
              }));
    }
    bool typing = origin == EditOrigin::typing && lastLine == 0;
    if (origin == EditOrigin::typing && range.isCollapsed() && lastLine == 0
        && edited.isEditable()) {
        if (const auto rule = InputRules::consumeAfterTyping(text, next->blocks.at(index), caret,
                                                             formatsAsYouType)) {
            next->blocks[index] = rule->block;
            caret = rule->caret;
            typing = false;
        }
    }
    const DocumentPosition at(caretBlock.id(), caret);
    const bool done = commit(*next, DocumentRange::collapsedAt(at), typing);
    if (done && !typing)
        m_coalescing = false;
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
    const NoteDocument before = m_view->noteDocument();
    if (next == before)
        return false;
    const DocumentRange selectionBefore = selectedRange().value_or(selection);
    if (!spliceDocument(next))
        return false;
    select(selection);
    record(before, next, selectionBefore, selection, typing);
    schedulePush();
    Q_EMIT documentChanged();
    return true;
}

bool PageEditor::spliceDocument(const NoteDocument &next)
{
    const NoteDocument &old = m_view->noteDocument();
    const qsizetype nOld = old.blocks.size();
    const qsizetype nNew = next.blocks.size();
    if (nNew == 0)
        return false;
    qsizetype p = 0;
    while (p < nOld && p < nNew && old.blocks.at(p) == next.blocks.at(p))
        ++p;
    qsizetype s = 0;
    while (s < nOld - p && s < nNew - p
           && old.blocks.at(nOld - 1 - s) == next.blocks.at(nNew - 1 - s))
        ++s;
    const PageText::Look &look = m_view->look();
    QTextDocument *page = m_view->document();
    NoteBodyTextView::Applying applying(*m_view);
    QTextCursor c(page);
    c.beginEditBlock();
    const auto begin = [&](qsizetype k) {
        c.setBlockFormat(PageText::paragraphFormat(k, next, look));
        const QTextCharFormat plain = PageText::attributes(InlineRun(), next.blocks.at(k), look);
        c.setBlockCharFormat(plain);
        c.setCharFormat(plain);
        PageText::renderContent(c, next.blocks.at(k), look);
    };
    const qsizetype oldEnd = nOld - s;
    const qsizetype newEnd = nNew - s;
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
        const QTextBlockFormat format = PageText::paragraphFormat(k, next, look);
        if (fix.blockFormat() != format)
            fix.setBlockFormat(format);
    }
    c.endEditBlock();
    m_view->adoptDocument(next);
    return page->blockCount() == nNew;
}

void PageEditor::record(const NoteDocument &before, const NoteDocument &after,
                        const DocumentRange &selectionBefore, const DocumentRange &selectionAfter,
                        bool typing)
{
    const qsizetype nOld = before.blocks.size();
    const qsizetype nNew = after.blocks.size();
    qsizetype p = 0;
    while (p < nOld && p < nNew && before.blocks.at(p) == after.blocks.at(p))
        ++p;
    qsizetype s = 0;
    while (s < nOld - p && s < nNew - p
           && before.blocks.at(nOld - 1 - s) == after.blocks.at(nNew - 1 - s))
        ++s;
    Entry entry { p,
                  before.blocks.mid(p, nOld - s - p),
                  after.blocks.mid(p, nNew - s - p),
                  selectionBefore,
                  selectionAfter,
                  typing };
    if (m_capture) // the whole dictation becomes one step when it ends
        return;
    m_undo.resize(m_undoIndex);
    if (typing && m_coalescing && !m_undo.isEmpty()) {
        Entry &last = m_undo.last();
        if (last.typing && last.first == entry.first && last.after.size() == entry.before.size()
            && entry.before == last.after) {
            last.after = entry.after;
            last.selectionAfter = entry.selectionAfter;
            return;
        }
    }
    m_undo.append(entry);
    m_undoIndex = m_undo.size();
    m_coalescing = typing;
}

bool PageEditor::undo()
{
    if (isCapturing() || m_undoIndex == 0)
        return false;
    const Entry &entry = m_undo.at(m_undoIndex - 1);
    NoteDocument next = m_view->noteDocument();
    next.blocks.remove(entry.first, entry.after.size());
    for (qsizetype i = 0; i < entry.before.size(); ++i)
        next.blocks.insert(entry.first + i, entry.before.at(i));
    if (!spliceDocument(next))
        return false;
    --m_undoIndex;
    m_coalescing = false;
    select(entry.selectionBefore);
    schedulePush();
    Q_EMIT documentChanged();
    return true;
}

bool PageEditor::redo()
{
    if (isCapturing() || m_undoIndex >= m_undo.size())
        return false;
    const Entry &entry = m_undo.at(m_undoIndex);
    NoteDocument next = m_view->noteDocument();
    next.blocks.remove(entry.first, entry.before.size());
    for (qsizetype i = 0; i < entry.after.size(); ++i)
        next.blocks.insert(entry.first + i, entry.after.at(i));
    if (!spliceDocument(next))
        return false;
    ++m_undoIndex;
    m_coalescing = false;
    select(entry.selectionAfter);
    schedulePush();
    Q_EMIT documentChanged();
    return true;
}

bool PageEditor::returnKey()
{
    const auto range = selectedRange();
    if (!range || !admits(*range, EditOrigin::typing, true))
        return false;
    NoteDocument document = m_view->noteDocument();
    DocumentPosition at = range->lowerBound;
    if (!range->isCollapsed()) {
        const auto cleared = replacing(document, ordered(document, *range), QString());
        if (!cleared)
            return false;
        document = *cleared;
        at = ordered(m_view->noteDocument(), *range).lowerBound;
    }
    const Block *block = document.block(at.block);
    if (!block)
        return false;
    const auto outcome = ListReturn::onReturn(*block, at.offset);
    const auto result = ListReturn::apply(outcome, document, at);
    if (!result)
        return false;
    m_coalescing = false;
    return commit(result->document, DocumentRange::collapsedAt(result->caret), false);
}

bool PageEditor::backspace(bool word)
{
    QTextCursor cursor = m_view->textCursor();
    if (!cursor.hasSelection()) {
        const auto at = position(cursor.position());
        if (!at)
            return false;
        const NoteDocument &document = m_view->noteDocument();
        const qsizetype index = *document.index(at->block);
        const Block &block = document.blocks.at(index);
        if (at->offset == 0) {
            if (isCapturing())
                return false;
            if (const auto outcome = ListReturn::onBackspaceAtStart(block)) {
                if (const auto result = ListReturn::apply(*outcome, document, *at)) {
                    m_coalescing = false;
                    return commit(result->document, DocumentRange::collapsedAt(result->caret),
                                  false);
                }
            }
            if (index == 0 || closed(block) || closed(document.blocks.at(index - 1)))
                return false;
        }
        cursor.movePosition(word ? QTextCursor::PreviousWord : QTextCursor::PreviousCharacter,
                            QTextCursor::KeepAnchor);
    }
    return replace(*m_view, cursor.selectionStart(), cursor.selectionEnd(), QString(),
                   EditOrigin::typing);
}

bool PageEditor::deleteForward(bool word)
{
    QTextCursor cursor = m_view->textCursor();
    if (!cursor.hasSelection())
        cursor.movePosition(word ? QTextCursor::NextWord : QTextCursor::NextCharacter,
                            QTextCursor::KeepAnchor);
    if (!cursor.hasSelection())
        return false;
    return replace(*m_view, cursor.selectionStart(), cursor.selectionEnd(), QString(),
                   EditOrigin::typing);
}

bool PageEditor::perform(const EditorCommand &command)
{
    if (isCapturing())
        return false;
    const auto range = selectedRange();
    if (!range)
        return false;
    const EditOutcome outcome = EditorCommands::apply(command, m_view->noteDocument(), *range);
    if (outcome.document == m_view->noteDocument())
        return false;
    m_coalescing = false;
    return commit(outcome.document, outcome.range, false);
}

bool PageEditor::insertPlain(const QString &text, EditOrigin origin)
{
    const QTextCursor cursor = m_view->textCursor();
    m_coalescing = false;
    const bool done = replace(*m_view, cursor.selectionStart(), cursor.selectionEnd(), text,
                              origin == EditOrigin::typing ? EditOrigin::paste : origin);
    m_coalescing = false;
    return done;
}

bool PageEditor::insertMarkdown(const QString &text)
{
    const auto range = selectedRange();
    if (!range || !admits(*range, EditOrigin::paste, true))
        return false;
    const NoteDocument pasted = MarkdownReader::read(normalisedLineEnds(text));
    QList<Block> blocks;
    for (const Block &block : pasted.blocks) {
        if (!block.kind().is(BlockKind::Case::verbatim)
            || block.kind().verbatimKind != VerbatimKind::frontMatter)
            blocks.append(block);
    }
    if (blocks.isEmpty())
        return false;
    if (blocks.size() == 1 && blocks.first().role().role == BlockRole::Case::body)
        return insertPlain(blocks.first().text(), EditOrigin::paste);
    // Split the page at the selection and put the pasted blocks between the halves.
    const NoteDocument &document = m_view->noteDocument();
    const DocumentRange sorted = ordered(document, *range);
    auto split = replacing(document, sorted, QStringLiteral("\n"));
    if (!split)
        return false;
    const qsizetype index = *document.index(sorted.lowerBound.block);
    NoteDocument next = *split;
    qsizetype at = index + 1;
    // An empty first half gives its place to the pasted blocks.
    if (next.blocks.at(index).isEmpty() && next.blocks.at(index).isEditable()) {
        next.blocks.remove(index);
        at = index;
    }
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        Block block = blocks.at(i);
        if (i == 0 && block.isEditable()) {
            // Its recorded source holds no separator from what precedes it on the page: it is
            // written afresh.
            block = Block(block.kind(), block.content(), block.listPath(), block.quoteDepth(),
                          block.checkbox(), std::nullopt, true, false);
            blocks[0] = block;
        }
        block.setReadAfter(i == 0 ? std::nullopt : std::optional(blocks.at(i - 1).id()));
        next.blocks.insert(at + i, block);
    }
    // The empty rest of a paragraph split at its end is not kept.
    const qsizetype after = at + blocks.size();
    if (after < next.blocks.size() && next.blocks.at(after).isEmpty()
        && !next.blocks.at(after).structureIsOriginal())
        next.blocks.remove(after);
    const Block &last = next.blocks.at(at + blocks.size() - 1);
    m_coalescing = false;
    return commit(next,
                  DocumentRange::collapsedAt(DocumentPosition(last.id(), last.characterCount())),
                  false);
}

void PageEditor::beginCapture()
{
    if (m_capture)
        return;
    m_coalescing = false;
    m_capture = Capture { m_view->noteDocument(), selectedRange().value_or(DocumentRange()),
                          m_undoIndex, true };
}

void PageEditor::beginGroup()
{
    if (m_capture)
        return;
    m_coalescing = false;
    m_capture = Capture { m_view->noteDocument(), selectedRange().value_or(DocumentRange()),
                          m_undoIndex, false };
}

void PageEditor::endCapture()
{
    if (!m_capture)
        return;
    const Capture capture = *std::exchange(m_capture, std::nullopt);
    const NoteDocument &now = m_view->noteDocument();
    if (now != capture.document)
        record(capture.document, now, capture.selection,
               selectedRange().value_or(capture.selection), false);
    m_coalescing = false;
}

void PageEditor::cancelCapture()
{
    if (!m_capture)
        return;
    const Capture capture = *std::exchange(m_capture, std::nullopt);
    m_view->setPendingCaptureRange(std::nullopt);
    if (spliceDocument(capture.document))
        select(capture.selection);
    schedulePush();
    Q_EMIT documentChanged();
}

void PageEditor::rerender()
{
    const auto range = selectedRange();
    m_view->showDocument(m_view->noteDocument());
    if (range)
        select(*range);
}

} // namespace Quillora
