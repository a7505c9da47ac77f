// An edit changes only what the user touched. Over every CommonMark example and a table of
// everyday notes: a block given back its own text writes the same bytes; a letter typed at any
// place of a block and deleted again writes the same bytes; a letter typed and kept changes the
// file only inside the line it was typed in.

#include "RoundTripSupport.h"

#include "support/EverydayNotes.h"

#include "Editor/InputRules.h"
#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

using namespace RoundTripSupport;

QList<Sample> commonMarkExamples()
{
    QFile file(corpusDirectory().absoluteFilePath(u"../commonmark/examples.json"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Sample> samples;
    const QJsonArray examples = QJsonDocument::fromJson(file.readAll()).array();
    for (qsizetype i = 0; i < examples.size(); ++i)
        samples.append({ u"example "_s + QString::number(i + 1), examples[i].toString() });
    return samples;
}

QList<Sample> everydayCorpus()
{
    QList<Sample> samples;
    for (const auto &[name, text] : Tests::everydayNotes())
        samples.append({ name, text });
    return samples + corpusFiles();
}

// A sample whose bytes an edit changed: its name, the note and what was written.
struct Changed {
    QString name;
    QString text;
    QString written;
};

struct Figures {
    qsizetype samples = 0;
    QList<Changed> changed;

    std::string report(const char *what) const
    {
        std::string out
            = std::to_string(changed.size()) + " of " + std::to_string(samples) + " " + what + "\n";
        for (qsizetype i = 0; i < std::min<qsizetype>(changed.size(), 6); ++i)
            out += changed[i].name.toStdString() + ": "
                + QJsonDocument(QJsonArray { changed[i].text })
                      .toJson(QJsonDocument::Compact)
                      .toStdString()
                + "\n    written: "
                + QJsonDocument(QJsonArray { changed[i].written })
                      .toJson(QJsonDocument::Compact)
                      .toStdString()
                + "\n";
        return out;
    }
};

// (a) Every editable block given back its own text, as typing a letter and deleting it leaves it.
Figures ownTextGivenBack(const QList<Sample> &samples)
{
    Figures figures;
    for (const Sample &sample : samples) {
        ++figures.samples;
        NoteDocument document = MarkdownReader::read(sample.text);
        for (Block &block : document.blocks) {
            if (block.isEditable())
                block = block.settingContent(block.content());
        }
        const QString written = MarkdownWriter::write(document);
        if (written != sample.text)
            figures.changed.append({ sample.name, sample.text, written });
    }
    return figures;
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// True when `after` is `before` changed inside one line only: the bytes both sides of the change
// are the same, and neither the old nor the new bytes in between hold a line break.
bool changedInsideOneLine(const QString &before, const QString &after)
{
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head
           && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const QStringView removed = QStringView(before).mid(head, before.size() - head - tail);
    const QStringView added = QStringView(after).mid(head, after.size() - head - tail);
    return std::none_of(removed.begin(), removed.end(), isLineBreak)
        && std::none_of(added.begin(), added.end(), isLineBreak);
}

// (b) and (c): a letter typed at each place of each block, then deleted again (the note must
// be written as it was) or kept (only the line it went into may change).
Figures letterTyped(const QList<Sample> &samples, bool deletedAgain)
{
    Figures figures;
    for (const Sample &sample : samples) {
        ++figures.samples;
        const NoteDocument document = MarkdownReader::read(sample.text);
        std::optional<QString> change;
        for (qsizetype i = 0; i < document.blocks.size() && !change; ++i) {
            const Block &block = document.blocks[i];
            if (!block.isEditable())
                continue;
            for (qsizetype at = 0; at <= block.characterCount() && !change; ++at) {
                NoteDocument edited = document;
                const Block typed = block.replacingCharacters(at, at, u"q"_s);
                edited.blocks[i]
                    = deletedAgain ? typed.replacingCharacters(at, at + 1, QString()) : typed;
                const QString written = MarkdownWriter::write(edited);
                if (deletedAgain ? written != sample.text
                                 : !changedInsideOneLine(sample.text, written))
                    change = written;
            }
        }
        if (change)
            figures.changed.append({ sample.name, sample.text, *change });
    }
    return figures;
}

TEST(EditProperty, TheExamplesAndTheEverydayNotesAreThere)
{
    EXPECT_EQ(commonMarkExamples().size(), 652);
    EXPECT_GE(everydayCorpus().size(), 60);
}

TEST(EditProperty, BlocksGivenBackTheirOwnTextWriteTheSameBytes)
{
    for (const auto &[what, samples] :
         { std::pair { "CommonMark examples changed", commonMarkExamples() },
           std::pair { "everyday notes changed", everydayCorpus() } }) {
        const Figures figures = ownTextGivenBack(samples);
        EXPECT_TRUE(figures.changed.isEmpty()) << figures.report(what);
    }
}

TEST(EditProperty, ALetterTypedAndDeletedWritesTheSameBytes)
{
    for (const auto &[what, samples] :
         { std::pair { "CommonMark examples changed", commonMarkExamples() },
           std::pair { "everyday notes changed", everydayCorpus() } }) {
        const Figures figures = letterTyped(samples, true);
        EXPECT_TRUE(figures.changed.isEmpty()) << figures.report(what);
    }
}

TEST(EditProperty, ALetterTypedAndKeptChangesOnlyItsLine)
{
    const Figures everyday = letterTyped(everydayCorpus(), false);
    EXPECT_TRUE(everyday.changed.isEmpty()) << everyday.report("everyday notes changed elsewhere");

    // Examples where a kept letter cannot stay inside its line: code indented with tabs that
    // the parser expands into spaces (5, 6, 7) is written fenced; a letter typed into an empty
    // fence that ends the note or its quote needs a line of its own (126, 237); a closing fence
    // indented too far to close (137) and a lazy line that would become a nested item (312)
    // are written afresh; a tag whose attribute runs over a line with trailing spaces or a
    // backslash (642, 643) is no tag once a letter stands before its quote.
    const QStringList lineBound = { u"example 5"_s,   u"example 6"_s,   u"example 7"_s,
                                    u"example 126"_s, u"example 137"_s, u"example 237"_s,
                                    u"example 312"_s, u"example 642"_s, u"example 643"_s };
    const Figures examples = letterTyped(commonMarkExamples(), false);
    Figures unexpected = examples;
    unexpected.changed.removeIf(
        [&](const Changed &changed) { return lineBound.contains(changed.name); });
    EXPECT_TRUE(unexpected.changed.isEmpty())
        << unexpected.report("CommonMark examples changed elsewhere");
}

// What a kept letter does to notes whose spelling a writer of its own would change: only the
// letter is added, in the bytes that were there.
TEST(EditProperty, ALetterKeptIsTheOnlyChange)
{
    struct Case {
        const char *name;
        QString note;
        qsizetype block;
        qsizetype at;
        QString written;
    };
    const Case cases[] = {
        { "a paragraph of lines", u"Milk\nEggs\nBread\n"_s, 0, 15, u"Milk\nEggs\nBreadq\n"_s },
        { "old Mac line ends", u"Title\rfirst line\rsecond\r"_s, 0, 5,
          u"Titleq\rfirst line\rsecond\r"_s },
        { "lazy quote lines", u">>> foo\n> bar\n>>baz\n"_s, 0, 7, u">>> foo\n> barq\n>>baz\n"_s },
        { "emphasis of stars", u"*foo* bar\n"_s, 0, 3, u"*fooq* bar\n"_s },
        { "strong emphasis of underscores", u"____foo__ bar__\n"_s, 0, 7, u"____foo__ barq__\n"_s },
        { "a hard break of spaces", u"first  \nsecond\n"_s, 0, 12, u"first  \nsecondq\n"_s },
        { "entities", u"&#35; &#1234; &amp;\n"_s, 0, 5, u"&#35; &#1234; &amp;q\n"_s },
        { "an item holding only an empty nested item", u"x\n - -\n"_s, 1, 0, u"x\n - - q\n"_s },
        { "an indented code block", u"    code\n    more\n"_s, 0, 4, u"    codeq\n    more\n"_s },
        { "an unclosed fence", u"```\nnever closed\n"_s, 0, 12, u"```\nnever closedq\n"_s },
        { "a setext heading", u"Two\nlines\n===\n"_s, 0, 9, u"Two\nlinesq\n===\n"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NoteDocument document = MarkdownReader::read(c.note);
        ASSERT_LT(c.block, document.blocks.size());
        document.blocks[c.block] = document.blocks[c.block].replacingCharacters(c.at, c.at, u"q"_s);
        EXPECT_EQ(MarkdownWriter::write(document).toStdString(), c.written.toStdString());
    }
}

// Emphasis typed with its markers keeps the markers it was typed with, in a note that was read
// and in a new one.
TEST(EditProperty, EmphasisKeepsTheMarkersItWasTypedWith)
{
    for (const QString &typed : { u"*eggs*"_s, u"_eggs_"_s, u"**eggs**"_s, u"__eggs__"_s }) {
        SCOPED_TRACE(typed.toStdString());
        for (const QString &note : { u"Milk\n"_s, QString() }) {
            NoteDocument document
                = note.isEmpty() ? NoteDocument::empty() : MarkdownReader::read(note);
            Block block = document.blocks[0];
            const QString text = note.isEmpty() ? typed : u" "_s + typed;
            for (const QChar c : text) {
                const qsizetype at = block.characterCount();
                block = block.replacingCharacters(at, at, QString(c));
                if (auto fired = InputRules::consumeAfterTyping(QString(c), block, at + 1, true))
                    block = fired->block;
            }
            document.blocks[0] = block;
            const QString expected = note.isEmpty() ? typed : u"Milk "_s + typed + u"\n"_s;
            EXPECT_EQ(MarkdownWriter::write(document).toStdString(), expected.toStdString());
        }
    }
}

} // namespace
} // namespace Quillora
