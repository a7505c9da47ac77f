// The spell checker over Enchant and the Hunspell dictionaries scripts/install-deps.sh installs:
// a language finds its dictionary by its tag as the application writes it, a misspelled word is
// refused with the right word among the suggestions, and a language without a dictionary says
// so and refuses nothing.

#include "linux/Spelling/EnchantSpellChecker.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(SpellChecker, ChecksWithTheDictionaryOfEachLanguage)
{
    EnchantSpellChecker checker;
    ASSERT_TRUE(checker.availability().available) << checker.availability().reason.toStdString();
    const struct {
        QString language;
        QString right;
        QString wrong;
        QString meant;
    } cases[] = {
        { u"en-US"_s, u"receive"_s, u"recieve"_s, u"receive"_s },
        { u"en"_s, u"weekend"_s, u"weekennd"_s, u"weekend"_s },
        { u"de"_s, u"Haus"_s, u"Hauss"_s, u"Haus"_s },
        { u"de-DE"_s, u"überstand"_s, u"überstannd"_s, u"überstand"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        ASSERT_TRUE(checker.missingDictionary(c.language).isEmpty())
            << checker.missingDictionary(c.language).toStdString();
        EXPECT_TRUE(checker.isCorrect(c.language, c.right));
        EXPECT_FALSE(checker.isCorrect(c.language, c.wrong));
        EXPECT_TRUE(checker.suggestions(c.language, c.wrong).contains(c.meant))
            << checker.suggestions(c.language, c.wrong).join(u' ').toStdString();
    }
}

TEST(SpellChecker, ALanguageWithoutADictionarySaysWhyAndRefusesNothing)
{
    EnchantSpellChecker checker;
    const QString why = checker.missingDictionary(u"kl-GL"_s);
    EXPECT_TRUE(why.contains(u"hunspell-kl"_s)) << why.toStdString();
    EXPECT_TRUE(checker.isCorrect(u"kl-GL"_s, u"qqqzzz"_s));
    EXPECT_TRUE(checker.suggestions(u"kl-GL"_s, u"qqqzzz"_s).isEmpty());
}
