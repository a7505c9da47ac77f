#include "app/Notebook/NoteTextView.h"

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/PageFindBar.h"
#include "app/Notebook/PageSpelling.h"
#include "app/Notebook/SelectionBar.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace Quillora {

NoteTextView::NoteTextView(Speller &speller, QWidget *parent)
    : QWidget(parent)
{
    m_view = new NoteBodyTextView(this);
    m_editor = std::make_unique<PageEditor>(m_view);
    m_selectionBar = new SelectionBar(*m_view);
    // Only web and mail links reach here: the view opens nothing else.
    connect(m_view, &NoteBodyTextView::linkActivated, this,
            [](const QUrl &url) { QDesktopServices::openUrl(url); });
    m_find = new PageFindBar(this);
    m_spelling = new PageSpelling(*m_view, speller);
}

NoteTextView::~NoteTextView()
{
    // The bar and the find bar keep no hold on the editor once the view has gone.
    m_find->setPage(nullptr);
}

void NoteTextView::setSend(SelectionSend *send)
{
    m_selectionBar->setSend(send);
}

void NoteTextView::forgetSearch()
{
    m_find->setPage(nullptr);
}

void NoteTextView::searchThisPage()
{
    m_find->setPage(m_view);
}

void NoteTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void NoteTextView::place()
{
    m_view->setGeometry(rect());
    // The find bar floats over the page's top right corner.
    const QSize find = m_find->sizeHint().boundedTo(QSize(width() - 32, 64));
    m_find->setGeometry(width() - 1 - 16 - find.width(), 12, find.width(), find.height());
    m_find->raise();
}

} // namespace Quillora

#include "moc_NoteTextView.cpp"
