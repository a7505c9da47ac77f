#pragma once

#include "Interface/ThemeStore.h"
#include "Kit/DesktopSettings.h"
#include "Kit/Style/Tokens.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QPalette>

class QWidget;

namespace Quillora {

// Which half of every token pair the interface shows, and the display options. The appearance
// choice wins; "system" follows the desktop's colour scheme, and where the desktop states none,
// the palette the desktop gave the application. Changes reach every widget as a palette change, so
// everything painted from tokens recolours at once.
class Appearance final : public QObject {
    Q_OBJECT
public:
    Appearance(DesktopSettings &desktop, ThemeStore *themes = nullptr, QObject *parent = nullptr);
    ~Appearance() override;

    // The appearance the kit paints with; none installed means paper and every option off.
    static Appearance *current();

    bool isPaper() const { return m_paper; }
    DisplayOptions displayOptions() const { return m_desktop.displayOptions(); }
    // The palette handed to the application for the standard widgets it also shows.
    QPalette palette() const;

Q_SIGNALS:
    void changed();

private:
    void refresh();

    DesktopSettings &m_desktop;
    QPointer<ThemeStore> m_themes;
    bool m_desktopPaletteDark = false;
    bool m_paper = true;
};

// Announces every change of whichever appearance is installed, for widgets made before it.
class LookNotifier final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void changed();
};

namespace Look {
LookNotifier *notifier();
bool isPaper();
DisplayOptions options();
QColor color(const style::Pair &token);
// Animations of the kit on or off (the gallery turns them off so renders show end states).
void setAnimationsEnabled(bool enabled);
bool animationsEnabled();
} // namespace Look

} // namespace Quillora
