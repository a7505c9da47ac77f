#pragma once

// Notes shared by the round-trip and edit-path tests: the hand-written corpus, a seeded generator
// of varied Markdown, and what a reader sees of a document.

#include "Editor/InlineWriter.h"
#include "Editor/NoteDocument.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <filesystem>
#include <random>
#include <string>

namespace Quillora::RoundTripSupport {

using namespace Qt::StringLiterals;

struct Sample {
    QString name;
    QString text;
};

// The build may name this file relative to the build folder, and the tests run from another
// folder; so a relative name is tried against the folders around the test executable too.
inline QDir corpusDirectory()
{
    const QString file = QString::fromUtf8(__FILE__);
    if (QFileInfo(file).isAbsolute())
        return QDir(QFileInfo(file).absolutePath() + u"/corpus"_s);
    std::error_code error;
    const QString executable
        = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe", error).string());
    const QString executableDir = QFileInfo(executable).absolutePath();
    for (const QString &base :
         QStringList { QDir::currentPath(), executableDir + u"/.."_s, executableDir }) {
        const QFileInfo candidate(QDir(base).filePath(file));
        if (candidate.exists())
            return QDir(candidate.absolutePath() + u"/corpus"_s);
    }
    return QDir(QFileInfo(file).absolutePath() + u"/corpus"_s);
}

inline QList<Sample> corpusFiles()
{
    QList<Sample> samples;
    const QDir dir = corpusDirectory();
    const QStringList names = dir.entryList({ u"*.md"_s }, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Keep a leading byte-order mark: it is part of what must be written back.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        samples.append({ name, decoder.decode(file.readAll()) });
    }
    return samples;
}

// Builds varied Markdown from fragments; the same seed always gives the same document.
class MarkdownGenerator {
public:
    // With `plainWords`, words carry no emphasis or fence characters of their own, so intraword
    // markers (which an edited block may write differently) stay out of the document.
    explicit MarkdownGenerator(unsigned seed, bool plainWords = false)
        : m_random(seed)
        , m_plainWords(plainWords)
    {
    }

    QString document()
    {
        QString out;
        if (chance(10))
            out += u"\uFEFF"_s;
        if (chance(15))
            out += u"---\ntitle: "_s + word() + u"\n---\n"_s + (chance(50) ? u"\n"_s : QString());
        const int blocks = pick(1, 14);
        for (int i = 0; i < blocks; ++i) {
            out += block();
            out += separator();
        }
        if (chance(20))
            out.chop(1);
        if (chance(25))
            out.replace(u"\n"_s, u"\r\n"_s);
        return out;
    }

private:
    bool chance(int percent) { return pick(0, 99) < percent; }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }
    template<typename T, std::size_t N> const T &oneOf(const T (&items)[N])
    {
        return items[std::size_t(pick(0, int(N) - 1))];
    }

    QString word()
    {
        static const char16_t *words[]
            = { u"milk",           u"eggs", u"Anna",   u"budget",     u"Zoë",   u"日本",
                u"naïve",          u"👍",    u"x",      u"2+2",        u"a_b",   u"C++",
                u"e\u0301t\u00e9", u"50%",  u"AT&T",   u"file.txt",   u"<tag>", u"#hash",
                u"[note]",         u"a*b",  u"~tilde", u"back\\slash" };
        for (;;) {
            const QString word = QString::fromUtf16(oneOf(words));
            if (!m_plainWords
                || !(word.contains(u'*') || word.contains(u'_') || word.contains(u'~')))
                return word;
        }
    }

    QString pathWord()
    {
        static const char16_t *words[]
            = { u"a_b", u"AT&T", u"50%", u"naïve", u"2+2", u"#frag", u"back\\slash" };
        return QString::fromUtf16(oneOf(words));
    }

    QString inlineText()
    {
        QString out;
        const int n = pick(1, 6);
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                out += chance(10) ? u"  "_s : u" "_s;
            switch (pick(0, 12)) {
            case 0:
                out += u"**"_s + word() + u"**"_s;
                break;
            case 1:
                out += u"*"_s + word() + u"*"_s;
                break;
            case 2:
                out += u"_"_s + word() + u" "_s + word() + u"_"_s;
                break;
            case 3:
                out += u"`"_s + word() + u"`"_s;
                break;
            case 4:
                out += u"~~"_s + word() + u"~~"_s;
                break;
            case 5:
                out += u"[" + word() + u"](https://example.com/" + pathWord() + u")";
                break;
            case 6:
                out += u"<https://example.org>"_s;
                break;
            case 7:
                out += u"![img](p.png)"_s;
                break;
            case 8:
                out += u"<b>"_s + word() + u"</b>"_s;
                break;
            case 9:
                out += u"\\*"_s + word();
                break;
            default:
                out += word();
                break;
            }
        }
        if (chance(10))
            out += u"  \n"_s + word();
        if (chance(10))
            out += u"\n"_s + word();
        if (chance(5))
            out += u"   "_s;
        return out;
    }

    QString block()
    {
        switch (pick(0, 13)) {
        case 0:
            return QString(pick(1, 6), u'#') + u" "_s + inlineText()
                + (chance(30) ? u" ##"_s : QString());
        case 1:
            return inlineText() + u"\n"_s + (chance(50) ? u"===="_s : u"---"_s);
        case 2:
            return list();
        case 3:
            return u"> "_s + inlineText() + (chance(50) ? u"\n> > "_s + inlineText() : QString());
        case 4: {
            const QString fence = chance(50) ? u"```"_s : u"~~~~"_s;
            return fence + (chance(50) ? u"js"_s : QString()) + u"\n"_s + word() + u"\n"_s
                + (chance(30) ? u"```\n"_s : QString()) + word()
                + (chance(85) ? u"\n"_s + fence : QString());
        }
        case 5:
            return u"    "_s + word() + u"\n    "_s + word();
        case 6:
            return u"| a | b |\n|---|:-:|\n| "_s + word() + u" | "_s + word() + u" |"_s;
        case 7:
            return u"<div>\n"_s + word() + u"\n</div>"_s;
        case 8:
            return chance(50) ? u"---"_s : u"* * *"_s;
        case 9:
            return u"[ref]: https://example.com"_s;
        default:
            return inlineText();
        }
    }

    QString list()
    {
        QString out;
        const bool ordered = chance(40);
        const int start = pick(0, 12);
        const int n = pick(1, 4);
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                out += chance(25) ? u"\n\n"_s : u"\n"_s;
            const QString indent = chance(20) && i > 0 ? u"  "_s : QString();
            out += indent
                + (ordered ? QString::number(start + i) + (chance(50) ? u". "_s : u") "_s)
                           : QString(oneOf({ u'-', u'*', u'+' })) + u" "_s);
            if (chance(20))
                out += chance(50) ? u"[ ] "_s : u"[x] "_s;
            if (!chance(10))
                out += inlineText();
        }
        return out;
    }

    QString separator()
    {
        switch (pick(0, 5)) {
        case 0:
            return u"\n"_s;
        case 1:
            return u"\n\n\n"_s;
        case 2:
            return u"  \n\n"_s;
        default:
            return u"\n\n"_s;
        }
    }

    std::mt19937 m_random;
    bool m_plainWords = false;
};

// Short notes thrown together from pieces of Markdown syntax, white space and every kind of line
// end (LF, CR LF and old Mac CR, also mixed): shapes no hand-written note would try, which is
// where the reader and the writer have disagreed. The same seed always gives the same notes.
inline QList<Sample> syntaxSoup(unsigned seed, int count)
{
    static const char16_t *pieces[] = {
        u"a",    u"b",  u"x y",  u"-",     u" ",      u"  ",  u"\n",         u"\n", u"\r",
        u"\r\n", u"=",  u"*",    u"<div>", u"```",    u"[ ]", u">",          u"1.", u"2)",
        u"#",    u"\t", u"    ", u"~~~",   u"- ",     u"* ",  u"<!-- x -->", u"|",  u"[r]: /u",
        u"é",    u"`",  u"_",    u"\\",    u"</div>", u"---", u"+ ",
    };
    std::mt19937 random(seed);
    QList<Sample> samples;
    for (int i = 0; i < count; ++i) {
        QString text;
        const int n = 2 + int(random() % 12);
        for (int k = 0; k < n; ++k)
            text += QString::fromUtf16(pieces[random() % std::size(pieces)]);
        samples.append({ u"soup #"_s + QString::number(i), text });
    }
    return samples;
}

inline QList<Sample> generatedDocuments(int count, bool plainWords = false)
{
    QList<Sample> samples;
    for (int seed = 1; seed <= count; ++seed)
        samples.append({ u"generated #"_s + QString::number(seed),
                         MarkdownGenerator(unsigned(seed), plainWords).document() });
    return samples;
}

inline QList<Sample> allSamples()
{
    return corpusFiles() + generatedDocuments(600);
}

// What a reader sees of a block: everything but identity and recorded source.
struct Shape {
    BlockKind kind;
    InlineRuns content;
    bool inList;
    int quoteDepth;
    std::optional<bool> checkbox;

    friend bool operator==(const Shape &, const Shape &) = default;
};

// A heading keeps the line breaks it was read with while it is written inside its recorded
// syntax, and is written on one line when written afresh: its line breaks count as spaces here.
inline QList<Shape> shapes(const NoteDocument &document)
{
    QList<Shape> result;
    for (const Block &block : document.blocks) {
        InlineRuns content = block.content();
        if (block.kind().is(BlockKind::Case::heading)) {
            for (InlineRun &run : content)
                run.text.replace(QChar(lineSeparator), u' ');
            content = Block::normalise(content);
        }
        result.append({ block.kind(), content, !block.listPath().isEmpty(), block.quoteDepth(),
                        block.checkbox() });
    }
    return result;
}

inline std::string describe(const QList<Shape> &list)
{
    QString out;
    for (const Shape &shape : list) {
        out += u"["_s + QString::number(int(shape.kind.kind)) + u" q"_s
            + QString::number(shape.quoteDepth) + (shape.inList ? u" list"_s : QString()) + u"] "_s;
        for (const InlineRun &run : shape.content)
            out += u"{"_s + run.text + u"|"_s + QString::number(run.style.rawValue) + u"|"_s
                + run.link.value_or(QString()) + u"}"_s;
        out += u"\n"_s;
    }
    return out.toStdString();
}

// What an edited paragraph or heading must read back as: its runs without the spaces and tabs
// at its edges, and with the white space at the edges of styled spans moved outside them (a
// marker next to a space would not read back as a marker).
inline InlineRuns writtenRuns(const Block &block)
{
    InlineRuns runs = block.content();
    if (block.kind().is(BlockKind::Case::heading)) {
        // A heading is one line: its line breaks are written as spaces.
        for (InlineRun &run : runs)
            run.text.replace(QChar(lineSeparator), u' ');
    }
    auto isSpace = [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(lineSeparator); };
    while (!runs.isEmpty() && !runs.first().style.contains(InlineStyle::code)) {
        QString &text = runs.first().text;
        while (!text.isEmpty() && isSpace(text.front()))
            text.remove(0, 1);
        if (!text.isEmpty())
            break;
        runs.removeFirst();
    }
    while (!runs.isEmpty() && !runs.last().style.contains(InlineStyle::code)) {
        QString &text = runs.last().text;
        while (!text.isEmpty() && isSpace(text.back()))
            text.chop(1);
        if (!text.isEmpty())
            break;
        runs.removeLast();
    }
    return InlineWriter::canonicalise(runs);
}

} // namespace Quillora::RoundTripSupport
