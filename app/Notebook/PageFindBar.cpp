#include "app/Notebook/PageFindBar.h"

#include "app/Kit/IconButtons.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/PageText.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace Quillora {

PageFindBar::PageFindBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PageFindBar"));
    setAccessibleName(QStringLiteral("Find in note"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 6, 6);
    row->setSpacing(6);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Find"));
    m_field->setAccessibleName(QStringLiteral("Find in note"));
    // The clear button comes with the first showing (showEvent).
    m_field->setMinimumWidth(200);
    m_field->installEventFilter(this);
    m_count = new QLabel(this);
    m_count->setAccessibleName(QStringLiteral("Matches"));
    m_count->installEventFilter(this);
    sizeCount();
    m_previous = new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Previous match"));
    m_next = new IconButton(QStringLiteral("chevron.right"), QStringLiteral("Next match"));
    m_close = new IconButton(QStringLiteral("xmark"), QStringLiteral("Close find"));
    row->addWidget(m_field, 1);
    row->addWidget(m_count);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_close);
    connect(m_field, &QLineEdit::textChanged, this, &PageFindBar::refresh);
    connect(m_previous, &QAbstractButton::clicked, this, &PageFindBar::previous);
    connect(m_next, &QAbstractButton::clicked, this, &PageFindBar::next);
    connect(m_close, &QAbstractButton::clicked, this, &PageFindBar::close);
    hide();
}

QList<std::pair<int, int>> PageFindBar::matches(const QString &text, const QString &needle)
{
    QList<std::pair<int, int>> found;
    if (needle.isEmpty())
        return found;
    qsizetype at = 0;
    while ((at = text.indexOf(needle, at, Qt::CaseInsensitive)) >= 0) {
        found.append({ int(at), int(at + needle.size()) });
        at += needle.size();
    }
    return found;
}

QList<std::pair<int, int>> PageFindBar::pageMatches(const QString &needle) const
{
    // The joins between the pieces of a long paragraph are no characters of it: the text is
    // searched without them, and each match is placed back on the page over the joins it spans.
    QString text = m_page->toPlainText();
    QList<int> joins;
    for (QTextBlock block = m_page->document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().boolProperty(PageText::pieceProperty))
            joins.append(block.position() - 1);
    }
    if (joins.isEmpty())
        return matches(text, needle);
    QString joined;
    joined.reserve(text.size());
    qsizetype from = 0;
    QList<int> at; // where each join stood in the joined text
    for (const int join : std::as_const(joins)) {
        joined.append(QStringView(text).mid(from, join - from));
        at.append(int(joined.size()));
        from = join + 1;
    }
    joined.append(QStringView(text).mid(from));
    QList<std::pair<int, int>> found = matches(joined, needle);
    for (auto &[start, end] : found) {
        start += int(std::upper_bound(at.cbegin(), at.cend(), start) - at.cbegin());
        end += int(std::lower_bound(at.cbegin(), at.cend(), end) - at.cbegin());
    }
    return found;
}

QString PageFindBar::countText(int current, int count, bool searching)
{
    if (!searching)
        return {};
    if (count == 0)
        return QStringLiteral("No matches");
    return QStringLiteral("%1 of %2").arg(current + 1).arg(count);
}

void PageFindBar::sizeCount()
{
    // Wide enough for the longest text it can show, so the bar keeps its width as the count
    // changes and no text is cut where the bar was placed for a shorter one.
    const QFontMetrics metrics = m_count->fontMetrics();
    int widest = 0;
    for (const QString &text : { countText(887, 888, true), countText(-1, 0, true) })
        widest = std::max(widest, metrics.horizontalAdvance(text));
    m_count->setMinimumWidth(widest + m_count->contentsMargins().left()
                             + m_count->contentsMargins().right());
}

void PageFindBar::setPage(NoteBodyTextView *page)
{
    if (m_page == page)
        return;
    disconnect(m_pageChanged);
    // A page left behind (or kept for the next note) keeps no marks of this search.
    if (m_page)
        m_page->setFindMarks({}, -1);
    m_page = page;
    m_matches.clear();
    m_current = -1;
    if (!page) {
        close();
        return;
    }
    // The page's text changes by edits and dictation, and the page takes another document for
    // another note: the marks follow it.
    m_pageChanged = connect(page, &QTextEdit::textChanged, this, [this] {
        if (isVisible())
            refresh();
    });
    if (isVisible())
        refresh();
}

void PageFindBar::open(const QString &seed)
{
    if (!seed.isEmpty() && !seed.contains(QChar::ParagraphSeparator) && !seed.contains(u'\n'))
        m_field->setText(seed);
    QFrame::show();
    raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    refresh();
}

void PageFindBar::close()
{
    const bool wasOpen = isVisible();
    hide();
    m_matches.clear();
    m_current = -1;
    mark();
    if (wasOpen) {
        if (m_page)
            m_page->setFocus(Qt::OtherFocusReason);
        Q_EMIT closed();
    }
}

void PageFindBar::next()
{
    if (!isVisible()) {
        open();
        return;
    }
    if (!m_matches.isEmpty())
        show((m_current + 1) % int(m_matches.size()));
}

void PageFindBar::previous()
{
    if (!isVisible()) {
        open();
        return;
    }
    if (!m_matches.isEmpty())
        show((m_current - 1 + int(m_matches.size())) % int(m_matches.size()));
}

void PageFindBar::refresh()
{
    const QString needle = m_field->text();
    m_matches = m_page ? pageMatches(needle) : QList<std::pair<int, int>> {};
    m_current = -1;
    if (m_matches.isEmpty()) {
        m_count->setText(countText(-1, 0, !needle.isEmpty()));
        mark();
        return;
    }
    // The first match from the start of the page's selection on, else the first of all.
    const int from = m_page->textCursor().selectionStart();
    int index = 0;
    for (int i = 0; i < m_matches.size(); ++i) {
        if (m_matches.at(i).first >= from) {
            index = i;
            break;
        }
    }
    show(index);
}

void PageFindBar::show(int index)
{
    m_current = index;
    m_count->setText(countText(m_current, int(m_matches.size()), true));
    if (m_page && index >= 0 && index < m_matches.size()) {
        // The match is selected on the page and scrolled into view; the field keeps the keys.
        QTextCursor cursor = m_page->textCursor();
        cursor.setPosition(m_matches.at(index).first);
        cursor.setPosition(m_matches.at(index).second, QTextCursor::KeepAnchor);
        m_page->setTextCursor(cursor);
        m_page->ensureCursorVisible();
    }
    mark();
}

void PageFindBar::mark()
{
    if (m_page)
        m_page->setFindMarks(m_matches, m_current);
}

void PageFindBar::showEvent(QShowEvent *event)
{
    // The style reads the clear button's icon from its image files when the first one is made:
    // several milliseconds that a room whose page is never searched no longer pays on the way in.
    m_field->setClearButtonEnabled(true);
    QFrame::showEvent(event);
}

bool PageFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_count && event->type() == QEvent::FontChange)
        sizeCount();
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                previous();
            else
                next();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace Quillora

#include "moc_PageFindBar.cpp"
