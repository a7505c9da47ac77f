#pragma once

#include "DockScreens.h"

#include "Base/Clock.h"
#include "app/Pill/PillDragController.h"
#include "fake/FakeCompositing.h"
#include "fake/FakeWindowGround.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace Quillora::PillTesting {

// A window that only remembers where it was put.
class FakeDockWindow final : public DockWindow {
public:
    QRectF frame { 0, 0, 232, 56 };
    int moves = 0;
    QRectF dockFrame() const override { return frame; }
    void setDockFrame(const QRectF &f) override
    {
        frame = f;
        ++moves;
    }
};

// A desktop that reads its screens and display options from where the test keeps them.
class FakeDockDesktop final : public DockDesktop {
public:
    FakeDockDesktop(const QList<DockScreen> &screens, const DisplayOptions &options)
        : m_screens(screens)
        , m_options(options)
    {
    }
    QList<DockScreen> screens() const override { return m_screens; }
    DisplayOptions options() const override { return m_options; }

private:
    const QList<DockScreen> &m_screens;
    const DisplayOptions &m_options;
};

// A manual clock, a data folder and a desktop whose screens, options and compositor the test
// sets.
class DockTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QTemporaryDir folder;
    QList<DockScreen> screens { laptop };
    DisplayOptions options;
    FakeCompositing compositing;
    std::shared_ptr<FakeDockDesktop> desktop = std::make_shared<FakeDockDesktop>(screens, options);
    std::shared_ptr<FakeWindowGround> ground = std::make_shared<FakeWindowGround>();
};

// A pointer event at `local` in `widget`, with the global position Qt would give it.
inline void sendMouse(QWidget *widget, QEvent::Type type, QPointF local,
                      Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons buttons = Qt::LeftButton)
{
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent event(type, local, local, global, button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace Quillora::PillTesting
