// Spelling on the note page as a user and a screen reader meet it, in the wired application: a
// misspelled word typed through the X server is underlined on the screen, in a note just made with
// its key as in one opened from the list, the note's file holds what was typed
// and nothing else, the page's context menu opened with the pointer is on the accessibility bus
// with the word's suggestion, "Add to the spelling dictionary" pressed over the bus takes the
// underline away, and the word is still known after a restart over the same data folder.

#include "UnderlinedWords.h"
#include "Harness.h"

#include "support/DesktopDriving.h"
#include "support/UnderlinePixels.h"

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NotebookRoom.h"
#include "Notebook/NotebookModel.h"
#include "Service/FileTokenStore.h"
#include "Spelling/Speller.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <atspi/atspi.h>

#include <atomic>
#include <thread>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

QString textOf(gchar *text)
{
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

// What the reader found of the menu that came on screen.
struct MenuOnTheBus {
    QStringList items;
    QString why;
};

// As a screen reader meets a menu: it hears an item of it take the focus, reads the items beside
// it, presses the one named `press` and closes the menu with Escape. Runs on a helper thread
// (this process's window thread answers the bus); `ready` is set once it listens.
class MenuReader final {
public:
    explicit MenuReader(QString press)
        : m_press(std::move(press))
        , m_thread([this] { run(); })
    {
    }
    ~MenuReader()
    {
        m_stop = true;
        g_main_context_wakeup(nullptr);
        m_thread.join();
    }

    std::atomic<bool> ready { false };
    std::atomic<bool> done { false };
    MenuOnTheBus found;

private:
    static void onEvent(AtspiEvent *event, void *data)
    {
        auto *self = static_cast<MenuReader *>(data);
        if (event->source && event->detail1 == 1 && !self->m_item) {
            GError *error = nullptr;
            if (atspi_accessible_get_role(event->source, &error) == ATSPI_ROLE_MENU_ITEM && !error)
                self->m_item = ATSPI_ACCESSIBLE(g_object_ref(event->source));
            if (error)
                g_error_free(error);
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    void run()
    {
        static const bool initialised = atspi_init() >= 0;
        if (!initialised) {
            found.why = u"libatspi did not start"_s;
            ready = true;
            done = true;
            return;
        }
        atspi_set_timeout(20000, 20000);
        AtspiEventListener *listener
            = atspi_event_listener_new(&MenuReader::onEvent, this, nullptr);
        atspi_event_listener_register(listener, "object:state-changed:focused", nullptr);
        // This process hears of the listener before the registry answers; one question to it
        // afterwards is answered once it has.
        AtspiAccessible *desktop = atspi_get_desktop(0);
        const gint apps = atspi_accessible_get_child_count(desktop, nullptr);
        for (gint a = 0; a < apps; ++a) {
            AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, a, nullptr);
            if (app && atspi_accessible_get_process_id(app, nullptr) == guint(getpid()))
                g_free(atspi_accessible_get_name(app, nullptr));
            if (app)
                g_object_unref(app);
        }
        g_object_unref(desktop);
        ready = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_stop && !m_item && std::chrono::steady_clock::now() < deadline) {
            if (!g_main_context_iteration(nullptr, FALSE))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!m_item) {
            found.why = u"no item of a menu took the focus on the bus"_s;
            // Whatever is on the screen goes, so the test ends.
            xdotool({ u"key"_s, u"Escape"_s });
        } else {
            read();
            g_object_unref(m_item);
        }
        atspi_event_listener_deregister(listener, "object:state-changed:focused", nullptr);
        g_object_unref(listener);
        done = true;
    }

    void read()
    {
        GError *error = nullptr;
        AtspiAccessible *menu = atspi_accessible_get_parent(m_item, &error);
        if (!menu || error) {
            found.why = u"the focused item has no menu around it"_s;
            if (error)
                g_error_free(error);
            return;
        }
        atspi_accessible_set_cache_mask(menu, ATSPI_CACHE_NONE);
        const gint count = atspi_accessible_get_child_count(menu, nullptr);
        AtspiAccessible *pressed = nullptr;
        for (gint i = 0; i < count; ++i) {
            AtspiAccessible *item = atspi_accessible_get_child_at_index(menu, i, nullptr);
            if (!item)
                continue;
            const QString name = textOf(atspi_accessible_get_name(item, nullptr));
            if (!name.isEmpty())
                found.items.append(name);
            if (name == m_press && !pressed)
                pressed = ATSPI_ACCESSIBLE(g_object_ref(item));
            g_object_unref(item);
        }
        g_object_unref(menu);
        if (!pressed) {
            found.why = u"the menu has no item \""_s + m_press + u"\""_s;
            return;
        }
        if (!atspi_action_do_action(ATSPI_ACTION(pressed), 0, &error) || error) {
            found.why = u"the item did not take its press"_s;
            if (error)
                g_error_free(error);
        }
        g_object_unref(pressed);
        // The menu goes as a screen reader user closes it.
        xdotool({ u"key"_s, u"Escape"_s });
    }

    QString m_press;
    AtspiAccessible *m_item = nullptr;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How many pixels of the page, as the X server shows it, are the spelling underline's red.
int redOnScreen(NoteBodyTextView &page)
{
    const QRect area(page.viewport()->mapToGlobal(QPoint(0, 0)), page.viewport()->size());
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage();
    return underlineRedPixels(shown);
}

void storeSession(const QString &folder)
{
    FileTokenStore(folder).save(
        QuilloraTokens { u"a1"_s, u"r1"_s, QDateTime::currentDateTimeUtc().addSecs(3600) });
}

} // namespace

TEST(AccessibilityX11, AMisspelledWordIsUnderlinedAndItsMenuIsReadAndUsedOnTheBus)
{
    if (!onTheAccessibilityBus()) {
        runOnTheAccessibilityBus("AMisspelledWordIsUnderlinedAndItsMenuIsReadAndUsedOnTheBus");
        return;
    }
    QTemporaryDir data;
    storeSession(data.path());
    // The machine's English dictionary, as the checker finds it.
    auto checker = std::make_shared<FakeSpellChecker>();
    checker->addWords(u"en-US"_s,
                      { u"Groceries"_s, u"Milk"_s, u"eggs"_s, u"and"_s, u"bread"_s, u"for"_s,
                        u"the"_s, u"weekend"_s, u"world"_s, u"Call"_s, u"plumber"_s, u"The"_s,
                        u"boiler"_s, u"makes"_s, u"a"_s, u"noise"_s, u"again"_s });
    checker->setSuggestions(u"wrold"_s, { u"world"_s, u"wold"_s });
    const auto onThisMachine = [&](AppContext::Options &options) {
        options.dataFolder = data.path();
        options.platform->spelling = checker;
    };
    const QString note = QDir::homePath() + u"/Documents/Quillora Notes/Groceries.md"_s;
    {
        SeededWindow window(InterfaceLocale::English, false, onThisMachine);
        ASSERT_TRUE(bridgeIsOn());
        Speller &speller = window.app.context->parts().speller;
        ASSERT_FALSE(speller.checkedLanguages().isEmpty())
            << speller.unchecked().join(u' ').toStdString();
        auto *room = qobject_cast<NotebookRoom *>(window.show(Room::notes));
        ASSERT_NE(room, nullptr);
        NotebookModel &notes = room->model();
        ASSERT_TRUE(
            processEventsUntil([&] { return notes.isIdle() && notes.notes().size() == 3; }));

        // A new note made with its key: the word typed wrong is underlined on the screen, also
        // after the full stop that follows it.
        ASSERT_TRUE(xdotool({ u"key"_s, u"ctrl+n"_s }));
        ASSERT_TRUE(processEventsUntil([&] {
            return room->textView() && room->textView()->hasFocus()
                && room->textView()->document()->isEmpty();
        }));
        NoteBodyTextView &fresh = *room->textView();
        ASSERT_TRUE(
            xdotool({ u"type"_s, u"--delay"_s, u"30"_s, u"Call the plumber again, wrold"_s }));
        ASSERT_TRUE(processEventsUntil([&] {
            return underlined(fresh) == QStringList { u"wrold"_s };
        })) << underlined(fresh).join(u',').toStdString();
        ASSERT_TRUE(xdotool({ u"type"_s, u"."_s }));
        ASSERT_TRUE(
            processEventsUntil([&] { return fresh.document()->toRawText().endsWith(u'.'); }));
        processPendingEvents();
        EXPECT_EQ(underlined(fresh), QStringList { u"wrold"_s });
        EXPECT_TRUE(processEventsUntil([&] { return redOnScreen(fresh) > 20; }))
            << redOnScreen(fresh);
        ASSERT_TRUE(
            processEventsUntil([&] { return notes.isIdle() && notes.notes().size() == 4; }));

        NoteBodyTextView *shown = showNote(*room, u"Groceries.md"_s);
        ASSERT_NE(shown, nullptr);
        NoteBodyTextView &page = *shown;
        EXPECT_TRUE(underlined(page).isEmpty()) << underlined(page).join(u',').toStdString();

        // Typed at the end of the note through the X server.
        const QPoint inPage = page.viewport()->mapToGlobal(page.viewport()->rect().center());
        ASSERT_TRUE(xdotool({ u"mousemove"_s, QString::number(inPage.x()),
                              QString::number(inPage.y()), u"click"_s, u"1"_s }));
        ASSERT_TRUE(processEventsUntil([&] { return page.hasFocus(); }));
        ASSERT_TRUE(xdotool({ u"key"_s, u"ctrl+End"_s }));
        ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"30"_s, u" wrold"_s }));
        ASSERT_TRUE(processEventsUntil([&] {
            return underlined(page) == QStringList { u"wrold"_s };
        })) << underlined(page).join(u',').toStdString();
        // The underline is drawn, not written: the file holds exactly what was typed.
        const QByteArray typed = "Groceries\n\nMilk, eggs and bread for the weekend. wrold\n";
        ASSERT_TRUE(processEventsUntil([&] { return fileBytes(note) == typed; }))
            << fileBytes(note).toStdString();

        // The pointer opens the page's menu on the word; a screen reader reads it and adds the
        // word to the spelling dictionary.
        const auto [from, to] = page.spellingMarks().first();
        QTextCursor word(page.document());
        word.setPosition((from + to) / 2);
        const QPoint onWord = page.viewport()->mapToGlobal(page.cursorRect(word).center());
        MenuReader reader(u"Add to the spelling dictionary"_s);
        ASSERT_TRUE(processEventsUntil([&] { return reader.ready.load(); }));
        ASSERT_TRUE(xdotool({ u"mousemove"_s, QString::number(onWord.x()),
                              QString::number(onWord.y()), u"click"_s, u"3"_s }));
        ASSERT_TRUE(processEventsUntil([&] { return reader.done.load(); }));
        EXPECT_TRUE(reader.found.why.isEmpty()) << reader.found.why.toStdString();
        EXPECT_TRUE(reader.found.items.contains(u"world"_s))
            << reader.found.items.join(u", ").toStdString();
        for (const QString &item : { u"Ignore"_s, u"Undo"_s, u"Redo"_s, u"Cut"_s, u"Copy"_s,
                                     u"Paste"_s, u"Select All"_s })
            EXPECT_TRUE(reader.found.items.contains(item)) << item.toStdString();
        ASSERT_TRUE(processEventsUntil([&] { return !QApplication::activePopupWidget(); }));
        EXPECT_TRUE(processEventsUntil([&] { return underlined(page).isEmpty(); }));
        EXPECT_EQ(speller.personalWords(), QStringList { u"wrold"_s });
        processPendingEvents();
        EXPECT_EQ(fileBytes(note), typed);
    }
    // A restart over the same data folder knows the word.
    WiredWindow again(FakePlatform().platform(), onThisMachine);
    EXPECT_EQ(again.context->parts().speller.personalWords(), QStringList { u"wrold"_s });
    EXPECT_TRUE(again.context->parts().speller.check(u"the wrold"_s).misspelled.isEmpty());
    EXPECT_EQ(again.context->parts().speller.check(u"the wrlod"_s).misspelled.size(), 1);
}
