// The page as a screen reader reads it: its text through the accessible text interface, a
// long paragraph held as pieces read as the one paragraph it is. The joins between its pieces
// are no characters there: every offset a screen reader is given or gives counts the page's
// characters with the joins left out, and edits it asks for go through the page's editing.

#include "app/Notebook/NoteBodyTextView.h"

#include "app/Notebook/PageEditing.h"
#include "app/Notebook/PageText.h"

#include "Editor/ParagraphPieces.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtGui/QFontMetrics>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace Quillora {

namespace {

class PageAccessible final : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
public:
    explicit PageAccessible(NoteBodyTextView *view)
        : QAccessibleWidget(view, QAccessible::EditableText)
    {
    }
    ~PageAccessible() override { QObject::disconnect(m_watch); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !page()->isReadOnly();
        state.readOnly = page()->isReadOnly();
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return text(0, characterCount());
        return QAccessibleWidget::text(type);
    }

    // Text.
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        const QTextCursor cursor = page()->textCursor();
        if (index != 0 || !cursor.hasSelection())
            return;
        *start = offsetOf(cursor.selectionStart());
        *end = offsetOf(cursor.selectionEnd());
    }
    int selectionCount() const override { return page()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index != 0)
            return;
        QTextCursor cursor = page()->textCursor();
        cursor.clearSelection();
        page()->setTextCursor(cursor);
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0)
            return;
        QTextCursor cursor(page()->document());
        cursor.setPosition(positionOf(start));
        cursor.setPosition(positionOf(end), QTextCursor::KeepAnchor);
        page()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return offsetOf(page()->textCursor().position()); }
    void setCursorPosition(int offset) override
    {
        QTextCursor cursor(page()->document());
        cursor.setPosition(positionOf(offset));
        page()->setTextCursor(cursor);
    }

    QString text(int start, int end) const override
    {
        const int count = characterCount();
        start = std::clamp(start, 0, count);
        end = std::clamp(end, 0, count);
        if (end <= start)
            return QString();
        const int from = positionOf(start);
        const int to = positionOf(end);
        const NoteDocument &document = page()->noteDocument();
        QString out;
        out.reserve(to - from);
        for (QTextBlock block = page()->document()->findBlock(from);
             block.isValid() && block.position() < to; block = block.next()) {
            const int head = std::max(from, block.position()) - block.position();
            const int tail = std::min(to, block.position() + block.length() - 1) - block.position();
            if (tail > head)
                out += PageText::stored(QStringView(block.text()).mid(head, tail - head));
            const int separator = block.position() + block.length() - 1;
            if (separator >= from && separator < to
                && !ParagraphPieces::joinsNext(document, block.blockNumber()))
                out += u'\n';
        }
        return out;
    }
    int characterCount() const override
    {
        return std::max(page()->document()->characterCount() - 1 - int(joins().size()), 0);
    }

    QRect characterRect(int offset) const override
    {
        QTextCursor cursor(page()->document());
        cursor.setPosition(positionOf(offset));
        QRect rect = page()->cursorRect(cursor);
        const QString character = text(offset, offset + 1);
        const QFontMetrics metrics(cursor.charFormat().font());
        rect.setWidth(character.isEmpty() || character == QLatin1String("\n")
                          ? 1
                          : metrics.horizontalAdvance(character));
        return rect.translated(page()->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = page()->viewport()->mapFromGlobal(point);
        if (!page()->viewport()->rect().contains(local))
            return -1;
        return offsetOf(page()->cursorForPosition(local).position());
    }
    void scrollToSubstring(int start, int end) override
    {
        // The end first, then the start: a substring taller than the page shows its start.
        for (const int offset : { end, start }) {
            QTextCursor cursor(page()->document());
            cursor.setPosition(positionOf(offset));
            const QRect rect = page()->cursorRect(cursor);
            const QRect shown = page()->viewport()->rect();
            QScrollBar *bar = page()->verticalScrollBar();
            if (rect.top() < shown.top())
                bar->setValue(bar->value() + rect.top() - shown.top());
            else if (rect.bottom() > shown.bottom())
                bar->setValue(bar->value() + rect.bottom() - shown.bottom());
        }
    }
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return QString();
    }

    // Editable text: through the page's editing, as every other change of the page.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override
    {
        if (page()->isReadOnly() || !page()->editing())
            return;
        page()->editing()->replace(*page(), positionOf(std::min(start, end)),
                                   positionOf(std::max(start, end)), text, EditOrigin::paste);
    }

private:
    NoteBodyTextView *page() const { return static_cast<NoteBodyTextView *>(widget()); }

    // The page positions of the paragraph separators that are joins between pieces, in order.
    const QList<int> &joins() const
    {
        QTextDocument *document = page()->document();
        if (document != m_watched) {
            QObject::disconnect(m_watch);
            m_watched = document;
            m_watch = QObject::connect(document, &QTextDocument::contentsChange, page(),
                                       [this] { m_stale = true; });
            m_stale = true;
        }
        if (m_stale) {
            m_joins.clear();
            const NoteDocument &note = page()->noteDocument();
            if (ParagraphPieces::isPieced(note)) {
                for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                    if (ParagraphPieces::joinsNext(note, block.blockNumber()))
                        m_joins.append(block.position() + block.length() - 1);
                }
            }
            m_stale = false;
        }
        return m_joins;
    }
    // A page position counted without the joins before it (a join itself counts as the place
    // after it, the start of the next piece).
    int offsetOf(int position) const
    {
        const QList<int> &at = joins();
        return position - int(std::lower_bound(at.cbegin(), at.cend(), position) - at.cbegin());
    }
    // The page position of an offset: at a join, the end of the piece before it.
    int positionOf(int offset) const
    {
        const QList<int> &at = joins();
        // The k-th join (from 0) stands at offset at[k] - k; those before `offset` are skipped.
        qsizetype low = 0;
        qsizetype high = at.size();
        while (low < high) {
            const qsizetype middle = (low + high) / 2;
            if (at[middle] - int(middle) < offset)
                low = middle + 1;
            else
                high = middle;
        }
        return std::clamp(offset + int(low), 0,
                          std::max(page()->document()->characterCount() - 1, 0));
    }

    mutable QPointer<QTextDocument> m_watched;
    mutable QMetaObject::Connection m_watch;
    mutable bool m_stale = true;
    mutable QList<int> m_joins;
};

QAccessibleInterface *pageReading(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<NoteBodyTextView *>(object))
        return new PageAccessible(view);
    return nullptr;
}

} // namespace

void NoteBodyTextView::installReading()
{
    // Installed after the application's own readings, so asked before them for a page.
    static const bool installed = [] {
        QAccessible::installFactory(pageReading);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace Quillora
