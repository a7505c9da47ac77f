/*
 * Runs the keys settings page through seven cases for each language and look the gallery helper
 * passes in. A case first prepares what the page is built on: permissions in a fake probe, stored
 * shortcuts, the environment and whether the key tap started. It then drives the recorder rows
 * with key events of its own on a manual clock and takes a shot. Layout rules common to all cases
 * are checked before those of the single case, and every row is stopped at the end.
 */
#include "GalleryFixture.h"
#include "ViewChecks.h"

#include "Base/Clock.h"
#include "Hotkeys/KeyPath.h"
#include "Hotkeys/ShortcutsModel.h"
#include "app/KeyRecorder/ShortcutRecorderView.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/KitStyle.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Settings/Pages/KeysSettingsPage.h"
#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

constexpr KeyCode f13 = 105, rightOption = 61;

// The keys page in the states a user meets: all well, permissions and messages in the way, a row
// listening, a judgement to swap, the confirm ring filling, no key source, a pinned key.
enum class KeysState { idle, notices, listening, swap, confirming, noTap, pinned };

struct KeysCase {
    const char *name;
    KeysState state;
};

// The name goes into the trace and the shot's file name, so names must differ to keep the shots
// apart.
constexpr KeysCase keysCases[] = {
    { "idle", KeysState::idle },
    { "notices", KeysState::notices },
    { "listening", KeysState::listening },
    { "swap", KeysState::swap },
    { "confirming", KeysState::confirming },
    { "no-tap", KeysState::noTap },
    { "pinned", KeysState::pinned },
};

} // namespace

TEST_F(GalleryTest, SettingsKeysPage)
{
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const KeysCase &keysCase : keysCases) {
            SCOPED_TRACE(std::string(keysCase.name) + " " + lookName(paper) + " "
                         + InterfaceLocales::rawValue(locale).toStdString());
            QTemporaryDir folder;
            auto clock = std::make_shared<ManualClock>();
            std::shared_ptr<FakeReadinessProbe> probe = FakeReadinessProbe::allGranted();
            QHash<QString, QString> env;
            // The variable has to be in place here, because the Environment made from env goes to
            // KeyPath's constructor just below.
            if (keysCase.state == KeysState::pinned)
                env.insert(u"QUILLORA_PTT_KEY"_s, u"f13"_s);
            KeyPath path(clock, Environment(env));
            StoredShortcuts stored;
            stored.bindings.bindings = BindingSet::defaults();
            for (KeyCode code : { 59, 55, 61, 53, 105 })
                stored.seenKeys.record(code);
            if (keysCase.state == KeysState::notices) {
                probe->set(Requirement::accessibility, RequirementStatus::denied());
                probe->set(Requirement::inputMonitoring, RequirementStatus::denied());
                stored.bindings.announcements
                    = { u"Voice edit was set to a key this keyboard lacks, so it went back "
                        u"to Ctrl + Super."_s };
                // Drops the five codes recorded above, so this case starts with a keyboard on
                // which only code 0 has been seen.
                stored.seenKeys = {};
                stored.seenKeys.record(0);
            }
            path.load(stored);
            if (keysCase.state == KeysState::noTap)
                path.tapFailed(u"no display"_s, false);
            else
                path.tapStarted(u"gallery"_s, true);
            ReadinessStore store(probe, OnboardingProgressFile(folder.path()), true, clock);
            // The refresh is run to its end before the page is built, so the page starts from the
            // probe's answers, the two denials of the notices case among them.
            Tests::runTask(store.refreshAll());
            ShortcutsModel model;
            model.attach(&path);

            auto *page = new KeysSettingsPage(model, store);
            // Declared before the stage so that it outlives it: a widget does not own the QStyle
            // set on it and must not be left with a deleted one.
            KitStyle kitStyle;
            Stage stage(page, 48);
            showStyled(stage, kitStyle);

            const QList<ShortcutRecorderView *> rows = page->recorders();
            ASSERT_EQ(rows.size(), 4);
            // The clock moves 0.1 s before each event is handled, so a press followed by its
            // release makes a tap 0.1 s long.
            const auto key = [&](KeyCode code, bool down) {
                clock->advance(0.1);
                path.handle(code, down ? RawKeyEvent::Phase::down : RawKeyEvent::Phase::up, false);
            };
            switch (keysCase.state) {
            case KeysState::listening:
                rows[0]->toggle();
                break;
            case KeysState::swap:
                rows[1]->toggle();
                key(rightOption, true);
                key(rightOption, false);
                break;
            // A tap of the key, then the same key pressed again and left down. The clock then
            // stands 0.3 s past that second press when tick() is called by hand, and the check
            // below expects the ring half full.
            case KeysState::confirming:
                rows[0]->toggle();
                key(f13, true);
                key(f13, false);
                key(f13, true);
                clock->advance(0.3);
                rows[0]->tick();
                break;
            case KeysState::noTap:
                rows[0]->toggle();
                break;
            default:
                break;
            }

            // Taken while a toggled row is still in its state, since stop() comes only at the end
            // of the case. 696 is the page's limit of 600 plus twice the 48 given to Stage.
            const QImage image = render(&stage, 696);
            keepShot(stage, image,
                     shotName(u"settings-keys-"_s + QLatin1String(keysCase.name), locale, paper));

            // The page: at most 600 wide; four rows, each well 44 high and at most 320 wide.
            EXPECT_LE(page->width(), 600);
            for (ShortcutRecorderView *row : rows) {
                EXPECT_EQ(row->well()->height(), 44);
                EXPECT_LE(row->well()->width(), 320);
                EXPECT_LE(row->suggestionButtons().size(), 3);
                // Rows sit 16 points inside the card.
                EXPECT_EQ(row->mapTo(page->keysCard(), QPoint()).x(),
                          page->keysCard()->shadowRoom().left() + 16);
            }
            const bool hasNotices = keysCase.state == KeysState::notices;
            EXPECT_EQ(page->noticeCard()->isVisible(), hasNotices);
            if (hasNotices) {
                // Exactly one fault, the first missing requirement, then the messages.
                ASSERT_GE(page->notices().size(), 3u);
                EXPECT_EQ(page->notices()[0].kind, KeyNotice::Kind::fault);
                EXPECT_EQ(page->notices()[0].requirement, Requirement::accessibility);
                EXPECT_NE(page->notices()[1].kind, KeyNotice::Kind::fault);
                EXPECT_TRUE(page->noticeButton(u"fault-Accessibility"_s));
                // The notice card comes first, 32 points above the keys card.
                const int gap = page->keysCard()->geometry().top()
                    + page->keysCard()->shadowRoom().top()
                    - (page->noticeCard()->geometry().bottom() + 1
                       - page->noticeCard()->shadowRoom().bottom());
                // The gap is measured between the cards as seen, not between their widgets: shadow
                // room is added to the lower card's top and taken off the upper card's bottom, and
                // the + 1 makes up for QRect::bottom() naming the last row inside. With 10 of
                // shadow room on both facing sides, widgets 12 apart would give 32.
                EXPECT_EQ(gap, 32);
            }
            switch (keysCase.state) {
            case KeysState::idle:
                EXPECT_EQ(rows[0]->wellKeys(), QStringList { u"AltGr"_s });
                EXPECT_EQ(rows[0]->proofLabel()->text(), u"Live. Not used yet"_s);
                EXPECT_FALSE(rows[0]->suggestionButtons().isEmpty());
                break;
            case KeysState::listening:
                EXPECT_EQ(rows[0]->wellText(), u"Press the keys"_s);
                EXPECT_TRUE(rows[0]->dot()->isVisible());
                EXPECT_EQ(rows[0]->dot()->size(), QSize(6, 6));
                EXPECT_TRUE(rows[0]->well()->ground()->isFocused());
                // isHidden() asks about the label itself, whereas a false isVisible() could also
                // come from a parent that is not shown.
                EXPECT_TRUE(rows[0]->proofLabel()->isHidden());
                break;
            case KeysState::swap:
                EXPECT_EQ(rows[1]->repairButton()->text(), u"Swap them"_s);
                EXPECT_TRUE(rows[1]->repairButton()->isVisible());
                break;
            case KeysState::confirming:
                EXPECT_TRUE(rows[0]->ring()->isVisible());
                EXPECT_EQ(rows[0]->ring()->size(), QSize(16, 16));
                EXPECT_NEAR(rows[0]->ring()->progress(), 0.5, 0.01);
                break;
            case KeysState::noTap:
                EXPECT_EQ(rows[0]->wellText(), u"Quillora can't feel keys yet."_s);
                EXPECT_EQ(rows[0]->repairButton()->text(), u"Fix this"_s);
                break;
            case KeysState::pinned:
                EXPECT_FALSE(rows[0]->well()->isEnabled());
                EXPECT_EQ(rows[0]->pinnedLabel()->text(),
                          u"Pinned by QUILLORA_PTT_KEY for this run."_s);
                EXPECT_TRUE(rows[0]->proofLabel()->isHidden());
                EXPECT_TRUE(rows[0]->suggestionButtons().isEmpty());
                break;
            default:
                break;
            }
            // listening, swap, confirming and noTap each leave a row toggled on, so all rows are
            // stopped here, while the page, the model and the key path still exist.
            for (ShortcutRecorderView *row : rows)
                row->stop();
        }
    });
}
