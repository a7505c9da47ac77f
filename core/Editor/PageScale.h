#pragma once

// The numbers of the note page: four type-size steps with the sizes derived from them, the
// geometry of a paragraph by its role and neighbours, the page's margins for a window size, and
// the page's one ink with the opacities it is used at. Lengths are points (1 point is drawn as
// 1 pixel at 1×); "round" is to the nearest whole number, halves away from zero.

#include "Editor/NoteDocument.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace Quillora {

struct DocumentStep final {
    std::int64_t index = 2;
    double size = 17; // body font size
    double leading = 28; // body line height
    double measure = 504; // width of the text column

    double monoSize() const;
    double headingSize(int level) const;
    double titleSize() const;
    double sectionSize() const;
    double titleLeading() const;
    double headingLeading(int level) const;
    double paragraphSpacing() const;

    friend bool operator==(const DocumentStep &, const DocumentStep &) = default;
};

namespace DocumentScale {
inline constexpr int targetCharacters = 66;
inline constexpr double monoRatio = 0.92;
inline constexpr std::int64_t defaultIndex = 2;
inline constexpr std::array<DocumentStep, 4> steps { {
    { 0, 13, 22, 404 },
    { 1, 15, 25, 456 },
    { 2, 17, 28, 504 },
    { 3, 20, 32, 576 },
} };
// The step at `index`, held to 0…3.
DocumentStep step(std::int64_t index);
// The paragraph the measures were checked against: long sentences with thin punctuation, as
// dictated prose runs.
inline const QString sampleParagraph = QStringLiteral(
    "The recorder shipped on Tuesday and the permission survived the rebuild, which had not "
    "happened in three weeks. I dictated most of this note while walking, so the sentences run "
    "long and the punctuation is thin, and that is exactly what the measure has to hold.");
// How wide `text` is, set as one line in the system interface font at `size`: the desktop's
// font, which only the window's side knows.
using LineWidth = std::function<double(const QString &text, double size)>;
// The average advance of one character of the sample paragraph at `size`: its one-line width
// divided by its number of characters. Nothing when the width is not above 0 (no font to set
// it in). A tool for checking the measures against the target line length; the page itself
// never asks it.
std::optional<double> measuredAdvance(double size, const LineWidth &lineWidth);
} // namespace DocumentScale

enum class TextAlignment { leading, trailing };

struct ParagraphSpec final {
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    double tailIndent = 0;
    TextAlignment alignment = TextAlignment::leading;
    double spacingBefore = 0;
    double spacingAfter = 0;
    double textIndent = 0; // added to both head indents
    double minimumLineHeight = 0;
    double maximumLineHeight = 0;
    double lineSpacing = 0;

    friend bool operator==(const ParagraphSpec &, const ParagraphSpec &) = default;
};

namespace ParagraphMetrics {
ParagraphSpec spec(const BlockRole &role, const DocumentStep &step, bool isBlockStart,
                   bool isBlockEnd, std::optional<ListKind> listKind, std::int64_t depth);
} // namespace ParagraphMetrics

struct PageMetrics final {
    double side = 0; // left margin of the text column
    double measure = 0;
    double topInset = 0;
    double bottomInset = 0;
    double frameWidth = 0;

    double trailingEdge() const { return side + measure; }
    double trailingInset() const;

    static PageMetrics metrics(double pageWidth, double pageHeight, const DocumentStep &step,
                               bool isFullScreen, double titlebarHeight);

    friend bool operator==(const PageMetrics &, const PageMetrics &) = default;
};

// An sRGB colour, components 0…1.
struct PageColor final {
    double red = 0;
    double green = 0;
    double blue = 0;

    static constexpr PageColor grey(double level) { return { level, level, level }; }
    friend bool operator==(const PageColor &, const PageColor &) = default;
};

namespace DocumentPalette {

enum class Mode { glass, paper }; // dark, light
inline constexpr std::array<Mode, 2> allModes { Mode::glass, Mode::paper };
QString rawValue(Mode mode);
std::optional<Mode> modeFromRawValue(QStringView raw);

inline constexpr double caret = 1.0;
inline constexpr double heading = 0.94;
inline constexpr double prose = 0.8;
inline constexpr double codeBlock = 0.72;
inline constexpr double quote = 0.68;
inline constexpr double aside = 0.52;
inline constexpr double syntaxAtRest = 0.3;
inline constexpr double syntaxIncreasedContrast = 0.42;
inline constexpr double syntaxOnCaretLine = 0.52;
inline constexpr double placeholder = 0.34;
inline constexpr double selectionFocused = 0.18;
inline constexpr double selectionUnfocused = 0.08;
inline constexpr double selectionIncreasedContrast = 0.28;
inline constexpr double selectionInCodeWell = 0.22;

PageColor ink(Mode mode);
PageColor pageGround(Mode mode);
PageColor codeWell(Mode mode);
bool isOnAxis(const PageColor &color, Mode mode);

const QList<std::pair<QString, double>> &allAlphaTokens();
bool isSelectionToken(const QString &name);
// The ground, the code well, then every non-selection opacity as the ink composited over the
// ground.
QList<std::pair<QString, PageColor>> allTokens(Mode mode);

} // namespace DocumentPalette

} // namespace Quillora
