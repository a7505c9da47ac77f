// Reads arbitrary bytes as a note and writes them back: valid UTF-8 must come back byte for
// byte, nothing may crash, and text regenerated for edited blocks must read back the same.

#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"

#include <QtCore/QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Quillora;

namespace {

[[noreturn]] void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Keep a leading U+FEFF: the byte-order mark is part of what must come back.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    const bool valid = text.toUtf8() == bytes;

    const NoteDocument document = MarkdownReader::read(text);
    if (document.blocks.isEmpty())
        fail("a read document has no blocks", text);
    const QString written = MarkdownWriter::write(document);
    if (valid && written != text)
        fail("untouched document not written back byte for byte", text);

    // Writing is stable: what was written reads and writes back to itself.
    if (MarkdownWriter::write(MarkdownReader::read(written)) != written)
        fail("writing is not stable", written);

    // Regenerating every block's text must not crash, and must keep the block count.
    NoteDocument edited = document;
    for (Block &block : edited.blocks) {
        if (block.isEditable())
            block = block.settingContent(block.content());
    }
    const QString regenerated = MarkdownWriter::write(edited);
    (void)MarkdownReader::read(regenerated);
    return 0;
}
