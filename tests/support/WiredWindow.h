#pragma once

// The application as main() wires it, over a platform the test chooses: the composition root on a
// temporary folder with a stored session (so the window opens past the sign-in step), the main
// window's root with its menu, commands, onboarding and notebook end. The window is on the test's
// display.

#include "app/AppContext.h"
#include "app/Wiring/Onboarding.h"
#include "Onboarding/ReadinessStore.h"
#include "Service/FileTokenStore.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/MainWindow.h"
#include "app/Wiring/WindowRoot.h"

#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace Quillora::Tests {

class WiredWindow {
public:
    // `adjust` changes the options before the context is made.
    explicit WiredWindow(Platform platform,
                         const std::function<void(AppContext::Options &)> &adjust = {})
    {
        // As main makes it: the application lives on in its tray icon when its last window
        // closes. Left on, Qt posts a quit when a test closes the window; arriving after the
        // application's exec() has returned, it leaves every later event loop (a dialog's
        // exec(), the next test's) ending as soon as it starts.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        FileTokenStore(folder.path())
            .save(QuilloraTokens { QStringLiteral("a1"), QStringLiteral("r1"),
                                   QDateTime::currentDateTimeUtc().addSecs(3600) });
        AppContext::Options options;
        options.dataFolder = folder.path();
        options.platform = std::move(platform);
        options.serviceURL = QUrl(QStringLiteral("http://127.0.0.1:9"));
        options.polishWithService = false;
        options.hasAccount = [] { return true; };
        if (adjust)
            adjust(options);
        context = std::make_unique<AppContext>(std::move(options));
        root = context->makeWindowRoot(nullptr);
        models = &root->models();
        shell = &root->shell();
        onboarding = &root->onboarding();
    }

    ~WiredWindow()
    {
        root.reset();
        context.reset();
        processPendingEvents();
    }

    // Onboarding done, as on a returning user's profile; the window presented in `room`.
    void presentPastOnboarding(Room room)
    {
        ReadinessStore &readiness = context->parts().readiness;
        readiness.progress().hasCompletedOnboarding = true;
        readiness.save();
        readiness.setStep(OnboardingStep::allSet);
        shell->present();
        shell->presentRoom(room);
    }

    // Presents the window at `step` and answers the screen of that step, once it is on screen.
    template<typename Screen> Screen *presentAt(OnboardingStep step)
    {
        context->parts().readiness.setStep(step);
        shell->present();
        return shownView<Screen>();
    }

    // Shows `room` among the rooms and answers its view, once it is on screen.
    template<typename View> View *showRoom(Room room)
    {
        shell->presentRoom(room);
        return shownView<View>();
    }

    // The window's view of this type, once it is on screen; none when it never comes.
    template<typename View> View *shownView()
    {
        View *view = nullptr;
        processEventsUntil([&] {
            MainWindow *window = shell->window();
            view = window ? window->findChild<View *>() : nullptr;
            return view && view->isVisible();
        });
        return view;
    }

    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<Wiring::WindowRoot> root;
    // The root's models, as its rooms and pages are given them.
    const AppModels *models = nullptr;
    AppShell *shell = nullptr;
    OnboardingWiring *onboarding = nullptr;
};

} // namespace Quillora::Tests
