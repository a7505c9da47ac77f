#include "app/Kit/Delegates/ElidedTexts.h"

#include <QtGui/QFontMetrics>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

// A kept cut is the cut QFontMetrics makes now: asked again at another width, in another mode or
// in another font (the text size changed), the texts are cut anew, and asked back, as they were.
TEST(ElidedTexts, AKeptCutIsTheCutOfTheWidthModeAndFontAskedFor)
{
    QFont small;
    small.setPointSizeF(10);
    QFont large = small;
    large.setPointSizeF(16);
    const QString word
        = u"an uncommonly long phrase that the dictionary keeps for the recogniser"_s;
    const int whole = QFontMetrics(small).horizontalAdvance(word);
    struct Ask {
        const char *name;
        QFont font;
        Qt::TextElideMode mode;
        int width;
    };
    const Ask asks[] = {
        { "narrow", small, Qt::ElideRight, whole / 3 },
        { "wider", small, Qt::ElideRight, whole / 2 },
        { "wide enough", small, Qt::ElideRight, whole + 10 },
        { "cut at the start", small, Qt::ElideLeft, whole / 2 },
        { "larger text", large, Qt::ElideRight, whole / 2 },
        { "back to the first", small, Qt::ElideRight, whole / 3 },
    };
    ElidedTexts kept;
    for (int round = 0; round < 2; ++round) {
        for (const Ask &ask : asks) {
            SCOPED_TRACE(ask.name);
            EXPECT_EQ(kept.text(word, ask.font, ask.mode, ask.width),
                      QFontMetrics(ask.font).elidedText(word, ask.mode, ask.width));
        }
    }
    EXPECT_EQ(kept.text(word, small, Qt::ElideRight, whole + 10), word);
    EXPECT_NE(kept.text(word, small, Qt::ElideRight, whole / 3), word);
}
