/*
 * Turns one of four fixed type steps into the note page's heading sizes, paragraph geometry and
 * margins, and one ink per mode into its greys. A step is picked by clamped index; heading sizes
 * follow from its body size, paragraph gaps from its leading, and the margins from its measure.
 * Everything is computed from the arguments and constants, with no changing state, so calls may
 * come in any order.
 */
#include "Editor/PageScale.h"

#include "Base/Text.h"

#include <algorithm>
#include <cmath>

namespace Quillora {

namespace {

double grid4(double value)
{
    // Nearest multiple of 4, halves away from zero: 21 gives 20, 22 gives 24.
    return std::round(value / 4) * 4;
}

} // namespace

double DocumentStep::monoSize() const
{
    return size * DocumentScale::monoRatio;
}

double DocumentStep::headingSize(int level) const
{
    if (level <= 1)
        return titleSize();
    if (level == 2)
        return sectionSize();
    // Level 3 and deeper keep the body size, so only spacing sets them off here.
    return size;
}

double DocumentStep::titleSize() const
{
    // At the default step 17 * 1.4 = 23.8, so 24.
    return std::round(size * 1.4);
}

double DocumentStep::sectionSize() const
{
    return std::round(size * 1.15);
}

double DocumentStep::titleLeading() const
{
    // Built on the rounded title size: 24 * 1.33 = 31.92, which lands on 32.
    return grid4(titleSize() * 1.33);
}

double DocumentStep::headingLeading(int level) const
{
    return level <= 1 ? titleLeading() : leading;
}

double DocumentStep::paragraphSpacing() const
{
    return grid4(leading * 0.75);
}

DocumentStep DocumentScale::step(std::int64_t index)
{
    // The upper bound 3 is the last index of `steps` and must move with the table's length.
    // Clamping comes before the unsigned cast, so -1 picks step 0 rather than a huge index.
    return steps[std::size_t(std::clamp<std::int64_t>(index, 0, 3))];
}

std::optional<double> DocumentScale::measuredAdvance(double size, const LineWidth &lineWidth)
{
    const double width = lineWidth(sampleParagraph, size);
    // NaN is not above 0 either.
    if (!(width > 0))
        return std::nullopt;
    // Divides by grapheme clusters, not UTF-16 units; the sample is a fixed non-empty text, so the
    // divisor is never 0.
    return width / double(Text::graphemeCount(sampleParagraph));
}

ParagraphSpec ParagraphMetrics::spec(const BlockRole &role, const DocumentStep &step,
                                     bool isBlockStart, bool isBlockEnd,
                                     std::optional<ListKind> listKind, std::int64_t depth)
{
    // At the default step L is 28 and B is 20 (21 on the grid of 4).
    const double L = step.leading;
    const double B = step.paragraphSpacing();
    ParagraphSpec spec;
    double line = L;
    switch (role.role) {
    case BlockRole::Case::body:
        spec.spacingAfter = B;
        break;
    case BlockRole::Case::listItem: {
        spec.spacingBefore = isBlockStart ? B : 0;
        spec.spacingAfter = isBlockEnd ? B : 0;
        // Depth counts from 0 and a negative one is held to a single level: an ordered item at
        // depth 1 is indented 28 * 2 = 56.
        const double levels = double(std::max<std::int64_t>(depth + 1, 1));
        spec.textIndent = (listKind == ListKind::ordered ? 28 : 24) * levels;
        break;
    }
    case BlockRole::Case::quote:
    case BlockRole::Case::code:
    case BlockRole::Case::verbatim:
        // Only the outer edges of a block get the gap, so its inner lines stay together.
        spec.spacingBefore = isBlockStart ? B : 0;
        spec.spacingAfter = isBlockEnd ? B : 0;
        spec.textIndent = 24;
        break;
    case BlockRole::Case::thematicBreak:
        spec.spacingBefore = L;
        spec.spacingAfter = L;
        break;
    case BlockRole::Case::heading:
        if (role.headingLevel <= 1) {
            spec.spacingBefore = L;
            // With B = 20 a title gets 16 after it, and the lower levels get 8.
            spec.spacingAfter = grid4(B * 0.8);
            line = step.titleLeading();
        } else if (role.headingLevel == 2) {
            spec.spacingBefore = grid4(B);
            spec.spacingAfter = grid4(B * 0.4);
        } else {
            spec.spacingBefore = grid4(B * 0.8);
            spec.spacingAfter = grid4(B * 0.4);
        }
        break;
    }
    // Equal bounds fix the line height, whatever the text in the line would ask for.
    spec.minimumLineHeight = line;
    spec.maximumLineHeight = line;
    return spec;
}

double PageMetrics::trailingInset() const
{
    // Zero when the column reaches past the frame, as the minimum side margin can cause: width 520
    // with measure 504 ends at 32 + 504 = 536.
    return std::max(frameWidth - trailingEdge(), 0.0);
}

PageMetrics PageMetrics::metrics(double pageWidth, double pageHeight, const DocumentStep &step,
                                 bool isFullScreen, double titlebarHeight)
{
    // Centres the column until the margin would fall under 32: width 800 with measure 504 leaves
    // 148 on each side. The bottom inset is a third of the height but at least 160, so a height of
    // 400 gets 160, not 132.
    return { std::max((pageWidth - step.measure) * 0.5, 32.0), step.measure,
             isFullScreen ? 64.0 : titlebarHeight + 64, std::max(pageHeight * 0.33, 160.0),
             pageWidth };
}

namespace DocumentPalette {

QString rawValue(Mode mode)
{
    return mode == Mode::glass ? QStringLiteral("glass") : QStringLiteral("paper");
}

std::optional<Mode> modeFromRawValue(QStringView raw)
{
    // Matches the exact, case-sensitive names that rawValue gives, so the two stay inverse for
    // every mode listed in `allModes`.
    for (const Mode mode : allModes) {
        if (raw == rawValue(mode))
            return mode;
    }
    return std::nullopt;
}

PageColor ink(Mode mode)
{
    return PageColor::grey(mode == Mode::glass ? 1.0 : 26.0 / 255);
}

PageColor pageGround(Mode mode)
{
    return PageColor::grey(mode == Mode::glass ? 20.0 / 255 : 247.0 / 255);
}

PageColor codeWell(Mode mode)
{
    return PageColor::grey(mode == Mode::glass ? 0.0 : 237.0 / 255);
}

bool isOnAxis(const PageColor &color, Mode)
{
    // Exact comparison is enough for colours from PageColor::grey, which copies one level into all
    // three components.
    return color.red == color.green && color.green == color.blue;
}

const QList<std::pair<QString, double>> &allAlphaTokens()
{
    static const QList<std::pair<QString, double>> tokens {
        { QStringLiteral("caret"), caret },
        { QStringLiteral("heading"), heading },
        { QStringLiteral("prose"), prose },
        { QStringLiteral("quote"), quote },
        { QStringLiteral("codeBlock"), codeBlock },
        { QStringLiteral("aside"), aside },
        { QStringLiteral("syntaxAtRest"), syntaxAtRest },
        { QStringLiteral("syntaxOnCaretLine"), syntaxOnCaretLine },
        { QStringLiteral("placeholder"), placeholder },
        { QStringLiteral("selectionFocused"), selectionFocused },
        { QStringLiteral("selectionUnfocused"), selectionUnfocused },
    };
    return tokens;
}

bool isSelectionToken(const QString &name)
{
    // These names must match the entries of allAlphaTokens; a selection entry renamed only there
    // would be composited by allTokens as if it were text.
    return name == QLatin1String("selectionFocused") || name == QLatin1String("selectionUnfocused");
}

QList<std::pair<QString, PageColor>> allTokens(Mode mode)
{
    QList<std::pair<QString, PageColor>> tokens { { QStringLiteral("pageGround"),
                                                    pageGround(mode) },
                                                  { QStringLiteral("codeWell"), codeWell(mode) } };
    // One component stands for the colour, since ground and ink are both greys.
    const double g = pageGround(mode).red;
    const double i = ink(mode).red;
    for (const auto &[name, a] : allAlphaTokens()) {
        // Linear blend of ink over ground: prose at 0.8 on paper gives (247 * 0.2 + 26 * 0.8) /
        // 255, about 0.275. The caret's opacity of 1 gives the ink itself.
        if (!isSelectionToken(name))
            tokens.append({ name, PageColor::grey(g * (1 - a) + i * a) });
    }
    return tokens;
}

} // namespace DocumentPalette

} // namespace Quillora
