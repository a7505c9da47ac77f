/*
 * Feeds the selection bar's model one call at a time and reads its visibility between steps, then
 * checks which link targets are taken. A selection change names its gesture, the gesture's end
 * carries a time, and a later tick with its own time can bring the bar up. The times are plain
 * numbers handed in, so no case waits for a clock.
 */
#include "Editor/NoteLink.h"
#include "Editor/SelectionBarModel.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

using Gesture = SelectionBarModel::Gesture;

TEST(SelectionBarModel, ShowsAfterThePointerRestsAndNeverForTheKeyboard)
{
    SelectionBarModel bar;
    bar.selectionChanged(false, Gesture::keyboard);
    // Tick 11 is past the dwell, as the next test has the bar up one unit after a pointer gesture
    // ends, so the keyboard gesture alone keeps it hidden.
    bar.gestureEnded(10);
    bar.tick(11);
    EXPECT_FALSE(bar.isVisible);

    bar.selectionChanged(false, Gesture::pointer);
    bar.gestureEnded(10);
    EXPECT_FALSE(bar.isVisible);
    bar.tick(10 + SelectionBarModel::dwell - 1e-6);
    EXPECT_FALSE(bar.isVisible);
    bar.tick(10 + SelectionBarModel::dwell);
    EXPECT_TRUE(bar.isVisible);
    bar.tick(0.1 + 0.2 + 1e-12); // a different base time's rounding
    bar.gestureEnded(0.1);
    bar.tick(0.1 + 0.3);
    EXPECT_TRUE(bar.isVisible);

    bar.keystroke();
    EXPECT_FALSE(bar.isVisible);
    bar.tick(100);
    EXPECT_FALSE(bar.isVisible); // no gesture end after the keystroke
}

TEST(SelectionBarModel, DismissScrollAndLeavingTheWindow)
{
    SelectionBarModel bar;
    bar.selectionChanged(false, Gesture::pointer);
    bar.gestureEnded(1);
    bar.tick(2);
    ASSERT_TRUE(bar.isVisible);
    bar.dismiss();
    bar.tick(3);
    EXPECT_FALSE(bar.isVisible);
    bar.selectionChanged(false, Gesture::pointer); // a new selection
    bar.gestureEnded(4);
    bar.tick(5);
    EXPECT_TRUE(bar.isVisible);

    bar.scrolled(false);
    EXPECT_FALSE(bar.isVisible);
    // Scrolling back shows the bar at once, without another tick, because its dwell had already
    // passed.
    bar.scrolled(true);
    EXPECT_TRUE(bar.isVisible);
    bar.resignedKey();
    EXPECT_FALSE(bar.isVisible);

    // A dismissal on an empty selection holds for the next selection made from it.
    SelectionBarModel fresh;
    fresh.dismiss();
    fresh.selectionChanged(false, Gesture::pointer);
    fresh.gestureEnded(1);
    fresh.tick(2);
    EXPECT_FALSE(fresh.isVisible);
    // The held dismissal is spent on one selection, so this second one shows the bar.
    fresh.selectionChanged(false, Gesture::pointer);
    fresh.gestureEnded(3);
    fresh.tick(4);
    EXPECT_TRUE(fresh.isVisible);

    // Scrolled back before the dwell passed: still hidden.
    SelectionBarModel early;
    early.selectionChanged(false, Gesture::pointer);
    early.gestureEnded(1);
    early.scrolled(true);
    EXPECT_FALSE(early.isVisible);
}

TEST(NoteLink, AcceptsWebAndMailTargetsOnly)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        { u"  example.com/path \n"_s, u"https://example.com/path"_s },
        { u"https://Example.com/A?b=1"_s, u"https://Example.com/A?b=1"_s },
        { u"HTTP://example.com"_s, u"HTTP://example.com"_s },
        { u"mailto:ana@example.com"_s, u"mailto:ana@example.com"_s },
        { u"javascript:alert(1)"_s, std::nullopt },
        { u"ftp://x"_s, std::nullopt },
        { u"http:foo"_s, std::nullopt },
        { u"file:///etc/passwd"_s, std::nullopt },
        { u"data:text/html,hi"_s, std::nullopt },
        { u"   "_s, std::nullopt },
        { u""_s, std::nullopt },
    };
    for (const auto &[raw, expected] : cases)
        EXPECT_EQ(NoteLink::normalised(raw), expected) << raw.toStdString();
    // Unlike normalised, this trims without adding a scheme, and it refuses with an empty string.
    EXPECT_EQ(NoteLink::acceptable(u" example.com \n"_s), u"example.com"_s);
    EXPECT_EQ(NoteLink::acceptable(u"javascript:alert(1)"_s), u""_s);
}

} // namespace
} // namespace Quillora
