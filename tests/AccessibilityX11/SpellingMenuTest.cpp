// The page's menu on a misspelled word as a screen reader user meets it, in the wired application,
// in English and German. Opened with the pointer, the menu is found through what the bus says as
// it opens (it is in no window's tree), read as a popup menu of items with the word's suggestions,
// and a suggestion chosen by its action replaces the word on the page and closes the menu. Opened
// with the keyboard alone (the menu key in English, Shift+F10 in German), its first item is said
// at once, Down says the next and Return chooses it.

#include "UnderlinedWords.h"
#include "Harness.h"
#include "PopupReader.h"

#include "support/DesktopDriving.h"

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NotebookRoom.h"
#include "Notebook/NotebookModel.h"
#include "Service/FileTokenStore.h"
#include "Spelling/Speller.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// Where the pointer goes to reach the middle of the first underlined word.
QPoint onTheFirstMark(NoteBodyTextView &page)
{
    const auto [from, to] = page.spellingMarks().first();
    QTextCursor word(page.document());
    word.setPosition((from + to) / 2);
    return page.viewport()->mapToGlobal(page.cursorRect(word).center());
}

// `menuKey`: the key a keyboard user opens the page's menu with.
void chooseASuggestionOnTheBus(InterfaceLocale locale, const QString &menuKey)
{
    QTemporaryDir data;
    FileTokenStore(data.path())
        .save(QuilloraTokens { u"a1"_s, u"r1"_s, QDateTime::currentDateTimeUtc().addSecs(3600) });
    auto checker = std::make_shared<FakeSpellChecker>();
    checker->addWords(u"en-US"_s,
                      { u"Groceries"_s, u"Milk"_s, u"eggs"_s, u"and"_s, u"bread"_s, u"for"_s,
                        u"the"_s, u"weekend"_s, u"world"_s, u"wold"_s });
    checker->setSuggestions(u"wrold"_s, { u"world"_s, u"wold"_s });
    SeededWindow window(locale, false, [&](AppContext::Options &options) {
        options.dataFolder = data.path();
        options.platform->spelling = checker;
    });
    ASSERT_TRUE(bridgeIsOn());
    auto *room = qobject_cast<NotebookRoom *>(window.show(Room::notes));
    ASSERT_NE(room, nullptr);
    NotebookModel &notes = room->model();
    ASSERT_TRUE(processEventsUntil([&] { return notes.isIdle() && notes.notes().size() == 3; }));
    NoteBodyTextView *shown = showNote(*room, u"Groceries.md"_s);
    ASSERT_NE(shown, nullptr);
    NoteBodyTextView &page = *shown;
    const QPoint inPage = page.viewport()->mapToGlobal(page.viewport()->rect().center());
    ASSERT_TRUE(xdotool({ u"mousemove"_s, QString::number(inPage.x()), QString::number(inPage.y()),
                          u"click"_s, u"1"_s }));
    ASSERT_TRUE(processEventsUntil([&] { return page.hasFocus(); }));
    ASSERT_TRUE(xdotool({ u"key"_s, u"ctrl+End"_s }));
    ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"30"_s, u" wrold"_s }));
    ASSERT_TRUE(processEventsUntil([&] { return underlined(page) == QStringList { u"wrold"_s }; }))
        << underlined(page).join(u',').toStdString();

    // With the pointer: the reader hears of the menu, reads it and chooses the first suggestion.
    {
        QStringList items;
        PopupReader reader([&](BusMenu &menu) {
            if (menu.role() != ATSPI_ROLE_POPUP_MENU)
                menu.fail(u"the menu is not read as a popup menu"_s);
            items = menu.items();
            for (const QString &name : items) {
                if (menu.itemRole(name) != ATSPI_ROLE_MENU_ITEM)
                    menu.fail(u"\"%1\" is not read as a menu item"_s.arg(name));
            }
            if (menu.actionsOf(u"world"_s).isEmpty())
                menu.fail(u"the suggestion offers no action"_s);
            else if (!menu.press(u"world"_s))
                menu.fail(u"the suggestion did not take its press"_s);
            else if (!menu.waitUntilGone())
                menu.fail(u"the menu stayed open after its choice was made"_s);
        });
        ASSERT_TRUE(processEventsUntil([&] { return reader.isReady(); }));
        const QPoint onWord = onTheFirstMark(page);
        ASSERT_TRUE(xdotool({ u"mousemove"_s, QString::number(onWord.x()),
                              QString::number(onWord.y()), u"click"_s, u"3"_s }));
        ASSERT_TRUE(processEventsUntil([&] { return reader.isDone(); }, std::chrono::minutes(2)))
            << reader.heard().join(u'\n').toStdString();
        EXPECT_TRUE(reader.why().isEmpty()) << reader.why().toStdString() << "\n"
                                            << reader.heard().join(u'\n').toStdString();
        EXPECT_EQ(items.mid(0, 2), (QStringList { u"world"_s, u"wold"_s }))
            << items.join(u", ").toStdString();
        ASSERT_TRUE(processEventsUntil([&] { return !QApplication::activePopupWidget(); }));
        EXPECT_TRUE(processEventsUntil([&] {
            return page.document()->toRawText().endsWith(u"weekend. world"_s);
        })) << page.document()->toRawText().toStdString();
        EXPECT_TRUE(underlined(page).isEmpty());
    }

    // With the keyboard alone: the menu key opens the menu on the word before the caret, the
    // reader hears its first item at once, Down moves it to the next and Return chooses it.
    ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"30"_s, u" wrold"_s }));
    ASSERT_TRUE(processEventsUntil([&] { return underlined(page) == QStringList { u"wrold"_s }; }))
        << underlined(page).join(u',').toStdString();
    {
        PopupReader reader([&](BusMenu &menu) {
            if (!menu.waitForFocus(u"world"_s))
                menu.fail(u"the opened menu did not say its first item"_s);
            else if (!xdotool({ u"key"_s, u"Down"_s }) || !menu.waitForFocus(u"wold"_s))
                menu.fail(u"Down did not say the next item"_s);
            else if (!xdotool({ u"key"_s, u"Return"_s }) || !menu.waitUntilGone())
                menu.fail(u"the menu stayed open after Return"_s);
        });
        ASSERT_TRUE(processEventsUntil([&] { return reader.isReady(); }));
        ASSERT_TRUE(xdotool({ u"key"_s, menuKey }));
        ASSERT_TRUE(processEventsUntil([&] { return reader.isDone(); }, std::chrono::minutes(2)))
            << reader.heard().join(u'\n').toStdString();
        EXPECT_TRUE(reader.why().isEmpty()) << reader.why().toStdString() << "\n"
                                            << reader.heard().join(u'\n').toStdString();
        ASSERT_TRUE(processEventsUntil([&] { return !QApplication::activePopupWidget(); }));
        EXPECT_TRUE(processEventsUntil([&] {
            return page.document()->toRawText().endsWith(u"weekend. world wold"_s);
        })) << page.document()->toRawText().toStdString();
    }
}

} // namespace

TEST(AccessibilityX11, ASuggestionIsChosenFromThePagesMenuOnTheBusInEnglish)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("ASuggestionIsChosenFromThePagesMenuOnTheBusInEnglish",
                                        200000);
    chooseASuggestionOnTheBus(InterfaceLocale::English, u"Menu"_s);
}

TEST(AccessibilityX11, ASuggestionIsChosenFromThePagesMenuOnTheBusInGerman)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("ASuggestionIsChosenFromThePagesMenuOnTheBusInGerman",
                                        200000);
    chooseASuggestionOnTheBus(InterfaceLocale::German, u"shift+F10"_s);
}
