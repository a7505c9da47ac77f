#pragma once

#include <QtCore/Qt>

#include <functional>

class QString;

class QAbstractButton;
class QListView;
class QWidget;

namespace Quillora::Accessibility {

// Puts the application's own readings of widgets before the toolkit's. The marks below install
// them too; the application installs them at start, before any widget is read.
void installFactory();

// Announces the widget as a heading (the header trait of section titles and page titles).
void markHeading(QWidget *widget);
bool isHeading(const QWidget *widget);
// Makes the widget one piece of text, read by its accessible name; the labels and chips it is
// drawn with are not read apart.
void markSingleText(QWidget *widget);
// Announces the widget as a tool bar: a named group of buttons acting on something else.
void markToolBar(QWidget *widget);
// Announces the widget as a group: a named container of the controls inside it.
void markGroup(QWidget *widget);
// The model role a list row answers true on when it heads the rows under it (a day, "Pinned").
inline constexpr int headingRole = Qt::UserRole + 90;
// Reads a painted list's rows from its model, as one element each: named by the row's accessible
// text (else its display text), a heading where the model answers `headingRole`, else a list item.
// The widgets over its rows (a hovered row's buttons) stay reachable after the rows. Called once
// the view has its model.
void readRowsFromModel(QListView *view);

// Makes the widget one element whose default (press) action runs `action`; its children stay
// reachable.
void setDefaultAction(QWidget *widget, std::function<void()> action);

// Says whether a widget with a default action is the one chosen among its kind (a card that
// chooses a register): selectable, and selected while `selected`.
void setSelected(QWidget *widget, bool selected);

// Reads a checkable button as one choice of several (a segment, a tab): a radio button, ticked
// while the button is checked. Its press and toggle actions click the button, so a screen reader's
// choice takes the road the pointer's takes; the button's owner ticks the chosen one.
void markChoice(QAbstractButton *button);

// Makes the widget one picture read as a whole (its children are not read apart): named by its
// accessible name, with `value` as its value, the state it shows in words. A change of the value
// is told to a screen reader. The accessibility bus carries values only as numbers: a reader there
// hears the value as the picture's description (unless the widget has a description of its own).
void setPictureValue(QWidget *widget, const QString &value);

// How urgently an announcement is read: after what is being read now, or breaking into it.
enum class Politeness { polite, assertive };
// Has a screen reader speak `text` about a change that does not move the focus (a notice, a
// deletion that can be undone, the dictation's state). It is read from a live region of the
// widget's window: an element without focus, a notification (an alert when assertive), that
// comes on screen with the text as its name each time. Nothing is said while the window is not
// shown, nor for an empty text.
void announce(QWidget *widget, const QString &text, Politeness politeness = Politeness::polite);
// The live region of `window` for `politeness`, once something was announced there; tests read
// what it says.
QWidget *liveRegion(QWidget *window, Politeness politeness);

} // namespace Quillora::Accessibility
