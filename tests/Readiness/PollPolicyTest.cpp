/*
 * Checks which requirements are asked about again and how often, worked out from a PollContext
 * alone. The schedule gives an interval for each polled requirement, tickInterval the pace a timer
 * needs to meet them, and due the requirements whose interval falls on a given elapsed time.
 * Elapsed time is a plain number here, so nothing waits and no clock is needed.
 */
#include "Onboarding/PollPolicy.h"

#include <gtest/gtest.h>

using namespace Quillora;

namespace {

using R = Requirement;
// These four share the one-second interval while they are not hot; the tests add the slower model
// and polish engine to this base.
const std::set<R> cheap
    = { R::microphone, R::speechRecognition, R::accessibility, R::inputMonitoring };

// The hot flag follows from whether a requirement is given, so the two always agree here. Contexts
// where they disagree have to be written out by hand, as further down.
PollContext visible(std::set<R> onScreen = {}, std::optional<R> hot = std::nullopt)
{
    return PollContext { true, hot.has_value(), hot, std::move(onScreen) };
}

// The base is a copy, so the shared set stays as it is for the next row.
std::set<R> with(std::set<R> base, std::initializer_list<R> more)
{
    base.insert(more);
    return base;
}

TEST(PollPolicy, HiddenWindowPollsNothing)
{
    // Hidden wins over everything else: the context is hot and has a row, and still not even time
    // 0, when a visible window polls all its rows, makes anything due.
    const PollContext hidden { false, true, R::accessibility, { R::speechModel } };
    EXPECT_TRUE(PollPolicy::schedule(hidden).empty());
    EXPECT_EQ(PollPolicy::tickInterval(hidden), std::nullopt);
    EXPECT_TRUE(PollPolicy::due(0, hidden).empty());
    EXPECT_TRUE(PollPolicy::due(3, hidden).empty());
}

// Only the rows on screen are polled: with none the window runs no timer at all, and the cheap
// permissions are polled exactly as far as they are shown.
TEST(PollPolicy, AVisibleWindowPollsOnlyWhatItShows)
{
    EXPECT_TRUE(PollPolicy::schedule(visible()).empty());
    EXPECT_EQ(PollPolicy::tickInterval(visible()), std::nullopt);
    EXPECT_TRUE(PollPolicy::due(0, visible()).empty());
    const auto keys = PollPolicy::schedule(visible({ R::accessibility, R::inputMonitoring }));
    EXPECT_EQ(keys,
              (std::map<R, double> { { R::accessibility, 1.0 }, { R::inputMonitoring, 1.0 } }));
    EXPECT_EQ(PollPolicy::tickInterval(visible({ R::polishEngine })), 5.0);
    EXPECT_EQ(PollPolicy::due(5, visible({ R::polishEngine })), std::set { R::polishEngine });
}

TEST(PollPolicy, SchedulesAndTicks)
{
    EXPECT_EQ(PollPolicy::tickInterval(visible(cheap)), 1.0);
    EXPECT_EQ(PollPolicy::schedule(visible(cheap)).size(), 4u);
    // Heat speeds up its own requirement and leaves the other rows at one second.
    const auto hot = PollPolicy::schedule(visible(cheap, R::accessibility));
    EXPECT_EQ(hot.at(R::accessibility), 0.25);
    EXPECT_EQ(hot.at(R::microphone), 1.0);
    // The hot requirement is polled fast whether or not a row shows it.
    EXPECT_EQ(PollPolicy::tickInterval(visible({}, R::speechModel)), 0.25);
    EXPECT_EQ(PollPolicy::schedule(visible({}, R::speechModel)),
              (std::map<R, double> { { R::speechModel, 0.25 } }));
    // Both halves are needed for the fast pace: a hot flag without a requirement, or a requirement
    // without the flag, stays at 1.0.
    const PollContext hotWithoutRequirement { true, true, std::nullopt, cheap };
    EXPECT_EQ(PollPolicy::tickInterval(hotWithoutRequirement), 1.0);
    const PollContext requirementNotHot { true, false, R::accessibility, cheap };
    EXPECT_EQ(PollPolicy::schedule(requirementNotHot).at(R::accessibility), 1.0);
}

TEST(PollPolicy, DueTimes)
{
    struct Row {
        const char *name;
        PollContext context;
        double elapsed;
        std::set<R> due;
    };
    const std::set<R> model = with(cheap, { R::speechModel });
    const std::set<R> polish = with(cheap, { R::polishEngine });
    // A requirement is due when the elapsed time is a multiple of its interval: 2 s for the model
    // gives yes at 4 and no at 3, 5 s for polish gives yes at 5 and 10 and no at 7. A hot
    // microphone at 0.25 s is alone at 0.75 and joined by the rest at 1.0. A time of 3.9999999
    // counts as 4, so small errors in adding up ticks do not lose a poll.
    const Row rows[] = {
        { "model at 3", visible(model), 3, cheap },
        { "model at 4", visible(model), 4, model },
        { "polish at 5", visible(polish), 5, polish },
        { "polish at 10", visible(polish), 10, polish },
        { "polish at 7", visible(polish), 7, cheap },
        { "hot microphone at 0.75", visible(cheap, R::microphone), 0.75, { R::microphone } },
        { "hot microphone at 1.0", visible(cheap, R::microphone), 1.0, cheap },
        { "drift rounds", visible(model), 3.9999999, model },
        { "everything at 0", visible(with(cheap, { R::speechModel, R::polishEngine })), 0,
          with(cheap, { R::speechModel, R::polishEngine }) },
        { "model alone ticks at its own interval",
          visible({ R::speechModel }),
          2,
          { R::speechModel } },
        { "only the rows shown", visible({ R::microphone, R::speechModel }), 3, { R::microphone } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PollPolicy::due(row.elapsed, row.context), row.due);
    }
}

TEST(PollContext, Equality)
{
    // Both sides differ in their rows alone, so the second check fails if the comparison leaves
    // the set out.
    EXPECT_EQ(visible({ R::speechModel }), visible({ R::speechModel }));
    EXPECT_NE(visible({ R::speechModel }), visible({ R::polishEngine }));
}

} // namespace
