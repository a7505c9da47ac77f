#pragma once

// The application as main() wires it, over a platform the test chooses: the composition root on a
// temporary folder, the main window's controller with the onboarding faces, and onboarding's
// hooks taken from both. The window is on the test's display.

#include "AppContext.h"
#include "Storage/PreferenceFile.h"
#include "OnboardingWiring.h"
#include "Onboarding/ReadinessStore.h"
#include "Registry/OnboardingFaces.h"
#include "Registry/RoomRegistry.h"
#include "Shell/AppModels.h"
#include "Shell/AppShell.h"
#include "Shell/MainWindow.h"

#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace Quillora::Tests {

class WiredWindow {
public:
    // `adjust` changes the options before the context is made.
    explicit WiredWindow(Platform platform,
                         const std::function<void(AppContext::Options &)> &adjust = {})
    {
        AppContext::Options options;
        options.dataFolder = folder.path();
        options.platform = std::move(platform);
        options.serviceURL = QUrl(QStringLiteral("http://127.0.0.1:9"));
        options.polishWithService = false;
        options.hasAccount = [] { return true; };
        if (adjust)
            adjust(options);
        context = std::make_unique<AppContext>(std::move(options));
        models = context->models();
        AppShell::Dependencies window;
        window.readiness = &context->readiness();
        window.preferences = &context->preferences();
        window.hasAccount = [] { return true; };
        window.makeRoom = [this](Room room, WindowModels &windowModels, QWidget *parent) {
            return RoomRegistry::makeRoom(room, models, windowModels, parent);
        };
        window.makeOnboarding = [this](QWidget *parent) {
            return OnboardingFaces::makeOnboarding(onboarding->environment(), parent);
        };
        window.makeGuideCard = [this](QWidget *parent) {
            return OnboardingFaces::makeGuideCard(context->readiness(), models.settingsWords,
                                                  parent);
        };
        window.themes = &context->themes();
        window.wordsRoute = models.wordsRoute;
        window.shortcuts = models.shortcuts;
        shell = std::make_unique<AppShell>(std::move(window));
        onboarding = std::make_unique<OnboardingWiring>(*context, *shell);
    }

    ~WiredWindow()
    {
        onboarding.reset();
        shell.reset();
        context.reset();
        processPendingEvents();
    }

    // Presents the window at `step` and answers the screen of that step, once it is on screen.
    template<typename Screen> Screen *presentAt(OnboardingStep step)
    {
        context->readiness().setStep(step);
        shell->present();
        Screen *screen = nullptr;
        processEventsUntil([&] {
            MainWindow *window = shell->window();
            screen = window ? window->findChild<Screen *>() : nullptr;
            return screen && screen->isVisible();
        });
        return screen;
    }

    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;
    AppModels models;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<OnboardingWiring> onboarding;
};

} // namespace Quillora::Tests
