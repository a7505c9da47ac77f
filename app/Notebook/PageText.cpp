#include "app/Notebook/PageText.h"

#include "Editor/DocumentRenderer.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <cmath>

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

QTextBlockFormat paragraphFormat(qsizetype index, const NoteDocument &document, const Look &look)
{
    const ParagraphSpec spec = DocumentRenderer::paragraphSpec(index, document, look.step);
    QTextBlockFormat format;
    // Qt lets a paragraph's top margin and the one before's bottom margin overlap; the page adds
    // them, so the space before a paragraph is carried in the bottom margin of the one before.
    format.setTopMargin(index == 0 ? spec.spacingBefore : 0);
    const double next = index + 1 < document.blocks.size()
        ? DocumentRenderer::paragraphSpec(index + 1, document, look.step).spacingBefore
        : 0;
    format.setBottomMargin(spec.spacingAfter + next);
    format.setLeftMargin(spec.headIndent + spec.textIndent);
    format.setTextIndent(spec.firstLineHeadIndent - spec.headIndent);
    format.setRightMargin(spec.tailIndent);
    format.setAlignment(spec.alignment == TextAlignment::leading ? Qt::AlignLeft : Qt::AlignRight);
    format.setLineHeight(spec.maximumLineHeight, QTextBlockFormat::FixedHeight);
    if (index >= 0 && index < document.blocks.size())
        format.setProperty(blockProperty, double(document.blocks.at(index).id().value));
    return format;
}

QTextCharFormat attributes(const InlineRun &run, const Block &block, const Look &look)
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
    if (run.link) {
        format.setAnchor(true);
        format.setAnchorHref(*run.link);
        format.setFontUnderline(true);
        format.setUnderlineColor(ink(look.mode, DocumentRenderer::linkUnderline));
    }
    format.setProperty(inlineProperty, run.style.rawValue);
    return format;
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

std::optional<BlockID> blockOf(const QTextBlockFormat &format)
{
    const QVariant value = format.property(blockProperty);
    if (!value.isValid())
        return std::nullopt;
    return BlockID { std::uint64_t(value.toDouble()) };
}

std::optional<BlockID> blockOf(const QTextBlock &block)
{
    return block.isValid() ? blockOf(block.blockFormat()) : std::nullopt;
}

QString displayed(const QString &text)
{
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
        if (run.link)
            return attributes(run, block, m_look);
        const DocumentRenderer::FontSpec spec = DocumentRenderer::font(run, block, m_look.step);
        const Key key {
            spec.monospaced, spec.size,          spec.semibold,
            spec.italic,     run.style.rawValue, DocumentRenderer::luminance(run, block)
        };
        for (const auto &[known, format] : m_formats) {
            if (known == key)
                return format;
        }
        m_formats.append({ key, attributes(run, block, m_look) });
        return m_formats.last().second;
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
    Look m_look;
    QList<std::pair<Key, QTextCharFormat>> m_formats;
};

void renderRuns(QTextCursor &cursor, const Block &block, FormatMemo &formats)
{
    for (const InlineRun &run : block.content())
        cursor.insertText(displayed(run.text), formats(run, block));
}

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
    for (qsizetype i = 0; i < document.blocks.size(); ++i) {
        const Block &block = document.blocks.at(i);
        // The paragraph break before a block belongs to that block.
        const QTextCharFormat plain = formats(InlineRun(), block);
        if (i > 0) {
            cursor.insertBlock(paragraphFormat(i, document, look), plain);
        } else {
            cursor.setBlockFormat(paragraphFormat(i, document, look));
            cursor.setBlockCharFormat(plain);
            cursor.setCharFormat(plain);
        }
        renderRuns(cursor, block, formats);
    }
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
