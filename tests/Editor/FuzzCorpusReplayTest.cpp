// Every input of the Markdown fuzz target's corpus (seeds, and every input that once failed) is
// checked here in every build, with the target's own checks.

#include "../../fuzz/FuzzCorpus.h"
#include "../../fuzz/MarkdownRoundTripCheck.h"

#include <gtest/gtest.h>

namespace Quillora {
namespace {

TEST(FuzzCorpusReplay, MarkdownRoundTrip)
{
    const auto inputs = FuzzCorpus::inputs(QStringLiteral("markdown"));
    EXPECT_GE(inputs.size(), 20);
    for (const auto &[name, bytes] : inputs) {
        SCOPED_TRACE(name.toStdString());
        const auto fault = MarkdownRoundTripCheck::check(bytes);
        EXPECT_FALSE(fault) << fault->what << "\n" << fault->text.toStdString();
    }
}

} // namespace
} // namespace Quillora
