/*
 * Checks the preset profiles and the registers that select them. The register table builds its
 * expected profiles with the same factories the length test measures, so an edited preset text
 * shows up in the lengths and not in the table.
 */
#include "Style/StyleProfile.h"
#include "Style/StyleRegister.h"

#include "Base/Json.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(StyleProfile, PresetTextsHaveTheirExactLengths)
{
    // The lengths guard against a stray or missing character in the model instructions.
    EXPECT_EQ(StyleProfile::verbatim().toneInstructions.size(), 107);
    EXPECT_EQ(StyleProfile::clean().toneInstructions.size(), 166);
    EXPECT_EQ(StyleProfile::formal().toneInstructions.size(), 232);
    EXPECT_TRUE(StyleProfile::formal().toneInstructions.startsWith(
        u"Expand every contraction in full: \"can't\" becomes \"cannot\""_s));
    // Equality must be able to tell two presets apart for this line to mean anything, which the
    // next one shows.
    EXPECT_EQ(StyleProfile::noteCapture(), StyleProfile::verbatim());
    EXPECT_NE(StyleProfile::clean(), StyleProfile::verbatim());
}

TEST(StyleProfile, JsonRoundTripAndStrictDecoding)
{
    const StyleProfile profile { u"Custom"_s, u"Be brief."_s };
    EXPECT_EQ(StyleProfile::fromJson(profile.toJson()), profile);
    // Decoding throws instead of filling in a default: here toneInstructions is missing, and below
    // it name is a number.
    EXPECT_THROW(StyleProfile::fromJson(QJsonObject { { u"name"_s, u"Clean"_s } }),
                 Json::DecodeError);
    EXPECT_THROW(
        StyleProfile::fromJson(QJsonObject { { u"name"_s, 3 }, { u"toneInstructions"_s, u"x"_s } }),
        Json::DecodeError);
}

TEST(StyleRegister, PropertiesAndRawValues)
{
    const struct {
        StyleRegister value;
        const char16_t *raw;
        bool runsModel;
        bool allowsStructure;
        // Empty for off, the one register here that runs no model and so has no instructions to
        // give it.
        std::optional<StyleProfile> profile;
    } cases[] = {
        { StyleRegister::off, u"off", false, false, std::nullopt },
        { StyleRegister::verbatim, u"verbatim", true, false, StyleProfile::verbatim() },
        { StyleRegister::clean, u"clean", true, true, StyleProfile::clean() },
        { StyleRegister::formal, u"formal", true, true, StyleProfile::formal() },
    };
    for (const auto &row : cases) {
        const QString raw = QString::fromUtf16(row.raw);
        SCOPED_TRACE(raw.toStdString());
        EXPECT_EQ(toString(row.value), raw);
        EXPECT_EQ(styleRegisterFromString(raw), row.value);
        EXPECT_EQ(runsModel(row.value), row.runsModel);
        EXPECT_EQ(allowsStructure(row.value), row.allowsStructure);
        EXPECT_EQ(profile(row.value), row.profile);
    }
    // An unknown or wrongly cased string gives nullopt and not off, so a caller can tell a bad
    // value from a real choice.
    EXPECT_EQ(styleRegisterFromString(u"Off"_s), std::nullopt);
    EXPECT_EQ(styleRegisterFromString(u"none"_s), std::nullopt);
}
