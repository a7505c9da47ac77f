#include "app/Notebook/PageText.h"

#include "Editor/DocumentRenderer.h"
#include "Editor/ParagraphPieces.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quillora::PageText {

namespace {

// One private-use stand-in per character that would end a QTextBlock.
constexpr std::pair<char16_t, char16_t> standIns[] = {
    { u'\r', u'\uE00D' },     { u'\n', u'\uE00A' },     { u'\u2029', u'\uE029' },
    { u'\uFDD0', u'\uE0D0' }, { u'\uFDD1', u'\uE0D1' },
};

QString family(bool monospaced)
{
    return QFontDatabase::systemFont(monospaced ? QFontDatabase::FixedFont
                                                : QFontDatabase::GeneralFont)
        .family();
}

} // namespace

QColor color(const PageColor &c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
}

QColor ink(DocumentPalette::Mode mode, double opacity)
{
    QColor c = color(DocumentPalette::ink(mode));
    c.setAlphaF(float(opacity));
    return c;
}

namespace {

// What a paragraph's format is made of: its spec and the space before the paragraph after it.
struct Paragraph final {
    ParagraphSpec spec;
    double nextSpacingBefore = 0;
    bool first = false;
    // A piece of the paragraph before it: its lines go on from that paragraph's last.
    bool piece = false;

    friend bool operator==(const Paragraph &, const Paragraph &) = default;
};

// The pieces of one paragraph sit as its lines do: nothing between them.
void joinPieces(Paragraph &p, qsizetype index, const NoteDocument &document)
{
    if (ParagraphPieces::joinsNext(document, index)) {
        p.spec.spacingAfter = 0;
        p.nextSpacingBefore = 0;
    }
    if (ParagraphPieces::joinsPrevious(document, index)) {
        p.spec.spacingBefore = 0;
        p.piece = true;
    }
}

Paragraph paragraph(qsizetype index, const NoteDocument &document, const Look &look)
{
    Paragraph p;
    p.spec = DocumentRenderer::paragraphSpec(index, document, look.step);
    p.first = index == 0;
    if (index + 1 < document.blocks.size())
        p.nextSpacingBefore
            = DocumentRenderer::paragraphSpec(index + 1, document, look.step).spacingBefore;
    joinPieces(p, index, document);
    return p;
}

QTextBlockFormat format(const Paragraph &p)
{
    const ParagraphSpec &spec = p.spec;
    QTextBlockFormat format;
    // Qt lets a paragraph's top margin and the one before's bottom margin overlap; the page adds
    // them, so the space before a paragraph is carried in the bottom margin of the one before.
    format.setTopMargin(p.first ? spec.spacingBefore : 0);
    format.setBottomMargin(spec.spacingAfter + p.nextSpacingBefore);
    format.setLeftMargin(spec.headIndent + spec.textIndent);
    format.setTextIndent(spec.firstLineHeadIndent - spec.headIndent);
    format.setRightMargin(spec.tailIndent);
    format.setAlignment(spec.alignment == TextAlignment::leading ? Qt::AlignLeft : Qt::AlignRight);
    format.setLineHeight(spec.maximumLineHeight, QTextBlockFormat::FixedHeight);
    if (p.piece)
        format.setProperty(pieceProperty, true);
    return format;
}

class BlockData final : public QTextBlockUserData {
public:
    explicit BlockData(BlockID id)
        : id(id)
    {
    }
    BlockID id;
};

void setBlockId(QTextBlock block, BlockID id)
{
    if (auto *data = static_cast<BlockData *>(block.userData()))
        data->id = id;
    else
        block.setUserData(new BlockData(id));
}

} // namespace

QTextBlockFormat paragraphFormat(qsizetype index, const NoteDocument &document, const Look &look)
{
    return format(paragraph(index, document, look));
}

void setParagraph(QTextCursor &cursor, qsizetype index, const NoteDocument &document,
                  const Look &look)
{
    const QTextBlockFormat wanted = paragraphFormat(index, document, look);
    if (cursor.blockFormat() != wanted)
        cursor.setBlockFormat(wanted);
    if (index >= 0 && index < document.blocks.size())
        setBlockId(cursor.block(), document.blocks.at(index).id());
}

namespace {

// A run's format but for its link: what runs of one look share, linked or not.
QTextCharFormat unlinkedAttributes(const InlineRun &run, const Block &block, const Look &look)
{
    const DocumentRenderer::FontSpec spec = DocumentRenderer::font(run, block, look.step);
    QFont font(family(spec.monospaced));
    font.setPixelSize(int(std::lround(spec.size)));
    font.setWeight(spec.semibold ? QFont::DemiBold : QFont::Normal);
    font.setItalic(spec.italic);
    font.setStrikeOut(run.style.contains(InlineStyle::strikethrough));
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setForeground(ink(look.mode, DocumentRenderer::luminance(run, block)));
    return format;
}

void addLink(QTextCharFormat &format, const QString &link, const Look &look)
{
    format.setAnchor(true);
    format.setAnchorHref(link);
    format.setFontUnderline(true);
    format.setUnderlineColor(ink(look.mode, DocumentRenderer::linkUnderline));
}

} // namespace

QTextCharFormat attributes(const InlineRun &run, const Block &block, const Look &look)
{
    // In the order the page's own render sets them, so the two compare equal.
    QTextCharFormat format = unlinkedAttributes(run, block, look);
    format.setProperty(inlineProperty, run.style.rawValue);
    if (run.link)
        addLink(format, *run.link, look);
    return format;
}

double lineWidth(const QString &text, double size)
{
    QFont font(family(false));
    font.setPixelSize(std::max(1, int(std::lround(size))));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double width = 0;
    if (line.isValid()) {
        line.setLineWidth(std::numeric_limits<int>::max() / 4);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

std::optional<double> measuredAdvance(double size)
{
    return DocumentScale::measuredAdvance(size, &lineWidth);
}

QTextCharFormat bodyAttributes(const Look &look)
{
    return attributes(InlineRun(), Block(), look);
}

QTextCharFormat placeholderAttributes(const Look &look)
{
    QTextCharFormat format = bodyAttributes(look);
    format.setForeground(ink(look.mode, DocumentPalette::placeholder));
    return format;
}

std::optional<BlockID> blockOf(const QTextBlock &block)
{
    if (!block.isValid())
        return std::nullopt;
    if (const auto *data = static_cast<const BlockData *>(block.userData()))
        return data->id;
    return std::nullopt;
}

QString displayed(const QString &text)
{
    // Nearly every run has none of them and keeps sharing its string.
    const auto splits = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\r' || u == u'\n' || u == u'\u2029' || u == u'\uFDD0' || u == u'\uFDD1';
    };
    if (std::none_of(text.cbegin(), text.cend(), splits))
        return text;
    QString out = text;
    for (QChar &c : out) {
        for (const auto &[from, to] : standIns) {
            if (c.unicode() == from) {
                c = QChar(to);
                break;
            }
        }
    }
    return out;
}

QString stored(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        for (const auto &[from, to] : standIns) {
            if (c.unicode() == to) {
                c = QChar(from);
                break;
            }
        }
    }
    return out;
}

namespace {

// Formats already made during one render: runs that look alike share one format, so a long note
// does not ask for its fonts once per run.
class FormatMemo final {
public:
    explicit FormatMemo(const Look &look)
        : m_look(look)
    {
    }
    QTextCharFormat operator()(const InlineRun &run, const Block &block)
    {
        const DocumentRenderer::FontSpec spec = DocumentRenderer::font(run, block, m_look.step);
        const Key key {
            spec.monospaced, spec.size,          spec.semibold,
            spec.italic,     run.style.rawValue, DocumentRenderer::luminance(run, block)
        };
        const QTextCharFormat &shared = known(key, run, block);
        if (!run.link)
            return shared;
        // A link's format is its look's with the destination added: no fonts are asked for.
        QTextCharFormat format = shared;
        addLink(format, *run.link, m_look);
        return format;
    }

private:
    struct Key {
        bool monospaced;
        double size;
        bool semibold;
        bool italic;
        int style;
        double luminance;
        friend bool operator==(const Key &, const Key &) = default;
    };

    const QTextCharFormat &known(const Key &key, const InlineRun &run, const Block &block)
    {
        for (const auto &[seen, format] : m_formats) {
            if (seen == key)
                return format;
        }
        QTextCharFormat made = unlinkedAttributes(run, block, m_look);
        made.setProperty(inlineProperty, run.style.rawValue);
        m_formats.append({ key, made });
        return m_formats.last().second;
    }

    Look m_look;
    QList<std::pair<Key, QTextCharFormat>> m_formats;
};

void renderRuns(QTextCursor &cursor, const Block &block, FormatMemo &formats)
{
    for (const InlineRun &run : block.content())
        cursor.insertText(displayed(run.text), formats(run, block));
}

// Text waiting to be inserted in one call: neighbouring runs of one format, across the
// paragraph breaks between paragraphs that look alike. Each call into the document costs a
// format lookup and a copy of the format whatever its length, and a long note has tens of
// thousands of runs.
class PendingText final {
public:
    explicit PendingText(QTextCursor &cursor)
        : m_cursor(cursor)
    {
    }

    void add(const QString &text, const QTextCharFormat &format)
    {
        if (text.isEmpty())
            return;
        if (!m_text.isEmpty() && format != m_format)
            flush();
        if (m_text.isEmpty())
            m_format = format;
        m_text += text;
    }

    // A break before the paragraph `id`, whose break and plain text have `format`.
    void addBreak(const QTextCharFormat &format, BlockID id)
    {
        add(QString(QChar::ParagraphSeparator), format);
        m_ids.append(id);
    }

    void flush()
    {
        if (m_text.isEmpty())
            return;
        m_cursor.insertText(m_text, m_format);
        m_text.clear();
        // The paragraphs the breaks began, the last one the cursor's.
        QTextBlock block = m_cursor.block();
        for (qsizetype k = m_ids.size() - 1; k >= 0; --k, block = block.previous())
            setBlockId(block, m_ids.at(k));
        m_ids.clear();
    }

private:
    QTextCursor &m_cursor;
    QString m_text;
    QTextCharFormat m_format;
    QList<BlockID> m_ids;
};

} // namespace

void renderContent(QTextCursor &cursor, const Block &block, const Look &look)
{
    cursor.removeSelectedText();
    FormatMemo formats(look);
    renderRuns(cursor, block, formats);
}

void render(QTextDocument *page, const NoteDocument &document, const Look &look)
{
    // An empty page keeps its root frame and the margins on it.
    if (!page->isEmpty())
        page->clear();
    QTextCursor cursor(page);
    cursor.beginEditBlock();
    FormatMemo formats(look);
    // Paragraphs that look alike share one format; each spec is computed once, as the next
    // paragraph's and then as its own.
    QList<std::pair<Paragraph, QTextBlockFormat>> paragraphs;
    const auto paragraphFormat = [&](const Paragraph &p) {
        for (const auto &[known, made] : std::as_const(paragraphs)) {
            if (known == p)
                return made;
        }
        paragraphs.append({ p, format(p) });
        return paragraphs.last().second;
    };
    PendingText pending(cursor);
    const qsizetype count = document.blocks.size();
    std::optional<ParagraphSpec> next;
    Paragraph previous;
    for (qsizetype i = 0; i < count; ++i) {
        const Block &block = document.blocks.at(i);
        Paragraph p;
        p.spec = next ? *next : DocumentRenderer::paragraphSpec(i, document, look.step);
        p.first = i == 0;
        next.reset();
        if (i + 1 < count) {
            next = DocumentRenderer::paragraphSpec(i + 1, document, look.step);
            p.nextSpacingBefore = next->spacingBefore;
        }
        joinPieces(p, i, document);
        // The paragraph break before a block belongs to that block.
        const QTextCharFormat plain = formats(InlineRun(), block);
        if (i > 0 && p == previous) {
            // Text inserted with a paragraph separator in it gives the new paragraph the format
            // of the one before: a paragraph that looks like the one before needs no call of its
            // own, and its text joins the text around it that has the same format.
            pending.addBreak(plain, block.id());
        } else {
            pending.flush();
            if (i > 0) {
                cursor.insertBlock(paragraphFormat(p), plain);
            } else {
                cursor.setBlockFormat(paragraphFormat(p));
                cursor.setBlockCharFormat(plain);
                cursor.setCharFormat(plain);
            }
            setBlockId(cursor.block(), block.id());
        }
        for (const InlineRun &run : block.content())
            pending.add(displayed(run.text), formats(run, block));
        previous = p;
    }
    pending.flush();
    cursor.endEditBlock();
}

InlineRuns runs(const QTextBlock &paragraph)
{
    InlineRuns result;
    for (auto it = paragraph.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || fragment.length() == 0)
            continue;
        const QTextCharFormat format = fragment.charFormat();
        std::optional<QString> link;
        if (format.isAnchor() && !format.anchorHref().isEmpty())
            link = format.anchorHref();
        result.append(InlineRun(stored(fragment.text()),
                                InlineStyle { format.property(inlineProperty).toInt() }, link));
    }
    return Block::normalise(result);
}

} // namespace Quillora::PageText
