// What a screen reader says step by step as a user adds a dictionary word, finds a note and goes
// to change a key with the keyboard alone, heard on the accessibility bus as a screen reader
// hears it.

#include "BusListener.h"
#include "Harness.h"

#include "Interface/Strings.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/WindowShell.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteListView.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Settings/SettingsRoomView.h"
#include "Shell/SettingsPage.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <iostream>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

constexpr char showing[] = "object:state-changed:showing";
constexpr char focused[] = "object:state-changed:focused";
constexpr char described[] = "object:property-change:accessible-description";

bool isLiveRegion(const HeardEvent &e)
{
    return e.type == QLatin1String(showing) && e.detail == 1
        && (e.role == ATSPI_ROLE_NOTIFICATION || e.role == ATSPI_ROLE_ALERT);
}

} // namespace

namespace {

// A screen reader user's keyboard: each key goes to the focused control, and what the reader
// says after it is written down.
class Speaker {
public:
    explicit Speaker(BusListener &listener)
        : m_listener(listener)
    {
    }

    // Presses `key` and answers what was said.
    QStringList press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QString &label = QString())
    {
        QWidget *target = QApplication::focusWidget();
        EXPECT_NE(target, nullptr);
        if (target)
            QTest::keyClick(target, Qt::Key(key), modifiers);
        return heard(label.isEmpty()
                         ? QKeySequence(QKeyCombination(modifiers, Qt::Key(key))).toString()
                         : label);
    }
    QStringList type(const QString &text)
    {
        if (QWidget *target = QApplication::focusWidget())
            QTest::keyClicks(target, text);
        return heard(u"types \""_s + text + u'"');
    }
    // Presses Tab until `done` holds for the focused control (at most `limit` times).
    bool tabUntil(const std::function<bool(QWidget *)> &done, int limit = 60)
    {
        for (int i = 0; i < limit; ++i) {
            press(Qt::Key_Tab);
            if (QWidget *now = QApplication::focusWidget(); now && done(now))
                return true;
        }
        return false;
    }

    QStringList heard(const QString &step)
    {
        processPendingEvents();
        m_listener.settle();
        const QList<HeardEvent> events = m_listener.heard();
        QStringList said;
        for (qsizetype i = m_seen; i < events.size(); ++i) {
            const HeardEvent &e = events[i];
            if ((e.type == QLatin1String(focused) && e.detail == 1) || isLiveRegion(e))
                said.append(e.spoken());
            else if (e.type == QLatin1String(described) && !e.description.isEmpty())
                said.append(e.description);
        }
        m_seen = events.size();
        const QString line
            = step + u" → "_s + (said.isEmpty() ? u"(silence)"_s : said.join(u" | "_s));
        m_log.append(line);
        std::cout << "  " << line.toStdString() << std::endl;
        return said;
    }

    const QStringList &log() const { return m_log; }

private:
    BusListener &m_listener;
    qsizetype m_seen = 0;
    QStringList m_log;
};

template<typename T> bool focusIs(QWidget *widget)
{
    return qobject_cast<T *>(widget) != nullptr;
}

bool isButtonTitled(QWidget *widget, const QString &text)
{
    auto *button = qobject_cast<QAbstractButton *>(widget);
    return button && (button->text() == text || button->accessibleName() == text);
}

// Puts the focus on the rail's row of the current room, where a user arrives in a room.
void focusRail(SeededWindow &window, Room room)
{
    const QString title = Rooms::title(room);
    for (RailRow *row : window.app.shell->window()->findChildren<RailRow *>()) {
        if (row->isVisible() && row->item().title == title)
            row->setFocus(Qt::TabFocusReason);
    }
    processPendingEvents();
}

} // namespace

// What a screen reader user hears, step by step, adding a dictionary word, finding a note and
// going to change a key: every step says where the focus is, by name, and the changes on the way
// are spoken. The lines are written to the output (QUILLORA_SHOW_SPEECH=1 shows them).
TEST(AccessibilityX11, ScreenReaderUserWalksThroughTheWindow)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("ScreenReaderUserWalksThroughTheWindow");
    ASSERT_TRUE(bridgeIsOn()) << "the accessibility bridge is not on";
    SeededWindow window(InterfaceLocale::English, true);
    Look::setAnimationsEnabled(false);
    MainWindow *main = window.app.shell->window();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    BusListener listener({ QString::fromLatin1(focused), QString::fromLatin1(showing),
                           QString::fromLatin1(described) });
    ASSERT_TRUE(listener.isListening()) << listener.why().toStdString();
    Speaker user(listener);
    // Every step that moves the focus names where it went.
    const auto namesTheFocus = [](const QStringList &said) {
        return !said.isEmpty() && !said.first().startsWith(u"(no name)"_s);
    };

    std::cout << "Adding a dictionary word:" << std::endl;
    {
        ASSERT_NE(window.show(Room::dictionary), nullptr);
        focusRail(window, Room::dictionary);
        user.heard(u"on the rail"_s);
        ASSERT_TRUE(user.tabUntil([](QWidget *w) { return isButtonTitled(w, u"Add a word"_s); }));
        const QStringList opened = user.press(Qt::Key_Space, Qt::NoModifier, u"Space"_s);
        ASSERT_TRUE(focusIs<QLineEdit>(QApplication::focusWidget()));
        EXPECT_TRUE(namesTheFocus(opened)) << opened.join(u'\n').toStdString();
        user.type(u"Orca"_s);
        user.press(Qt::Key_Return);
        const WordList words = window.app.context->wordsModel().list();
        EXPECT_TRUE(std::any_of(words.vocabulary.begin(), words.vocabulary.end(),
                                [](const auto &entry) { return entry.phrase == u"Orca"_s; }));
    }

    std::cout << "Finding a note:" << std::endl;
    {
        ASSERT_NE(window.show(Room::notes), nullptr);
        focusRail(window, Room::notes);
        user.heard(u"on the rail"_s);
        ASSERT_TRUE(user.tabUntil([](QWidget *w) { return focusIs<QLineEdit>(w); }));
        user.type(u"plumber"_s);
        ASSERT_TRUE(user.tabUntil([](QWidget *w) { return focusIs<NoteListView>(w); }));
        const QStringList row = user.press(Qt::Key_Down);
        user.press(Qt::Key_Return);
        const QStringList page
            = user.tabUntil([](QWidget *w) { return focusIs<NoteBodyTextView>(w); })
            ? user.log().last().split(u" → "_s).last().split(u" | "_s)
            : QStringList();
        EXPECT_TRUE(namesTheFocus(page)) << user.log().join(u'\n').toStdString();
        // Ctrl+Tab leaves the page, where Tab types.
        user.press(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_FALSE(focusIs<NoteBodyTextView>(QApplication::focusWidget()));
        Q_UNUSED(row);
    }

    std::cout << "Going to change a key:" << std::endl;
    {
        auto *settings = qobject_cast<SettingsRoomView *>(window.show(Room::settings));
        ASSERT_NE(settings, nullptr);
        focusRail(window, Room::settings);
        user.heard(u"on the rail"_s);
        settings->route().open(SettingsPage::keys);
        ASSERT_TRUE(processEventsUntil([&] {
            SettingsPageView *shown = settings->pageView();
            return shown && shown->page() == SettingsPage::keys && shown->isVisible();
        }));
        user.heard(u"the keys page opens"_s);
        // The first recorder: the push-to-talk key.
        ASSERT_TRUE(user.tabUntil([](QWidget *w) {
            return QString::fromLatin1(w->metaObject()->className()).contains(u"Recorder"_s)
                || QString::fromLatin1(
                       w->parentWidget() ? w->parentWidget()->metaObject()->className() : "")
                       .contains(u"Recorder"_s);
        }));
        const QStringList recording = user.press(Qt::Key_Space, Qt::NoModifier, u"Space"_s);
        user.press(Qt::Key_Escape);
        Q_UNUSED(recording);
    }

    for (const QString &line : user.log())
        EXPECT_FALSE(line.contains(u"(no name)"_s)) << line.toStdString();
}
