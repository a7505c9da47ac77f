#pragma once

// The note page as one small widget: the text view, the editor that drives it, the formatting bar
// over a pointer selection and the find bar over the page's top right corner. The page column
// puts one of these in its layout and keeps it for every note it opens.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

namespace Quillora {

class NoteBodyTextView;
class PageEditor;
class PageFindBar;
class PageSpelling;
class SelectionBar;
class SelectionSend;
class Speller;

class NoteTextView final : public QWidget {
    Q_OBJECT

public:
    // `speller` checks the page's spelling.
    explicit NoteTextView(Speller &speller, QWidget *parent = nullptr);
    ~NoteTextView() override;

    NoteBodyTextView *textView() const { return m_view; }
    PageEditor &editor() const { return *m_editor; }
    SelectionBar *selectionBar() const { return m_selectionBar; }
    PageFindBar *findBar() const { return m_find; }
    PageSpelling &spelling() const { return *m_spelling; }
    // Where the formatting bar's send button sends the selection; without one it has none.
    void setSend(SelectionSend *send);

    // The find bar lets go of the last note's search: its marks and matches do not carry over.
    void forgetSearch();
    // The find bar searches this page again.
    void searchThisPage();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    NoteBodyTextView *m_view = nullptr;
    std::unique_ptr<PageEditor> m_editor;
    SelectionBar *m_selectionBar = nullptr;
    PageFindBar *m_find = nullptr;
    PageSpelling *m_spelling = nullptr;
};

} // namespace Quillora
