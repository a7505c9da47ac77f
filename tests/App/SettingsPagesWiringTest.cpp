/*
 * Runs a whole AppContext on a fake platform and checks that choices made on the sound page reach
 * the next dictation. A click or a picker signal goes in through the page, key events injected
 * into the platform start and end a dictation, and the fake audio input and sound player record
 * what was asked of them. Time stands still unless a test advances the manual clock. The pill
 * tests use the same fixture with the pill switched on before the context is built.
 */
#include "app/AppContext.h"
#include "support/ScriptedWindowModels.h"
#include "app/Shell/DesktopActions.h"
#include "fake/FakePlatform.h"

#include "Audio/CueSound.h"
#include "Base/AsyncStream.h"
#include "Hotkeys/KeyPath.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/SoundSettingsView.h"
#include "app/Settings/SettingsSegment.h"
#include "app/Shell/WindowModels.h"
#include "Storage/PreferenceFile.h"
#include "support/RunTask.h"
#include "support/ScriptedTranscriber.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// The wired application with the fake platform: the sound page made from the root's models, and
// a dictation driven by the platform's keys.
class SoundWiring : public testing::Test {
protected:
    // The options are moved into the context at the end, so whatever a test wants different must
    // be set before this runs; showsPill is such a value.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        AppContext::Options options;
        options.showsPill = showsPill;
        options.clock = clock;
        options.dataFolder = folder.path();
        options.platform = fake.platform();
        options.serviceURL = QUrl(u"http://127.0.0.1:9"_s);
        options.transcriberFactory = transcribers.factory();
        options.polishWithService = false;
        // Desk carries the flag that makes it the default input, which the page later names as the
        // system's pick.
        fake.audioInput->setDevices(
            { { u"mic.desk"_s, u"Desk"_s, 1, true }, { u"mic.usb"_s, u"USB"_s, 1, false } });
        context = std::make_unique<AppContext>(std::move(options));
    }

    // Time moves in ten equal steps with events processed after each, so advance(1.0) is ten steps
    // of 0.1 seconds. Work that one step queues can thus run, and set timers of its own, before
    // the next; a single jump would leave no room for that.
    void advance(double seconds)
    {
        for (int step = 0; step < 10; ++step) {
            clock->advance(seconds / 10);
            Tests::processPendingEvents();
        }
    }

    // Holds the push-to-talk key for one second and then allows one more for the dictation to
    // finish. Both events carry the clock's own time, so the press has a real length.
    void dictate()
    {
        // The key is looked up rather than fixed, so this follows the current binding. The binding
        // needs at least one key code, as the first is dereferenced.
        const KeyCode key = *context->parts()
                                 .keyPath.bindings()[ShortcutAction::pushToTalk]
                                 .allKeycodes()
                                 .begin();
        fake.keyEvents->inject({ key, RawKeyEvent::Phase::down, clock->uptime(), false });
        advance(1.0);
        fake.keyEvents->inject({ key, RawKeyEvent::Phase::up, clock->uptime(), false });
        advance(1.0);
    }

    bool showsPill = false;
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000.0);
    FakePlatform fake;
    Tests::ScriptedTranscribers transcribers;
    // Declared last so that it is destroyed first, while the platform, clock, transcribers and
    // folder it was given still exist.
    std::unique_ptr<AppContext> context;
};

} // namespace

TEST_F(SoundWiring, ThePreviewPlaysBothChimesAQuarterSecondApartAtTheDictationsVolume)
{
    DesktopActions &desktop = context->parts().desktop;
    struct Case {
        CueLoudness loudness;
        float volume;
    };
    for (const Case c : { Case { CueLoudness::faint, 0.15F }, Case { CueLoudness::soft, 0.275F },
                          Case { CueLoudness::normal, 0.5F } }) {
        // The recorded plays pile up over the three cases, so each case counts from where the last
        // one ended.
        const size_t before = fake.sounds->plays().size();
        desktop.previewCue(c.loudness);
        ASSERT_EQ(fake.sounds->plays().size(), before + 1);
        EXPECT_EQ(fake.sounds->plays().back().wav, CueSound::rising());
        EXPECT_FLOAT_EQ(fake.sounds->plays().back().volume, c.volume);
        // The two steps sit on either side of the quarter second: nothing more at 0.249, the
        // second chime by 0.251. The clock is advanced directly because the fixture's advance
        // would split the time and process events.
        clock->advance(0.249);
        EXPECT_EQ(fake.sounds->plays().size(), before + 1);
        clock->advance(0.002);
        ASSERT_EQ(fake.sounds->plays().size(), before + 2);
        EXPECT_EQ(fake.sounds->plays().back().wav, CueSound::falling());
        EXPECT_FLOAT_EQ(fake.sounds->plays().back().volume, c.volume);
    }
}

TEST_F(SoundWiring, WhatThePageChoosesTheNextDictationUses)
{
    const AppModels models = context->models();
    const std::optional<SettingsPageEntry> entry = SettingsPages::entry(SettingsPage::sound);
    ASSERT_TRUE(entry);
    Tests::ScriptedWindowModels window(context->parts().preferences);
    std::unique_ptr<SettingsPageView> view(entry->make(models, window, nullptr));
    auto *page = qobject_cast<SoundSettingsView *>(view.get());
    ASSERT_NE(page, nullptr);

    // The list is the platform's devices; choose the USB one and the faint cue.
    ASSERT_EQ(page->picker()->count(), 4);
    EXPECT_EQ(page->picker()->itemText(0), u"Whatever the system picks (Desk)"_s);
    // Changing a combo box's index from code does not emit activated, which Qt keeps for a user's
    // choice, so the signal is sent by hand.
    Q_EMIT page->picker()->activated(3);
    page->loudness()->segments()[0]->click();
    dictate();
    EXPECT_EQ(fake.audioInput->startedWith(), u"mic.usb"_s);
    ASSERT_FALSE(fake.sounds->plays().empty());
    EXPECT_FLOAT_EQ(fake.sounds->plays().back().volume, 0.15F);

    // Unplugged: the page keeps the choice, and the dictation asks for it again (the input falls
    // back to the default by itself), so it records from it as soon as it is back.
    fake.audioInput->setDevices({ { u"mic.desk"_s, u"Desk"_s, 1, true } });
    page->refresh();
    // With the device gone from the list its label is built from the stored id, "mic.usb", and no
    // longer reads "USB".
    EXPECT_EQ(page->picker()->currentText(), u"mic.usb (not connected)"_s);
    dictate();
    EXPECT_EQ(fake.audioInput->startedWith(), u"mic.usb"_s);
    EXPECT_EQ(context->parts().notesPreferences.settings().microphoneUID, u"mic.usb"_s);

    // Cues off: the next dictation plays none.
    page->cueSwitch()->click();
    // Earlier dictations have already played cues, so silence shows as an unchanged count, not as
    // an empty list.
    const size_t before = fake.sounds->plays().size();
    dictate();
    EXPECT_EQ(fake.sounds->plays().size(), before);

    // Hiding the pill is saved at once.
    page->pillSwitch()->click();
    // This fixture runs with showsPill off, so it is the saved choice that is checked here, not a
    // panel on the screen.
    EXPECT_FALSE(context->parts().readiness.progress().showsDock);
    EXPECT_EQ(SettingsPages::value(SettingsPage::sound, models)->text, u"No cue, no pill"_s);
}

class PillWiring : public SoundWiring {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which copies the flag into the options and builds the
        // context at once.
        showsPill = true;
        SoundWiring::SetUp();
    }
};

TEST_F(PillWiring, HidingThePillOnTheSoundPageTakesItOffTheScreenAtOnce)
{
    ASSERT_NE(context->parts().pill, nullptr);
    EXPECT_TRUE(context->parts().pill->isAllowedOnScreen());
    Tests::ScriptedWindowModels window(context->parts().preferences);
    std::unique_ptr<SettingsPageView> view(
        SettingsPages::entry(SettingsPage::sound)->make(context->models(), window, nullptr));
    auto *page = qobject_cast<SoundSettingsView *>(view.get());
    ASSERT_NE(page, nullptr);
    // No events are processed between a click and its check, so the pill has to follow within the
    // click itself, both when hidden and when brought back.
    page->pillSwitch()->click();
    EXPECT_FALSE(context->parts().pill->isAllowedOnScreen());
    page->pillSwitch()->click();
    EXPECT_TRUE(context->parts().pill->isAllowedOnScreen());
}
