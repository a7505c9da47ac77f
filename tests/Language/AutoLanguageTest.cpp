/*
 * Checks which language dictation uses and what reason is given for it. A table feeds a selection,
 * the candidate languages, a per-application memory, the front application and the system language
 * to the resolver, and compares language and reason together. Every row is resolved twice,
 * directly and through the settings object, so the two paths must agree. A second test turns the
 * reasons into the sentences a user reads.
 */
#include "Language/AutoLanguage.h"
#include "Language/LanguageSettings.h"
#include "LanguageTestSupport.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Tests::lang;

} // namespace

TEST(AutoLanguage, ResolvesByTheFirstRuleThatAnswers)
{
    const QString mail = u"com.example.mail"_s;
    // The second argument is the language used last anywhere. It differs from the entry for mail,
    // so "usedHere" shows that the application's own entry wins: de-DE, not en-US.
    const LanguageMemory remembered({ { mail, lang(u"de-DE"_s) } }, lang(u"en-US"_s));
    // Two entries for one application: the first counts. fr-FR is not a candidate, so the result
    // is en-US as the last used language; the later de-DE entry is not tried, though it is a
    // candidate.
    const LanguageMemory notTicked({ { mail, lang(u"fr-FR"_s) }, { mail, lang(u"de-DE"_s) } },
                                   lang(u"en-US"_s));
    // No last language here, so when mail's fr-FR fails the candidate check, the de-DE stored for
    // the other application must not be borrowed and the system language answers.
    const LanguageMemory shadowed({ { u"other"_s, lang(u"de-DE"_s) }, { mail, lang(u"fr-FR"_s) } },
                                  std::nullopt);
    const QList<SpokenLanguage> englishGerman = { lang(u"en-US"_s), lang(u"de-DE"_s) };
    // A default selection means Auto. Rows that expect the last used language or the first
    // candidate set the system to ja-JP, which is not a candidate, so the system rule cannot
    // answer in their place.
    const struct {
        const char *name;
        LanguageSelection selection;
        QList<SpokenLanguage> candidates;
        LanguageMemory memory;
        std::optional<QString> front;
        QString system;
        ResolvedLanguage expected;
    } cases[] = {
        { "pinned",
          LanguageSelection::fixed(lang(u"de-DE"_s)),
          { lang(u"en-US"_s) },
          remembered,
          mail,
          u"en-US"_s,
          { lang(u"de-DE"_s), LanguageReason::picked() } },
        { "pinnedEmpty",
          LanguageSelection::fixed(lang(u""_s)),
          englishGerman,
          remembered,
          mail,
          u"en-US"_s,
          { lang(u""_s), LanguageReason::picked() } },
        { "noCandidates",
          {},
          {},
          remembered,
          mail,
          u"fr-FR"_s,
          { lang(u"fr-FR"_s), LanguageReason::systemDefault() } },
        { "usedHere",
          {},
          englishGerman,
          remembered,
          mail,
          u"en-US"_s,
          { lang(u"de-DE"_s), LanguageReason::usedHere(mail) } },
        { "usedHereNotTicked",
          {},
          englishGerman,
          notTicked,
          mail,
          u"ja-JP"_s,
          { lang(u"en-US"_s), LanguageReason::usedLast() } },
        { "onlyTheAppsOwnEntryCounts",
          {},
          englishGerman,
          shadowed,
          mail,
          u"en-US"_s,
          { lang(u"en-US"_s), LanguageReason::systemDefault() } },
        { "noFrontApplication",
          {},
          englishGerman,
          LanguageMemory({ { mail, lang(u"de-DE"_s) } }, {}),
          std::nullopt,
          u"en-US"_s,
          { lang(u"en-US"_s), LanguageReason::systemDefault() } },
        { "bundleIDsMatchExactly",
          {},
          englishGerman,
          LanguageMemory({ { mail, lang(u"de-DE"_s) } }, {}),
          u"COM.example.mail"_s,
          u"en-US"_s,
          { lang(u"en-US"_s), LanguageReason::systemDefault() } },
        { "firstCandidate",
          {},
          { lang(u"de-DE"_s), lang(u"en-US"_s) },
          {},
          mail,
          u"ja-JP"_s,
          { lang(u"de-DE"_s), LanguageReason::firstCandidate() } },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AutoLanguage::resolve(row.selection, row.candidates, row.memory, row.front,
                                        lang(row.system)),
                  row.expected);
        // The settings object is built from the same inputs and must give the same answer as the
        // direct call.
        const LanguageSettings settings(row.selection, row.candidates, row.memory, {});
        EXPECT_EQ(settings.resolved(row.front, lang(row.system)), row.expected);
    }
}

TEST(AutoLanguage, Explanations)
{
    EXPECT_EQ(LanguageReason::picked().explanation(u"Mail"_s), std::nullopt);
    EXPECT_EQ(LanguageReason::usedLast().explanation({}), u"The language you used last."_s);
    EXPECT_EQ(LanguageReason::systemDefault().explanation({}), u"This computer's language."_s);
    EXPECT_EQ(LanguageReason::firstCandidate().explanation({}),
              u"First in your list of languages."_s);
    // The reason stores the application's identifier, not its name; the caller supplies the name,
    // and without one the identifier itself appears in the sentence.
    const LanguageReason here = LanguageReason::usedHere(u"com.example.mail"_s);
    EXPECT_EQ(here.explanation(u"Mail"_s), u"Last used in Mail."_s);
    EXPECT_EQ(here.explanation(std::nullopt), u"Last used in com.example.mail."_s);
}
