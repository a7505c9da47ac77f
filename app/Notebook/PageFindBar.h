#pragma once

// The page's find bar, as a text editor on this desktop has it: a field over the top right of the
// page with the count of matches, Previous and Next, and Close. Enter goes to the next match,
// Shift+Enter to the previous one (both wrap around), Escape closes the bar and leaves the
// current match selected on the page. Every match is marked on the page, the current one
// stronger; the marks follow the page's text while the bar is open.

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <utility>

class QLabel;
class QLineEdit;

namespace Quillora {

class IconButton;
class NoteBodyTextView;

class PageFindBar final : public QFrame {
    Q_OBJECT
public:
    explicit PageFindBar(QWidget *parent = nullptr);

    // The UTF-16 ranges of `needle` in `text`, ignoring case, in order and without overlaps;
    // none for an empty needle.
    static QList<std::pair<int, int>> matches(const QString &text, const QString &needle);
    // The same over the page's text as it reads: a match may span the join between two pieces
    // of a long paragraph.
    QList<std::pair<int, int>> pageMatches(const QString &needle) const;
    // "2 of 5", "No matches", or empty for an empty field.
    static QString countText(int current, int count, bool searching);

    // The page searched; the bar closes when it goes.
    void setPage(NoteBodyTextView *page);
    NoteBodyTextView *page() const { return m_page; }

    // Shows the bar with the keyboard in its field; `seed` (the page's selection, when it is one
    // line) replaces the field's text.
    void open(const QString &seed = {});
    void close();
    // The next or previous match (wrapping); opens the bar first when it is closed.
    void next();
    void previous();

    QLineEdit *field() const { return m_field; }
    QLabel *count() const { return m_count; }
    const QList<std::pair<int, int>> &found() const { return m_matches; }
    int current() const { return m_current; }

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Finds again after the field or the page changed, keeping the match nearest the caret.
    void refresh();
    void show(int index);
    void mark();
    void sizeCount();

    QPointer<NoteBodyTextView> m_page;
    QLineEdit *m_field = nullptr;
    QLabel *m_count = nullptr;
    IconButton *m_previous = nullptr;
    IconButton *m_next = nullptr;
    IconButton *m_close = nullptr;
    QList<std::pair<int, int>> m_matches;
    int m_current = -1;
    QMetaObject::Connection m_pageChanged;
};

} // namespace Quillora
