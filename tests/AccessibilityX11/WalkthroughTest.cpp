// What a screen reader says step by step as a user adds a dictionary word, finds a note and goes
// to change a key with the keyboard alone, heard on the accessibility bus as a screen reader
// hears it.

#include "BusListener.h"
#include "Harness.h"

#include "Interface/Strings.h"
#include "Shortcuts/KeyRef.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/WindowShell.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Settings/SettingsRoomView.h"
#include "Shell/SettingsPage.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <bit>
#include <iostream>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

constexpr char focused[] = "object:state-changed:focused";
constexpr char described[] = "object:property-change:accessible-description";

} // namespace

namespace {

// Waits for the keys pressed to be delivered. With a screen reader listening, the toolkit's bridge
// holds back every key the system sends and hands it to the accessibility registry first (the
// reader may keep it for itself); it delivers its own copy once the registry has answered, a turn
// of the bus later. What a key changes happens then, and the reader hears it after that, never at
// the press. The copies are counted as the application takes them in, ahead of any control's
// filter: a recorder that is recording takes every key for itself.
class KeyDelivery final : public QObject {
public:
    explicit KeyDelivery(QWidget *target)
        : m_target(target)
    {
        qApp->installEventFilter(this);
    }
    ~KeyDelivery() override { qApp->removeEventFilter(this); }
    KeyDelivery(const KeyDelivery &) = delete;
    KeyDelivery &operator=(const KeyDelivery &) = delete;

    // Runs the window's events until `keys` keys were let go (each key and each modifier with it),
    // or the control they were pressed on is gone (a field that closes on Return): the bridge
    // drops a key whose control went.
    bool wait(int keys)
    {
        return processEventsUntil([&] { return m_released >= keys || !m_target; });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyRelease)
            return false;
        // A key a control leaves goes on to its parents: the same event, counted once.
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool passedUp
            = event == m_last && widget && m_lastReceiver && widget->isAncestorOf(m_lastReceiver);
        m_last = event;
        m_lastReceiver = widget;
        // Held back, the key the system sent goes no further; the copy is not the system's.
        if (!passedUp && (!m_heldBack || !event->spontaneous()))
            ++m_released;
        return false;
    }

private:
    const bool m_heldBack = QAccessible::isActive();
    QPointer<QWidget> m_target;
    int m_released = 0;
    const QEvent *m_last = nullptr;
    QPointer<QWidget> m_lastReceiver;
};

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
        if (target) {
            KeyDelivery delivery(target);
            QTest::keyClick(target, Qt::Key(key), modifiers);
            const int modifierKeys = std::popcount(uint(
                modifiers
                & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)));
            EXPECT_TRUE(delivery.wait(1 + modifierKeys)) << "the key was never delivered";
        }
        return heard(label.isEmpty()
                         ? QKeySequence(QKeyCombination(modifiers, Qt::Key(key))).toString()
                         : label);
    }
    // A key the desktop's key tap hears (a recorder takes them from there while it records).
    QStringList pressOnTheDesktop(FakeKeyEventSource &keys, KeyCode key, const QString &label)
    {
        keys.inject({ key, RawKeyEvent::Phase::down, 0, false });
        keys.inject({ key, RawKeyEvent::Phase::up, 0, false });
        return heard(label);
    }
    QStringList type(const QString &text)
    {
        if (QWidget *target = QApplication::focusWidget()) {
            KeyDelivery delivery(target);
            QTest::keyClicks(target, text);
            EXPECT_TRUE(delivery.wait(int(text.size()))) << "the keys were never delivered";
        }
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
        // The field closes and the focus lands on the word's row: the word is said back.
        const QStringList added = user.press(Qt::Key_Return);
        EXPECT_TRUE(std::any_of(added.begin(), added.end(), [](const QString &said) {
            return said.startsWith(u"Orca"_s);
        })) << added.join(u'\n').toStdString();
        const WordList words = window.app.context->parts().wordsModel.list();
        EXPECT_TRUE(std::any_of(words.vocabulary.begin(), words.vocabulary.end(),
                                [](const auto &entry) { return entry.phrase == u"Orca"_s; }));
    }

    std::cout << "Finding a note:" << std::endl;
    {
        auto *notes = qobject_cast<NotebookRoom *>(window.show(Room::notes));
        ASSERT_NE(notes, nullptr);
        focusRail(window, Room::notes);
        user.heard(u"on the rail"_s);
        ASSERT_TRUE(user.tabUntil([](QWidget *w) { return focusIs<QLineEdit>(w); }));
        user.type(u"plumber"_s);
        // The search answers off the window's thread: the list holds what it found before the
        // user goes down it, as a screen reader user hears the count first.
        ASSERT_TRUE(processEventsUntil([&] { return notes->model().isIdle(); }));
        ASSERT_TRUE(user.tabUntil([](QWidget *w) { return focusIs<NoteListView>(w); }));
        // Down selects the note and the page shows it (Return would rename it).
        const QStringList row = user.press(Qt::Key_Down);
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
        ASSERT_TRUE(openSettingsPage(*settings, SettingsPage::keys));
        user.heard(u"the keys page opens"_s);
        // The first recorder: the push-to-talk key.
        ASSERT_TRUE(user.tabUntil([](QWidget *w) {
            return QString::fromLatin1(w->metaObject()->className()).contains(u"Recorder"_s)
                || QString::fromLatin1(
                       w->parentWidget() ? w->parentWidget()->metaObject()->className() : "")
                       .contains(u"Recorder"_s);
        }));
        const QStringList recording = user.press(Qt::Key_Space, Qt::NoModifier, u"Space"_s);
        // While it records, the keys come from the desktop's key tap, as the recorder takes them.
        user.pressOnTheDesktop(*window.fakes.keyEvents, Keycode::escape, u"Esc"_s);
        Q_UNUSED(recording);
    }

    for (const QString &line : user.log())
        EXPECT_FALSE(line.contains(u"(no name)"_s)) << line.toStdString();
}
