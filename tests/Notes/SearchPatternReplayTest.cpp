// Whatever is typed into the history's or the notebook's search field makes a pattern that FTS5
// accepts, run against tables made by the stores' own migrations: a table of typed texts, and
// every input of the search fuzz target's corpus (seeds, and every input that once failed).

#include "../../fuzz/FuzzCorpus.h"
#include "../../fuzz/SearchPatternCheck.h"

#include "History/HistoryStore.h"
#include "Notes/Index/NoteIndex.h"

#include <gtest/gtest.h>

namespace Quillora {
namespace {

// The tables exactly as the two stores make them.
void makeStoreTables(SQLite::Database &db)
{
    for (const Migration &step : HistoryStore::migrations())
        step.apply(db);
    for (const Migration &step : NoteIndexSchema::migrations())
        step.apply(db);
}

TEST(SearchPatternReplay, TypedTextsMakePatternsFts5Accepts)
{
    SearchPatternCheck checker(makeStoreTables);
    const char16_t *typed[] = {
        u"\u0D4E\"x", // a Prepend letter joins the quote after it
        u"\u0D4E\"",
        u"a\u0D4E\" OR \"b",
        u"\u0600\"1",
        u"\u0D4E \"",
        u"\"",
        u"\"\"",
        u"a\"b",
        u"NEAR(a b)",
        u"* ^ : - + ( )",
        u"e\u0301\"",
        u"\U0001F44D\u200D\"",
        u"#\"#",
        u"_\"_",
        u"\u00A0\"\u3000",
        u"\u0000\"",
        u"\U0001F1E9\U0001F1EA\"",
        u"\u0915\u094D\"",
        u"\u1100\u1161\"",
        u"\u0001\"",
    };
    for (const char16_t *text : typed) {
        const QString input = QString::fromUtf16(text);
        SCOPED_TRACE(input.toStdString());
        const auto fault = checker.check(input);
        EXPECT_FALSE(fault) << fault->what;
    }
    // A lone surrogate typed before a quote.
    const QChar lone[] = { QChar(0xD800), QChar(u'"'), QChar(u'x') };
    EXPECT_FALSE(checker.check(QString(lone, 3)));
}

TEST(SearchPatternReplay, Corpus)
{
    SearchPatternCheck checker(makeStoreTables);
    const auto inputs = FuzzCorpus::inputs(QStringLiteral("search"));
    EXPECT_GE(inputs.size(), 10);
    for (const auto &[name, bytes] : inputs) {
        SCOPED_TRACE(name.toStdString());
        const auto fault = checker.check(QByteArrayView(bytes));
        EXPECT_FALSE(fault) << fault->what;
    }
}

} // namespace
} // namespace Quillora
