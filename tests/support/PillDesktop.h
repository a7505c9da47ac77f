#pragma once

// The pill on a plain desktop: openbox on the test's display, with the xcompmgr compositor when
// asked for, and the pill's controller made as the application makes it, with a clock that moves
// by hand and a pointer that stays in a corner away from the pill. Everything it started goes
// when it does.

#include "app/Pill/HUDPanelController.h"
#include "Base/Clock.h"
#include "Compositing.h"
#include "Pill/Notices.h"
#include "support/FramedProbe.h"
#include "support/KeptPillLanguages.h"
#include "support/RunTask.h"
#include "support/WindowManagerProbes.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace Quillora::Tests {

class PillDesktop {
public:
    struct Options {
        // xcompmgr takes the screen before the pill is made.
        bool compositor = false;
        // Openbox frames a new window before the pill is made: one shown while it is still
        // taking the screen may stay unexposed.
        bool framesNewWindows = false;
        // The displays and display options the pill docks by, in place of Qt's screens and the
        // desktop's settings.
        std::shared_ptr<DockDesktop> desktop {};
        // Where the pill reads the pointer, in place of the one that stays in a corner.
        PillPointer *pointer = nullptr;
    };

    PillDesktop() = default;
    ~PillDesktop()
    {
        hud.reset();
        for (QProcess *process : { &m_compositor, &m_openbox }) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                process->waitForFinished();
            }
        }
    }
    PillDesktop(const PillDesktop &) = delete;
    PillDesktop &operator=(const PillDesktop &) = delete;

    // Starts the desktop and makes the pill's controller; a failure says what did not start.
    ::testing::AssertionResult start(Options options)
    {
        using ::testing::AssertionFailure;
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return AssertionFailure() << "openbox is needed";
        m_openbox.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
        if (!m_openbox.waitForStarted())
            return AssertionFailure() << "openbox did not start";
        // Openbox has taken the screen once it stands for the desktop's hints again.
        if (!waitOutsideTheLoop([] { return windowManagerRuns(); }))
            return AssertionFailure() << "openbox never took the screen";
        if (options.framesNewWindows && !windowManagerFramesNewWindows())
            return AssertionFailure() << "openbox never framed a window";
        compositing = createCompositing();
        if (options.compositor) {
            if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
                return AssertionFailure() << "xcompmgr is needed";
            m_compositor.start(QStringLiteral("xcompmgr"), {});
            if (!m_compositor.waitForStarted())
                return AssertionFailure() << "xcompmgr did not start";
            if (!processEventsUntil([&] { return compositing->isActive(); }))
                return AssertionFailure() << "xcompmgr never took the screen";
        }
        HUDPanelController::Parts parts = HUDPanelController::Parts::system(
            clock, folder.path(), budgets, options.pointer ? *options.pointer : pointer,
            *compositing, menu, languages);
        if (options.desktop)
            parts.desktop = SharedNotNull<DockDesktop>(options.desktop);
        hud = std::make_unique<HUDPanelController>(std::move(parts));
        return ::testing::AssertionSuccess();
    }

    class StillPointer final : public PillPointer {
    public:
        std::optional<QPointF> position() override { return QPointF(0, 0); }
        bool isOverOurWindows(QPointF) override { return false; }
    };

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QTemporaryDir folder;
    NoticeBudgetStore budgets { folder.path() };
    StillPointer pointer;
    std::shared_ptr<Compositing> compositing;
    QMenu menu;
    KeptPillLanguages languages;
    std::unique_ptr<HUDPanelController> hud;

private:
    QProcess m_openbox;
    QProcess m_compositor;
};

} // namespace Quillora::Tests
