#pragma once

#include "app/Kit/IconButtons.h"
#include "app/Kit/Rows.h"
#include "app/Words/WordsList.h"
#include "Shell/Room.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace Quillora {

class HeroCard;
class PageHeader;
class TextButton;

// The frame of the dictionary and snippets rooms: the page head (the room's title as overline,
// the page's title, its primary button), the room's signature rule, and the content under them,
// padded 48 points at the sides and 24 at the top.
class WordsPage final : public QWidget {
    Q_OBJECT
public:
    WordsPage(Room room, const QString &title, const QString &actionLabel,
              std::function<void()> action, QWidget *parent = nullptr);

    PageHeader *header() const { return m_header; }
    TextButton *actionButton() const { return m_action; }
    // The content fills the rest of the page; lists pad themselves so they scroll edge to edge.
    void setContent(QWidget *content);

    // The empty room's start column: `card` at the leading edge, and the whole column scrolling
    // when the page is shorter than it, so the card's wrapped text keeps the height it needs
    // instead of being squeezed. The page's ground shows through.
    static QScrollArea *startColumn(QWidget *column, QVBoxLayout *layout, QWidget *card);

    static constexpr int sidePadding = 48;
    static constexpr int topPadding = 24;
    // How far the page reaches beyond the window's column: its head and rule run to the page's
    // edges and top, where the settings pages' do; the bottom stays.
    static QMargins columnChrome();

private:
    PageHeader *m_header;
    TextButton *m_action;
};

// What an empty words room shows instead of its list: the hero card in the start column and,
// under the card, the reason the last save failed while there is one.
class WordsStart final {
public:
    explicit WordsStart(HeroCard *hero);

    QWidget *column() const { return m_column; }
    QScrollArea *scroll() const { return m_scroll; }
    HeroCard *hero() const { return m_hero; }
    // Shows, replaces or removes the failure card; an unchanged reason keeps the card it has.
    void showFailure(const std::optional<QString> &reason);

    // The hero's samples: one pill per spoken → written pair, stacked at the leading edge.
    static QWidget *samples(std::initializer_list<std::pair<QString, QString>> pairs);

private:
    QWidget *m_column;
    QVBoxLayout *m_layout;
    HeroCard *m_hero;
    QScrollArea *m_scroll;
    QWidget *m_failure = nullptr;
};

// The frame both words rooms stand in: the page with its head, the list of the room's items under
// it and, while nothing is listed, the start column with the hero. The room gives the words, the
// list's hooks, its items and its delegate; the frame lays them out, shows the list or the hero,
// and names the focus a room takes on the way in.
class WordsRoomFrame final {
public:
    struct Head {
        Room room;
        QString title;
        QString actionLabel;
        NotNullFunction<void()> action;
    };

    // Fills `room` with the page. The list reads its rows through `hooks`; `makeHero` makes the
    // start column's card when the room first shows nothing or is asked for it.
    WordsRoomFrame(QWidget *room, Head head, WordsList::Hooks hooks,
                   NotNullFunction<HeroCard *()> makeHero);
    ~WordsRoomFrame();

    WordsPage *page() const { return m_page; }
    WordsList *list() const { return m_list; }
    // Made on first use, hidden until the room shows nothing.
    WordsStart &start() const;

    // The list shows `items`, painted by `delegate`; a screen reader reads each painted row as
    // one element named by its words, and the rows that are widgets (headings, cards, the open
    // row's editor) as those widgets.
    void setItems(QAbstractItemModel *items, QAbstractItemDelegate *delegate);
    // After the items changed: the list while something is listed, else the hero and, under it,
    // the reason the last save failed.
    void show(bool empty, const std::optional<QString> &heroFailure);
    // Where the keys go on the way in: the open editor, else the page's button while nothing is
    // listed, else the list.
    QWidget *initialFocus(QWidget *editor, bool empty) const;

private:
    WordsPage *m_page;
    WordsList *m_list;
    QVBoxLayout *m_stack;
    NotNullFunction<HeroCard *()> m_makeHero;
    // A room with rows on its way in never shows its start column: it waits to be needed.
    mutable std::unique_ptr<WordsStart> m_start;
};

// The button that switches a list between alphabetical order and newest first. Its label names
// the order a press switches to.
class SortAccessory final : public IconButton {
    Q_OBJECT
public:
    explicit SortAccessory(bool alphabetical = false, QWidget *parent = nullptr);
    bool isAlphabetical() const { return m_alphabetical; }
    void setAlphabetical(bool alphabetical);
    static QString label(bool alphabetical);

Q_SIGNALS:
    void alphabeticalChanged(bool alphabetical);

private:
    bool m_alphabetical;
};

// The "More" menu at the end of a row's cluster: a row menu titled "More", drawn with the
// hairline at its leading edge that every button of a cluster has.
RowMenu *makeClusterMenu(QMenu *menu, QWidget *parent = nullptr);

} // namespace Quillora
