#include "NoteBodyTextView.h"

#include "PageText.h"

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

namespace Quillora {

NoteTextViewDelegate::~NoteTextViewDelegate() = default;

NoteBodyTextView::NoteBodyTextView(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
}

void NoteBodyTextView::showDocument(const NoteDocument &document)
{
    adoptDocument(document);
    QTextDocument *page = this->document();
    // Drawing a page is no edit of the user's: nothing of it can be undone.
    page->setUndoRedoEnabled(false);
    QTextCursor cursor(page);
    PageText::render(cursor, m_document, m_documentStep);
    page->setUndoRedoEnabled(true);
    setTextCursor(QTextCursor(page));
}

void NoteBodyTextView::adoptDocument(const NoteDocument &document)
{
    m_document = document;
    m_cachedTextMap.reset();
}

const DocumentTextMap &NoteBodyTextView::textMap()
{
    if (!m_cachedTextMap)
        m_cachedTextMap.emplace(m_document);
    return *m_cachedTextMap;
}

QString NoteBodyTextView::string() const
{
    return document()->toPlainText();
}

bool NoteBodyTextView::shouldChangeText(int from, int to, const QString &replacement)
{
    return !m_delegate || m_delegate->shouldChangeText(*this, from, to, replacement);
}

void NoteBodyTextView::didChangeText()
{
    if (m_delegate)
        m_delegate->textDidChange(*this);
}

NoteEditorFocus &NoteEditorFocus::shared()
{
    static NoteEditorFocus focus;
    return focus;
}

} // namespace Quillora
