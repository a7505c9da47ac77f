// Reads arbitrary bytes as a note and writes them back (MarkdownRoundTripCheck.h). Seeds and
// every input that once failed live in corpus/markdown/; the Editor tests replay them.

#include "MarkdownRoundTripCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto fault = Quillora::MarkdownRoundTripCheck::check(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (fault) {
        std::fprintf(stderr, "%s\n%s\n", fault->what, fault->text.toUtf8().constData());
        std::abort();
    }
    return 0;
}
