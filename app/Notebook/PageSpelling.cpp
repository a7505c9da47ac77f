#include "app/Notebook/PageSpelling.h"

#include "app/Notebook/NoteBodyTextView.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

#include <limits>

namespace Quillora {

namespace {

// Suggestions offered at most, as other editors offer them.
constexpr int offered = 5;
// Blocks kept in the cache before it starts again (a long scroll through a long note).
constexpr int cacheLimit = 4000;
// A paragraph longer than this (UTF-16 units) is checked around what is in view rather than
// whole: a pasted log can be one paragraph of megabytes, and checking it whole holds the window
// for seconds. Shorter ones are checked whole, once, and kept.
constexpr int wholeParagraph = 4000;
// How far beyond the part in view of a long paragraph (or around the caret) it is checked, each
// way: a screen scrolled by a line or two finds its words checked already.
constexpr int around = 3000;

qsizetype lengthOf(const Block &block)
{
    qsizetype length = 0;
    for (const InlineRun &run : block.content())
        length += run.text.size();
    return length;
}

// What a block's words in [from, to) are checked by: the range, its text, and which of it is
// code or a link.
QString cacheKey(const Block &block, int from = 0, int to = std::numeric_limits<int>::max())
{
    QString key = QString::number(int(block.kind().kind));
    if (from > 0 || to < std::numeric_limits<int>::max())
        key += u'@' + QString::number(from) + u'-' + QString::number(to);
    int at = 0;
    for (const InlineRun &run : block.content()) {
        const int end = at + int(run.text.size());
        if (end > from && at < to) {
            key += run.style.contains(InlineStyle::code) || run.link ? u'\x01' : u'\x02';
            const int start = std::max(at, from);
            key += QStringView(run.text).sliced(start - at, std::min(end, to) - start);
        }
        at = end;
    }
    return key;
}

} // namespace

PageSpelling::PageSpelling(NoteBodyTextView &view, Speller &speller)
    : QObject(&view)
    , m_view(view)
    , m_speller(speller)
{
    m_later.setSingleShot(true);
    m_later.setInterval(0);
    connect(&m_later, &QTimer::timeout, this, &PageSpelling::checkNow);
    connect(&m_view, &QTextEdit::textChanged, this, &PageSpelling::schedule);
    // Paragraphs laid out after the first frame (the page lays a long note out in slices) come
    // into view without a scroll.
    const auto followLayout = [this] {
        disconnect(m_layoutGrew);
        m_layoutGrew = connect(m_view.document()->documentLayout(),
                               &QAbstractTextDocumentLayout::documentSizeChanged, this,
                               &PageSpelling::schedule);
        schedule();
    };
    connect(&m_view, &NoteBodyTextView::pageShown, this, followLayout);
    followLayout();
    connect(&m_view, &NoteBodyTextView::scrolled, this, &PageSpelling::schedule);
    connect(m_view.verticalScrollBar(), &QScrollBar::rangeChanged, this, &PageSpelling::schedule);
    connect(&m_speller, &Speller::changed, this, [this] {
        m_cache.clear();
        schedule();
    });
    m_view.setMenuAddition([this](QMenu &menu, int position) { fillMenu(menu, position); });
    schedule();
}

PageSpelling::~PageSpelling()
{
    m_view.setMenuAddition({});
}

void PageSpelling::schedule()
{
    if (!m_later.isActive())
        m_later.start();
}

const BlockSpelling &PageSpelling::spellingOf(const Block &block, int from, int to)
{
    const qsizetype length = lengthOf(block);
    const bool whole = length <= wholeParagraph;
    if (!whole) {
        from = std::max(0, from - around);
        to = int(std::min<qsizetype>(qsizetype(to) + around, length));
    }
    const QString key = whole ? cacheKey(block) : cacheKey(block, from, to);
    if (const auto found = m_cache.constFind(key); found != m_cache.cend())
        return *found;
    if (m_cache.size() > cacheLimit)
        m_cache.clear();
    return *m_cache.insert(key, whole ? m_speller.check(block) : m_speller.check(block, from, to));
}

void PageSpelling::checkNow()
{
    m_later.stop();
    QList<std::pair<int, int>> marks;
    const NoteDocument &note = m_view.noteDocument();
    QTextDocument *page = m_view.document();
    if (m_speller.checkedLanguages().isEmpty() || page->blockCount() != note.blocks.size()) {
        m_view.setSpellingMarks(marks);
        return;
    }
    // The paragraphs in view, and the one being edited wherever it is. The layout is asked
    // directly: a text cursor placed in a long paragraph has Qt read all of its text first.
    const QRect shown = m_view.viewport()->rect();
    const QPointF scroll(m_view.horizontalScrollBar()->value(),
                         m_view.verticalScrollBar()->value());
    QAbstractTextDocumentLayout *layout = page->documentLayout();
    const int firstShown = std::max(0, layout->hitTest(shown.topLeft() + scroll, Qt::FuzzyHit));
    const int lastShown = std::max(0, layout->hitTest(shown.bottomRight() + scroll, Qt::FuzzyHit));
    const int first = page->findBlock(firstShown).blockNumber();
    const int last = page->findBlock(lastShown).blockNumber();
    const int edited = m_view.textCursor().blockNumber();
    QList<int> blocks;
    for (int k = std::max(0, first); k <= last && k < note.blocks.size(); ++k)
        blocks.append(k);
    if (edited >= 0 && edited < note.blocks.size() && (edited < first || edited > last))
        blocks.append(edited);
    std::sort(blocks.begin(), blocks.end());
    const int caret = m_view.textCursor().position();
    for (int k : std::as_const(blocks)) {
        const QTextBlock shownBlock = page->findBlockByNumber(k);
        const Block &block = note.blocks.at(k);
        // A paragraph whose edit has not been read back yet waits for it.
        if (shownBlock.length() - 1 != lengthOf(block))
            continue;
        // The part of the paragraph in view (a long one is checked around it), or around the
        // caret for the edited one out of view.
        const int start = shownBlock.position();
        int from = std::max(firstShown, start) - start;
        int to = std::min(lastShown, start + shownBlock.length()) - start;
        if (k < first || k > last)
            from = to = caret - start;
        for (const CheckedWord &word : spellingOf(block, from, to).misspelled)
            marks.append({ start + word.from, start + word.to });
    }
    m_view.setSpellingMarks(marks);
}

void PageSpelling::fillMenu(QMenu &menu, int position)
{
    checkNow();
    const QTextBlock shownBlock = m_view.document()->findBlock(position);
    const NoteDocument &note = m_view.noteDocument();
    const int k = shownBlock.blockNumber();
    if (!m_speller.unchecked().isEmpty() && m_speller.checkedLanguages().isEmpty()) {
        menu.addAction(m_speller.unchecked().first())->setEnabled(false);
        menu.addSeparator();
        return;
    }
    if (k < 0 || k >= note.blocks.size())
        return;
    const int offset = position - shownBlock.position();
    const BlockSpelling &spelling = spellingOf(note.blocks.at(k), offset, offset);
    for (const CheckedWord &word : spelling.misspelled) {
        if (offset < word.from || offset > word.to)
            continue;
        const int from = shownBlock.position() + word.from;
        const int to = shownBlock.position() + word.to;
        const QString spelled = note.blocks.at(k).text().mid(word.from, word.length());
        const QStringList guesses = m_speller.suggestions(spelling.language, spelled);
        for (const QString &guess : guesses.mid(0, offered)) {
            menu.addAction(guess, &m_view, [this, from, to, spelled, guess] {
                // Only while the word is still there as it was when the menu opened.
                QTextCursor word(m_view.document());
                word.setPosition(from);
                word.setPosition(to, QTextCursor::KeepAnchor);
                if (word.selectedText() == spelled)
                    m_view.replaceText(from, to, guess, EditOrigin::typing);
            });
        }
        if (guesses.isEmpty())
            menu.addAction(tr("No Guesses Found"))->setEnabled(false);
        menu.addSeparator();
        menu.addAction(tr("Ignore"), this, [this, spelled] { m_speller.ignore(spelled); });
        menu.addAction(tr("Add to the spelling dictionary"), this,
                       [this, spelled] { m_speller.add(spelled); });
        menu.addSeparator();
        return;
    }
}

} // namespace Quillora

#include "moc_PageSpelling.cpp"
