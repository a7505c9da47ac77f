/*
 * Checks how dictated text with spoken lists becomes tidy list text. SpokenStructure::tidy is
 * tested on whole texts, classify on single lines and listFromSeries on one line with a colon and
 * commas. The tables hold input beside the exact expected output, blank lines included. Many rows
 * are near misses that must stay prose, since a wrong match would rewrite what the user said.
 */
#include "Polish/SpokenStructure.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(SpokenStructure, Tidy)
{
    // In the first row the part up to the colon becomes the heading, the rest is split at the
    // commas, "and" and the final full stop go, and each item gets a capital. Lines that already
    // carry a marker keep their case: "3) buy milk" and "7. call home" become "1. buy milk" and
    // "2. call home". The count starts again after a bullet, so "5. d" after "- c" becomes "1. d".
    const struct {
        const char16_t *name;
        const char16_t *input;
        const char16_t *expected;
    } cases[] = {
        { u"series after a colon", u"Groceries: milk, eggs, and bread.",
          u"Groceries:\n\n- Milk\n- Eggs\n- Bread" },
        { u"series with or", u"Pick one: red, blue, or green",
          u"Pick one:\n\n- Red\n- Blue\n- Green" },
        { u"two items stay prose", u"We need: a, b", u"We need: a, b" },
        { u"long item stays prose",
          u"Plan: call the office, write the report, send everything to the whole office today",
          u"Plan: call the office, write the report, send everything to the whole office today" },
        { u"times are no series", u"Time: 10:30, 11:00, 12:00", u"Time: 10:30, 11:00, 12:00" },
        { u"numbered items renumbered after prose", u"Today:\n3) buy milk\n7. call home",
          u"Today:\n\n1. buy milk\n2. call home" },
        { u"bullet glyphs normalised", u"* one\n\u2022 two\n\u2013 three",
          u"- one\n- two\n- three" },
        { u"a lone bullet is a line", u"First paragraph.\n- milk\nSecond paragraph.",
          u"First paragraph.\nmilk\nSecond paragraph." },
        { u"a lone bullet alone", u"- milk", u"milk" },
        { u"numbered after bullets continues from 1 without a gap", u"- a\n- b\n1. c\n2. d",
          u"- a\n- b\n1. c\n2. d" },
        { u"bullet resets the numbering", u"1. a\n2. b\n- c\n5. d", u"1. a\n2. b\n- c\n1. d" },
        { u"indentation flattened", u"- milk\n    - eggs", u"- milk\n- eggs" },
        { u"existing blank line kept, none added", u"Intro\n\n- a\n- b\nAfter",
          u"Intro\n\n- a\n- b\nAfter" },
        { u"plain text only trimmed", u"\n  Hello there.  \n", u"Hello there." },
        { u"empty", u"", u"" },
        { u"four digits are no marker", u"1000. Was good\n1001. Was better",
          u"1000. Was good\n1001. Was better" },
        // Whole characters: a mark joined to ":" or "," makes another character, and a space
        // carrying a mark is trimmed with it.
        { u"a mark on the colon makes no series", u"Todo:\u0301 milk, eggs, bread",
          u"Todo:\u0301 milk, eggs, bread" },
        { u"a mark on a comma keeps its pieces together", u"Todo: milk,\u0301 eggs, bread, jam",
          u"Todo:\n\n- Milk,\u0301 eggs\n- Bread\n- Jam" },
        { u"a mark on the space after the colon", u"Todo: \u0301milk, eggs, bread",
          u"Todo:\n\n- Milk\n- Eggs\n- Bread" },
        // CR LF is one line end.
        { u"CR LF series line", u"Groceries: milk, eggs, bread\r\nThanks\r\n",
          u"Groceries:\n\n- Milk\n- Eggs\n- Bread\nThanks" },
        { u"CR LF blank line is no text", u"Intro\r\n\r\n- a\r\n- b", u"Intro\n\n- a\n- b" },
    };
    for (const auto &row : cases) {
        // The names are UTF-16 literals like the texts, so they are converted to a narrow string
        // for the trace.
        SCOPED_TRACE(QString::fromUtf16(row.name).toStdString());
        EXPECT_EQ(SpokenStructure::tidy(QString::fromUtf16(row.input)),
                  QString::fromUtf16(row.expected));
    }
}

// Bullet and Numbered rows expect only the text after the marker, while Plain rows expect the line
// unchanged with its spaces. A marker needs a space and some text after it: "-milk", "- " and "1."
// are all Plain. Numbered keeps the number as written, here 12; the renumbering shows only in the
// results of tidy.
TEST(SpokenStructure, Classify)
{
    using namespace SpokenStructure;
    const struct {
        const char16_t *line;
        Item expected;
    } cases[] = {
        { u"- milk", Bullet { u"milk"_s } },
        { u"  \u2014 dash", Bullet { u"dash"_s } },
        // A space carrying a mark is one white-space character, trimmed whole.
        { u" \u0301- milk", Bullet { u"milk"_s } },
        { u"\u0301- milk", Plain { u"\u0301- milk"_s } },
        { u"12) twelve", Numbered { 12, u"twelve"_s } },
        { u"- ", Plain { u"- "_s } },
        { u"-milk", Plain { u"-milk"_s } },
        { u"1.", Plain { u"1."_s } },
        { u"3.", Plain { u"3."_s } },
        { u"3 apples", Plain { u"3 apples"_s } },
        { u"  ", Plain { u"  "_s } },
        // Arabic-Indic digits are numbers but no marker.
        { u"\u0663. three", Plain { u"\u0663. three"_s } },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.line).toStdString());
        EXPECT_EQ(classify(QString::fromUtf16(row.line)), row.expected);
    }
}

TEST(SpokenStructure, ListFromSeries)
{
    // The first entry is the heading with its colon, and the items follow, already cleaned and
    // capitalised.
    EXPECT_EQ(SpokenStructure::listFromSeries(u"Groceries: milk, eggs, and bread."_s),
              (QStringList { u"Groceries:"_s, u"Milk"_s, u"Eggs"_s, u"Bread"_s }));
    // Two pieces are too few for a series; the smallest one accepted in these tests has three.
    EXPECT_EQ(SpokenStructure::listFromSeries(u"Options: red, blue"_s), std::nullopt);
    // Without text before the colon there is no heading, so three good pieces are not enough.
    EXPECT_EQ(SpokenStructure::listFromSeries(u": a, b, c"_s), std::nullopt);
    // Commas alone make no series: the colon is required.
    EXPECT_EQ(SpokenStructure::listFromSeries(u"No colon, a, b, c"_s), std::nullopt);
    // A piece of only spaces counts toward three, then fails.
    EXPECT_EQ(SpokenStructure::listFromSeries(u"List: a, , b"_s), std::nullopt);
    // The commas give three pieces here, but the semicolon inside the first one rejects the whole
    // series rather than that piece alone.
    EXPECT_EQ(SpokenStructure::listFromSeries(u"List: a; x, b, c"_s), std::nullopt);
}
