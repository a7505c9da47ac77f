/*
 * Pins the tables behind the style categories: raw strings, shipped identifiers, default registers
 * and preview sentences. The loops walk StyleCategories::allCases and compare one view of a table
 * with another, while the literal values beside them catch a change that alters both views alike.
 */
#include "Style/StyleCategory.h"
#include "Style/StyleResolver.h"
#include "Style/StyleSettings.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(StyleCategory, RawValuesAreExactAndCaseSensitive)
{
    EXPECT_EQ(styleCategoryFromString(u"everythingElse"_s), StyleCategory::everythingElse);
    EXPECT_EQ(styleCategoryFromString(u"Notes"_s), std::nullopt);
    EXPECT_EQ(styleCategoryFromString(u"email"_s), std::nullopt);
    for (StyleCategory category : StyleCategories::allCases)
        EXPECT_EQ(styleCategoryFromString(toString(category)), category);
}

TEST(StyleCategory, ShippedPlacementsAreExactAndNeverNotes)
{
    EXPECT_EQ(StyleCategories::shipped(u"com.apple.mail"_s), StyleCategory::emailAndDocs);
    EXPECT_EQ(StyleCategories::shipped(u"com.apple.Mail"_s), std::nullopt);
    EXPECT_EQ(StyleCategories::shipped(u""_s), std::nullopt);
    // A shipped everythingElse is an answer of its own: this identifier is in the table, whereas
    // an unknown or empty one gives nullopt.
    EXPECT_EQ(StyleCategories::shipped(u"com.apple.Safari"_s), StyleCategory::everythingElse);
    EXPECT_TRUE(bundleIDs(StyleCategory::notes).isEmpty());

    // An identifier listed under two categories is counted twice in this sum but is one key in the
    // placements, so the two sizes would part.
    qsizetype total = 0;
    for (StyleCategory category : StyleCategories::allCases)
        total += bundleIDs(category).size();
    // Every identifier sits in exactly one category.
    EXPECT_EQ(StyleCategories::shippedPlacements().size(), total);
    // Adding or removing an identifier means changing this number; the comparison above would
    // still hold if one vanished from both sides.
    EXPECT_EQ(total, 48);
    // The chat applications of Linux desktops by their desktop ids, beside the same applications
    // of the desktop the table was first written for.
    EXPECT_EQ(StyleCategories::shipped(u"org.telegram.desktop"_s), StyleCategory::messages);
    EXPECT_EQ(StyleCategories::shipped(u"org.signal.Signal"_s), StyleCategory::messages);
    EXPECT_EQ(StyleCategories::shipped(u"com.slack.Slack"_s), StyleCategory::workChat);
    for (auto it = StyleCategories::shippedPlacements().begin();
         it != StyleCategories::shippedPlacements().end(); ++it)
        EXPECT_NE(it.value(), StyleCategory::notes);
}

TEST(StyleCategory, FixedValuesPerCategory)
{
    // Read by index in step with StyleCategories::allCases, so both must keep the same order, and
    // a seventh category needs a seventh entry here.
    const std::array<StyleRegister, 6> defaults { StyleRegister::off,   StyleRegister::verbatim,
                                                  StyleRegister::clean, StyleRegister::formal,
                                                  StyleRegister::clean, StyleRegister::clean };
    for (size_t i = 0; i < StyleCategories::allCases.size(); ++i) {
        const StyleCategory category = StyleCategories::allCases[i];
        EXPECT_EQ(defaultRegister(category), defaults[i]);
        EXPECT_EQ(isAppCategory(category), category != StyleCategory::notes);
    }
    EXPECT_EQ(title(StyleCategory::code), u"Terminals & editors"_s);
}

TEST(StyleCategory, PreviewSentencesFallBackToEnglish)
{
    // These nine codes have no sentence of their own; translating one means taking it off this
    // list.
    for (StyleCategory category : StyleCategories::allCases) {
        for (const char16_t *code :
             { u"fr", u"da", u"it", u"nb", u"nl", u"pl", u"ru", u"sv", u"uk" })
            EXPECT_EQ(previewSentence(category, code), previewSentence(category, u"en"));
        EXPECT_NE(previewSentence(category, u"de"), previewSentence(category, u"en"));
    }
    // The first character is checked by number as well, because startsWith would also pass if the
    // literal and the sentence were both written as "a" with a combining mark.
    const QString german = previewSentence(StyleCategory::code, u"de");
    EXPECT_TRUE(german.startsWith(u"ähm"_s));
    EXPECT_EQ(german.at(0), QChar(0x00E4)); // precomposed
}
