// A caret offset of the text view that falls inside a character (the accessibility interface
// counts UTF-16 units and may set one there) counts that character: it rounds up to the
// character's end, never down to its start, where dictated words would then split the character
// from what the user pointed after.

#include "Editor/TextOffsets.h"

#include "Base/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Quillora;

namespace {

QString u(const char16_t *text)
{
    return QString::fromUtf16(text);
}

TEST(TextOffsets, ACaretInsideACharacterCountsIt)
{
    const QString grin = u(u"\U0001F600");
    const QString family = u(u"a\U0001F468\u200D\U0001F469\u200D\U0001F467b");
    struct Case {
        const char *name;
        QString text;
        qsizetype utf16;
        qsizetype characters;
    };
    const Case cases[] = {
        { "before an emoji", grin + u(u"a"), 0, 0 },
        { "between the halves of a surrogate pair", grin + u(u"a"), 1, 1 },
        { "after the pair", grin + u(u"a"), 2, 1 },
        { "at the end", grin + u(u"a"), 3, 2 },
        { "just inside a family joined by ZWJ", family, 2, 2 },
        { "deep inside the family", family, 5, 2 },
        { "after the family", family, 9, 2 },
        { "between a letter and its accent", u(u"xe\u0301y"), 2, 2 },
        { "between CR and LF", u(u"x\r\ny"), 2, 2 },
        { "between two regional indicators", u(u"\U0001F1EB\U0001F1F7!"), 2, 1 },
        { "inside a character after a long plain run",
          QString(500, QLatin1Char('z')) + grin + u(u"y"), 501, 501 },
        { "past the end", grin + u(u"a"), 9, 2 },
        { "below zero", grin + u(u"a"), -1, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextOffsets::characterOffset(c.text, c.utf16), c.characters);
    }
}

// Wherever it falls, the offset counts exactly the characters that begin before it.
TEST(TextOffsets, EveryOffsetCountsTheCharactersBeginningBeforeIt)
{
    const QString texts[] = {
        u(u"plain words\r\nand\rmore\n\r\n"),
        u(u"a\u0301 mark at the start"),
        u(u"x\r\n\U0001F600 pairs \U0001F600\U0001F600 y"),
        u(u"\U0001F1EB\U0001F1F7 flags \U0001F1E9\U0001F1EA"),
        u(u"Hangul \u1100\u1161\u11A8 and ZWJ a\u200Db"),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QList<qsizetype> bounds = Text::graphemeBoundaries(text);
        for (qsizetype offset = -1; offset <= text.size() + 1; ++offset) {
            const qsizetype before = offset <= 0 ? 0
                : offset >= text.size()
                ? bounds.size() - 1
                : std::lower_bound(bounds.cbegin(), bounds.cend(), offset) - bounds.cbegin();
            EXPECT_EQ(TextOffsets::characterOffset(text, offset), before) << offset;
        }
    }
}

} // namespace
