// The keyboard alone reaches everything: in every room and on every settings page, Tab from the
// first control visits every control that takes the focus in reading order (the rail, then the
// room, each top to bottom and left to right) and comes back to the first; Shift+Tab walks the
// same way back; the controls a user clicks, the lists and the note page all take the focus; and
// the control with the focus looks focused. In the light look and in the dark one.

#include "Harness.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/WindowShell.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Settings/SettingsRoomView.h"
#include "Shell/SettingsPage.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

QString describe(QWidget *w)
{
    if (!w)
        return u"nothing"_s;
    QString name = w->accessibleName();
    if (name.isEmpty()) {
        if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w))
            name = face->text(QAccessible::Name);
    }
    return u"%1 \"%2\"%3"_s.arg(QString::fromLatin1(w->metaObject()->className()), name,
                                w->objectName().isEmpty() ? QString() : u" #"_s + w->objectName());
}

// A control Tab stops at, as the toolkit chooses them.
bool isTabStop(QWidget *w, QWidget *window)
{
    return w->window() == window && w->isVisible() && w->isEnabled()
        && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// A text area where Tab types: Ctrl+Tab leaves it.
bool typesTabs(QWidget *w)
{
    if (auto *edit = qobject_cast<QTextEdit *>(w))
        return !edit->tabChangesFocus() && !edit->isReadOnly();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
        return !edit->tabChangesFocus() && !edit->isReadOnly();
    return false;
}

// A radio button of a group with a choice made: Tab stops at the chosen one and the arrow keys go
// through the others, as on every desktop.
bool reachedWithArrows(QWidget *w)
{
    auto *button = qobject_cast<QAbstractButton *>(w);
    if (!button || button->isChecked())
        return false;
    if (QButtonGroup *group = button->group())
        return group->exclusive() && group->checkedButton();
    auto *radio = qobject_cast<QRadioButton *>(w);
    if (!radio)
        return false;
    if (!radio->autoExclusive() || !radio->parentWidget())
        return false;
    const QList<QRadioButton *> siblings
        = radio->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    return std::any_of(siblings.begin(), siblings.end(), [](QRadioButton *other) {
        return other->isChecked() && other->isVisible();
    });
}

// Where a control stands in the window, with the part of the window it belongs to: 0 the rail,
// 1 the room; and the scrolling list inside the page it is in, if any, with where it stands there
// as the page reads it (a row scrolled out of the list's sight is read at the list's edge, before
// what follows the list).
struct Place {
    int part = 1;
    QRect rect;
    const QAbstractScrollArea *list = nullptr;
    QRect inPage;
};

Place placeIn(QWidget *w, QWidget *window, QWidget *rail)
{
    Place place;
    place.part = rail && rail->isAncestorOf(w) ? 0 : 1;
    place.rect = QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    place.inPage = place.rect;
    // The scroll areas around the control, innermost first; the outermost scrolls the whole page,
    // which reads in its own order.
    QList<const QAbstractScrollArea *> areas;
    for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(p);
        if (area && area->viewport()->isAncestorOf(w))
            areas.append(area);
    }
    if (areas.size() < 2)
        return place;
    place.list = areas.first();
    for (qsizetype i = 0; i + 1 < areas.size(); ++i) {
        const QWidget *view = areas[i]->viewport();
        const QRect seen(view->mapTo(window, QPoint(0, 0)), view->size());
        const int top = std::clamp(place.inPage.top(), seen.top(), seen.bottom());
        const int bottom = std::clamp(place.inPage.bottom(), seen.top(), seen.bottom());
        place.inPage
            = QRect(QPoint(place.inPage.left(), top), QPoint(place.inPage.right(), bottom));
    }
    return place;
}

// Whether `a` is read before `b`: a part read earlier, else above it, else on the same line and
// to its left. Two controls of one list compare where they stand in it; others where the page
// shows them.
bool readsBefore(const Place &a, const Place &b)
{
    if (a.part != b.part)
        return a.part < b.part;
    const bool oneList = a.list == b.list;
    const QRect first = oneList ? a.rect : a.inPage;
    const QRect second = oneList ? b.rect : b.inPage;
    // Controls whose heights overlap by a few pixels still stand one above the other.
    constexpr int slack = 4;
    if (first.bottom() <= second.top() + slack)
        return true;
    if (second.bottom() <= first.top() + slack)
        return false;
    return first.center().x() < second.center().x();
}

// What a control looks like with its surroundings (a ring is drawn just outside it, a well by its
// parent).
QImage lookOf(QWidget *w)
{
    QWidget *parent = w->parentWidget() ? w->parentWidget() : w;
    const QRect around = parent == w ? w->rect() : w->geometry().adjusted(-6, -6, 6, 6);
    return parent->grab(around.intersected(parent->rect())).toImage();
}

// Presses `key` on the focused control (Ctrl with it to leave a text area where Tab types);
// answers the focused control after it.
QWidget *step(bool forward)
{
    QWidget *from = QApplication::focusWidget();
    if (!from)
        return nullptr;
    const Qt::KeyboardModifiers modifiers = (typesTabs(from) ? Qt::ControlModifier : Qt::NoModifier)
        | (forward ? Qt::NoModifier : Qt::ShiftModifier);
    QTest::keyClick(from, forward ? Qt::Key_Tab : Qt::Key_Backtab, modifiers);
    processPendingEvents(2);
    return QApplication::focusWidget();
}

// Walks one room (or page) with the keyboard; the faults found.
QStringList walk(MainWindow *window, bool checkLooks)
{
    QStringList faults;
    processPendingEvents();
    QWidget *rail = nullptr;
    for (WindowShell *shell : window->findChildren<WindowShell *>()) {
        if (shell->isVisible())
            rail = shell->rail();
    }
    // Every control Tab should reach, and where each stands before the walk scrolls anything.
    std::map<QWidget *, Place> stops;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!isTabStop(w, window))
            continue;
        stops[w] = placeIn(w, window, rail);
    }
    // What a user clicks, scrolls through or writes in takes the focus too.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->focusProxy())
            continue;
        const bool wanted = qobject_cast<QAbstractButton *>(w) || qobject_cast<RailRow *>(w)
            || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QTextEdit *>(w);
        // A part of a control that takes the keyboard for it (a segment of a track, a row's
        // arrows) is reached through that control.
        bool throughOwner = false;
        for (QWidget *owner = w->parentWidget(); owner && owner != window;
             owner = owner->parentWidget())
            throughOwner = throughOwner
                || (isTabStop(owner, window)
                    && (!qobject_cast<QAbstractScrollArea *>(owner)
                        || qobject_cast<QAbstractItemView *>(owner)));
        if (wanted && !(w->focusPolicy() & Qt::TabFocus) && !throughOwner)
            faults.append(u"never reached with the keyboard: "_s + describe(w));
    }
    if (stops.empty())
        return faults << u"nothing takes the focus"_s;
    const auto placeOf = [&](QWidget *w) {
        const auto found = stops.find(w);
        return found == stops.end() ? Place {} : found->second;
    };
    QWidget *first = nullptr;
    for (const auto &[w, place] : stops) {
        if (!first || readsBefore(place, stops[first]))
            first = w;
    }
    if (!rail || stops[first].part != 0)
        faults.append(u"the walk does not begin on the rail: "_s + describe(first));

    first->setFocus(Qt::TabFocusReason);
    processPendingEvents(2);
    if (QApplication::focusWidget() != first)
        return faults << u"the first control does not take the focus: "_s + describe(first);

    // Forward.
    QList<QWidget *> forward { first };
    std::map<QWidget *, QImage> focusedLook;
    if (checkLooks)
        focusedLook[first] = lookOf(first);
    const int limit = int(stops.size()) * 2 + 4;
    for (int i = 0; i < limit; ++i) {
        QWidget *from = forward.last();
        QWidget *to = step(true);
        if (!to) {
            faults.append(u"Tab from "_s + describe(from) + u" leaves the window"_s);
            break;
        }
        if (to == from) {
            faults.append(u"Tab stays in "_s + describe(from));
            break;
        }
        if (checkLooks && focusedLook.count(from) && lookOf(from) == focusedLook[from])
            faults.append(u"no sign of the focus on "_s + describe(from));
        if (to == first)
            break;
        if (forward.contains(to)) {
            faults.append(u"Tab comes back to "_s + describe(to) + u" before the first control"_s);
            break;
        }
        if (!stops.count(to))
            faults.append(u"Tab reaches "_s + describe(to) + u", which is not a control on show"_s);
        // A control inside another (a list's footer) is read after it.
        else if (readsBefore(placeOf(to), placeOf(from)) && !from->isAncestorOf(to))
            faults.append(u"Tab goes from "_s + describe(from) + u" back up to "_s + describe(to));
        if (checkLooks)
            focusedLook[to] = lookOf(to);
        forward.append(to);
    }
    for (const auto &[w, place] : stops) {
        if (!forward.contains(w) && !reachedWithArrows(w))
            faults.append(u"Tab never reaches "_s + describe(w));
    }

    // Backward: the same stops, the other way round.
    if (QApplication::focusWidget() == first) {
        QList<QWidget *> backward;
        for (int i = 0; i < limit; ++i) {
            QWidget *to = step(false);
            if (!to || to == first)
                break;
            backward.prepend(to);
        }
        backward.prepend(first);
        if (backward != forward) {
            QStringList there, back;
            for (QWidget *w : std::as_const(forward))
                there.append(describe(w));
            for (QWidget *w : std::as_const(backward))
                back.append(describe(w));
            faults.append(u"Shift+Tab walks another way than Tab:\n  Tab: "_s
                          + there.join(u"\n       "_s) + u"\n  Shift+Tab (reversed): "_s
                          + back.join(u"\n       "_s));
        }
    }
    return faults;
}

void walkEveryRoom(SeededWindow &window, bool checkLooks)
{
    MainWindow *main = window.app.shell->window();
    for (const Room room : allRooms) {
        SCOPED_TRACE(Rooms::rawValue(room).toStdString());
        RoomView *view = window.show(room);
        ASSERT_NE(view, nullptr);
        // The notes room makes its page once the first note is open.
        if (auto *notes = qobject_cast<NotebookRoom *>(view)) {
            ASSERT_TRUE(processEventsUntil(
                [&] { return notes->textView() && notes->textView()->isVisible(); }));
        }
        const QStringList faults = walk(main, checkLooks);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        auto *settings = qobject_cast<SettingsRoomView *>(view);
        if (!settings)
            continue;
        for (const SettingsPage page : allSettingsPages) {
            SCOPED_TRACE(SettingsPages::rawValue(page).toStdString());
            ASSERT_TRUE(openSettingsPage(*settings, page));
            const QStringList pageFaults = walk(main, checkLooks);
            EXPECT_TRUE(pageFaults.isEmpty()) << pageFaults.join(u'\n').toStdString();
        }
        settings->route().back();
    }
}

} // namespace

TEST(AccessibilityX11, KeyboardReachesEveryControlInReadingOrder)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("KeyboardReachesEveryControlInReadingOrder", 200000);
    SeededWindow window(InterfaceLocale::English, true);
    // The focus ring shows at once, so each look is its end state.
    Look::setAnimationsEnabled(false);
    MainWindow *main = window.app.shell->window();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    {
        SCOPED_TRACE("paper");
        Look::apply(true, Look::options());
        walkEveryRoom(window, true);
    }
    {
        SCOPED_TRACE("ink");
        Look::apply(false, Look::options());
        walkEveryRoom(window, true);
    }
}
