#pragma once

#include "app/Shell/RoomView.h"
#include "app/Words/WordsPage.h"

#include <memory>
#include <optional>
#include <utility>
#include "WordsRoom/DictionaryRoomModel.h"

class QScrollArea;

namespace Quillora {

class HeroCard;
class ReadinessStore;
class WordsList;
class WordsModel;
class WordsPage;
class WordsRoute;

// The room of the user's vocabulary: the words the recogniser should expect and the heard →
// written pairs, edited in place one row at a time. One list view over the room's items; the
// hero card while there is nothing to list.
class DictionaryRoom final : public RoomView {
    Q_OBJECT
public:
    // `readiness` says whether the polisher is there (the room lists a notice while it is not).
    DictionaryRoom(WordsModel &words, WordsRoute &route, ReadinessStore &readiness,
                   QWidget *parent = nullptr);
    ~DictionaryRoom() override;

    DictionaryRoomModel &model() { return m_model; }
    WordsPage *page() const { return m_page; }
    WordsList *list() const { return m_list; }
    // The hero and the failure card under it, shown while nothing is listed.
    QWidget *heroColumn() const { return m_frame->start().column(); }
    HeroCard *hero() const { return m_frame->start().hero(); }

    QWidget *initialFocus() const override;
    QMargins columnChrome() const override;

protected:
    void didActivate(bool first) override;
    void didDeactivate() override;

private:
    class ListModel;
    class Delegate;

    void refresh();
    void refreshAll();
    bool refreshWords(const QSet<QUuid> &words);
    // The rows of `kind`, as the first and one past the last.
    std::pair<int, int> rowsOf(DictionaryItem::Kind kind) const;
    // The position of the word or pair row `id` in the list; -1 when it is not listed.
    int rowOf(DictionaryItem::Kind kind, const QUuid &id) const;
    void moveFocus();
    // The line of the open field, where the keys go while it is open; none without one.
    QWidget *fieldEditor() const;
    void readReadiness();
    QWidget *makeWidget(const DictionaryItem &item);

    WordsModel &m_words;
    WordsRoute &m_route;
    ReadinessStore &m_readiness;
    DictionaryRoomModel m_model;
    ListModel *m_items;
    std::unique_ptr<WordsRoomFrame> m_frame;
    WordsPage *m_page;
    WordsList *m_list;
    // The row whose field had the focus last, where the list's focus lands when the field closes.
    std::optional<std::pair<DictionaryItem::Kind, QUuid>> m_edited;
};

} // namespace Quillora
