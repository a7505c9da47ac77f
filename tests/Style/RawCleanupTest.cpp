/*
 * Runs a table of inputs through RawCleanup::strip and compares each result with the exact text
 * expected, so one space, comma or line feed too many fails its row.
 */
#include "Style/RawCleanup.h"

#include <gtest/gtest.h>

using namespace Quillora;

TEST(RawCleanup, StripsHesitationsAndKeepsEverythingElse)
{
    // Words are cut at plain spaces within a line, and a hesitation goes when it is the whole
    // word, with at most one comma behind it. Of "um,, um. um? UM ok" only the bare "UM" is
    // dropped, since the other marks make different words.
    const struct {
        const char16_t *name;
        const char16_t *input;
        const char16_t *expected;
    } cases[] = {
        { u"leading and inner hesitations", u"Um, so I think uh we should go",
          u"so I think we should go" },
        { u"runs of spaces collapse", u"hello   world ", u"hello world" },
        { u"only a hesitation", u"um", u"" },
        { u"empty text", u"", u"" },
        { u"lines kept, hesitation line left empty", u"first line\num\n\nsecond, line",
          u"first line\n\n\nsecond, line" },
        { u"ellipsis is not a comma", u"Hmm... okay", u"Hmm... okay" },
        { u"upper case with comma", u"MHM, fine", u"fine" },
        { u"tab does not separate words", u"um\tuh", u"um\tuh" },
        { u"only one trailing comma is forgiven", u"um,, um. um? UM ok", u"um,, um. um? ok" },
        { u"trailing line feed keeps an empty last line", u"uh yes\n", u"yes\n" },
        { u"CR LF stays inside its line", u"um a\r\nb uh", u"a\r\nb" },
        { u"a space carrying a mark joins its words", u"um \u0301uh so", u"um \u0301uh so" },
        { u"a comma carrying a mark is no comma", u"um,\u0301 so", u"um,\u0301 so" },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.name).toStdString());
        EXPECT_EQ(RawCleanup::strip(QString::fromUtf16(row.input)),
                  QString::fromUtf16(row.expected));
    }
}
