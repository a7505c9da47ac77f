/*
 * Checks how the settings room decides which page is shown and which requirements are polled
 * meanwhile. The navigator joins a route, which holds the page or none for the index, to the
 * readiness store: a focused requirement moves the route to permissions, and each move of the
 * route gives the store the set to poll. Signal spies count the announcements, because a needless
 * restart of polling or a repeated page change would not show in the final state. Static rules for
 * names and motion are checked beside it.
 */
#include "Base/Clock.h"
#include "Onboarding/ReadinessStore.h"
#include "SettingsRoom/SettingsNavigator.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// The members are declared in the order they depend on each other, so the spy goes first at the
// end, then the navigator, then the store it points to.
class Navigator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        store = std::make_unique<ReadinessStore>(FakeReadinessProbe::allGranted(),
                                                 OnboardingProgressFile(folder.path()), true,
                                                 Clock::system());
        navigator = std::make_unique<SettingsNavigator>(store.get());
        // Attached before any test calls appear(), so that the first polling change is counted
        // too.
        polls = std::make_unique<QSignalSpy>(navigator.get(), &SettingsNavigator::pollingChanged);
    }

    SettingsRoute &route() { return navigator->route(); }

    QTemporaryDir folder;
    std::unique_ptr<ReadinessStore> store;
    std::unique_ptr<SettingsNavigator> navigator;
    std::unique_ptr<QSignalSpy> polls;
};

const std::set<Requirement> customerFacing(customerFacingRequirements.begin(),
                                           customerFacingRequirements.end());

} // namespace

TEST_F(Navigator, AppearingLandsOnTheIndexOrOnPermissionsForAFocusedRequirement)
{
    // Leaves a page open from before, to show that appear() really goes back to the index and does
    // not just find it there.
    route().open(SettingsPage::about);
    navigator->appear();
    EXPECT_EQ(route().page(), std::nullopt) << "a visit without a focus starts at the index";
    EXPECT_EQ(store->visibleRequirements(), customerFacing);

    store->setFocusedRequirement(Requirement::accessibility);
    EXPECT_EQ(route().page(), SettingsPage::permissions) << "a focus set while shown opens it";
    route().back();
    EXPECT_EQ(store->focusedRequirement(), std::nullopt) << "leaving permissions lets the focus go";
    navigator->appear();
    EXPECT_EQ(route().page(), std::nullopt) << "so the next visit lands on the index";

    // This requirement is not among the customer-facing ones, yet a focus on it leads to
    // permissions as well.
    store->setFocusedRequirement(Requirement::polishEngine);
    navigator->appear();
    EXPECT_EQ(route().page(), SettingsPage::permissions);
    route().open(SettingsPage::keys);
    EXPECT_EQ(store->focusedRequirement(), std::nullopt) << "any page but permissions clears it";
}

// The link from focus to page works one way: setting a focus opens permissions, clearing it does
// not go back.
TEST_F(Navigator, ClearingTheFocusLeavesThePageWhereItIs)
{
    navigator->appear();
    route().open(SettingsPage::keys);
    store->setFocusedRequirement(Requirement::microphone);
    EXPECT_EQ(route().page(), SettingsPage::permissions);
    store->setFocusedRequirement(std::nullopt);
    EXPECT_EQ(route().page(), SettingsPage::permissions);
}

TEST_F(Navigator, PollsExactlyWhatTheShownPageDisplays)
{
    navigator->appear();
    // The counts below build on this one: appearing announces polling exactly once.
    ASSERT_EQ(polls->count(), 1);
    EXPECT_EQ(store->visibleRequirements(), customerFacing);
    EXPECT_FALSE(store->visibleRequirements().contains(Requirement::polishEngine));

    route().open(SettingsPage::keys);
    ASSERT_EQ(polls->count(), 2) << "index to keys replaces the set and restarts the timer once";
    EXPECT_EQ(store->visibleRequirements(),
              (std::set { Requirement::accessibility, Requirement::inputMonitoring }));

    route().open(SettingsPage::sound);
    EXPECT_TRUE(store->visibleRequirements().empty());
    // Taken after the set has become empty, so the next move, from one empty set to another, must
    // leave the count as it is.
    const qsizetype afterSound = polls->count();
    route().open(SettingsPage::about);
    EXPECT_EQ(polls->count(), afterSound) << "sound and about both poll nothing: no restart";

    route().open(SettingsPage::language);
    EXPECT_EQ(store->visibleRequirements(),
              (std::set { Requirement::microphone, Requirement::speechRecognition,
                          Requirement::speechModel }));
    route().open(SettingsPage::permissions);
    EXPECT_EQ(store->visibleRequirements(), customerFacing);
    route().back();
    EXPECT_EQ(polls->count(), afterSound + 2)
        << "about → language and language → permissions restart; permissions and the index "
           "show the same rows, so going back does not";
}

TEST_F(Navigator, PollingSetsOfEveryPlace)
{
    // No page means the index, which polls the customer-facing requirements.
    EXPECT_EQ(SettingsNavigator::pollingSet(std::nullopt), customerFacing);
    for (const SettingsPage page : allSettingsPages) {
        SCOPED_TRACE(SettingsPages::rawValue(page).toStdString());
        EXPECT_EQ(SettingsNavigator::pollingSet(page), SettingsPages::polledRequirements(page));
    }
}

TEST(SettingsNavigatorWithoutFocus, LandsOnTheIndexAndNeverOnPermissions)
{
    QTemporaryDir folder;
    ReadinessStore store(FakeReadinessProbe::allGranted(), OnboardingProgressFile(folder.path()),
                         true, Clock::system());
    SettingsNavigator navigator(&store, nullptr);
    // Permissions is already open here, so appear() has to leave it for the index even though it
    // is the page a focus would choose.
    navigator.route().open(SettingsPage::permissions);
    navigator.appear();
    EXPECT_EQ(navigator.route().page(), std::nullopt);
}

// Runs each row on a route of its own and checks both the page reached and what was announced on
// the way.
TEST(SettingsRouteTransitions, FollowTheTable)
{
    struct Case {
        const char *name;
        // No value stands for the index, here and in the expected page.
        std::optional<SettingsPage> from;
        std::function<void(SettingsRoute &)> call;
        std::optional<SettingsPage> to;
        // None: nothing announced.
        std::optional<bool> animated;
    };
    // The page is captured by value, because the returned function runs after this call has ended.
    const auto open = [](SettingsPage p) { return [p](SettingsRoute &r) { r.open(p); }; };
    const auto back = [](SettingsRoute &r) { r.back(); };
    const auto land
        = [](std::optional<Requirement> q) { return [q](SettingsRoute &r) { r.land(q); }; };
    using P = SettingsPage;
    // Opening and going back are animated and landing is not. A call that leaves the page as it
    // was announces nothing.
    const Case cases[] = {
        { "index, open", std::nullopt, open(P::keys), P::keys, true },
        { "page, open another", P::keys, open(P::about), P::about, true },
        { "page, open itself", P::keys, open(P::keys), P::keys, std::nullopt },
        { "page, back", P::about, back, std::nullopt, true },
        { "index, back", std::nullopt, back, std::nullopt, std::nullopt },
        { "any, land on a requirement", P::about, land(Requirement::polishEngine), P::permissions,
          false },
        { "permissions, land again", P::permissions, land(Requirement::microphone), P::permissions,
          std::nullopt },
        { "page, land on none", P::about, land(std::nullopt), std::nullopt, false },
        { "index, land on none", std::nullopt, land(std::nullopt), std::nullopt, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new route starts at the index, so a row without a starting page needs no preparation.
        SettingsRoute route;
        if (c.from)
            route.open(*c.from);
        // Attached after the starting page is open, so that only the call under test is counted.
        QSignalSpy moves(&route, &SettingsRoute::pageChanged);
        c.call(route);
        EXPECT_EQ(route.page(), c.to);
        // Tests whether a value is present, not whether it is true: a row holding false still
        // expects one announcement.
        if (!c.animated) {
            EXPECT_EQ(moves.count(), 0);
            continue;
        }
        ASSERT_EQ(moves.count(), 1);
        // The second argument of the signal tells whether the change is animated.
        EXPECT_EQ(moves.at(0).at(1).toBool(), *c.animated);
    }
}

TEST(SettingsRouteTransitions, BadNamesAreNoPlace)
{
    // Names have to match exactly: other capitals, spaces at either end, an added slash or a
    // prefix give no value, and neither does the empty string.
    for (const QString &name : { u"Keys"_s, u"KEYS"_s, u" keys"_s, u"keys "_s, u""_s, u"index"_s,
                                 u"thisMac"_s, u"permissions/"_s, u"settings.keys"_s }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(SettingsPages::fromRawValue(name), std::nullopt);
        EXPECT_EQ(SettingsGroups::fromRawValue(name), std::nullopt);
    }
    EXPECT_EQ(SettingsPages::fromRawValue(u"keys"), SettingsPage::keys);
    EXPECT_EQ(SettingsGroups::fromRawValue(u"thisComputer"), SettingsGroup::thisComputer);
}

TEST(SettingsMotion, PageChangeIsShorterAndStillUnderReduceMotion)
{
    EXPECT_DOUBLE_EQ(SettingsMotion::pageDuration(false), 0.22);
    // 0.132 is 0.6 times 0.22, so the change still takes some time, while the offset below drops
    // from 8 to 0 and the page no longer shifts.
    EXPECT_DOUBLE_EQ(SettingsMotion::pageDuration(true), 0.132);
    EXPECT_DOUBLE_EQ(SettingsMotion::pageOffset(false), 8);
    EXPECT_DOUBLE_EQ(SettingsMotion::pageOffset(true), 0);
}
