/*
 * Checks the style room's wording and chip layout through direct calls on hand-made values. One
 * test runs a table of preview cells through the footnote and retry rules, another passes two apps
 * to the roster line, chip help, label and menu functions, and the last gives sizes to FlowRows
 * and compares origins and heights. The expected sentences are exact, so a change of wording in
 * the code has to be made here too.
 */
#include "StyleRoom/StyleRoomCopy.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(StyleRoomCopy, FootnotesAndRetryFollowTheCell)
{
    // An empty `footnote` means the cell must show none at all, which is not the same as an empty
    // string.
    struct Case {
        const char *name;
        StylePreviewCell cell;
        std::optional<QString> footnote;
        bool retry;
    };
    // Both results go through `done`, so what separates their rows is the result itself: no
    // rejection gives no footnote, a rejection gives a footnote that names its reason.
    StylePreviewResult accepted { u"Hi."_s, std::nullopt, {} };
    StylePreviewResult refused { u"hi"_s, PolishRejection::polarityFlipped, {} };
    const Case cases[] = {
        { "deterministic", StylePreviewCell::deterministic(u"a"_s), u"The model never ran."_s,
          false },
        { "waiting", StylePreviewCell::waiting(u"a"_s), u"Waiting to run."_s, false },
        { "working", StylePreviewCell::running(u"a"_s, {}), u"Working…"_s, false },
        { "writing", StylePreviewCell::running(u"a"_s, u"b"_s), u"Writing…"_s, false },
        { "accepted", StylePreviewCell::done(accepted), std::nullopt, false },
        { "refused", StylePreviewCell::done(refused),
          u"Quillora refused this one and used your words instead — a “not” went in and did not "
          u"come out."_s,
          false },
        { "offline", StylePreviewCell::offline(u"a"_s, StyleOutage::serverNotRunning()),
          u"Your words as spoken."_s, true },
        // Polishing elsewhere is chosen at launch: trying again could never run the model.
        { "elsewhere",
          StylePreviewCell::offline(u"a"_s, StyleOutage::notLocal(PolishProvider::quillora)),
          u"Your words as spoken."_s, false },
        { "quiet", StylePreviewCell::failed(u"a"_s, { StylePreviewFailure::Kind::tookTooLong, {} }),
          u"This one went quiet. Your words are below."_s, true },
        { "provider",
          StylePreviewCell::failed(u"a"_s,
                                   { StylePreviewFailure::Kind::provider, u"model crashed"_s }),
          u"model crashed"_s, true },
    };
    // The trace adds the row's name to a failure, and EXPECT lets the remaining rows run after one
    // fails.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StyleRoomCopy::footnote(c.cell), c.footnote);
        EXPECT_EQ(StyleRoomCopy::offersRetry(c.cell), c.retry);
    }
    // The same outage as in the offline row above: the cell's footnote speaks of the words, the
    // title names the cause.
    EXPECT_EQ(StyleRoomCopy::outageTitle(StyleOutage::Kind::serverNotRunning),
              u"The local model isn't running."_s);
    // The notice says what would make the previews run.
    EXPECT_TRUE(StyleOutage::notLocal(PolishProvider::quillora)
                    .message()
                    .contains(u"QUILLORA_POLISH=ollama"_s));
}

TEST(StyleRoomCopy, RosterLinesChipsAndMenus)
{
    // The two apps differ in their reason, pinned or fallback, and that is what the roster line
    // and the menu length turn on.
    const StyleApp pinned { u"org.example.Editor"_s, u"Editor"_s, 4,
                            StyleReason::pinned(u"org.example.Editor"_s) };
    const StyleApp unplaced { u"org.example.New"_s, u"New"_s, 1, StyleReason::fallback() };
    using C = StyleCategory;
    // Notes gets no line even with an app in it. For an empty code tab the last argument decides:
    // true says the search is still on, false that nothing was found.
    EXPECT_EQ(StyleRoomCopy::rosterLine(C::notes, { pinned }, false), std::nullopt);
    EXPECT_EQ(StyleRoomCopy::rosterLine(C::code, {}, true), u"Looking at what you dictate into…"_s);
    EXPECT_EQ(StyleRoomCopy::rosterLine(C::code, {}, false),
              u"Nothing here yet. Dictate into an app Quillora places here and it will appear."_s);
    EXPECT_EQ(StyleRoomCopy::rosterLine(C::code, { pinned }, false),
              u"Click an app to move it to another tab."_s);
    // One fallback app beside a pinned one is enough to change the line.
    EXPECT_EQ(StyleRoomCopy::rosterLine(C::code, { pinned, unplaced }, false),
              u"The outlined ones are new to Quillora and landed here by default. Click any app "
              u"to move it."_s);
    EXPECT_EQ(StyleRoomCopy::chipHelp(pinned), u"You put Editor here."_s);
    EXPECT_EQ(StyleRoomCopy::chipLabel(pinned, C::code), u"Editor, in "_s + title(C::code));

    // Five entries: four moves, which leave out the current tab and notes, then the one that gives
    // up the pin.
    const auto pinnedMenu = StyleRoomCopy::chipMenu(pinned, C::code);
    ASSERT_EQ(pinnedMenu.size(), 5);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(pinnedMenu.at(i).moveTo);
        EXPECT_NE(*pinnedMenu.at(i).moveTo, C::code);
        EXPECT_NE(*pinnedMenu.at(i).moveTo, C::notes);
    }
    EXPECT_EQ(pinnedMenu.last().title, u"Use Quillora's placement"_s);
    // Without a pin there is nothing to give up, so 5 - 1 = 4 entries remain.
    EXPECT_EQ(StyleRoomCopy::chipMenu(unplaced, C::messages).size(), 4);
}

TEST(FlowRows, WrapOnlyPastTheWidth)
{
    using P = QList<QPointF>;
    // Keeps the origins only, with the gap fixed at 8.
    const auto origins = [](const QList<QSizeF> &sizes, double width) {
        P result;
        for (const FlowRows::Placed &p : FlowRows::arrange(sizes, width, 8))
            result.append(p.origin);
        return result;
    };
    EXPECT_TRUE(FlowRows::arrange({}, 100, 8).isEmpty());
    EXPECT_EQ(FlowRows::height({}, 100, 8), 0);
    // 40 + 8 + 52 = 100 fits exactly; half a point more wraps.
    EXPECT_EQ(origins({ { 40, 20 }, { 52, 24 } }, 100), (P { { 0, 0 }, { 48, 0 } }));
    // The second row starts at 28: the first row's height of 20 plus the gap of 8, which also
    // applies between rows.
    EXPECT_EQ(origins({ { 40, 20 }, { 52.5, 24 } }, 100), (P { { 0, 0 }, { 0, 28 } }));
    // Too wide for any row: alone on the first, overflowing; the next starts a new row.
    EXPECT_EQ(origins({ { 150, 20 }, { 10, 20 } }, 100), (P { { 0, 0 }, { 0, 28 } }));
    // The last row adds its own height and no gap after it: 28 + 24 = 52.
    EXPECT_EQ(FlowRows::height({ { 40, 20 }, { 52.5, 24 } }, 100, 8), 28 + 24);
}
