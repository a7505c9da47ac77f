/*
 * Folds scripted partial and final updates into a TranscriptAccumulator and compares its stable,
 * pending and full text with written-out expectations after each one. A partial replaces the
 * pending tail; a final clears the tail and adds its text to the stable part. The full text is the
 * stable part followed by the tail.
 */
#include "Dictation/TranscriptModels.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

// One update and the three texts expected once it has been applied on top of the steps before it.
struct Step {
    TranscriptUpdate update;
    QString stable;
    QString pending;
    QString full;
};

struct Script {
    const char *name;
    std::vector<Step> steps;
};

TranscriptUpdate partial(const QString &text)
{
    return TranscriptUpdate(text, false);
}
// The language reserves "final" only after a class name or a virtual function's declarator, so it
// can name a function here.
TranscriptUpdate final(const QString &text)
{
    return TranscriptUpdate(text, true);
}

TEST(TranscriptAccumulator, StartsEmpty)
{
    TranscriptAccumulator accumulator;
    EXPECT_EQ(accumulator.stableText(), QString());
    EXPECT_EQ(accumulator.pendingText(), QString());
    EXPECT_EQ(accumulator.fullText(), QString());
}

// Each script folds its updates in order and checks every field after every step, so a fault in
// an early step cannot hide behind a later one.
TEST(TranscriptAccumulator, FoldsUpdatesInOrder)
{
    // The joining space goes only between two non-empty parts and does not look at spaces already
    // there: "a" and " b" give "a  b" with two spaces, while an empty final adds neither text nor
    // space.
    const std::vector<Script> scripts = {
        { "partials replace each other, finals settle and join with one space",
          { { partial(u"hel"_s), u""_s, u"hel"_s, u"hel"_s },
            { partial(u"hello wor"_s), u""_s, u"hello wor"_s, u"hello wor"_s },
            { final(u"hello world"_s), u"hello world"_s, u""_s, u"hello world"_s },
            { final(u"how are you"_s), u"hello world how are you"_s, u""_s,
              u"hello world how are you"_s },
            { partial(u"fi"_s), u"hello world how are you"_s, u"fi"_s,
              u"hello world how are you fi"_s } } },
        { "an empty final keeps the settled text and clears the tail",
          { { final(u"one"_s), u"one"_s, u""_s, u"one"_s },
            { partial(u"tw"_s), u"one"_s, u"tw"_s, u"one tw"_s },
            { final(u""_s), u"one"_s, u""_s, u"one"_s } } },
        { "an empty final on nothing settled stays empty",
          { { partial(u"uh"_s), u""_s, u"uh"_s, u"uh"_s },
            { final(u""_s), u""_s, u""_s, u""_s },
            { final(u"then"_s), u"then"_s, u""_s, u"then"_s } } },
        { "an empty partial clears the tail",
          { { final(u"a"_s), u"a"_s, u""_s, u"a"_s },
            { partial(u"b"_s), u"a"_s, u"b"_s, u"a b"_s },
            { partial(u""_s), u"a"_s, u""_s, u"a"_s } } },
        { "text is taken as it stands, spaces included",
          { { final(u"a"_s), u"a"_s, u""_s, u"a"_s },
            { final(u" b"_s), u"a  b"_s, u""_s, u"a  b"_s },
            { partial(u" "_s), u"a  b"_s, u" "_s, u"a  b  "_s } } },
        { "a blank settled segment counts as text",
          { { final(u" "_s), u" "_s, u""_s, u" "_s },
            { final(u"x"_s), u"  x"_s, u""_s, u"  x"_s } } },
    };

    for (const auto &script : scripts) {
        SCOPED_TRACE(script.name);
        // State carries over from step to step but not from script to script.
        TranscriptAccumulator accumulator;
        int index = 0;
        for (const auto &step : script.steps) {
            // Names the failing step, counted from 0 within its script.
            SCOPED_TRACE(index++);
            accumulator.apply(step.update);
            EXPECT_EQ(accumulator.stableText(), step.stable);
            EXPECT_EQ(accumulator.pendingText(), step.pending);
            EXPECT_EQ(accumulator.fullText(), step.full);
        }
    }
}

TEST(TranscriptUpdate, ComparesFieldByField)
{
    EXPECT_EQ(final(u"a"_s), final(u"a"_s));
    EXPECT_NE(final(u"a"_s), partial(u"a"_s));
    // Texts are compared untrimmed, so a trailing space makes two updates differ.
    EXPECT_NE(final(u"a"_s), final(u"a "_s));
}

} // namespace
} // namespace Quillora
