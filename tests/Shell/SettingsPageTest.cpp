/*
 * Checks how the settings index is put together: which pages each group lists, which texts and
 * requirements belong to a page, and what short value its row shows. Page and group texts come
 * from the language chosen through Strings::use, a setting shared by the whole process, so the
 * test that changes it must put English back for the others. The value tests work on plain inputs
 * and compare both the text and the fault flag. The last one covers the step from a page's own
 * value to the one in the index.
 */
#include "Shell/SettingsPage.h"
#include "Shell/SettingsValue.h"

#include "Interface/Strings.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {
// Wraps the expected pages in a call because the preprocessor splits macro arguments at commas
// inside bare braces, but not inside parentheses. It also gives EXPECT_EQ a QList to compare with,
// so order counts as well as content.
QList<SettingsPage> pagesOf(std::initializer_list<SettingsPage> pages)
{
    return QList<SettingsPage>(pages);
}
} // namespace

TEST(SettingsPage, GroupsListTheirPagesInPageOrder)
{
    using P = SettingsPage;
    EXPECT_EQ(SettingsGroups::pages(SettingsGroup::dictation),
              pagesOf({ P::keys, P::language, P::sound, P::voiceCommands }));
    EXPECT_EQ(SettingsGroups::pages(SettingsGroup::writing), pagesOf({ P::notes, P::history }));
    EXPECT_EQ(SettingsGroups::pages(SettingsGroup::thisComputer),
              pagesOf({ P::privacy, P::permissions, P::connectors, P::about }));
    EXPECT_EQ(SettingsGroups::pages(SettingsGroup::account),
              pagesOf({ P::account, P::dataAndPrivacy }));
    EXPECT_EQ(SettingsGroups::title(SettingsGroup::thisComputer), u"This computer"_s);

    // Every page is in exactly one card.
    qsizetype listed = 0;
    // The four lists above name twelve different pages (4 + 2 + 4 + 2), so an equal total means
    // that no page in allSettingsPages is left without a group.
    for (const SettingsGroup group : allSettingsGroups)
        listed += SettingsGroups::pages(group).size();
    EXPECT_EQ(listed, qsizetype(allSettingsPages.size()));
}

TEST(SettingsPage, EveryPageHasItsTextsAndOnlyExactRawValuesNameIt)
{
    for (const SettingsPage page : allSettingsPages) {
        const QString raw = SettingsPages::rawValue(page);
        SCOPED_TRACE(raw.toStdString());
        // The raw value must lead back to the same page, which also rules out two pages sharing
        // one.
        EXPECT_EQ(SettingsPages::fromRawValue(raw), page);
        EXPECT_FALSE(SettingsPages::title(page).isEmpty());
        EXPECT_TRUE(SettingsPages::masthead(page).endsWith(u'.'));
        EXPECT_TRUE(SettingsPages::summary(page).endsWith(u'.'));
        // The texts speak of this computer and its desktop.
        for (const QString &text :
             { SettingsPages::masthead(page), SettingsPages::summary(page) }) {
            // contains() respects case, so "Mac" does not find "macOS" and both spellings need
            // their own check. A capitalised word such as "Machine" would fail here too.
            EXPECT_FALSE(text.contains(u"Mac"_s)) << text.toStdString();
            EXPECT_FALSE(text.contains(u"macOS"_s)) << text.toStdString();
        }
    }
    EXPECT_EQ(SettingsPages::fromRawValue(u"Keys"), std::nullopt);
    EXPECT_EQ(SettingsPages::fromRawValue(u"keys"), SettingsPage::keys);
    EXPECT_EQ(SettingsPages::title(SettingsPage::sound), u"Microphone & sound"_s);
    EXPECT_EQ(SettingsPages::title(SettingsPage::connectors), u"Other tools"_s);
    EXPECT_EQ(SettingsGroups::fromRawValue(u"Dictation"), std::nullopt);
}

// The index reads in the interface's language: every title and summary comes from the language's
// table (a missing key would show as the key itself, which ends in no full stop).
TEST(SettingsPage, TitlesAndSummariesFollowTheInterfaceLanguage)
{
    for (const InterfaceLocale locale : InterfaceLocales::allCases()) {
        // title() and summary() take no locale and read the one set here, so it has to be set
        // before the first lookup of each pass.
        Strings::use(locale);
        SCOPED_TRACE(InterfaceLocales::rawValue(locale).toStdString());
        for (const SettingsGroup group : allSettingsGroups) {
            EXPECT_FALSE(SettingsGroups::title(group).isEmpty());
            // Titles end in no full stop, so a missing one is recognised by the "settings." prefix
            // of its key instead.
            EXPECT_FALSE(SettingsGroups::title(group).startsWith(u"settings."_s));
        }
        for (const SettingsPage page : allSettingsPages) {
            SCOPED_TRACE(SettingsPages::rawValue(page).toStdString());
            EXPECT_FALSE(SettingsPages::title(page).startsWith(u"settings."_s));
            EXPECT_TRUE(SettingsPages::summary(page).endsWith(u'.'));
        }
    }
    // The loop above would also pass if a language silently showed English texts. These literal
    // German ones prove that the table really changes.
    Strings::use(InterfaceLocale::German);
    EXPECT_EQ(SettingsGroups::title(SettingsGroup::dictation), u"Diktat"_s);
    EXPECT_EQ(SettingsPages::title(SettingsPage::sound), u"Mikrofon & Ton"_s);
    EXPECT_EQ(SettingsPages::summary(SettingsPage::keys),
              u"Was du zum Sprechen hältst, und was jede Taste tut."_s);
    // Puts English back, since the choice outlives this test and others in the process compare
    // with English texts. The checks above are EXPECT, which carry on after a failure; an ASSERT
    // could return before this line and leave German in force.
    Strings::use(InterfaceLocale::English);
    EXPECT_EQ(SettingsPages::title(SettingsPage::sound), u"Microphone & sound"_s);
}

TEST(SettingsPage, PagesKeepTheRequirementsTheyShowPolled)
{
    using R = Requirement;
    // The results are sets, so the order in which requirements are named here does not matter.
    EXPECT_EQ(SettingsPages::polledRequirements(SettingsPage::keys),
              (std::set<R> { R::accessibility, R::inputMonitoring }));
    EXPECT_EQ(SettingsPages::polledRequirements(SettingsPage::language),
              (std::set<R> { R::microphone, R::speechRecognition, R::speechModel }));
    EXPECT_TRUE(SettingsPages::polledRequirements(SettingsPage::sound).empty());
    // The index polls five requirements and leaves out polishEngine. The permissions page must
    // poll exactly the same set, so a requirement added to one has to reach the other.
    EXPECT_EQ(SettingsPages::indexPolledRequirements().size(), 5u);
    EXPECT_FALSE(SettingsPages::indexPolledRequirements().count(R::polishEngine));
    EXPECT_EQ(SettingsPages::polledRequirements(SettingsPage::permissions),
              SettingsPages::indexPolledRequirements());

    // Both lookups lead to the permissions page even for a requirement that another page polls as
    // well, such as the microphone on the language page. Without a requirement there is no page to
    // open, and nullopt comes back.
    for (const R requirement : allRequirements) {
        EXPECT_EQ(SettingsPages::landing(requirement), SettingsPage::permissions);
        EXPECT_EQ(SettingsPages::carryingFault(requirement), SettingsPage::permissions);
    }
    EXPECT_EQ(SettingsPages::landing(std::nullopt), std::nullopt);
    EXPECT_EQ(SettingsPages::carryingFault(std::nullopt), std::nullopt);
}

TEST(SettingsValue, EveryPageValueReadsWhatItsPageEdits)
{
    struct Case {
        const char *name;
        // Computed while the table is being built, so every call has run before the loop starts
        // and sets a row's name as the trace.
        SettingsValue value;
        const char16_t *text;
        bool isFault;
    };
    using SettingsValues::PinnedLanguage;
    // Missing and empty inputs are treated alike: no key and an empty key text are both a fault,
    // and an empty stored folder reads as the default one. A pinned language without a name falls
    // back to its code, "tlh". With cues off the loudness is ignored, while a hidden pill still
    // adds ", no pill". A folder shows its last path part, so "/home/ada/Writing/" gives
    // "Writing", but "/" stays as it is. For permissions the count picks the wording, 1 "needs"
    // and 3 "need", and anything listed above zero is a fault.
    const Case cases[] = {
        { "key bound", SettingsValues::keys(u"Right Alt"_s), u"Right Alt hold", false },
        { "no key", SettingsValues::keys(std::nullopt), u"No key", true },
        { "empty key text", SettingsValues::keys(u""_s), u"No key", true },
        { "auto language", SettingsValues::language(std::nullopt), u"Auto", false },
        { "pinned language",
          SettingsValues::language(PinnedLanguage { u"de-DE"_s, u"German (Germany)"_s }),
          u"German (Germany)", false },
        { "pinned without name", SettingsValues::language(PinnedLanguage { u"tlh"_s, {} }), u"tlh",
          false },
        { "faint cue", SettingsValues::sound(true, CueLoudness::faint, true), u"Faint cue", false },
        { "soft cue", SettingsValues::sound(true, CueLoudness::soft, true), u"Soft cue", false },
        { "normal cue, no pill", SettingsValues::sound(true, CueLoudness::normal, false),
          u"Normal cue, no pill", false },
        { "cues off", SettingsValues::sound(false, CueLoudness::soft, true), u"No cue", false },
        { "cues off, no pill", SettingsValues::sound(false, CueLoudness::soft, false),
          u"No cue, no pill", false },
        { "commands on", SettingsValues::voiceCommands(true), u"On", false },
        { "commands off", SettingsValues::voiceCommands(false), u"Off", false },
        { "default folder", SettingsValues::notes(std::nullopt), u"Quillora Notes", false },
        { "empty stored folder", SettingsValues::notes(u""_s), u"Quillora Notes", false },
        { "chosen folder", SettingsValues::notes(u"/home/ada/Writing"_s), u"Writing", false },
        { "trailing separator", SettingsValues::notes(u"/home/ada/Writing/"_s), u"Writing", false },
        { "root folder", SettingsValues::notes(u"/"_s), u"/", false },
        { "history off", SettingsValues::history(false, RetentionPolicy::days30), u"Off", false },
        { "keep forever", SettingsValues::history(true, RetentionPolicy::keepForever),
          u"Keep forever", false },
        { "30 days", SettingsValues::history(true, RetentionPolicy::days30), u"Keep for 30 days",
          false },
        { "90 days", SettingsValues::history(true, RetentionPolicy::days90), u"Keep for 90 days",
          false },
        { "a year", SettingsValues::history(true, RetentionPolicy::days365), u"Keep for a year",
          false },
        { "both leave", SettingsValues::privacy(true, true), u"Speech + text leave", false },
        { "speech leaves", SettingsValues::privacy(true, false), u"Speech leaves", false },
        { "text leaves", SettingsValues::privacy(false, true), u"Text leaves", false },
        { "nothing leaves", SettingsValues::privacy(false, false), u"Nothing leaves", false },
        { "all granted", SettingsValues::permissions(0), u"All granted", false },
        { "one problem", SettingsValues::permissions(1), u"1 needs you", true },
        { "three problems", SettingsValues::permissions(3), u"3 need you", true },
        { "connectors", SettingsValues::connectors(), u"Not live yet", false },
        { "system look", SettingsValues::about(AppTheme::System), u"System", false },
        { "light look", SettingsValues::about(AppTheme::Light), u"Light", false },
        { "dark look", SettingsValues::about(AppTheme::Dark), u"Dark", false },
        { "account", SettingsValues::account(), u"Required", false },
        { "data", SettingsValues::dataAndPrivacy(), u"Your account and usage", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.text, QString::fromUtf16(c.text));
        EXPECT_EQ(c.value.isFault, c.isFault);
    }
}

TEST(SettingsValue, OnlyThePermissionsRowTurnsFaultyWithAnUrgentProblem)
{
    const SettingsValue granted = SettingsValues::permissions(0);
    // Only the flag changes: the text still says that all is granted, while the urgent problem
    // marks the row as faulty.
    EXPECT_EQ(SettingsValues::forIndex(SettingsPage::permissions, granted, true),
              (SettingsValue { u"All granted"_s, true }));
    EXPECT_EQ(SettingsValues::forIndex(SettingsPage::permissions, granted, false), granted);
    const SettingsValue on = SettingsValues::voiceCommands(true);
    // The same urgent flag leaves any other page's value as it was, here shown with voice
    // commands.
    EXPECT_EQ(SettingsValues::forIndex(SettingsPage::voiceCommands, on, true), on);
    // A value that is not known yet stays absent; the urgent problem does not make up a row text.
    EXPECT_EQ(SettingsValues::forIndex(SettingsPage::permissions, std::nullopt, true),
              std::nullopt);
}
