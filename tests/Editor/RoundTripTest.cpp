// Reading and writing without an edit must give back exactly the bytes read; writing edited
// blocks must read back as the same document. Checked over hand-written notes in corpus/ and
// over documents made by a seeded generator.

#include "RoundTripSupport.h"

#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

using namespace RoundTripSupport;

TEST(RoundTrip, CorpusIsPresent)
{
    EXPECT_GE(corpusFiles().size(), 30);
}

TEST(RoundTrip, UntouchedDocumentsAreWrittenBackByteForByte)
{
    for (const Sample &sample : allSamples()) {
        SCOPED_TRACE(sample.name.toStdString());
        const NoteDocument document = MarkdownReader::read(sample.text);
        EXPECT_FALSE(document.blocks.isEmpty());
        EXPECT_EQ(MarkdownWriter::write(document).toStdString(), sample.text.toStdString());
    }
}

TEST(RoundTrip, TextEditedBlocksReadBackUnchanged)
{
    int checked = 0;
    // Generated words include intraword markers ("a_b", "a*b"), and the generator stacks setext
    // headings, headings kept verbatim and lazy continuation lines.
    for (const Sample &sample :
         corpusFiles() + generatedDocuments(600) + generatedDocuments(600, true)) {
        SCOPED_TRACE(sample.name.toStdString());
        const NoteDocument document = MarkdownReader::read(sample.text);
        // Regenerate the inline text of one paragraph or heading at a time inside its recorded
        // syntax; the rest of the document must read back as it was.
        for (qsizetype i = 0; i < document.blocks.size(); ++i) {
            const Block &block = document.blocks[i];
            if (!block.isEditable() || block.kind().is(BlockKind::Case::codeBlock))
                continue;
            NoteDocument edited = document;
            edited.blocks[i] = block.settingContent(block.content());
            NoteDocument expected = edited;
            expected.blocks[i] = block.settingContent(writtenRuns(block));
            const QString written = MarkdownWriter::write(edited);
            EXPECT_EQ(describe(shapes(MarkdownReader::read(written))), describe(shapes(expected)))
                << "source: " << block.spelling()->source().toStdString() << "\nwritten: "
                << MarkdownWriter::write({ { edited.blocks[i] }, {}, {}, edited.lineEnding })
                       .toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 1200);
}

TEST(RoundTrip, RestructuredBlocksReadBackUnchanged)
{
    // An item whose only content is a nested list has no block of its own in the flat model,
    // so documents with nested lists are left out here.
    static const QRegularExpression nestedItem(u"\\n {2,}(?:[-+*]|[0-9]+[.)])"_s);
    for (const Sample &sample : generatedDocuments(300) + generatedDocuments(300, true)) {
        SCOPED_TRACE(sample.name.toStdString());
        if (nestedItem.match(sample.text).hasMatch())
            continue;
        const NoteDocument read = MarkdownReader::read(sample.text);
        // Rebuild every modelled block from scratch, as if typed in the editor, then write.
        NoteDocument fresh = read;
        fresh.blocks.clear();
        NoteDocument expected = fresh;
        for (const Block &block : read.blocks) {
            if (!block.isEditable())
                continue;
            fresh.blocks.append(Block(block.kind(), block.content(), block.listPath(),
                                      block.quoteDepth(), block.checkbox()));
            const bool isInline = block.kind().is(BlockKind::Case::paragraph)
                || block.kind().is(BlockKind::Case::heading);
            expected.blocks.append(Block(block.kind(),
                                         isInline ? writtenRuns(block) : block.content(),
                                         block.listPath(), block.quoteDepth(), block.checkbox()));
        }
        if (fresh.blocks.isEmpty())
            continue;
        fresh.prologue.clear();
        fresh.epilogue.clear();
        const QString written = MarkdownWriter::write(fresh);
        EXPECT_EQ(describe(shapes(MarkdownReader::read(written))), describe(shapes(expected)))
            << written.toStdString();
    }
}

} // namespace
} // namespace Quillora
