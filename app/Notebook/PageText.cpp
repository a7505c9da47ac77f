#include "PageText.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <algorithm>
#include <cmath>

namespace Quillora::PageText {

namespace {

constexpr Step steps[] = { { 13, 22 }, { 15, 25 }, { 17, 28 }, { 20, 32 } };
constexpr double monoRatio = 0.92;

double headingSize(int level, double size)
{
    if (level <= 1)
        return std::round(size * 1.4);
    if (level == 2)
        return std::round(size * 1.15);
    return size;
}

bool isMonospaced(const InlineRun &run, const Block &block)
{
    return run.style.contains(InlineStyle::code) || block.kind().is(BlockKind::Case::codeBlock)
        || block.kind().is(BlockKind::Case::verbatim);
}

} // namespace

Step step(int index)
{
    return steps[std::clamp(index, 0, 3)];
}

QTextBlockFormat paragraphFormat(const Block &block, int stepIndex)
{
    const Step s = step(stepIndex);
    QTextBlockFormat format;
    const bool heading = block.kind().is(BlockKind::Case::heading);
    const double leading = heading && block.kind().headingLevel <= 1
        ? std::round(std::round(s.size * 1.4) * 1.33 / 4) * 4
        : s.leading;
    format.setLineHeight(leading, QTextBlockFormat::MinimumHeight);
    format.setBottomMargin(std::round(s.leading * 0.75 / 4) * 4);
    format.setIndent(block.quoteDepth() + int(block.listPath().size()));
    format.setProperty(blockProperty, qulonglong(block.id().value));
    return format;
}

QTextCharFormat attributes(const InlineRun &run, const Block &block, int stepIndex)
{
    const Step s = step(stepIndex);
    QTextCharFormat format;
    double size = s.size;
    if (block.kind().is(BlockKind::Case::heading)) {
        size = headingSize(block.kind().headingLevel, s.size);
        // A heading's weight belongs to its paragraph, not to an inline style.
        format.setFontWeight(QFont::DemiBold);
    } else {
        format.setFontWeight(QFont::Normal);
    }
    if (isMonospaced(run, block)) {
        format.setFontFamilies({ QFontDatabase::systemFont(QFontDatabase::FixedFont).family() });
        size *= monoRatio;
    }
    format.setFontPointSize(size);
    if (run.style.contains(InlineStyle::bold))
        format.setFontWeight(QFont::Bold);
    format.setFontItalic(run.style.contains(InlineStyle::italic));
    format.setFontStrikeOut(run.style.contains(InlineStyle::strikethrough));
    if (run.link) {
        format.setAnchor(true);
        format.setAnchorHref(*run.link);
        format.setFontUnderline(true);
    } else {
        format.setFontUnderline(false);
    }
    format.setProperty(blockProperty, qulonglong(block.id().value));
    format.setProperty(inlineProperty, run.style.rawValue);
    return format;
}

QTextCharFormat bodyAttributes(int stepIndex)
{
    QTextCharFormat format;
    format.setFontPointSize(step(stepIndex).size);
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontStrikeOut(false);
    format.setFontUnderline(false);
    format.setProperty(inlineProperty, 0);
    return format;
}

std::optional<BlockID> blockOf(const QTextCharFormat &format)
{
    if (!format.hasProperty(blockProperty))
        return std::nullopt;
    return BlockID { format.property(blockProperty).toULongLong() };
}

void renderContent(QTextCursor &cursor, const Block &block, int stepIndex)
{
    cursor.removeSelectedText();
    for (const InlineRun &run : block.content())
        cursor.insertText(run.text, attributes(run, block, stepIndex));
}

void render(QTextCursor &cursor, const NoteDocument &document, int stepIndex)
{
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    for (qsizetype i = 0; i < document.blocks.size(); ++i) {
        const Block &block = document.blocks.at(i);
        // The paragraph break before a block belongs to that block.
        const QTextCharFormat plain = attributes(InlineRun(), block, stepIndex);
        if (i > 0) {
            cursor.insertBlock(paragraphFormat(block, stepIndex), plain);
        } else {
            cursor.setBlockFormat(paragraphFormat(block, stepIndex));
            cursor.setBlockCharFormat(plain);
        }
        renderContent(cursor, block, stepIndex);
    }
}

} // namespace Quillora::PageText
