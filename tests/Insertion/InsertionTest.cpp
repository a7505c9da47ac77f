/*
 * Checks the decisions around placing dictated text: whether the earlier clipboard content comes
 * back, which insertion is remembered, and whether the paste shortcut includes Shift. The three
 * tests build their values directly and share no state, so no real clipboard or window is
 * involved.
 */
#include "Insertion/Insertion.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(ClipboardSnapshot, RestoresOnlyWhatIsUntouchedAndNotEmpty)
{
    ClipboardSnapshot held { { ClipboardItem { { { u"text/plain"_s, "copied" },
                                                 { u"text/html"_s, "<b>copied</b>" } } } },
                             7 };
    EXPECT_FALSE(held.isEmpty());
    EXPECT_TRUE(held.shouldRestore(7));
    EXPECT_FALSE(held.shouldRestore(8)) << "the user copied something else meanwhile";

    // An empty clipboard before: the dictated text stays on it.
    EXPECT_FALSE((ClipboardSnapshot { {}, 3 }).shouldRestore(3));
    // One item without any formats counts as empty just as no items do, so a matching number (3
    // and 3) is not enough for a restore.
    EXPECT_FALSE((ClipboardSnapshot { { ClipboardItem {} }, 3 }).shouldRestore(3));
}

TEST(InsertionHistory, KeepsTheLastSuccessfulInsertion)
{
    InsertionHistory history;
    EXPECT_FALSE(history.last());
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    history.record({ u"first"_s, u"org.gnome.TextEditor"_s, InsertionMethod::accessibility, at });
    history.record({ u"second"_s, std::nullopt, InsertionMethod::paste, at });
    ASSERT_TRUE(history.last());
    EXPECT_EQ(history.last()->text, u"second"_s);
    EXPECT_EQ(insertionMethodName(history.last()->method), u"paste"_s);
}

TEST(PasteChord, TerminalsPasteWithShift)
{
    EXPECT_TRUE(PasteChord::forWindowClass(u"gnome-terminal-server"_s).withShift);
    EXPECT_TRUE(PasteChord::forWindowClass(u"XTerm"_s).withShift);
    EXPECT_FALSE(PasteChord::forWindowClass(u"mousepad"_s).withShift);
    EXPECT_FALSE(PasteChord::forWindowClass(QString()).withShift);
}
