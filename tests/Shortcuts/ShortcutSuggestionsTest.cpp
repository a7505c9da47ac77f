/*
 * Checks which replacement keys are proposed to the user. ShortcutSuggestions::offers walks a
 * fixed pool in order, drops what the LegalityContext rules out and stops at a limit.
 * ShortcutSuggestions::adjacencyOffer looks at a whole binding set for two held actions on
 * neighbouring keys and proposes moving one of them to the suggested chord, but only if that move
 * is legal and changes something.
 */
#include "Shortcuts/ShortcutSuggestions.h"

#include "Shortcuts/ShortcutCopy.h"

#include "support/ShortcutKeys.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Tests::hold;
using Tests::mod;
using Tests::rightCommand;
using Tests::rightOption;

// Leaves the other actions and the seen keys empty, so no candidate is dropped for a clash or for
// being unseen unless a test adds them.
LegalityContext contextFor(ShortcutAction action, bool canSuppress = true)
{
    LegalityContext c;
    c.action = action;
    c.canSuppress = canSuppress;
    return c;
}

TEST(ShortcutSuggestions, OffersFollowThePoolAndTheLimit)
{
    // The second argument is the binding in use now. Right Option is in the pool as well, but is
    // not offered back to the action that already has it.
    const auto offers = ShortcutSuggestions::offers(contextFor(ShortcutAction::pushToTalk),
                                                    hold({ rightOption }), 3);
    // Must be an ASSERT, as the lines below index the offers.
    ASSERT_EQ(offers.size(), 3u);
    EXPECT_EQ(offers[0].id(), u"left-control+left-command"_s);
    EXPECT_EQ(offers[0].label(), u"left Ctrl + left Super"_s);
    EXPECT_EQ(offers[1].binding, hold({ rightCommand, mod(Modifier::shift, KeySide::right) }));
    EXPECT_EQ(offers[2].binding, hold({ KeyRef::key(105) }));
    EXPECT_FALSE(offers[0].unseen);

    // A limit of zero gives an empty list, not an unlimited one.
    EXPECT_TRUE(ShortcutSuggestions::offers(contextFor(ShortcutAction::pushToTalk),
                                            hold({ rightOption }), 0)
                    .empty());

    // The current binding is passed as a hold, yet the offers come back as press for cancel and as
    // doubleTap for hands-free below. The gesture follows the action, not the binding passed in.
    const auto cancelOffers
        = ShortcutSuggestions::offers(contextFor(ShortcutAction::cancel), hold({}), 6);
    for (const auto &offer : cancelOffers)
        EXPECT_EQ(offer.binding.gesture(), ShortcutGesture::press);
    const auto handsFree
        = ShortcutSuggestions::offers(contextFor(ShortcutAction::handsFree), hold({}), 1);
    ASSERT_EQ(handsFree.size(), 1u);
    EXPECT_EQ(handsFree[0].binding.gesture(), ShortcutGesture::doubleTap);
}

TEST(ShortcutSuggestions, RefusedCandidatesAreDropped)
{
    LegalityContext c = contextFor(ShortcutAction::voiceEdit);
    c.others = { { ShortcutAction::pushToTalk, hold({ rightOption }) } };
    // Six are allowed but five come back, so the list ends because the pool runs out and not at
    // the limit.
    const auto offers
        = ShortcutSuggestions::offers(c, ShortcutBinding::empty(ShortcutGesture::hold), 6);
    std::vector<QString> ids;
    for (const auto &o : offers)
        ids.push_back(o.id());
    // Right Option duplicates push to talk; right Command + right Shift is offered with a warning
    // (next to right Option); left Option is offered.
    EXPECT_EQ(
        ids,
        (std::vector<QString> { u"left-control+left-command"_s, u"right-shift+right-command"_s,
                                u"f13"_s, u"f14"_s, u"left-option"_s }));
}

// Cancel may share a key with push to talk, but it is never offered the keys another action holds.
TEST(ShortcutSuggestions, CancelIsNeverOfferedAKeyAnotherActionUses)
{
    // Takes the first offer from an unrestricted call and then gives its keys to push to talk, so
    // the test does not depend on what the pool starts with.
    const auto pool = ShortcutSuggestions::offers(contextFor(ShortcutAction::cancel), hold({}), 12);
    ASSERT_FALSE(pool.empty());
    LegalityContext c = contextFor(ShortcutAction::cancel);
    c.others = { { ShortcutAction::pushToTalk,
                   ShortcutBinding(pool.front().binding.keys(), ShortcutGesture::hold) } };
    // Compares the keys alone. The gestures differ, press here and hold for push to talk, so
    // comparing whole bindings would pass even if the key were offered.
    for (const auto &offer : ShortcutSuggestions::offers(c, hold({}), 12))
        EXPECT_NE(offer.binding.keys(), pool.front().binding.keys()) << offer.id().toStdString();
}

TEST(ShortcutSuggestions, AdjacencyOfferMovesTheActionThatIsNotPushToTalk)
{
    BindingSet fnAndChord = BindingSet::defaults();
    // Code 63 is next to 59, one of the keys in voice edit's chord, so there is a pair of
    // neighbours here. The missing offer is due to the unchanged target, not to a lack of
    // adjacency.
    fnAndChord.set(ShortcutAction::pushToTalk, hold({ KeyRef::key(63) }));
    // Voice edit already sits on the suggested chord: offering the same binding changes nothing.
    EXPECT_EQ(ShortcutSuggestions::adjacencyOffer(fnAndChord), std::nullopt);

    BindingSet neighbours = BindingSet::defaults();
    // Right Command (54) is next to right Option (61), push to talk's default, and both actions
    // are holds.
    neighbours.set(ShortcutAction::voiceEdit, hold({ rightCommand }));
    const auto offer = ShortcutSuggestions::adjacencyOffer(neighbours);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->move, ShortcutAction::voiceEdit);
    EXPECT_EQ(offer->against, ShortcutAction::pushToTalk);
    EXPECT_EQ(offer->to, ShortcutCopy::suggestedChord());
    EXPECT_EQ(
        offer->line(),
        u"Voice edit and Push to talk use keys next to each other, and you have hit both together 3 times."_s);
    EXPECT_EQ(offer->buttonLabel(), u"Move voice edit to left Ctrl + left Super"_s);

    // Right Command is again next to push to talk's key, but hands-free uses it as a double tap
    // and voice edit has no key, so there is no second hold to pair with.
    BindingSet lonely = BindingSet::defaults();
    lonely.set(ShortcutAction::voiceEdit, ShortcutBinding::empty(ShortcutGesture::hold));
    lonely.set(ShortcutAction::handsFree,
               ShortcutBinding({ rightCommand }, ShortcutGesture::doubleTap));
    EXPECT_EQ(ShortcutSuggestions::adjacencyOffer(lonely), std::nullopt)
        << "a double tap takes no part";
}

TEST(ShortcutSuggestions, AdjacencyOfferMustBeLegalForTheMovedAction)
{
    // Voice edit sits next to a held hands-free key and would be moved onto the chord push to
    // talk already uses.
    BindingSet set;
    set.set(ShortcutAction::pushToTalk, ShortcutCopy::suggestedChord());
    set.set(ShortcutAction::voiceEdit, hold({ rightCommand }));
    // Given as a hold on purpose. With hands-free's usual double tap the pair would not count, and
    // the offer would be missing for the wrong reason.
    set.set(ShortcutAction::handsFree, ShortcutBinding({ rightOption }, ShortcutGesture::hold));
    EXPECT_EQ(ShortcutSuggestions::adjacencyOffer(set), std::nullopt);

    // The chord's keys were never sent by this keyboard.
    BindingSet neighbours = BindingSet::defaults();
    neighbours.set(ShortcutAction::voiceEdit, hold({ rightCommand }));
    ShortcutSuggestions::OfferContext context;
    // Holds the two neighbouring keys only. The chord also needs 59 and 55, so the move is
    // refused; once both are added below, the same set gets its offer. The earlier calls pass no
    // context, and with no seen codes this check does not apply.
    context.seenKeycodes = { 61, 54 };
    EXPECT_EQ(ShortcutSuggestions::adjacencyOffer(neighbours, context), std::nullopt);
    context.seenKeycodes = { 61, 54, 59, 55 };
    EXPECT_TRUE(ShortcutSuggestions::adjacencyOffer(neighbours, context));
}

} // namespace
