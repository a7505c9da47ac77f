// What a screen reader says of changes that do not move the focus (a deletion that can be undone,
// a notebook notice, a notice beside the pill, the dictation's state), heard on the accessibility
// bus as a screen reader hears it.

#include "BusListener.h"
#include "Harness.h"

#include "Dictation/DictationState.h"
#include "app/History/HistoryRoom.h"
#include "History/HistoryRoomModel.h"
#include "Interface/Strings.h"
#include "app/Kit/Appearance.h"
#include "app/Notebook/NoticeBar.h"
#include "Notebook/NotebookModel.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Words/DictionaryRoom.h"
#include "app/Words/WordsList.h"
#include "app/Pill/PillPanel.h"
#include "Pill/PillState.h"
#include "Words/WordsModel.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// How often `text` was spoken from a live region so far.
qsizetype timesSpoken(const BusListener &listener, const QString &text)
{
    const QList<HeardEvent> events = listener.heard();
    return std::count_if(events.begin(), events.end(),
                         [&](const HeardEvent &e) { return isLiveRegion(e) && e.name == text; });
}

bool waitSpoken(BusListener &listener, const QString &text, qsizetype times = 1)
{
    return processEventsUntil([&] { return timesSpoken(listener, text) >= times; });
}

QString spokenSoFar(const BusListener &listener)
{
    QStringList lines;
    for (const HeardEvent &e : listener.heard())
        lines.append(e.type + u": "_s + e.spoken());
    return lines.join(u'\n');
}

} // namespace

// Each change is spoken once from a live region of its window, in the words the window shows,
// in the interface language, while the focus stays where it was.
TEST(AccessibilityX11, ChangesAreSpokenWithoutMovingTheFocus)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("ChangesAreSpokenWithoutMovingTheFocus");
    ASSERT_TRUE(bridgeIsOn()) << "the accessibility bridge is not on";
    SeededWindow window(InterfaceLocale::German, false,
                        [](AppContext::Options &options) { options.showsPill = true; });
    Look::setAnimationsEnabled(false);
    BusListener listener({ QString::fromLatin1(showing) });
    ASSERT_TRUE(listener.isListening()) << listener.why().toStdString();

    // A dictation deleted from the history: "Deleted." (the history's words are English in every
    // language) while Undo stands, again for a second deletion under the same notice.
    {
        SCOPED_TRACE("history");
        auto *room = qobject_cast<HistoryRoom *>(window.show(Room::history));
        ASSERT_NE(room, nullptr);
        HistoryRoomModel &model = room->model();
        ASSERT_TRUE(processEventsUntil([&] { return !model.sections().isEmpty(); }));
        QWidget *focusBefore = QApplication::focusWidget();
        const Dictation first = model.sections().first().rows.first();
        model.deleteRow(first);
        ASSERT_TRUE(processEventsUntil([&] { return !model.notice().isEmpty(); }));
        const QString notice = model.notice();
        EXPECT_EQ(notice, u"Deleted."_s);
        EXPECT_TRUE(waitSpoken(listener, notice)) << spokenSoFar(listener).toStdString();
        ASSERT_TRUE(processEventsUntil([&] {
            return model.isIdle() && !model.sections().isEmpty()
                && model.sections().first().rows.first().id != first.id;
        }));
        const Dictation second = model.sections().first().rows.first();
        model.deleteRow(second);
        EXPECT_TRUE(waitSpoken(listener, notice, 2)) << spokenSoFar(listener).toStdString();
        EXPECT_EQ(QApplication::focusWidget(), focusBefore);
    }

    // A note moved to the Trash: the notebook's notice with its Undo.
    {
        SCOPED_TRACE("notebook");
        ASSERT_NE(window.show(Room::notes), nullptr);
        NotebookModel *notebook = window.app.shell->models().notebook();
        ASSERT_NE(notebook, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return notebook->selection().has_value(); }));
        notebook->trash(*notebook->selection());
        ASSERT_TRUE(processEventsUntil([&] { return notebook->notice().has_value(); }));
        EXPECT_TRUE(
            NoticeBarView::message(*notebook->notice()).endsWith(u"“ in den Papierkorb gelegt."_s))
            << NoticeBarView::message(*notebook->notice()).toStdString();
        EXPECT_EQ(NoticeBarView::buttonTitles(*notebook->notice()).first, u"Widerrufen"_s);
        EXPECT_TRUE(waitSpoken(listener, NoticeBarView::message(*notebook->notice())))
            << spokenSoFar(listener).toStdString();
    }

    // The pill: its state as it turns, and a notice beside it with its action.
    {
        SCOPED_TRACE("pill");
        HUDPanelController *pill = window.app.context->parts().pill;
        ASSERT_NE(pill, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return pill->panel()->isVisible(); }));
        pill->update(DictationState::listening());
        const QString listening = HUDPanelController::announcement(PillState::listening());
        EXPECT_EQ(listening, u"Quillora-Mikrofon, Hört zu"_s);
        EXPECT_TRUE(waitSpoken(listener, listening)) << spokenSoFar(listener).toStdString();
        pill->update(DictationState::idle());
        listener.settle();
        // Idle is not said: the words that land say it.
        EXPECT_TRUE(HUDPanelController::announcement(PillState::idle()).isEmpty());

        const QString kept = Strings::get(Strings::Key::noticeRecordingKept);
        const QString again = Strings::get(Strings::Key::tryAgain);
        pill->showNotice(kept, NoticeAction { again, [] {} });
        EXPECT_TRUE(waitSpoken(listener, kept + u' ' + again))
            << spokenSoFar(listener).toStdString();
    }
}

// A row whose text changes in place (a word edited in the dictionary) tells the reader its new
// name: a screen reader that read the list before does not go on saying the old words.
TEST(AccessibilityX11, ARowsNameFollowsItsTextOnTheBus)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("ARowsNameFollowsItsTextOnTheBus");
    ASSERT_TRUE(bridgeIsOn()) << "the accessibility bridge is not on";
    SeededWindow window(InterfaceLocale::English, true);
    Look::setAnimationsEnabled(false);
    auto *room = qobject_cast<DictionaryRoom *>(window.show(Room::dictionary));
    ASSERT_NE(room, nullptr);
    WordsModel &words = window.app.context->parts().wordsModel;
    std::optional<QUuid> ana;
    for (const VocabularyEntry &entry : words.list().vocabulary) {
        if (entry.phrase == u"Ana Ferreira"_s)
            ana = entry.id;
    }
    ASSERT_TRUE(ana);
    // The reader has read the list, the row with the word among it.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(room->list());
    ASSERT_NE(list, nullptr);
    QAccessibleInterface *row = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        for (int i = 0; i < list->childCount() && !row; ++i) {
            QAccessibleInterface *child = list->child(i);
            if (child && child->role() == QAccessible::ListItem
                && child->text(QAccessible::Name).contains(u"Ana Ferreira"_s))
                row = child;
        }
        return row != nullptr;
    }));
    const int at = list->indexOfChild(row);
    BusListener listener({ u"object:property-change:accessible-name"_s });
    ASSERT_TRUE(listener.isListening()) << listener.why().toStdString();

    words.setWord(*ana, u"Ana Ferreira Lopes"_s);
    EXPECT_TRUE(listener.waitFor([](const HeardEvent &e) {
        return e.name.contains(u"Ana Ferreira Lopes"_s);
    })) << spokenSoFar(listener).toStdString();
    EXPECT_TRUE(list->child(at)->text(QAccessible::Name).contains(u"Ana Ferreira Lopes"_s));
}
