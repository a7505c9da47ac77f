#pragma once

// The tray's menu as a test reads it: its entries by their titles.

#include "app/Shell/TrayMenu.h"

#include <QtGui/QAction>

namespace Quillora::Tests {

// The tray menu's entry with this title; none when the menu has no such entry.
inline QAction *trayEntry(TrayMenu &tray, const QString &title)
{
    for (QAction *action : tray.menu().actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

} // namespace Quillora::Tests
