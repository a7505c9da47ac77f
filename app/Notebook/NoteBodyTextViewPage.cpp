// Making a note's page: its text and formats in a document of its own, which the view then shows
// whole. A note of megabytes is made on a worker while the window goes on answering.

#include "app/Notebook/NoteBodyTextView.h"

#include "app/Notebook/PageLayout.h"

#include "Editor/ParagraphPieces.h"

#include <QtCore/QThread>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextLayout>

namespace Quillora {

// A made page nobody showed goes on its own thread's next turn, wherever its last holder lets go.
struct NoteBodyTextView::MadePage::Holder final {
    explicit Holder(QTextDocument *page)
        : page(page)
    {
    }
    ~Holder()
    {
        if (page)
            page->deleteLater();
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;
    QTextDocument *page = nullptr;
};

NoteBodyTextView::MadePage::MadePage(NoteDocument document, std::unique_ptr<QTextDocument> page,
                                     PageText::Look look)
    : m_document(std::move(document))
    , m_page(std::make_shared<Holder>(page.release()))
    , m_look(look)
{
}

QTextDocument *NoteBodyTextView::MadePage::take() const
{
    return m_page ? std::exchange(m_page->page, nullptr) : nullptr;
}

NoteBodyTextView::PageMaking NoteBodyTextView::pageMaking() const
{
    const QTextDocument *shown = document();
    PageMaking making;
    making.font = shown->defaultFont();
    making.option = shown->defaultTextOption();
    making.indentWidth = shown->indentWidth();
    making.margin = shown->documentMargin();
    making.pageSize = shown->pageSize();
    making.rootFrame = shown->rootFrame()->frameFormat();
    making.look = m_look;
    return making;
}

NoteBodyTextView::MadePage NoteBodyTextView::makePage(NoteDocument document,
                                                      const PageMaking &making, QThread *owner)
{
    // A long paragraph is held in pieces: a key in it costs what a key in a short one does.
    document = ParagraphPieces::pieced(std::move(document));
    auto page = std::make_unique<QTextDocument>();
    page->setUndoRedoEnabled(false);
    page->setDefaultFont(making.font);
    page->setDefaultTextOption(making.option);
    page->setIndentWidth(making.indentWidth);
    page->setDocumentMargin(making.margin);
    page->setPageSize(making.pageSize);
    page->rootFrame()->setFrameFormat(making.rootFrame);
    // No layout yet: the view puts its own on the page, on its own thread.
    PageText::render(page.get(), document, making.look);
    // Qt classifies the characters of the paragraph holding the caret, the whole paragraph at
    // once, the first time the caret is placed: tens of milliseconds for megabytes. The caret
    // opens at the page's start or its end, so those paragraphs are classified here.
    for (const QTextBlock &block : { page->firstBlock(), page->lastBlock() }) {
        if (block.length() > PageLayout::longBlock)
            block.layout()->lineForTextPosition(0);
    }
    if (owner && owner != QThread::currentThread())
        page->moveToThread(owner);
    return MadePage(std::move(document), std::move(page), making.look);
}

} // namespace Quillora
