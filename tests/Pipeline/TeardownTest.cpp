#include "ControllerFixture.h"

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using testing::ElementsAre;
using testing::IsEmpty;

namespace Quillora::Tests {
namespace {

// A controller that goes away mid-dictation must leave nothing behind: no task suspended for
// good holding the session, its transcriber and the stream, and no report from a dead controller.
using Teardown = ControllerFixture;

TEST_F(Teardown, ControllerDestroyedWhileListeningFreesItsSession)
{
    transcribers.scripts.push_back({ .endDelay = Delay::never() });
    make();
    begin();
    feed("a1");
    transcriber(1).push(partial(u"hello"_s));
    settle();
    const std::weak_ptr<ScriptedTranscriber> first = transcribers.shared(1);
    transcribers.forget();
    take();

    controller.reset();
    advance(10);
    EXPECT_TRUE(first.expired());
    EXPECT_THAT(take(), ElementsAre("T1 abandon"));
}

TEST_F(Teardown, ControllerDestroyedWhileDrainingWithABeginParkedFreesBoth)
{
    polisher->answers[u"first"_s] = { u"First."_s, 2.0 };
    transcribers.scripts.push_back({ .tail = { final(u"first"_s) } });
    make();
    begin();
    end();
    begin(); // parked behind the drain
    feed("parked");
    const std::weak_ptr<ScriptedTranscriber> first = transcribers.shared(1);
    transcribers.forget();
    take();

    controller.reset();
    advance(10);
    EXPECT_TRUE(first.expired());
    // The polish still in flight ends on its own; nothing is inserted and no state is reported.
    for (const std::string &line : take()) {
        EXPECT_EQ(line.rfind("insert", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("state", 0), std::string::npos) << line;
    }
}

TEST_F(Teardown, ControllerDestroyedWhileOpeningFreesTheTranscriberOnceItOpens)
{
    transcribers.scripts.push_back({ .openDelay = 1.0, .endDelay = Delay::never() });
    make();
    begin();
    const std::weak_ptr<ScriptedTranscriber> first = transcribers.shared(1);
    transcribers.forget();
    take();

    controller.reset();
    advance(2);
    EXPECT_TRUE(first.expired());
    EXPECT_THAT(take(), ElementsAre("T1 abandon", "T1 open"));
}

} // namespace
} // namespace Quillora::Tests
