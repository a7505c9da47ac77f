/*
 * Defines the pill's colours and opacities as compile-time constants, and a colour type that
 * measures contrast and mixes. A colour carries no opacity of its own: an Alpha value is applied
 * through composited(), so the contrast of faint text has to be measured on the mixed result. The
 * arrays at the end list the same constants by name for code that walks through them.
 */
#pragma once

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <utility>

namespace Quillora {

// A plain sRGB colour (components 0…1) with the arithmetic of contrast and compositing.
struct InkColor {
    double red = 0;
    double green = 0;
    double blue = 0;

    // Reads 0xRRGGBB and ignores higher bits: 0xC43F45 gives 196, 63 and 69 out of 255, about
    // 0.77, 0.25 and 0.27.
    static constexpr InkColor fromHex(std::uint32_t hex)
    {
        return { double((hex >> 16) & 0xFF) / 255, double((hex >> 8) & 0xFF) / 255,
                 double(hex & 0xFF) / 255 };
    }

    // Exact comparison works for colours from fromHex(), where equal bytes give equal doubles; a
    // computed colour may miss by rounding.
    bool isNeutral() const { return red == green && green == blue; }
    // From 0 for black to 1 for white.
    double relativeLuminance() const;
    double contrastRatio(const InkColor &other) const;
    // `alpha` is this colour's share: white at 0.52 over ink950 gives 0.52 in each component.
    InkColor composited(double alpha, const InkColor &background) const;

    bool operator==(const InkColor &other) const = default;
};

// The pill's own dark palette: a ramp of neutral inks, white, one red, and named opacities.
namespace PillPalette {

namespace Ink {
// The number falls as the ink gets lighter, from 00 at ink950 to 33 at ink400. Each ink repeats
// one byte three times, which keeps isNeutral() true.
inline constexpr InkColor ink950 = InkColor::fromHex(0x000000);
inline constexpr InkColor ink900 = InkColor::fromHex(0x080808);
inline constexpr InkColor ink800 = InkColor::fromHex(0x0E0E0E);
inline constexpr InkColor ink700 = InkColor::fromHex(0x141414);
inline constexpr InkColor ink600 = InkColor::fromHex(0x1C1C1C);
inline constexpr InkColor ink500 = InkColor::fromHex(0x262626);
inline constexpr InkColor ink400 = InkColor::fromHex(0x333333);
} // namespace Ink

inline constexpr InkColor white = InkColor::fromHex(0xFFFFFF);

namespace Signal {
// The one colour here that is not neutral.
inline constexpr InkColor fault = InkColor::fromHex(0xC43F45);
}

namespace Alpha {
inline constexpr double textPrimary = 1.0;
inline constexpr double textBody = 0.78;
inline constexpr double textQuiet = 0.52;
inline constexpr double textDisabled = 0.3;
inline constexpr double edgeTop = 0.16;
inline constexpr double edgeMid = 0.05;
inline constexpr double edgeBottom = 0.44;
inline constexpr double hairline = 0.08;
inline constexpr double strokeQuiet = 0.14;
inline constexpr double fillQuiet = 0.08;
inline constexpr double fillHover = 0.12;
inline constexpr double focusRing = 0.85;
inline constexpr double grain = 0.035;
inline constexpr double veilNear = 0.86;
inline constexpr double veilMid = 0.76;
inline constexpr double veilFar = 0.7;
inline constexpr double haloAmbient = 0.55;
inline constexpr double haloContact = 0.42;
inline constexpr double glyphLive = 1.0;
inline constexpr double glyphRest = 0.62;
inline constexpr double glyphDim = 0.34;
inline constexpr double glyphHoverStep = 0.18;
inline constexpr double keyEdgeHover = 0.26;
inline constexpr double keyEdgePressed = 0.08;
inline constexpr double keyEdgeLocked = 0.28;
inline constexpr double keyPressedShadow = 0.65;
inline constexpr double ringLow = 0.45;
inline constexpr double ringHigh = 0.95;
// PillSignature writes these ink opacities out again as its luminance numbers, so a change here
// does not reach it.
inline constexpr double inkIdle = 0.28;
inline constexpr double inkLive = 1.0;
inline constexpr double inkQuiet = 0.62;
inline constexpr double inkWorking = 0.55;
inline constexpr double inkDeaf = 0.55;
inline constexpr double inkError = 0.45;
inline constexpr double inkBlocked = 0.28;
inline constexpr double ribbonUnderlay = 0.4;
inline constexpr double ribbonGlow = 0.18;
inline constexpr double bodyLow = 0.72;
inline constexpr double bodyPeak = 1.0;
inline constexpr double bodyHigh = 0.88;
inline constexpr double volumeWash = 0.18;
inline constexpr double contactEdge = 0.45;
inline constexpr double topEdge = 1.0;
inline constexpr double shimmer = 0.62;
inline constexpr double rawFallbackRing = 0.55;
inline constexpr double edgePreview = 0.55;
inline constexpr double edgeTopIncreasedContrast = 0.32;
inline constexpr double veilIncreasedContrast = 0.94;
inline constexpr double textQuietIncreasedContrast = 0.66;
inline constexpr double textDisabledIncreasedContrast = 0.42;
} // namespace Alpha

// `name` points to a string literal and is not owned.
struct NamedInk {
    const char *name;
    InkColor color;
};

// Runs from darkest to lightest; a new ink has to be placed in that order.
inline constexpr std::array<NamedInk, 7> surfaceRamp
    = { NamedInk { "ink950", Ink::ink950 }, { "ink900", Ink::ink900 }, { "ink800", Ink::ink800 },
        { "ink700", Ink::ink700 },          { "ink600", Ink::ink600 }, { "ink500", Ink::ink500 },
        { "ink400", Ink::ink400 } };

// Copies the ramp index by index, so a longer ramp needs a new line and a larger size here. A size
// larger than the list still compiles and leaves entries with a null name.
inline constexpr std::array<NamedInk, 9> allTokens = { surfaceRamp[0],
                                                       surfaceRamp[1],
                                                       surfaceRamp[2],
                                                       surfaceRamp[3],
                                                       surfaceRamp[4],
                                                       surfaceRamp[5],
                                                       surfaceRamp[6],
                                                       NamedInk { "white", white },
                                                       NamedInk { "fault", Signal::fault } };

// Falls from strongest to faintest: 1.0, 0.78, 0.52, 0.3.
inline constexpr std::array<std::pair<const char *, double>, 4> textLadder
    = { std::pair { "primary", Alpha::textPrimary }, std::pair { "body", Alpha::textBody },
        std::pair { "quiet", Alpha::textQuiet }, std::pair { "disabled", Alpha::textDisabled } };

} // namespace PillPalette

} // namespace Quillora
