#pragma once

#include "Interface/PreferenceStore.h"
#include "Interface/ThemeStore.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/RoomView.h"
#include "fake/FakeWindowHints.h"
#include "support/PlainWindowFaces.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace Quillora::WindowTests {

// A room the test can hold back from closing, with a title of its own.
class ProbeRoom final : public RoomView {
public:
    using RoomView::RoomView;
    QString titleForWindow() const override { return title; }
    bool allowsClose() const override { return closable; }
    void windowWillClose() override { ++closings; }
    int closings = 0;
    QString title = QStringLiteral("Shopping list");
    bool closable = true;
};

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    void writeProgress(bool completed)
    {
        OnboardingProgressFile file(folder.path());
        OnboardingProgress progress;
        progress.hasCompletedOnboarding = completed;
        file.save(progress);
    }

    AppShell &make(bool completed = true, bool sane = true)
    {
        writeProgress(completed);
        readiness = std::make_unique<ReadinessStore>(std::make_shared<FakeReadinessProbe>(),
                                                     OnboardingProgressFile(folder.path()), sane,
                                                     std::make_shared<ManualClock>());
        AppShell::Parts deps;
        deps.readiness = readiness.get();
        deps.preferences = &preferences;
        deps.hasAccount = [this] { return account; };
        deps.makeRoom = [this](Room room, WindowModels &, QWidget *parent) -> RoomView * {
            auto *view = new ProbeRoom(room, parent);
            rooms[room] = view;
            return view;
        };
        deps.hints = realHints ? realHints : &hints;
        deps.themes = themes;
        deps.beep = [this] { ++beeps; };
        deps.wordsRoute = wordsRoute;
        deps.shortcuts = shortcuts;
        shell = std::make_unique<AppShell>(std::move(deps), faces);
        return *shell;
    }

    QTemporaryDir folder;
    MemoryPreferenceStore preferences;
    FakeWindowHints hints;
    // The hints and appearance choice a test gives the window instead of the fake's.
    WindowHints *realHints = nullptr;
    ThemeStore *themes = nullptr;
    // The words route the window follows; none in most tests.
    WordsRoute *wordsRoute = nullptr;
    // The shortcuts model the window republishes; none in most tests.
    ShortcutsModel *shortcuts = nullptr;
    bool account = true;
    int beeps = 0;
    std::map<Room, ProbeRoom *> rooms;
    std::unique_ptr<ReadinessStore> readiness;
    Tests::PlainWindowFaces faces;
    std::unique_ptr<AppShell> shell;
};

} // namespace Quillora::WindowTests
