#pragma once

#include "app/Shell/RoomView.h"
#include "app/Words/WordsPage.h"

#include <memory>
#include "WordsRoom/SnippetsRoomModel.h"

class QPainter;
class QScrollArea;

namespace Quillora {

class HeroCard;
class WordsList;
class WordsModel;
class WordsPage;
class WordsRoute;

// The room of the user's snippets: spoken triggers and what they type, edited one at a time in
// place, with notes on risky triggers while typing and a card for each set of snippets that
// answer to the same words.
class SnippetsRoom final : public RoomView {
    Q_OBJECT
public:
    SnippetsRoom(WordsModel &words, WordsRoute &route, QWidget *parent = nullptr);
    ~SnippetsRoom() override;

    SnippetsRoomModel &model() { return m_model; }
    WordsPage *page() const { return m_page; }
    WordsList *list() const { return m_list; }
    QWidget *heroColumn() const { return m_frame->start().column(); }
    HeroCard *hero() const { return m_frame->start().hero(); }

    QWidget *initialFocus() const override;
    QMargins columnChrome() const override;

    // The expansion on one line: its pieces between line breaks, joined by " ⏎ " in the
    // disabled colour, cut at the end where the width runs out.
    static void paintPreview(QPainter &painter, const QRect &rect, const QString &expansion,
                             const QColor &ink);
    // What a screen reader says for a snippet's row: "trigger: expansion", with words where
    // either is still empty.
    static QString spokenRow(const QString &trigger, const QString &expansion);

protected:
    void didActivate(bool first) override;
    void didDeactivate() override;

private:
    class ListModel;
    class Delegate;

    void refresh();
    void focusTrigger();
    // The open snippet's trigger field; none while no editor is open or made.
    QWidget *openTrigger() const;
    QWidget *makeWidget(const SnippetItem &item);

    WordsRoute &m_route;
    SnippetsRoomModel m_model;
    ListModel *m_items;
    std::unique_ptr<WordsRoomFrame> m_frame;
    WordsPage *m_page;
    WordsList *m_list;
};

} // namespace Quillora
