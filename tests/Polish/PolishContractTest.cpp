/*
 * Pins down three small contracts of the polishing code: when a context counts as translating, how
 * errors compare, and that the raw clean-up polisher hands back a finished stream.
 */
#include "Polish/PolishContext.h"
#include "Polish/PolishError.h"
#include "Polish/RawCleanupPolisher.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(PolishContext, TranslatingOnlyWhenTheWrittenLanguageDiffers)
{
    const struct {
        const char *name;
        const char16_t *spoken;
        // Languages match regardless of case and separator, so en_us equals en-US, but the region
        // counts: en-US to en-GB is a translation.
        std::optional<QString> written;
        bool translating;
    } cases[] = {
        { "no written language", u"en-US", std::nullopt, false },
        { "same language", u"en-US", u"en-US"_s, false },
        { "same language, other spelling", u"en-US", u"en_us"_s, false },
        { "other language", u"de-DE", u"en-US"_s, true },
        { "other region", u"en-US", u"en-GB"_s, true },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        PolishContext context;
        context.language = SpokenLanguage(QString::fromUtf16(row.spoken));
        if (row.written)
            context.writtenLanguage = SpokenLanguage(*row.written);
        EXPECT_EQ(context.isTranslating(), row.translating);
    }
}

TEST(PolishError, ComparedByValue)
{
    EXPECT_EQ(PolishError::httpStatus(204), PolishError::httpStatus(204));
    // The status code is part of the value, so two errors of the same kind still differ.
    EXPECT_FALSE(PolishError::httpStatus(204) == PolishError::httpStatus(200));
    EXPECT_FALSE(PolishError::httpStatus(204) == PolishError::notAnHTTPResponse());
    EXPECT_EQ(PolishError::notAnHTTPResponse(), PolishError::notAnHTTPResponse());
    EXPECT_FALSE(PolishError::httpStatus(503).description().isEmpty());
}

TEST(RawCleanupPolisher, OneCleanedDeltaAlreadyEnded)
{
    RawCleanupPolisher polisher;
    // The fillers "um" and "uh" go while "so" stays. The line break survives although only a
    // filler followed it.
    const AsyncStream<QString> stream = polisher.polish(u"um so uh hello\nuh"_s, PolishContext {});
    // Finished before anyone reads, and the one delta is buffered.
    EXPECT_TRUE(stream.isFinished());
    auto first = stream.next();
    ASSERT_TRUE(first.await_ready());
    EXPECT_EQ(first.await_resume(), u"so hello\n"_s);
    // Reading past the delta gives std::nullopt at once, without suspending.
    auto end = stream.next();
    ASSERT_TRUE(end.await_ready());
    EXPECT_EQ(end.await_resume(), std::nullopt);
}
