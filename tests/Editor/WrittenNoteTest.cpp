// The written note that writes only what an edit changed gives the same text as writing the whole
// note, after every kind of block edit, anywhere in the note, one at a time or several between
// two writes.

#include "RoundTripSupport.h"

#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

class Editing {
public:
    Editing(NoteDocument document, unsigned seed)
        : document(std::move(document))
        , m_random(seed)
    {
    }

    // One random edit of the document, told to `written`.
    void edit(MarkdownWriter::WrittenNote &written)
    {
        QList<Block> &blocks = document.blocks;
        const qsizetype n = blocks.size();
        const qsizetype k = pick(0, int(std::max<qsizetype>(n - 1, 0)));
        static const char16_t *words[]
            = { u"word", u" more", u"*star", u"[x]", u"a\r", u"# ", u"- ", u"    code" };
        const QString word = QString::fromUtf16(words[pick(0, 7)]);
        switch (n == 0 ? 1 : pick(0, 6)) {
        case 0: { // typing in a block
            const Block &block = blocks[k];
            if (!block.isEditable())
                return;
            blocks[k]
                = block.replacingCharacters(block.characterCount(), block.characterCount(), word);
            written.replaced(k, 1, 1);
            return;
        }
        case 1: { // a new paragraph
            const qsizetype at = pick(0, int(n));
            blocks.insert(at, Block(BlockKind::paragraph(), { InlineRun(word) }));
            written.replaced(at, 0, 1);
            return;
        }
        case 2: // a deleted block
            blocks.remove(k);
            written.replaced(k, 1, 0);
            return;
        case 3: { // a paragraph made a list item, or a list item a paragraph
            const Block &block = blocks[k];
            if (!block.isEditable())
                return;
            blocks[k] = block.listPath().isEmpty()
                ? block.settingListPath({ ListLevel(ListKind::bulleted, 1) })
                : block.settingListPath({});
            written.replaced(k, 1, 1);
            return;
        }
        case 4: { // two blocks joined into one
            if (k + 1 >= n || !blocks[k].isEditable() || !blocks[k + 1].isEditable())
                return;
            InlineRuns runs = blocks[k].content();
            runs += blocks[k + 1].content();
            blocks[k] = blocks[k].settingContent(Block::normalise(runs));
            blocks.remove(k + 1);
            written.replaced(k, 2, 1);
            return;
        }
        case 5: { // a heading level changed
            const Block &block = blocks[k];
            if (!block.isEditable())
                return;
            blocks[k] = block.settingKind(block.kind().is(BlockKind::Case::heading)
                                              ? BlockKind::paragraph()
                                              : BlockKind::heading(2));
            written.replaced(k, 1, 1);
            return;
        }
        case 6: { // a block moved up
            if (k == 0)
                return;
            const Block moved = blocks.takeAt(k);
            written.replaced(k, 1, 0);
            blocks.insert(k - 1, moved);
            written.replaced(k - 1, 0, 1);
            return;
        }
        }
    }

    NoteDocument document;

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }
    std::mt19937 m_random;
};

TEST(WrittenNote, WritesWhatTheWholeWriteWrites)
{
    QList<RoundTripSupport::Sample> samples = RoundTripSupport::corpusFiles();
    ASSERT_FALSE(samples.isEmpty());
    for (unsigned seed = 1; seed <= 150; ++seed)
        samples.append({ u"generated "_s + QString::number(seed),
                         RoundTripSupport::MarkdownGenerator(seed).document() });
    unsigned seed = 0;
    for (const auto &sample : samples) {
        SCOPED_TRACE(sample.name.toStdString());
        Editing editing(MarkdownReader::read(sample.text), ++seed);
        MarkdownWriter::WrittenNote written;
        ASSERT_EQ(written.write(editing.document), sample.text);
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(step);
            // Now and then several edits before one write.
            const int edits = step % 5 == 4 ? 3 : 1;
            for (int i = 0; i < edits; ++i)
                editing.edit(written);
            ASSERT_EQ(written.write(editing.document), MarkdownWriter::write(editing.document));
        }
    }
}

TEST(WrittenNote, AnUntoldDocumentIsWrittenWhole)
{
    MarkdownWriter::WrittenNote written;
    const NoteDocument first = MarkdownReader::read(u"one\n\ntwo\n"_s);
    EXPECT_EQ(written.write(first), u"one\n\ntwo\n"_s);
    // Another note of another length, or the same count of other blocks, is never taken for an
    // edit of the last one.
    const NoteDocument longer = MarkdownReader::read(u"a\n\nb\n\nc\n"_s);
    EXPECT_EQ(written.write(longer), u"a\n\nb\n\nc\n"_s);
    const NoteDocument other = MarkdownReader::read(u"x\n\ny\n\nz\n"_s);
    written.replaced(1, 1, 1);
    EXPECT_EQ(written.write(other), u"x\n\ny\n\nz\n"_s);
    written.clear();
    EXPECT_EQ(written.write(first), u"one\n\ntwo\n"_s);
}

} // namespace
} // namespace Quillora
