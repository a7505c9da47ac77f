#include "app/Notebook/PageSpelling.h"

#include "app/Notebook/NoteBodyTextView.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

namespace Quillora {

namespace {

// Suggestions offered at most, as other editors offer them.
constexpr int offered = 5;
// Blocks kept in the cache before it starts again (a long scroll through a long note).
constexpr int cacheLimit = 4000;

// What a block is checked by: its text, and which of it is code or a link.
QString cacheKey(const Block &block)
{
    QString key = QString::number(int(block.kind().kind));
    for (const InlineRun &run : block.content()) {
        key += run.style.contains(InlineStyle::code) || run.link ? u'\x01' : u'\x02';
        key += run.text;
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

const BlockSpelling &PageSpelling::spellingOf(const Block &block)
{
    const QString key = cacheKey(block);
    if (const auto found = m_cache.constFind(key); found != m_cache.cend())
        return *found;
    if (m_cache.size() > cacheLimit)
        m_cache.clear();
    return *m_cache.insert(key, m_speller.check(block));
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
    // The paragraphs in view, and the one being edited wherever it is.
    const QRect shown = m_view.viewport()->rect();
    const int first = m_view.cursorForPosition(shown.topLeft()).block().blockNumber();
    const int last = m_view.cursorForPosition(shown.bottomRight()).block().blockNumber();
    const int edited = m_view.textCursor().blockNumber();
    QList<int> blocks;
    for (int k = std::max(0, first); k <= last && k < note.blocks.size(); ++k)
        blocks.append(k);
    if (edited >= 0 && edited < note.blocks.size() && (edited < first || edited > last))
        blocks.append(edited);
    std::sort(blocks.begin(), blocks.end());
    for (int k : std::as_const(blocks)) {
        const QTextBlock shownBlock = page->findBlockByNumber(k);
        const Block &block = note.blocks.at(k);
        // A paragraph whose edit has not been read back yet waits for it.
        if (shownBlock.length() - 1 != block.text().size())
            continue;
        for (const CheckedWord &word : spellingOf(block).misspelled)
            marks.append({ shownBlock.position() + word.from, shownBlock.position() + word.to });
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
    const BlockSpelling &spelling = spellingOf(note.blocks.at(k));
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
