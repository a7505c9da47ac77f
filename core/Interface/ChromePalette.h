#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace Quillora::ChromePalette {

// The chrome's colours as numbers, for checks that need no drawing (text contrast against the
// grounds). The views draw with the kit's tokens, which hold the same values.
enum class Mode {
    Paper, // light
    Glass, // dark
};

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    friend bool operator==(const Color &, const Color &) = default;
};

struct Named {
    QString name;
    Color color;
};

struct TextToken {
    QString name;
    double alpha;
    double floor;
};

struct FieldAlpha {
    double marked;
    double blank;
};

struct TextAlpha {
    double primary;
    double body;
    double quiet;
    double disabled;
};

struct Pair {
    Color first;
    Color second;
};

Color grey(int level);
// Grey builders: level / 255 unclamped; the paper grey lifted by 15; the ink tone lifted by 4.
Color glass(int level);
Color paper(int level);
Color inkTone(int level);

Color ink(Mode mode);
FieldAlpha fieldAlpha(Mode mode);
TextAlpha textAlpha(Mode mode);
Color accent(Mode mode);
Color accentQuiet(Mode mode);
Color fault(Mode mode);
QList<Named> ramp(Mode mode);
QList<Named> surfaces(Mode mode);
QList<TextToken> textTokens(Mode mode);
QList<Named> textGrounds(Mode mode);
bool isOnAxis(const Color &color, Mode mode);

namespace Keycap {
Pair face(Mode mode); // top, bottom
Color rim(Mode mode);
Color skirt(Mode mode);
Pair legend(Mode mode); // ink, relief
} // namespace Keycap

// WCAG 2 relative luminance and contrast ratio, and `top` at `alpha` laid over `ground`.
double relativeLuminance(const Color &color);
double contrastRatio(const Color &a, const Color &b);
Color composite(const Color &top, double alpha, const Color &ground);

} // namespace Quillora::ChromePalette

namespace Quillora {

// How strongly a room shows the background field.
enum class FieldGrade {
    Full,
    Band,
    Edge,
};

namespace FieldGrades {
const QList<FieldGrade> &allCases();
QString rawValue(FieldGrade grade);
std::optional<FieldGrade> fromRawValue(const QString &rawValue);
std::optional<double> fadesBy(FieldGrade grade);
double ceiling(FieldGrade grade);
bool isReadable(FieldGrade grade);
} // namespace FieldGrades

namespace ReadoutPlacement {

inline constexpr double margin = 8;

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};
struct Size {
    double width = 0;
    double height = 0;
};

// Where a readout label goes beside the pointer: above it when there is room, else below,
// kept inside the container (origin top left, y downwards).
Point origin(Point pointer, Size label, Size container);

} // namespace ReadoutPlacement
} // namespace Quillora
