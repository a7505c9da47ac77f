#include "Notes/StreamingCapture.h"

#include <gtest/gtest.h>

using namespace Quillora;

namespace {
QString repeated(QStringView piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}
} // namespace

TEST(StreamingCapture, PreviewsReplaceTheLiveSpanAndSettleAlwaysEdits)
{
    StreamingCapture capture(10, true);
    EXPECT_EQ(capture.liveRange(), (CharacterRange { 10, 10 }));

    const auto first = capture.update({ QStringLiteral("Hello"), QStringLiteral(" wor") });
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (StreamingEdit { { 10, 10 }, QStringLiteral("Hello wor"), 5 }));

    const QString twelve = QStringLiteral("Hello world.");
    const auto second = capture.update({ twelve, QString() });
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, (StreamingEdit { { 10, 19 }, twelve, 12 }));

    EXPECT_FALSE(capture.update({ twelve, QString() }));
    // The same text split differently between polished and raw is still the same span.
    EXPECT_FALSE(capture.update({ QStringLiteral("Hello"), QStringLiteral(" world.") }));

    EXPECT_EQ(capture.settle(twelve), (StreamingEdit { { 10, 22 }, twelve, 12 }));
    EXPECT_EQ(capture.liveRange(), (CharacterRange { 10, 22 }));
    EXPECT_TRUE(capture.isPerWordEnabled());
}

TEST(StreamingCapture, LengthsCountCharactersNotCodeUnits)
{
    StreamingCapture capture(0, false);
    // A family emoji is one character of several code units; "é" spelt with a combining accent
    // is one character of two.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const auto edit = capture.update({ family, QStringLiteral("e\u0301") });
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->polishedPrefixLength, 1);
    EXPECT_EQ(capture.ownedLength(), 2);

    const auto shrink = capture.update({ QString(), repeated(u"a", 3) });
    ASSERT_TRUE(shrink);
    EXPECT_EQ(shrink->replace, (CharacterRange { 0, 2 }));
    EXPECT_EQ(shrink->polishedPrefixLength, 0);
    EXPECT_EQ(capture.ownedLength(), 3);
}
