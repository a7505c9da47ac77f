#pragma once

// The settings room made from the test's models, alone in a window on the test's display, driven
// as a user drives it: xdotool moves the pointer, clicks and presses keys; screenshots go beside
// the gallery's renders.

#include "support/DesktopDriving.h"
#include "support/RunTask.h"
#include "support/ScriptedWindowModels.h"

#include "app/Registry/SettingsPages.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/WindowModels.h"
#include "Interface/PreferenceStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSize>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace Quillora::Tests {

class SettingsWindow {
public:
    // The room over `models`, in a window of `size` that is not shown yet (so the test can add
    // to the window first). `shotPrefix` begins the name of every screenshot.
    explicit SettingsWindow(const AppModels &models, QSize size = QSize(984, 760),
                            QString shotPrefix = QStringLiteral("desktop-"))
        : m_shotPrefix(std::move(shotPrefix))
    {
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Quillora settings"));
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        room = SettingsPages::makeRoom(models, m_windowModels, window.get());
        layout->addWidget(room);
        window->resize(size);
    }

    // Shows the window and activates the room, as the main window does when the room becomes
    // current; whether the window came on screen.
    [[nodiscard]] bool show()
    {
        window->show();
        if (!processEventsUntil([&] { return window->isVisible(); }))
            return false;
        QCoreApplication::processEvents();
        room->activate();
        wid = QString::number(window->winId());
        return true;
    }

    // Gives the window the keyboard, as a user's click on it would.
    void focus()
    {
        // Only a window manager activates windows; without one the focus alone does it.
        xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), wid });
        xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), wid });
        processEventsUntil([&] { return window->isActiveWindow(); }, std::chrono::seconds(3));
    }

    // Shown and focused: where a test of the room begins.
    [[nodiscard]] bool present()
    {
        if (!show())
            return false;
        focus();
        return true;
    }

    // Scrolls every scroll area `widget` is in so that it shows, as a user would before clicking.
    void bringIntoView(QWidget *widget)
    {
        for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                scroll->ensureWidgetVisible(widget);
                processPendingEvents();
            }
        }
    }

    // Moves the pointer onto `widget` at `at` (its centre when none) and clicks, as a user would:
    // scrolled into view first, and the click's effects handled after.
    void click(QWidget *widget, std::optional<QPoint> at = std::nullopt)
    {
        bringIntoView(widget);
        const QPoint point = widget->mapTo(window.get(), at.value_or(widget->rect().center()));
        EXPECT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), wid,
                              QString::number(point.x()), QString::number(point.y()),
                              QStringLiteral("click"), QStringLiteral("1") }))
            << "xdotool could not click";
        processPendingEvents();
    }

    // Presses `keys` (xdotool's names, "ctrl+bracketleft") into the window.
    void key(const QString &keys)
    {
        EXPECT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("--window"), wid, keys }))
            << "xdotool could not press " << keys.toStdString();
    }

    void shoot(const QString &name)
    {
        processPendingEvents();
        window->grab().save(shots() + QStringLiteral("/") + m_shotPrefix + name
                            + QStringLiteral(".png"));
    }

    std::unique_ptr<QWidget> window;
    SettingsRoomView *room = nullptr;
    // The window's X id, as xdotool takes it; known once shown.
    QString wid;

private:
    // The window's own models, as a main window has them.
    MemoryPreferenceStore m_windowPreferences;
    ScriptedWindowModels m_windowModels { m_windowPreferences };
    QString m_shotPrefix;
};

} // namespace Quillora::Tests
