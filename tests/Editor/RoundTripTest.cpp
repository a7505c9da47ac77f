#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

TEST(RoundTrip, Smoke)
{
    const QString text = u"# Hi\n\nSome *text*\n- a\n- b\n"_s;
    EXPECT_EQ(MarkdownWriter::write(MarkdownReader::read(text)), text);
}

} // namespace
} // namespace Quillora
