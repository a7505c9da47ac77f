/*
 * Tests the value type for a language tag: its canonical spelling, its parts, the short chips that
 * tell languages apart, its JSON form and its names. Most checks start from a raw tag and compare
 * what the type derives from it with a fixed text. The canonical spelling underlies the rest,
 * since equality, hashing and JSON all go by it.
 */
#include "Language/SpokenLanguage.h"

#include "Base/Json.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {
// fromUtf16 without a length reads up to the terminating null, so the tables below can hold plain
// literals.
SpokenLanguage langFromUtf16(const char16_t *tag)
{
    return SpokenLanguage(QString::fromUtf16(tag));
}
} // namespace

TEST(SpokenLanguage, CanonicalSpelling)
{
    // Underscores and hyphens both separate, and empty pieces vanish, so "-en_" gives "en"; "--"
    // has no piece left and stays as it is. The first subtag is lower case. Later ones go by
    // length: up to three letters upper case (yue to YUE), four with a capital (hant to Hant),
    // longer ones lower case (VALENCIA to valencia). Digits stay.
    const struct {
        const char16_t *input;
        const char16_t *expected;
    } cases[] = {
        { u"en_us", u"en-US" },   { u"EN-us", u"en-US" },     { u"en-US", u"en-US" },
        { u"en--us", u"en-US" },  { u"-en_", u"en" },         { u"zh_hant_tw", u"zh-Hant-TW" },
        { u"es-419", u"es-419" }, { u"de-1996", u"de-1996" }, { u"ca-VALENCIA", u"ca-valencia" },
        { u"zh-yue", u"zh-YUE" }, { u"EN", u"en" },           { u"", u"" },
        { u"--", u"--" },         { u"x-a", u"x-A" },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.input).toStdString());
        EXPECT_EQ(langFromUtf16(row.input).identifier(), QString::fromUtf16(row.expected));
    }
    // Two spellings are one value, also as a hash key.
    QHash<SpokenLanguage, int> counts;
    // Both increments must reach the same entry, which gives one key with a count of 2; a hash
    // taken from the raw spelling would give two keys with 1 each.
    ++counts[langFromUtf16(u"en_us")];
    ++counts[langFromUtf16(u"EN-US")];
    EXPECT_EQ(counts.size(), 1);
    EXPECT_EQ(counts.value(langFromUtf16(u"en-US")), 2);
}

TEST(SpokenLanguage, Subtags)
{
    // A region may be two letters or three digits, as in 419, and a script has four letters. The
    // single x of the last row is neither.
    const struct {
        const char16_t *tag;
        const char16_t *language;
        std::optional<QString> region;
        std::optional<QString> script;
    } cases[] = {
        { u"zh-Hant-TW", u"zh", u"TW"_s, u"Hant"_s },
        { u"es-419", u"es", u"419"_s, std::nullopt },
        { u"en", u"en", std::nullopt, std::nullopt },
        { u"en-US", u"en", u"US"_s, std::nullopt },
        { u"", u"", std::nullopt, std::nullopt },
        // The first subtag never counts as a region or script.
        { u"abcd-x", u"abcd", std::nullopt, std::nullopt },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.tag).toStdString());
        const SpokenLanguage language = langFromUtf16(row.tag);
        EXPECT_EQ(language.languageCode(), QString::fromUtf16(row.language));
        EXPECT_EQ(language.regionCode(), row.region);
        EXPECT_EQ(language.scriptCode(), row.script);
    }
    EXPECT_EQ(langFromUtf16(u"en-US").chip(), u"EN"_s);
}

TEST(SpokenLanguage, ChipsTellLanguagesApart)
{
    using Expected = QHash<SpokenLanguage, QString>;
    EXPECT_EQ(SpokenLanguage::chips({ langFromUtf16(u"en-US") }),
              (Expected { { langFromUtf16(u"en-US"), u"EN"_s } }));
    // Only languages that share a language code get a longer chip: the two English ones add their
    // region, German stays DE.
    EXPECT_EQ(SpokenLanguage::chips(
                  { langFromUtf16(u"en-US"), langFromUtf16(u"en-GB"), langFromUtf16(u"de-DE") }),
              (Expected { { langFromUtf16(u"en-US"), u"EN-US"_s },
                          { langFromUtf16(u"en-GB"), u"EN-GB"_s },
                          { langFromUtf16(u"de-DE"), u"DE"_s } }));
    // A bare tag has nothing to add, so en keeps EN, which still differs from EN-US.
    EXPECT_EQ(
        SpokenLanguage::chips({ langFromUtf16(u"en"), langFromUtf16(u"en-US") }),
        (Expected { { langFromUtf16(u"en"), u"EN"_s }, { langFromUtf16(u"en-US"), u"EN-US"_s } }));
    // Without a region the script tells them apart. In the zh-Hans-CN and zh-Hant-CN case below,
    // the region would give ZH-CN twice, hence the whole tag.
    EXPECT_EQ(SpokenLanguage::chips({ langFromUtf16(u"zh-Hans"), langFromUtf16(u"zh-Hant") }),
              (Expected { { langFromUtf16(u"zh-Hans"), u"ZH-HANS"_s },
                          { langFromUtf16(u"zh-Hant"), u"ZH-HANT"_s } }));
    // A repeated language does not clash with itself, so the chip stays short.
    EXPECT_EQ(SpokenLanguage::chips({ langFromUtf16(u"en-US"), langFromUtf16(u"en-US") }),
              (Expected { { langFromUtf16(u"en-US"), u"EN"_s } }));
    // Same candidate label: both fall back to their whole tag.
    EXPECT_EQ(SpokenLanguage::chips({ langFromUtf16(u"zh-Hans-CN"), langFromUtf16(u"zh-Hant-CN"),
                                      langFromUtf16(u"ja") }),
              (Expected { { langFromUtf16(u"zh-Hans-CN"), u"ZH-HANS-CN"_s },
                          { langFromUtf16(u"zh-Hant-CN"), u"ZH-HANT-CN"_s },
                          { langFromUtf16(u"ja"), u"JA"_s } }));

    EXPECT_EQ(langFromUtf16(u"pt-BR").chip(QList<SpokenLanguage> {}), u"PT"_s);
    // The list holds the languages to be told apart from; pt-BR need not be in it to get its
    // region.
    EXPECT_EQ(langFromUtf16(u"pt-BR").chip({ langFromUtf16(u"pt-PT") }), u"PT-BR"_s);
    EXPECT_EQ(langFromUtf16(u"pt-PT").chip({ langFromUtf16(u"pt-BR") }), u"PT-PT"_s);
}

TEST(SpokenLanguage, JsonIsABareCanonicalString)
{
    EXPECT_EQ(SpokenLanguage::fromJson(QJsonValue(u"en_gb"_s)).identifier(), u"en-GB"_s);
    EXPECT_EQ(langFromUtf16(u"en_gb").toJson(), QJsonValue(u"en-GB"_s));
    // A value that isn't a string is an error here, not an empty language.
    EXPECT_THROW(SpokenLanguage::fromJson(QJsonValue(3)), Json::DecodeError);
    EXPECT_THROW(SpokenLanguage::fromJson(QJsonValue(QJsonObject {})), Json::DecodeError);
}

TEST(SpokenLanguage, SystemLanguageOfALocale)
{
    EXPECT_EQ(SpokenLanguage::system(QLocale(QLocale::German, QLocale::Germany)).identifier(),
              u"de-DE"_s);
    // The script is not used.
    EXPECT_EQ(SpokenLanguage::system(QLocale(u"zh_Hant_TW"_s)).identifier(), u"zh-TW"_s);
    // The C locale stands for no real language, so the fallback takes its place.
    EXPECT_EQ(SpokenLanguage::system(QLocale::c()), SpokenLanguage::fallback());
    EXPECT_EQ(SpokenLanguage::fallback().identifier(), u"en-US"_s);
}

TEST(SpokenLanguage, NamesComeFromLocaleData)
{
    // The argument is the locale the name is written in, not the one being named; nativeName uses
    // the language's own.
    EXPECT_EQ(langFromUtf16(u"de-DE").name(u"en_US"_s), u"German (Germany)"_s);
    EXPECT_EQ(langFromUtf16(u"de-DE").nativeName(), u"Deutsch (Deutschland)"_s);
    // Unknown to the locale data: the tag itself.
    EXPECT_EQ(langFromUtf16(u"qqq-ZZ").name(u"en_US"_s), u"qqq-ZZ"_s);
    EXPECT_EQ(langFromUtf16(u"qqq").nativeName(), u"qqq"_s);
    EXPECT_EQ(langFromUtf16(u"").displayName(), QString());
}

TEST(SpokenLanguage, CommonWrittenLanguages)
{
    const QList<SpokenLanguage> &common = SpokenLanguage::commonWritten();
    // Fatal, because first() and last() need a list that isn't empty. A language added or taken
    // out changes this count, wherever in the list it stands.
    ASSERT_EQ(common.size(), 21);
    EXPECT_EQ(common.first(), langFromUtf16(u"en-US"));
    EXPECT_EQ(common.last(), langFromUtf16(u"zh-CN"));
}
