/*
 * Pins the wording shown around language choice: the Auto explanations, warnings, search field,
 * row details and menu titles. The sentences are compared as literals, so a change of wording has
 * to be made here too. Language names are mostly read from the language object and joined into the
 * expected text, which keeps the checks on the sentence rather than on how a name is spelled. The
 * functions return text from their arguments alone, so the tests need no setup.
 */
#include "Language/LanguageCopy.h"
#include "LanguageTestSupport.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

TEST(LanguageCopyTest, AutoLinesFollowTheCountAndTheReason)
{
    // With no language or just one there is nothing to choose between, so no cost is stated; the
    // text begins at two.
    EXPECT_EQ(LanguageCopy::autoCost(0), std::nullopt);
    EXPECT_EQ(LanguageCopy::autoCost(1), std::nullopt);
    const std::optional<QString> two = LanguageCopy::autoCost(2);
    ASSERT_TRUE(two);
    // The count is written into the sentence, here "all 2". Only the beginning and the end are
    // compared, which leaves the words between them free to change.
    EXPECT_TRUE(two->startsWith(u"Quillora listens in one language at a time. Hearing all 2 at "
                                u"once takes about five times as long, keeps your computer"_s));
    EXPECT_TRUE(two->endsWith(u"short sentence \u2014 so Auto remembers instead of guessing."_s));
    EXPECT_TRUE(LanguageCopy::autoCost(12)->contains(u"all 12 at once"_s));

    const SpokenLanguage english = lang(u"en-US"_s);
    const QString name = english.displayName();
    // The reason's own explanation is appended as a second sentence after the language name.
    EXPECT_EQ(LanguageCopy::autoStartsWith({ english, LanguageReason::systemDefault() }),
              u"In an app you have not dictated into before, Auto starts with "_s + name
                  + u". This computer's language."_s);
    EXPECT_EQ(LanguageCopy::autoStartsWith({ english, LanguageReason::usedLast() }),
              u"In an app you have not dictated into before, Auto starts with "_s + name
                  + u". The language you used last."_s);
    // A pinned language has no sentence of its own.
    EXPECT_EQ(LanguageCopy::autoStartsWith({ english, LanguageReason::picked() }),
              u"In an app you have not dictated into before, Auto starts with "_s + name + u"."_s);
}

TEST(LanguageCopyTest, ExplanationsNameTheLanguageAndThisComputer)
{
    const SpokenLanguage german = lang(u"de-DE"_s);
    const QString name = german.displayName();
    // The flag tells whether this computer can hear its own language. If true, Auto has a fallback
    // and the text names it; if false, the text says dictation will not start.
    EXPECT_EQ(LanguageCopy::nothingChosen(german, true),
              u"No languages ticked, so Auto falls back to "_s + name
                  + u" \u2014 the language this computer is set up in. Tick the ones you speak "
                    u"and Auto chooses between them."_s);
    EXPECT_EQ(LanguageCopy::nothingChosen(german, false),
              u"No languages ticked, and this computer cannot hear "_s + name
                  + u" either, so dictation will not start. Tick a language below."_s);
    EXPECT_EQ(LanguageCopy::pinnedNotReady(german),
              u"Quillora cannot hear "_s + name
                  + u" yet, so dictation will not start. The row below can get it."_s);
    // Takes the target language's name as ready text, unlike the calls above, which take a
    // language and look up its name.
    EXPECT_EQ(LanguageCopy::translationCaveat(u"French"_s),
              u"Speak any language and Quillora writes French. Translation is a harder job than "
              u"tidying and the local model is small, so read it before you send it."_s);
    EXPECT_EQ(LanguageCopy::writeError(u"Permission denied"_s),
              u"That setting could not be saved \u2014 Permission denied"_s);
}

TEST(LanguageCopyTest, PlaceholderAndNoMatchLine)
{
    // Zero and negative counts both drop the number and give the plain prompt.
    EXPECT_EQ(LanguageCopy::findPlaceholder(0), u"Find a language"_s);
    EXPECT_EQ(LanguageCopy::findPlaceholder(-3), u"Find a language"_s);
    // The number goes in as it is: one still reads "1 languages", and 1234 gets no thousands
    // separator.
    EXPECT_EQ(LanguageCopy::findPlaceholder(1), u"Find one of 1 languages"_s);
    EXPECT_EQ(LanguageCopy::findPlaceholder(1234), u"Find one of 1234 languages"_s);
    // Spaces and tabs around the word go; a line break stays.
    EXPECT_EQ(LanguageCopy::noMatch(u" \tklingon  "_s),
              u"No language matches \u201Cklingon\u201D."_s);
    EXPECT_EQ(LanguageCopy::noMatch(u"a\n"_s), u"No language matches \u201Ca\n\u201D."_s);
}

TEST(LanguageCopyTest, RowDetailByAvailability)
{
    const SpokenLanguage german = lang(u"de-DE"_s);
    const SpokenLanguage austrian = lang(u"de-AT"_s);
    // The sibling is a related language that is ready to use. It changes the text of an
    // unsupported row: with de-AT given for de-DE, a sentence naming de-AT as ready is added.
    struct Case {
        LanguageAvailability availability;
        std::optional<SpokenLanguage> sibling;
        QString expected;
    };
    const Case cases[] = {
        // A ready row names the language in its own tongue.
        { LanguageAvailability::ready, std::nullopt, german.nativeName() },
        { LanguageAvailability::needsDownload, std::nullopt,
          u"Not on this computer yet. It arrives once, and then works with no network."_s },
        { LanguageAvailability::downloading, std::nullopt,
          u"Getting it. This usually takes about a minute, and only happens once."_s },
        { LanguageAvailability::downloadStalled, std::nullopt,
          u"It has not arrived. This is the one moment Quillora needs the internet \u2014 check "
          u"the connection and try again."_s },
        { LanguageAvailability::unsupported, std::nullopt,
          u"This computer cannot hear this language."_s },
        { LanguageAvailability::unsupported, austrian,
          u"This computer cannot hear this language. "_s + austrian.displayName()
              + u" is ready."_s },
    };
    for (const Case &c : cases) {
        // The cases have no names, so the expected sentence labels a failure.
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(LanguageCopy::detail(c.availability, german, c.sibling), c.expected);
    }
    // The ready case compares against this same call, so the literal here is what fixes the actual
    // text.
    EXPECT_EQ(german.nativeName(), u"Deutsch (Deutschland)"_s);
}

TEST(LanguageCopyTest, MenuTitles)
{
    // A code with no known name is shown as the code itself, so the expected titles can be written
    // out in full.
    const SpokenLanguage unnamed = lang(u"xx-XX"_s);
    EXPECT_EQ(LanguageCopy::menuTitle({ unnamed, LanguageReason::picked() }), u"Language: xx-XX"_s);
    // The title carries the language but not the reason it was chosen.
    EXPECT_EQ(LanguageCopy::menuAuto({ unnamed, LanguageReason::firstCandidate() }),
              u"Auto \u2014 xx-XX"_s);
}
