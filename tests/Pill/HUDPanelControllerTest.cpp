#include "PillFixture.h"

#include "app/Kit/Appearance.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/NoticeSlab.h"
#include "app/Pill/PillHostingView.h"
#include "app/Pill/PillPanel.h"
#include "app/Pill/PillView.h"
#include "app/Pill/PillViewModel.h"
#include "fake/FakePointerMotion.h"
#include "support/KeptPillLanguages.h"
#include "support/RunTask.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QMenu>

#include <climits>
#include <functional>
#include <utility>
#include <vector>

using namespace Quillora;
using namespace Quillora::PillTesting;
using Quillora::Tests::KeptPillLanguages;

namespace {

// The pointer is where the test puts it.
class HUDTest : public DockTest, public PillPointer {
protected:
    void SetUp() override
    {
        HUDPanelController::Parts d { budgets,   *this, compositing, menu,
                                      languages, clock, desktop,     ground };
        d.dataFolder = folder.path();
        hud = std::make_unique<HUDPanelController>(std::move(d));
        QObject::connect(hud.get(), &HUDPanelController::pillClicked,
                         [this](PillClickAction action) { clicks.append(action); });
        hud->place();
    }
    PillViewModel &model() { return *hud->model(); }
    PillHostingView &hosting() { return *hud->panel()->hosting(); }
    // A point well away from the pill, which docks at the bottom middle of the laptop.
    static QPointF far() { return { 100, 800 }; }
    QPointF nearPill() const { return hud->panel()->dockFrame().center() + QPointF(0, 100); }
    std::optional<QPointF> position() override
    {
        ++pointerReads;
        return pointer;
    }
    bool isOverOurWindows(QPointF) override { return overOurWindow; }

    std::optional<QPointF> pointer = QPointF(100, 800);
    // Each is a round trip to the display server in the application.
    int pointerReads = 0;
    bool overOurWindow = false;
    NoticeBudgetStore budgets { folder.path() };
    QMenu menu;
    KeptPillLanguages languages;
    std::unique_ptr<HUDPanelController> hud;
    QList<PillClickAction> clicks;
};

} // namespace

TEST_F(HUDTest, AnErrorShowsForItsTimeUnlessAnotherStateComesFirst)
{
    const DictationState error = DictationState::error(QStringLiteral("The microphone failed."));
    hud->update(error);
    EXPECT_EQ(model().state, PillState::error(QStringLiteral("The microphone failed.")));
    clock->advance(2.19);
    EXPECT_TRUE(model().state.isError());
    clock->advance(0.02);
    EXPECT_EQ(model().state, PillState::idle());

    // The same error again restarts the time.
    hud->update(error);
    clock->advance(2.0);
    hud->update(error);
    clock->advance(2.0);
    EXPECT_TRUE(model().state.isError()) << "the repeat began a new 2.2 s";
    clock->advance(0.3);
    EXPECT_EQ(model().state, PillState::idle());

    // A new dictation within the time keeps it from going back to idle.
    hud->update(error);
    clock->advance(1.0);
    hud->update(DictationState::listening());
    clock->advance(5.0);
    EXPECT_EQ(model().state, PillState::listening());
}

TEST_F(HUDTest, AnIdenticalUpdateLeavesTheModelAlone)
{
    hud->update(DictationState::listening());
    const double phase = model().phaseStart;
    int changes = 0;
    QObject::connect(&model(), &PillViewModel::changed, [&] { ++changes; });
    clock->advance(1);
    hud->update(DictationState::listening());
    EXPECT_EQ(model().phaseStart, phase);
    EXPECT_EQ(changes, 0);
    hud->setHandsFree(true);
    EXPECT_EQ(model().state, PillState::locked());
    EXPECT_GT(model().phaseStart, phase);
}

TEST_F(HUDTest, ClicksOnTheBodyFollowTheState)
{
    const struct {
        const char *name;
        DictationState dictation;
        bool handsFree, blocked;
        std::optional<PillClickAction> action;
        bool handsFreeAfter;
    } rows[] = {
        { "idle starts hands-free", DictationState::idle(), false, false,
          PillClickAction::startLocked, true },
        { "error starts hands-free", DictationState::error(QStringLiteral("x")), false, false,
          PillClickAction::startLocked, true },
        { "listening locks", DictationState::listening(), false, false,
          PillClickAction::promoteToLocked, true },
        { "hands-free stops", DictationState::listening(), true, false,
          PillClickAction::stopAndInsert, true },
        { "blocked repairs", DictationState::idle(), false, true,
          PillClickAction::openPermissionRepair, false },
        { "polishing does nothing", DictationState::finishing(), false, false, std::nullopt,
          false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        hud->setBlocked(row.blocked);
        hud->setHandsFree(row.handsFree);
        hud->update(row.dictation);
        model().isDimmed = true;
        Q_EMIT hosting().tapped();
        if (row.action) {
            ASSERT_EQ(clicks.size(), 1);
            EXPECT_EQ(clicks.front(), *row.action);
            EXPECT_FALSE(model().isDimmed);
        } else {
            EXPECT_TRUE(clicks.isEmpty());
            EXPECT_TRUE(model().isDimmed) << "a click while polishing does not even undim";
        }
        if (row.dictation.kind() != DictationState::Kind::idle) {
            EXPECT_EQ(hud->handsFree(), row.handsFreeAfter);
        }
        clicks.clear();
    }
}

// A failure that leaves dictation blocked (no microphone to start) says so in the pill's error,
// with its text, for the error's whole time; the blocked look follows. A pill blocked already
// never turns into an error.
TEST_F(HUDTest, AFailureIsReadBeforeTheBlockedLook)
{
    const QString noMicrophone = QStringLiteral("No microphone is connected.");
    hud->update(DictationState::error(noMicrophone));
    hud->setBlocked(true);
    EXPECT_EQ(model().state, PillState::error(noMicrophone));
    clock->advance(HUDPanelController::errorSeconds - 0.1);
    EXPECT_EQ(model().state, PillState::error(noMicrophone));
    clock->advance(0.2);
    EXPECT_EQ(model().state, PillState::blocked());

    hud->update(DictationState::error(noMicrophone));
    EXPECT_EQ(model().state, PillState::blocked());
    hud->setBlocked(false);
    hud->update(DictationState::idle());
    EXPECT_EQ(model().state, PillState::idle());
}

TEST_F(HUDTest, TheDrainAndTheNotebookFlashFollowAPolishedDictation)
{
    hud->setNoteTarget(true);
    hud->update(DictationState::listening());
    hud->update(DictationState::finishing());
    ASSERT_EQ(model().state, PillState::working());
    hud->update(DictationState::idle());
    ASSERT_TRUE(model().drainStart.has_value());
    clock->advance(0.25);
    EXPECT_FALSE(model().isNotebookFlashing);
    clock->advance(0.02);
    EXPECT_TRUE(model().isNotebookFlashing);
    EXPECT_TRUE(model().drainStart.has_value());
    clock->advance(0.2); // 0.47 s
    EXPECT_FALSE(model().drainStart.has_value()) << "the drain lasts 0.44 s";
    clock->advance(0.97); // 1.44 s
    EXPECT_TRUE(model().isNotebookFlashing);
    clock->advance(0.04);
    EXPECT_FALSE(model().isNotebookFlashing) << "the flash lasts 1.2 s";

    // After a raw fallback the drain lasts 1.3 s and clears the flag.
    hud->setNoteTarget(false);
    hud->update(DictationState::listening());
    hud->update(DictationState::finishing());
    hud->setRawFallback(true);
    hud->update(DictationState::idle());
    clock->advance(1.29);
    EXPECT_TRUE(model().drainStart.has_value());
    EXPECT_FALSE(model().isNotebookFlashing) << "no flash without a note target";
    clock->advance(0.02);
    EXPECT_FALSE(model().drainStart.has_value());
    EXPECT_FALSE(model().rawFallback);

    // Listening straight to idle does not drain.
    hud->update(DictationState::listening());
    hud->update(DictationState::idle());
    EXPECT_FALSE(model().drainStart.has_value());
}

TEST_F(HUDTest, TheHoverClusterRetractsAMomentAfterThePointerLeaves)
{
    languages.current.selection = SpokenLanguage(QStringLiteral("de-DE"));
    languages.current.candidates = { SpokenLanguage(QStringLiteral("de-DE")) };
    Q_EMIT hosting().hoverChanged(true);
    EXPECT_TRUE(model().isClusterRevealed);
    EXPECT_EQ(model().languageChip, QStringLiteral("DE")) << "the chip is read on reveal";
    model().isLanguageHovered = true;
    Q_EMIT hosting().hoverChanged(false);
    clock->advance(0.8);
    EXPECT_TRUE(model().isClusterRevealed);
    Q_EMIT hosting().hoverChanged(true);
    clock->advance(2);
    EXPECT_TRUE(model().isClusterRevealed) << "coming back cancels the retraction";
    Q_EMIT hosting().hoverChanged(false);
    clock->advance(0.91);
    EXPECT_FALSE(model().isClusterRevealed);
    EXPECT_FALSE(model().isLanguageHovered);
}

TEST_F(HUDTest, TheIdlePillDimsOnlyWhenThePointerStaysAway)
{
    hud->start();
    clock->advance(6.1);
    EXPECT_FALSE(model().isDimmed) << "6 s have not passed at the last check";
    clock->advance(1.0);
    EXPECT_TRUE(model().isDimmed);

    // The pointer moving near the pill undims it at once.
    pointer = nearPill();
    clock->advance(0.25);
    EXPECT_FALSE(model().isDimmed);
    pointer = far();
    clock->advance(6.5);
    EXPECT_TRUE(model().isDimmed);

    // Any state but idle undims, and a capturing pill never dims.
    hud->update(DictationState::listening());
    EXPECT_FALSE(model().isDimmed);
    clock->advance(20);
    EXPECT_FALSE(model().isDimmed);
    hud->update(DictationState::idle());

    // Over another window of the application counts as near.
    overOurWindow = true;
    clock->advance(20);
    EXPECT_FALSE(model().isDimmed);
    overOurWindow = false;

    // Hovered or dragged, it stays lit.
    model().isHovered = true;
    clock->advance(20);
    EXPECT_FALSE(model().isDimmed);
    model().isHovered = false;
    Q_EMIT hosting().dragBegan();
    clock->advance(20);
    EXPECT_FALSE(model().isDimmed);
    EXPECT_TRUE(model().isDragging);
    Q_EMIT hosting().dragEnded();
    EXPECT_FALSE(model().isDragging);
    clock->advance(7.1);
    EXPECT_TRUE(model().isDimmed);
}

// Where the desktop shows a part of the pill's window before the pill is painted there (the
// window manager widening its frame late), the display fills it with the body's veil as the body
// settles: at full strength, dimmed, and flat under increased contrast. It is set once per look,
// not for each frame the body eases through.
TEST_F(HUDTest, ThePillsWindowIsGroundedWithTheBodysVeil)
{
    const auto groundNow = [this] {
        processPendingEvents();
        return QColor::fromRgba(ground->grounds.value(hud->panel()->internalWinId()));
    };
    hud->start();
    ASSERT_NE(hud->panel()->internalWinId(), 0u);
    EXPECT_EQ(groundNow(), QColor(8, 8, 8, 194)) << "ink900 at 0.76";
    EXPECT_EQ(ground->calls, 1);

    clock->advance(7.1);
    ASSERT_TRUE(model().isDimmed);
    EXPECT_EQ(groundNow(), QColor(8, 8, 8, 120)) << "and that at 0.62";
    pointer = nearPill();
    clock->advance(0.25);
    ASSERT_FALSE(model().isDimmed);
    EXPECT_EQ(groundNow(), QColor(8, 8, 8, 194));

    const int calls = ground->calls;
    hud->update(DictationState::listening());
    ASSERT_TRUE(hud->panel()->view()->isEasing());
    ASSERT_TRUE(processEventsUntil([&] { return !hud->panel()->view()->isEasing(); }));
    EXPECT_EQ(groundNow(), QColor(8, 8, 8, 194));
    EXPECT_EQ(ground->calls, calls) << "the body's growth leaves the ground as it is";

    const bool paper = Look::isPaper();
    Look::apply(paper, DisplayOptions { .increaseContrast = true });
    EXPECT_EQ(groundNow(), QColor(14, 14, 14, 240)) << "ink800 at 0.94";
    Look::apply(paper, DisplayOptions {});
    EXPECT_EQ(groundNow(), QColor(8, 8, 8, 194));
}

TEST_F(HUDTest, APillOffScreenStopsAskingWhereThePointerIsAndResumesWhenShown)
{
    // The wiring hides the panel itself; the user's setting goes through the controller.
    const std::vector<std::pair<const char *, std::function<void()>>> hiders {
        { "hidden by the wiring", [this] { hud->panel()->hide(); } },
        { "kept off screen by the user", [this] { hud->setAllowedOnScreen(false); } },
    };
    const std::vector<std::pair<const char *, std::function<void()>>> showers {
        { "a dictation brings it front", [this] { hud->orderFront(); } },
        { "the user lets it back", [this] { hud->setAllowedOnScreen(true); } },
    };
    hud->start();
    for (std::size_t i = 0; i < hiders.size(); ++i) {
        SCOPED_TRACE(hiders[i].first);
        pointer = far();
        clock->advance(1.0);
        const int readsOnScreen = pointerReads;
        clock->advance(1.0);
        EXPECT_GT(pointerReads, readsOnScreen) << "on screen the pointer is sampled";

        hiders[i].second();
        ASSERT_FALSE(hud->panel()->isVisible());
        const int readsWhenHidden = pointerReads;
        clock->advance(30);
        EXPECT_EQ(pointerReads, readsWhenHidden) << "off screen nobody asks";
        EXPECT_FALSE(model().isDimmed) << "no dimming check ran while hidden";

        showers[i].second();
        ASSERT_TRUE(hud->panel()->isVisible());
        clock->advance(1.0);
        EXPECT_TRUE(model().isDimmed) << "the pointer stayed away: the watch is back";
        pointer = nearPill();
        clock->advance(0.25);
        EXPECT_FALSE(model().isDimmed) << "and it sees the pointer come near";
    }
    // Ordered front while already showing, it keeps one sampler; and the lit pill's dimming
    // check reuses that second's last sample instead of asking again.
    hud->orderFront();
    ASSERT_FALSE(model().isDimmed);
    const int before = pointerReads;
    clock->advance(1.0);
    EXPECT_EQ(pointerReads - before, 4) << "four samples a second, nothing more";
}

// With the desktop's pointer-motion events, the pill asks where the pointer is only after it
// moved, and once it has dimmed no timer of the pill is left to wake the application.
TEST_F(HUDTest, WithPointerEventsNothingWakesTheIdlePillAtRest)
{
    auto motion = std::make_shared<FakePointerMotion>();
    HUDPanelController::Parts d { budgets,   *this, compositing, menu,
                                  languages, clock, desktop,     ground };
    d.dataFolder = folder.path();
    d.motion = motion;
    hud = std::make_unique<HUDPanelController>(std::move(d));
    hud->place();
    hud->start();
    ASSERT_TRUE(motion->isRunning());
    ASSERT_TRUE(hud->panel()->isVisible());

    // Dims 6 s after the pointer was last near, then rests: no reads, no timers.
    clock->advance(5.9);
    EXPECT_FALSE(model().isDimmed);
    clock->advance(0.2);
    EXPECT_TRUE(model().isDimmed);
    const int readsAtRest = pointerReads;
    clock->advance(60);
    EXPECT_EQ(pointerReads, readsAtRest) << "nobody asks where a resting pointer is";
    EXPECT_EQ(clock->pendingCount(), 0) << "a timer still wakes the application at rest";

    // A movement near the pill undims it at once; moving away, it dims again and rests.
    pointer = nearPill();
    motion->move();
    EXPECT_FALSE(model().isDimmed);
    pointer = far();
    motion->move();
    clock->advance(6.1);
    EXPECT_TRUE(model().isDimmed);
    EXPECT_EQ(clock->pendingCount(), 0);

    // Each way the pill lights up without the pointer, it dims again once that is over.
    const std::vector<std::pair<const char *, std::function<void(bool)>>> lighters {
        { "a dictation",
          [this](bool on) {
              hud->update(on ? DictationState::listening() : DictationState::idle());
          } },
        { "a hover", [this](bool on) { Q_EMIT hosting().hoverChanged(on); } },
        { "a drag",
          [this](bool on) {
              if (on)
                  Q_EMIT hosting().dragBegan();
              else
                  Q_EMIT hosting().dragEnded();
          } },
    };
    for (const auto &[name, light] : lighters) {
        SCOPED_TRACE(name);
        light(true);
        model().isHovered = std::string_view(name) == "a hover";
        EXPECT_FALSE(model().isDimmed);
        clock->advance(20);
        EXPECT_FALSE(model().isDimmed);
        model().isHovered = false;
        light(false);
        clock->advance(6.1);
        EXPECT_TRUE(model().isDimmed);
        clock->advance(1.0);
        EXPECT_EQ(clock->pendingCount(), 0);
    }

    // Over another window of the application counts as near, looked at once per delay.
    overOurWindow = true;
    pointer = nearPill();
    motion->move();
    pointer = far();
    motion->move();
    clock->advance(20);
    EXPECT_FALSE(model().isDimmed);
    overOurWindow = false;
    clock->advance(6.1);
    EXPECT_TRUE(model().isDimmed);

    // Off screen, movements are not even read.
    hud->panel()->hide();
    const int readsHidden = pointerReads;
    motion->move();
    EXPECT_EQ(pointerReads, readsHidden);
}

TEST_F(HUDTest, TheLanguageMenuPicksAndSkipsWhatIsAlreadyChosen)
{
    const SpokenLanguage en(QStringLiteral("en-US"));
    const SpokenLanguage de(QStringLiteral("de-DE"));
    languages.current.candidates = { en, de };
    languages.current.pinnable = { en, de };
    languages.current.writable = { en, de };
    languages.current.autoLanguage = en;
    QList<std::optional<SpokenLanguage>> picks;
    QObject::connect(hud.get(), &HUDPanelController::languageSelected,
                     [&](const std::optional<SpokenLanguage> &pick) { picks.append(pick); });
    const auto action = [&](const QString &title) -> QAction * {
        for (QAction *a : hud->languageMenu()->actions()) {
            if (a->text() == title)
                return a;
        }
        return nullptr;
    };

    ASSERT_TRUE(action(de.displayName()));
    action(QStringLiteral("Same as spoken"))->trigger();
    action(hud->languageMenu()->actions().front()->text())->trigger(); // Auto, already chosen
    EXPECT_EQ(languages.saves, 0);
    EXPECT_TRUE(picks.isEmpty());

    action(de.displayName())->trigger();
    EXPECT_EQ(picks, QList<std::optional<SpokenLanguage>> { de });
    EXPECT_EQ(model().languageChip, QStringLiteral("DE"));
    action(de.displayName())->trigger();
    EXPECT_EQ(picks.size(), 1) << "the pinned language again changes nothing";

    // The "Write in" entry of the same name is the second one.
    QAction *writeGerman = nullptr;
    QAction *writeEnglish = nullptr;
    for (QAction *a : hud->languageMenu()->actions()) {
        if (a->text() == de.displayName())
            writeGerman = a;
        if (a->text() == en.displayName())
            writeEnglish = a;
    }
    writeGerman->trigger();
    EXPECT_EQ(model().languageChip, QStringLiteral("DE")) << "output equal in chip to spoken";
    for (QAction *a : hud->languageMenu()->actions()) {
        if (a->text() == en.displayName())
            writeEnglish = a;
    }
    writeEnglish->trigger();
    EXPECT_EQ(model().languageChip, QStringLiteral("→EN"));
    EXPECT_EQ(picks.size(), 1) << "output changes send no callback";
}

TEST_F(HUDTest, ANewCaptureStartsWithAFreshRibbonAndLevelsDecideDeafness)
{
    hud->update(DictationState::listening());
    const auto session = model().ribbon.sessionStart();
    ASSERT_TRUE(session.has_value());
    // Silence long enough makes the capture deaf; the pill says so.
    for (int i = 0; i < 400; ++i)
        hud->pushLevel(0.0, *session + i * 0.01);
    ASSERT_EQ(model().state, PillState::deaf());
    hud->update(DictationState::idle());
    clock->advance(1);
    hud->update(DictationState::listening());
    EXPECT_EQ(model().state, PillState::listening()) << "deafness never carries over";
    EXPECT_GT(*model().ribbon.sessionStart(), *session);
    hud->pushLevel(std::nan(""), *model().ribbon.sessionStart() + 0.1);
    EXPECT_EQ(model().state, PillState::listening());
}

TEST_F(HUDTest, NoticesStandBesideThePillAndRationedOnesObeyTheirBudget)
{
    const QRectF pill = hud->panel()->dockFrame();
    hud->showNotice(QStringLiteral("Sign in to use Quillora."));
    NoticeSlab &slab = *hud->noticeSlab();
    EXPECT_TRUE(slab.isShowing());
    EXPECT_EQ(slab.dockFrame().top(), pill.bottom() + 8) << "above a pill on the bottom edge";
    EXPECT_DOUBLE_EQ(slab.dockFrame().center().x(), pill.center().x());
    hud->hideNotice();
    EXPECT_FALSE(slab.isShowing());

    EXPECT_TRUE(hud->showRationedNotice(QStringLiteral("voiceCommand"), QStringLiteral("a")));
    EXPECT_TRUE(hud->showRationedNotice(QStringLiteral("voiceCommand"), QStringLiteral("b")));
    EXPECT_FALSE(hud->showRationedNotice(QStringLiteral("voiceCommand"), QStringLiteral("c")));
    EXPECT_EQ(slab.text(), QStringLiteral("b"));
    // The budget is the one store the application hands out, not a copy of the pill's own.
    EXPECT_EQ(budgets.shown(QStringLiteral("voiceCommand")), 2);
}

TEST_F(HUDTest, ThePillStaysOffScreenWhileTheUserSaysSo)
{
    hud->start();
    EXPECT_TRUE(hud->panel()->isVisible());
    hud->setAllowedOnScreen(false);
    EXPECT_FALSE(hud->panel()->isVisible());
    hud->orderFront();
    EXPECT_FALSE(hud->panel()->isVisible()) << "a dictation does not bring it back";
    hud->setAllowedOnScreen(true);
    EXPECT_TRUE(hud->panel()->isVisible());
}

TEST_F(HUDTest, ThePillDocksOnItsRememberedEdgeAndFollowsADrop)
{
    EXPECT_EQ(model().edge, PillEdge::bottom);
    const QRectF home = hud->panel()->dockFrame();
    EXPECT_DOUBLE_EQ(home.center().x(), 720);
    EXPECT_DOUBLE_EQ(home.top(), 70);

    // Dragged to the left edge and dropped: the model turns to the left edge.
    Q_EMIT hosting().dragBegan();
    Q_EMIT hosting().dragged(QPointF(10, hud->panel()->geometry().top() - 300));
    Q_EMIT hosting().dragEnded();
    clock->advance(0.3);
    EXPECT_EQ(model().edge, PillEdge::left);
    EXPECT_EQ(hud->panel()->size(), QSize(56, 232));
    EXPECT_FALSE(model().isDragging);

    // A second controller on the same data folder starts on the left edge.
    HUDPanelController::Parts d { budgets,   *this, compositing, menu,
                                  languages, clock, desktop,     ground };
    d.dataFolder = folder.path();
    HUDPanelController again(std::move(d));
    again.place();
    EXPECT_EQ(again.model()->edge, PillEdge::left);
}

// The pill sits at a screen edge: its language menu opens on the side with room and, taller than
// the screen, scrolls within it rather than running off.
TEST(LanguageMenuPlace, TheMenuStaysOnTheScreen)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    const auto menuOf = [](int entries) {
        auto menu = std::make_unique<QMenu>();
        for (int i = 0; i < entries; ++i)
            menu->addAction(QStringLiteral("Language %1").arg(i));
        return menu;
    };
    struct Case {
        const char *name;
        int entries;
        QRect anchor;
    };
    const Case cases[] = {
        { "at the bottom", 8, QRect(area.center().x(), area.bottom() - 30, 40, 20) },
        { "at the top", 8, QRect(area.center().x(), area.top() + 10, 40, 20) },
        { "at the right", 8, QRect(area.right() - 20, area.bottom() - 30, 40, 20) },
        { "taller than the screen", 400, QRect(area.center().x(), area.bottom() - 30, 40, 20) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto menu = menuOf(c.entries);
        const QPoint at = HUDPanelController::languageMenuPlace(*menu, c.anchor);
        const QRect placed(at, menu->sizeHint().boundedTo(area.size()));
        EXPECT_TRUE(area.contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        EXPECT_LE(menu->sizeHint().boundedTo(QSize(INT_MAX, menu->maximumHeight())).height(),
                  area.height());
        // Beside the chip, never over it, while there is room for that.
        if (c.entries < 100) {
            EXPECT_FALSE(placed.intersects(c.anchor));
        }
    }
}
