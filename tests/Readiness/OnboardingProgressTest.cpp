/*
 * Checks how onboarding progress is read, written and kept up to date as grants come and go. Bytes
 * pass through decoded and encoded, and OnboardingProgressFile puts those on disk. For readiness,
 * adjusted uses the record of earlier grants to tell a lost grant from a plain denial, while
 * observe updates that record and says whether anything changed.
 */
#include "Onboarding/OnboardingProgress.h"

#include "Base/Files.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using R = Requirement;
using S = RequirementStatus;

TEST(OnboardingProgress, TolerantReading)
{
    // One unusable value discards the whole object, not just its own field: the fourth text has a
    // valid hasCompletedOnboarding, yet the result equals the defaults, where it is false. An
    // unknown name in a list and a fraction for a count do the same.
    const char *defaults[] = { "",
                               "[]",
                               "{",
                               R"({"showsDock":"yes","hasCompletedOnboarding":true})",
                               R"({"resumeStep":"nowhere"})",
                               R"({"grantedOnce":["microphone","camera"]})",
                               R"({"staleGrantCount":1.5})" };
    for (const char *text : defaults) {
        SCOPED_TRACE(text);
        EXPECT_EQ(OnboardingProgress::decoded(QByteArray(text)), OnboardingProgress {});
    }
    EXPECT_EQ(OnboardingProgress::decoded(std::nullopt), OnboardingProgress {});

    // A null resumeStep is read as absent and does not spoil the rest, unlike the unknown step
    // name above.
    const OnboardingProgress completed = OnboardingProgress::decoded(
        QByteArray(R"({"hasCompletedOnboarding":true,"resumeStep":null})"));
    EXPECT_TRUE(completed.hasCompletedOnboarding);
    EXPECT_EQ(completed.resumeStep, std::nullopt);
    // Keys missing from the file take these defaults, so changing one changes what existing files
    // without that key mean.
    EXPECT_EQ(completed.dictateKeyName, u"rightOption"_s);
    EXPECT_EQ(completed.editKeyName, u"rightControl"_s);
    EXPECT_TRUE(completed.showsDock);
    EXPECT_TRUE(completed.formatsStructure);
    EXPECT_FALSE(completed.launchAtLogin);
}

TEST(OnboardingProgress, WritesSortedKeysAndReadsBack)
{
    OnboardingProgress p;
    // An unset step is left out of the output altogether, so it has to be set before its position
    // can be compared below.
    EXPECT_FALSE(p.encoded().contains("resumeStep"));
    p.resumeStep = OnboardingStep::yourKey;
    p.grantedOnce = { R::microphone, R::accessibility };
    p.staleGrantCount = 2;
    const QByteArray bytes = p.encoded();
    EXPECT_LT(bytes.indexOf("brokenGrants"), bytes.indexOf("dictateKeyName"));
    EXPECT_LT(bytes.indexOf("resumeStep"), bytes.indexOf("showsDock"));
    EXPECT_EQ(OnboardingProgress::decoded(bytes), p);
}

TEST(OnboardingProgress, StaleGrants)
{
    OnboardingProgress p;
    p.grantedOnce = { R::accessibility };
    // Just accessibility was granted before, so its denial becomes grantedButBroken. The
    // microphone's denial stays as it is, and so does the restriction.
    const Readiness read({ { R::accessibility, S::denied() },
                           { R::microphone, S::denied() },
                           { R::inputMonitoring, S::restricted() } });
    EXPECT_EQ(p.adjusted(read),
              Readiness({ { R::accessibility, S::grantedButBroken() },
                          { R::microphone, S::denied() },
                          { R::inputMonitoring, S::restricted() } }));

    OnboardingProgress q;
    const Readiness broken({ { R::accessibility, S::grantedButBroken() } });
    // The count goes up when a requirement becomes broken, not each time it is seen broken: the
    // first sighting gives 1, the repeat changes nothing, a grant clears the set, and the next
    // break gives 2.
    EXPECT_TRUE(q.observe(broken));
    EXPECT_EQ(q.staleGrantCount, 1);
    EXPECT_FALSE(q.observe(broken));
    EXPECT_EQ(q.staleGrantCount, 1);
    EXPECT_TRUE(q.observe(Readiness({ { R::accessibility, S::granted() } })));
    EXPECT_TRUE(q.brokenGrants.empty());
    EXPECT_TRUE(q.observe(broken));
    EXPECT_EQ(q.staleGrantCount, 2);

    OnboardingProgress quiet;
    // Unknown, denied and undetermined statuses leave no trace as long as there was no grant
    // before, so observe reports no change.
    EXPECT_FALSE(quiet.observe(Readiness::unknown()));
    EXPECT_FALSE(quiet.observe(
        Readiness({ { R::microphone, S::denied() }, { R::speechModel, S::notDetermined() } })));
    EXPECT_EQ(quiet, OnboardingProgress {});
    EXPECT_TRUE(quiet.observe(Readiness({ { R::polishEngine, S::granted() } })));
    EXPECT_TRUE(quiet.grantedOnce.count(R::polishEngine));
}

TEST(OnboardingProgressFile, KeepsAnUnreadableFileAsideBeforeSaving)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"onboarding.json"_s);
    // The constructor gets the folder, and the last line of the test confirms the file name it
    // adds. Nothing exists there yet, and loading gives the defaults rather than an error.
    OnboardingProgressFile file(folder.path());
    EXPECT_EQ(file.load(), OnboardingProgress {});

    Files::writeAtomically(path,
                           QByteArray(R"({"showsDock":"yes","hasCompletedOnboarding":true})"));
    EXPECT_EQ(file.load(), OnboardingProgress {});
    OnboardingProgress p;
    p.launchAtLogin = true;
    ASSERT_TRUE(file.save(p));
    // The bytes that could not be decoded are found under the second name after the save, so
    // falling back to defaults does not cost the user the old file.
    QFile aside(path + u".unreadable"_s);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray(R"({"showsDock":"yes","hasCompletedOnboarding":true})"));
    EXPECT_EQ(file.load(), p);
    EXPECT_EQ(file.path(), path);
}

} // namespace
