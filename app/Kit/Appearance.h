#pragma once

#include "Interface/ThemeStore.h"
#include "app/Kit/DesktopSettings.h"
#include "app/Kit/Style/Tokens.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QPalette>

#include <functional>

class QWidget;

namespace Quillora {

// The look the kit paints with belongs to the application object: its palette and the display
// options beside it, given by whoever owns the appearance. An application nobody dressed (or no
// application at all) shows paper with every option off and animations on.
namespace Look {
// Dresses the application with a look: its palette, the display options, and a change event for
// every widget whose look changed (see onChange) when anything changed.
void apply(bool paper, DisplayOptions options);
bool isPaper();
DisplayOptions options();
QColor color(const style::Pair &token);
// The palette of the standard widgets for paper or ink.
QPalette palette(bool paper);
// Animations of the kit on or off (the gallery turns them off so renders show end states).
void setAnimationsEnabled(bool enabled);
bool animationsEnabled();
// The event every widget receives once the look changed, after its palette did.
inline constexpr QEvent::Type changeEvent = QEvent::Type(QEvent::User + 0x4c6b);
// Calls `react` whenever the look changes, for as long as `widget` lives.
void onChange(QWidget *widget, std::function<void()> react);
// Calls `react` whenever the interface language changes, for as long as `widget` lives.
void onLanguageChange(QWidget *widget, std::function<void()> react);
} // namespace Look

// Which half of every token pair the interface shows, and the display options. The appearance
// choice wins; "system" follows the desktop's colour scheme, and where the desktop states none,
// the palette the desktop gave the application. The composition root owns the one appearance; it
// dresses the application object with its look (see Look::apply), and when it goes the
// application wears the plain look again.
class Appearance final : public QObject {
    Q_OBJECT
public:
    Appearance(DesktopSettings &desktop, ThemeStore &themes, QObject *parent = nullptr);
    ~Appearance() override;

    bool isPaper() const { return m_paper; }
    DisplayOptions displayOptions() const { return m_desktop.displayOptions(); }
    // The palette handed to the application for the standard widgets it also shows.
    QPalette palette() const { return Look::palette(m_paper); }

Q_SIGNALS:
    void changed();

private:
    void refresh();

    DesktopSettings &m_desktop;
    // Always given; watched because the owner of the choice may go first at shutdown.
    QPointer<ThemeStore> m_themes;
    bool m_desktopPaletteDark = false;
    bool m_paper = true;
};

} // namespace Quillora
