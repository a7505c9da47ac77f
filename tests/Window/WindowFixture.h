#pragma once

#include "Base/Clock.h"
#include "Hotkeys/ShortcutsModel.h"
#include "Interface/PreferenceStore.h"
#include "Interface/ThemeStore.h"
#include "Onboarding/ReadinessStore.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/RoomView.h"
#include "fake/FakeWindowHints.h"
#include "support/PlainWindowFaces.h"
#include "support/ScriptedDialogs.h"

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
    std::optional<CloseTrouble> closeTrouble() override { return trouble; }
    int closings = 0;
    // What the room answers when a close it refuses asks why; none refuses with a beep.
    std::optional<CloseTrouble> trouble;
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
        AppShell::Parts deps
            = parts([this](Room room, WindowModels &, QWidget *parent) -> RoomView * {
                  auto *view = new ProbeRoom(room, parent);
                  rooms[room] = view;
                  return view;
              });
        shell = std::make_unique<AppShell>(std::move(deps), faces);
        return *shell;
    }

    // What the window is given: the fixture's readiness, preferences, hints and owners (a test's
    // own where it set one), its account flag and beep counter, and rooms from `makeRoom`.
    AppShell::Parts parts(AppShell::RoomMaker makeRoom)
    {
        dialogs.onBeep = [this] { ++beeps; };
        return AppShell::Parts {
            .readiness = *readiness,
            .preferences = preferences,
            .themes = themes ? *themes : ownThemes,
            .wordsRoute = wordsRoute ? *wordsRoute : ownRoute,
            .shortcuts = shortcuts ? *shortcuts : ownShortcuts,
            .tokens = tokens,
            .makeRoom = std::move(makeRoom),
            .hints = realHints ? realHints : &hints,
            .dialogs = dialogs,
        };
    }

    QTemporaryDir folder;
    MemoryPreferenceStore preferences;
    FakeWindowHints hints;
    // The hints and appearance choice a test gives the window instead of the fake's.
    WindowHints *realHints = nullptr;
    ThemeStore *themes = nullptr;
    // The words route the window follows; the fixture's own in most tests.
    WordsRoute *wordsRoute = nullptr;
    // The shortcuts model the window republishes; the fixture's own in most tests.
    ShortcutsModel *shortcuts = nullptr;
    // What the window follows when a test gives it nothing of its own: the system's appearance,
    // a route no one asks and the keys as a first run has them.
    ThemeStore ownThemes { preferences };
    WordsModel ownWords { folder.path(), std::make_shared<ManualClock>() };
    WordsRoute ownRoute { ownWords };
    ShortcutsModel ownShortcuts;
    bool account = true;
    int beeps = 0;
    Tests::FlagTokenStore tokens { account };
    // The beep counted; the close question is the desktop's own.
    Tests::ScriptedDialogs dialogs;
    std::map<Room, ProbeRoom *> rooms;
    std::unique_ptr<ReadinessStore> readiness;
    Tests::PlainWindowFaces faces;
    std::unique_ptr<AppShell> shell;
};

} // namespace Quillora::WindowTests
