/*
 * Checks the plain rules behind the About page without a window: stepping through themes,
 * shortening the home folder, choosing the requirement to report and settling the login flag. They
 * are called as functions of their arguments, so the tests are mostly tables of inputs and
 * expected results.
 */
#include "SettingsRoom/AboutRules.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(AboutRules, ThemeStepsHoldAtTheEnds)
{
    using T = AppTheme;
    struct Case {
        T from;
        int delta;
        T to;
    };
    // The order is System, Light, Dark. Steps are cut off at the ends: System plus 5 stops at
    // Dark, and Dark minus 7 at System.
    const Case cases[] = {
        { T::Dark, 1, T::Dark },   { T::System, -1, T::System }, { T::Light, -1, T::System },
        { T::Light, 1, T::Dark },  { T::System, 1, T::Light },   { T::Dark, -1, T::Light },
        { T::System, 5, T::Dark }, { T::Dark, -7, T::System },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(AboutRules::themeTitle(c.from).toStdString() + " " + std::to_string(c.delta));
        EXPECT_EQ(AboutRules::stepTheme(c.from, c.delta), c.to);
    }
}

TEST(AboutRules, HomeBecomesTildeOnlyAsAWholeFolder)
{
    struct Case {
        QString path, home, shown;
    };
    // A slash at the end of the home folder makes no difference. /home/ada2 merely begins with the
    // same letters and stays whole, and so does a path when the home is "/" or empty.
    const Case cases[] = {
        { u"/home/ada/bin/quillora"_s, u"/home/ada"_s, u"~/bin/quillora"_s },
        { u"/home/ada/bin/quillora"_s, u"/home/ada/"_s, u"~/bin/quillora"_s },
        { u"/home/ada"_s, u"/home/ada"_s, u"~"_s },
        { u"/home/ada2/bin/quillora"_s, u"/home/ada"_s, u"/home/ada2/bin/quillora"_s },
        { u"/usr/bin/quillora"_s, u"/home/ada"_s, u"/usr/bin/quillora"_s },
        { u"/usr/bin/quillora"_s, u"/"_s, u"/usr/bin/quillora"_s },
        { u"/usr/bin/quillora"_s, u""_s, u"/usr/bin/quillora"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.path + u" in "_s + c.home).toStdString());
        EXPECT_EQ(AboutRules::homeAbbreviated(c.path, c.home), c.shown);
    }
}

TEST(AboutRules, DiagnosticsNameTheMostUrgentRequirementElseTheMicrophone)
{
    // Setting a status returns a new value, so each result has to be assigned back.
    Readiness readiness = Readiness::unknown();
    for (const Requirement r : allRequirements)
        readiness = readiness.setting(r, RequirementStatus::granted());
    // With everything granted nothing is urgent, and the microphone is the fallback.
    EXPECT_EQ(AboutRules::diagnosticsRequirement(readiness), Requirement::microphone);
    readiness = readiness.setting(Requirement::accessibility, RequirementStatus::denied());
    EXPECT_EQ(AboutRules::diagnosticsRequirement(readiness), Requirement::accessibility);
}

TEST(AboutRules, TheStoredLoginFlagIsTheRealState)
{
    // In these four cases the result equals the third argument, whatever the first two are.
    EXPECT_TRUE(AboutRules::launchAtLoginAfter(true, true, true));
    EXPECT_FALSE(AboutRules::launchAtLoginAfter(true, false, false))
        << "an unwritable autostart folder leaves it off";
    EXPECT_TRUE(AboutRules::launchAtLoginAfter(false, false, true));
    EXPECT_FALSE(AboutRules::launchAtLoginAfter(false, true, false));
}
