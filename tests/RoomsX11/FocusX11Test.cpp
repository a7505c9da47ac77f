// Where the keys go after the user is sent somewhere: a word sent to the dictionary, a menu closed
// with Escape, the Style room left and come back to. The controls are pressed through the display
// and the letters typed there, then read where they landed.

#include "NotesInTheWindow.h"

#include "History/HistoryService.h"
#include "History/SyncHistoryStore.h"
#include "app/History/HistoryRoom.h"
#include "app/Kit/WindowShell.h"
#include "app/Style/StyleRoom.h"
#include "app/Words/DictionaryRoom.h"
#include "Style/StyleCategory.h"
#include "StyleRoom/StyleModel.h"
#include "Words/WordsModel.h"
#include "support/RunTask.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollArea>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class FocusInTheWindow : public NotesInTheWindow {
protected:
    MainWindow *main() const { return app->shell->window(); }

    QAction *menuTitled(const QString &title) const
    {
        for (QAction *action : main()->menuBar()->actions()) {
            if (action->menu() && action->text() == title)
                return action;
        }
        return nullptr;
    }
    // Clicks the title of the menu bar's menu `title` and answers the menu once it is open.
    QMenu *openMenu(const QString &title)
    {
        QAction *action = menuTitled(title);
        EXPECT_NE(action, nullptr) << "no menu " << title.toStdString();
        if (!action)
            return nullptr;
        QMenuBar *bar = main()->menuBar();
        clickAt(bar->mapToGlobal(bar->actionGeometry(action).center()));
        const bool open = processEventsUntil([&] { return action->menu()->isVisible(); },
                                             std::chrono::seconds(8));
        EXPECT_TRUE(open) << title.toStdString() << " did not open";
        return open ? action->menu() : nullptr;
    }
    static QAction *entry(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    static void clickEntry(QMenu *menu, const QString &text)
    {
        QAction *action = entry(menu, text);
        ASSERT_NE(action, nullptr) << "no entry " << text.toStdString();
        clickAt(menu->mapToGlobal(menu->actionGeometry(action).center()));
    }

    // The word's field has the keys: what is typed goes into it, and Return keeps the word.
    void typeIntoTheWordsField(const QString &word)
    {
        DictionaryRoom *dictionary = nullptr;
        waitFor(
            [&] {
                dictionary = main()->findChild<DictionaryRoom *>();
                auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                return dictionary && dictionary->isVisible() && field
                    && dictionary->isAncestorOf(field) && field->text() == word;
            },
            "the word's field with the keys");
        type(u" Ltd"_s);
        key(u"Return"_s);
        const WordsModel &words = app->models->words;
        waitFor(
            [&] {
                const WordList list = words.list();
                return std::any_of(list.vocabulary.begin(), list.vocabulary.end(),
                                   [&](const auto &e) { return e.phrase == word + u" Ltd"_s; });
            },
            "the word as typed in the dictionary");
    }

    void clickRail(Room room)
    {
        for (RailRow *row : main()->findChildren<RailRow *>()) {
            if (row->isVisible() && row->item().title == Rooms::title(room))
                return clickAt(row->mapToGlobal(row->rect().center()));
        }
        FAIL() << "no rail row for " << Rooms::rawValue(room).toStdString();
    }
};

} // namespace

// A word picked on the page and sent with Edit ▸ Add to Dictionary: the dictionary opens on its
// field, and the letters typed next extend the word.
TEST_F(FocusInTheWindow, AWordSentFromThePageTakesTheKeysInTheDictionary)
{
    writeNote({ u"Call Tarnwick"_s });
    key(u"ctrl+shift+Left"_s);
    waitFor([&] { return room->textView()->textCursor().selectedText() == u"Tarnwick"_s; },
            "the word picked");
    QMenu *edit = openMenu(u"Edit"_s);
    ASSERT_NE(edit, nullptr);
    clickEntry(edit, u"Add to Dictionary"_s);
    typeIntoTheWordsField(u"Tarnwick"_s);
}

// A dictation's words sent with its menu's "Add to Dictionary" in the history: the same.
TEST_F(FocusInTheWindow, AWordSentFromTheHistoryTakesTheKeysInTheDictionary)
{
    {
        SyncHistoryStore store(*runTask(app->context->parts().history.store()));
        store.insert(Dictation { QUuid::createUuid(), u"Orrinmoor"_s, u"Orrinmoor"_s,
                                 QDateTime::currentDateTime().addSecs(-60), u"Mail"_s, std::nullopt,
                                 false });
    }
    app->shell->presentRoom(Room::history);
    HistoryRoom *history = nullptr;
    QListView *list = nullptr;
    QModelIndex row;
    waitFor(
        [&] {
            history = main()->findChild<HistoryRoom *>();
            list = history && history->isVisible() ? history->list() : nullptr;
            for (int i = 0; list && list->model() && i < list->model()->rowCount(); ++i) {
                const QModelIndex index = list->model()->index(i, 0);
                if (index.data(Qt::DisplayRole).toString().contains(u"Orrinmoor"_s))
                    row = index;
            }
            return row.isValid();
        },
        "the dictation listed");
    // The row's menu runs a loop of its own until an entry is chosen: the entry is clicked from
    // inside it, once the menu is up.
    bool chosen = false;
    QTimer menuWatch;
    menuWatch.setInterval(50);
    QObject::connect(&menuWatch, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || !entry(menu, u"Add to Dictionary"_s))
            return;
        menuWatch.stop();
        chosen = true;
        clickEntry(menu, u"Add to Dictionary"_s);
    });
    menuWatch.start();
    const QPoint at = list->viewport()->mapToGlobal(list->visualRect(row).center());
    ASSERT_TRUE(xdotool({ u"mousemove"_s, QString::number(at.x()), QString::number(at.y()) }));
    ASSERT_TRUE(xdotool({ u"click"_s, u"3"_s }));
    waitFor([&] { return chosen; }, "the dictation's menu");
    typeIntoTheWordsField(u"Orrinmoor"_s);
}

// A menu opened and closed with Escape: the page has the keys again at once, and the next menu
// judges its entries by the page, not by the menu bar.
TEST_F(FocusInTheWindow, EscapeFromAMenuGivesThePageItsKeysBack)
{
    writeNote({ u"Weekend shopping"_s });
    ASSERT_NE(openMenu(u"Edit"_s), nullptr);
    key(u"Escape"_s);
    waitFor([&] { return !QApplication::activePopupWidget(); }, "the menu closed");

    QMenu *format = openMenu(u"Format"_s);
    ASSERT_NE(format, nullptr);
    QAction *bold = entry(format, u"Bold"_s);
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->isEnabled()) << "the Format menu judged its entries without the page";
    key(u"Escape"_s);
    waitFor([&] { return !QApplication::activePopupWidget(); }, "the menu closed");

    type(u"!"_s);
    fileBecomes(u"Weekend shopping!"_s, u"Weekend shopping!"_s);
    EXPECT_TRUE(room->textView()->hasFocus());
}

// A tab chosen in the Style room with the pointer, then another room: the Style room shows itself
// again on "Everywhere else", that tab alone ticked, and a register chosen then is the tab's shown.
TEST_F(FocusInTheWindow, TheStyleRoomShownAgainSavesARegisterForTheTabItShows)
{
    clickRail(Room::style);
    StyleRoom *style = nullptr;
    waitFor(
        [&] {
            style = main()->findChild<StyleRoom *>();
            return style && style->isVisible();
        },
        "the Style room");
    const StyleCategory chosen = StyleCategory::emailAndDocs;
    QAbstractButton *tab = nullptr;
    for (QAbstractButton *button : style->findChildren<QAbstractButton *>()) {
        if (button->isCheckable() && button->accessibleName() == title(chosen))
            tab = button;
    }
    ASSERT_NE(tab, nullptr);
    clickAt(tab->mapToGlobal(tab->rect().center()));
    waitFor([&] { return style->tab() == chosen && tab->isChecked(); }, "the tab chosen");

    clickRail(Room::home);
    waitFor([&] { return !style->isVisible(); }, "the home room");
    clickRail(Room::style);
    waitFor([&] { return style->isVisible(); }, "the Style room again");
    const StyleCategory shown = StyleCategory::everythingElse;
    EXPECT_EQ(style->tab(), shown);
    EXPECT_FALSE(tab->isChecked()) << "a tab the room does not show is ticked";

    StyleModel &model = app->context->parts().styleModel;
    const StyleRegister before = model.settings().registerFor(shown);
    RegisterCard *card = nullptr;
    for (RegisterCard *each : style->cards()) {
        if (!card && each->style() != before)
            card = each;
    }
    ASSERT_NE(card, nullptr);
    // Scrolled to, as the wheel would.
    auto *scroll = style->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(card, 0, 48);
    waitFor([&] { return card->visibleRegion().contains(QPoint(card->width() / 2, 24)); },
            "the card on screen");
    clickAt(card->mapToGlobal(QPoint(card->width() / 2, 24)));
    waitFor([&] { return model.settings().registerFor(shown) == card->style(); },
            "the register saved for the tab shown");
}
