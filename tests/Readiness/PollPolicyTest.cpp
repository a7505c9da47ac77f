#include "Onboarding/PollPolicy.h"

#include <gtest/gtest.h>

using namespace Quillora;

namespace {

using R = Requirement;
const std::set<R> cheap
    = { R::microphone, R::speechRecognition, R::accessibility, R::inputMonitoring };

PollContext visible(std::set<R> onScreen = {}, std::optional<R> hot = std::nullopt)
{
    return PollContext { true, hot.has_value(), hot, std::move(onScreen) };
}

std::set<R> with(std::set<R> base, std::initializer_list<R> more)
{
    base.insert(more);
    return base;
}

TEST(PollPolicy, HiddenWindowPollsNothing)
{
    const PollContext hidden { false, true, R::accessibility, { R::speechModel } };
    EXPECT_TRUE(PollPolicy::schedule(hidden).empty());
    EXPECT_EQ(PollPolicy::tickInterval(hidden), std::nullopt);
    EXPECT_TRUE(PollPolicy::due(0, hidden).empty());
    EXPECT_TRUE(PollPolicy::due(3, hidden).empty());
}

TEST(PollPolicy, SchedulesAndTicks)
{
    EXPECT_EQ(PollPolicy::tickInterval(visible()), 1.0);
    EXPECT_EQ(PollPolicy::schedule(visible({ R::microphone })).size(), 4u)
        << "cheap rows on screen change nothing";
    const auto hot = PollPolicy::schedule(visible({}, R::accessibility));
    EXPECT_EQ(hot.at(R::accessibility), 0.25);
    EXPECT_EQ(hot.at(R::microphone), 1.0);
    EXPECT_EQ(PollPolicy::tickInterval(visible({}, R::speechModel)), 0.25);
    EXPECT_EQ(PollPolicy::schedule(visible({}, R::speechModel)).at(R::speechModel), 0.25);
    const PollContext hotWithoutRequirement { true, true, std::nullopt, {} };
    EXPECT_EQ(PollPolicy::tickInterval(hotWithoutRequirement), 1.0);
    const PollContext requirementNotHot { true, false, R::accessibility, {} };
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
    const Row rows[] = {
        { "model at 3", visible({ R::speechModel }), 3, cheap },
        { "model at 4", visible({ R::speechModel }), 4, with(cheap, { R::speechModel }) },
        { "polish at 5", visible({ R::polishEngine }), 5, with(cheap, { R::polishEngine }) },
        { "polish at 10", visible({ R::polishEngine }), 10, with(cheap, { R::polishEngine }) },
        { "polish at 7", visible({ R::polishEngine }), 7, cheap },
        { "hot microphone at 0.75", visible({}, R::microphone), 0.75, { R::microphone } },
        { "hot microphone at 1.0", visible({}, R::microphone), 1.0, cheap },
        { "drift rounds", visible({ R::speechModel }), 3.9999999, with(cheap, { R::speechModel }) },
        { "everything at 0", visible({ R::speechModel, R::polishEngine }), 0,
          with(cheap, { R::speechModel, R::polishEngine }) },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PollPolicy::due(row.elapsed, row.context), row.due);
    }
}

TEST(PollContext, Equality)
{
    EXPECT_EQ(visible({ R::speechModel }), visible({ R::speechModel }));
    EXPECT_NE(visible({ R::speechModel }), visible({ R::polishEngine }));
}

} // namespace
