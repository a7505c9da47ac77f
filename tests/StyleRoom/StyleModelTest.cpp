/*
 * Drives the style model with a history service, a settings file in a temporary directory and a
 * small table of installed applications. A survey merges dictated and installed applications and
 * sorts them into categories, so the tests that read those lists run survey() first. Changes made
 * on the model are read back through a separate store on the same directory, which shows that they
 * reached the disk and not just the model's memory.
 */
#include "StyleRoom/StyleModel.h"

#include "support/RunTask.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// Rows are dated back from this fixed instant, so their order does not depend on when the test
// runs.
const QDateTime base = QDateTime::fromSecsSinceEpoch(1'765'540'800, Qt::UTC);

Dictation row(const std::optional<QString> &bundleID, const QString &appName, int secondsAgo)
{
    return Dictation {
        QUuid::createUuid(), u"t"_s, u"t"_s, base.addSecs(-secondsAgo), appName, bundleID, false
    };
}

class StyleModelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    HistoryService history { std::nullopt };
    // The model reads this through a callback, so a test can change the languages after the model
    // has been built.
    QList<SpokenLanguage> ticked;
    InstalledAppTable installed { { { u"com.apple.Terminal"_s, { u"Terminal"_s, {} } } } };

    // Returns void because ASSERT_ macros need that. A failed assertion ends this helper alone,
    // and the calling test goes on.
    void insert(const Dictation &dictation)
    {
        HistoryStore *store = runTask(history.store());
        ASSERT_NE(store, nullptr);
        runTask(store->insert(dictation));
    }
    // refresh() leaves the survey to the event loop, so events are processed until the model
    // reports that it is idle.
    static void survey(StyleModel &model)
    {
        model.refresh();
        ASSERT_TRUE(processEventsUntil([&] { return model.isIdle(); }));
    }

    // A null service is allowed and makes the model report the history as unreadable. The last
    // value is the model's own bundle ID, whose dictations the survey leaves out.
    StyleModel::Dependencies dependencies(HistoryService *store)
    {
        return { StyleSettingsStore(dir.path()), store,   installed,
                 [this] { return ticked; },      u"en"_s, u"dev.brackwater.quillora"_s };
    }
    QString stylePath() const { return dir.filePath(u"style.json"_s); }
};

// Folds each application into name/count, such as Mail/1, so one list comparison checks order,
// name and count together.
QStringList names(const QList<StyleApp> &apps)
{
    QStringList result;
    for (const StyleApp &app : apps)
        result.append(app.name + u'/' + QString::number(app.dictations));
    return result;
}

} // namespace

TEST_F(StyleModelTest, SurveysDictatedAndInstalledApplications)
{
    for (int i = 0; i < 3; ++i)
        insert(row(u"com.apple.Safari"_s, u"Safari"_s, 100 + i));
    insert(row(u"com.apple.mail"_s, u"Mail"_s, 50));
    // These two rows are the newest, at 1 and 2 seconds, but neither may count: one has the
    // model's own bundle ID, the other has none. That makes Mail, at 50 seconds, the newest.
    insert(row(u"dev.brackwater.quillora"_s, u"Quillora"_s, 1));
    insert(row(std::nullopt, u"Quillora"_s, 2));
    // One bundle ID with two names: the row from 200 seconds ago is newer than the one from 300,
    // so its name Foo Beta wins, also over the installed table's Foo, and the count is 2.
    insert(row(u"org.foo"_s, u"Foo"_s, 300));
    insert(row(u"org.foo"_s, u"Foo Beta"_s, 200));
    // With an empty name, the bundle ID is shown instead.
    insert(row(u"org.nameless"_s, u""_s, 400));
    // This category is what puts org.foo into code, as the developerTools reason confirms.
    installed.apps.insert(u"org.foo"_s, { u"Foo"_s, u"public.app-category.developer-tools"_s });

    StyleModel model(dependencies(&history));
    EXPECT_TRUE(model.isSurveying());
    survey(model);
    EXPECT_FALSE(model.isSurveying());
    EXPECT_FALSE(model.historyIsUnreadable());
    EXPECT_EQ(model.newestBundleID(), u"com.apple.mail"_s);
    EXPECT_EQ(names(model.apps(StyleCategory::emailAndDocs)), QStringList { u"Mail/1"_s });
    EXPECT_EQ(names(model.apps(StyleCategory::code)),
              (QStringList { u"Foo Beta/2"_s, u"Terminal/0"_s }));
    EXPECT_EQ(model.apps(StyleCategory::code).first().reason,
              StyleReason::developerTools(u"org.foo"_s));
    // Unknown applications come first, whatever their counts.
    EXPECT_EQ(names(model.apps(StyleCategory::everythingElse)),
              (QStringList { u"org.nameless/1"_s, u"Safari/3"_s }));
    EXPECT_EQ(model.apps(StyleCategory::everythingElse).last().reason,
              StyleReason::shipped(u"com.apple.Safari"_s));
    EXPECT_TRUE(model.apps(StyleCategory::notes).isEmpty());

    // A placement moves the application at once, without a new survey.
    model.place(u"com.apple.Safari"_s, StyleCategory::code);
    EXPECT_EQ(names(model.apps(StyleCategory::everythingElse)),
              QStringList { u"org.nameless/1"_s });
    EXPECT_EQ(model.apps(StyleCategory::code).first().reason,
              StyleReason::pinned(u"com.apple.Safari"_s));
    EXPECT_EQ(StyleSettingsStore(dir.path()).load().placement(u"com.apple.Safari"_s),
              StyleCategory::code);
}

TEST_F(StyleModelTest, WithoutHistoryOnlyInstalledShippedApps)
{
    StyleModel model(dependencies(nullptr));
    survey(model);
    EXPECT_TRUE(model.historyIsUnreadable());
    EXPECT_EQ(model.newestBundleID(), std::nullopt);
    EXPECT_EQ(names(model.apps(StyleCategory::code)), QStringList { u"Terminal/0"_s });
}

TEST_F(StyleModelTest, SavesOnlyRealRegisterChangesButEveryPlacement)
{
    StyleModel model(dependencies(&history));
    // clean is already the register of workChat, so nothing changes and no file appears.
    model.setRegister(StyleRegister::clean, StyleCategory::workChat);
    EXPECT_FALSE(QFile::exists(stylePath()));
    // The settings do not take notes as a placement, yet the call still writes the file.
    model.place(u"org.any"_s, StyleCategory::notes);
    EXPECT_TRUE(QFile::exists(stylePath()));
    model.setRegister(StyleRegister::formal, StyleCategory::workChat);
    EXPECT_EQ(StyleSettingsStore(dir.path()).load().registerFor(StyleCategory::workChat),
              StyleRegister::formal);
    EXPECT_EQ(model.writeError(), std::nullopt);
}

TEST_F(StyleModelTest, AFailedSaveKeepsTheChangeAndReportsIt)
{
    auto deps = dependencies(&history);
    // A plain file sits where the store needs a folder, so blocker/inside cannot be created and
    // the save fails.
    QFile blocker(dir.filePath(u"blocker"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    deps.store = StyleSettingsStore(dir.filePath(u"blocker/inside"_s));
    StyleModel model(std::move(deps));
    model.setRegister(StyleRegister::formal, StyleCategory::messages);
    EXPECT_TRUE(model.writeError().has_value());
    EXPECT_EQ(model.settings().registerFor(StyleCategory::messages), StyleRegister::formal);
}

TEST_F(StyleModelTest, SpecimenFollowsTheInterfaceLanguage)
{
    // Each interface language picks the ticked variant that matches it: en gives en-GB and de
    // gives de-AT.
    ticked = { SpokenLanguage(u"en-GB"_s), SpokenLanguage(u"de-AT"_s) };
    StyleModel model(dependencies(&history));
    EXPECT_EQ(model.specimen(StyleCategory::code).language, SpokenLanguage(u"en-GB"_s));
    const QString english = model.specimen(StyleCategory::code).text;
    model.setInterfaceLanguageCode(u"de"_s);
    // The token counts real changes: the first switch to de raises it to 1, and repeating de
    // leaves it there.
    EXPECT_EQ(model.localeToken(), 1);
    model.setInterfaceLanguageCode(u"de"_s);
    EXPECT_EQ(model.localeToken(), 1);
    EXPECT_EQ(model.specimen(StyleCategory::code).language, SpokenLanguage(u"de-AT"_s));
    EXPECT_NE(model.specimen(StyleCategory::code).text, english);
    // With no language ticked there is no variant to pick, so the interface code de is used as it
    // is.
    ticked.clear();
    EXPECT_EQ(model.interfaceLanguage(), SpokenLanguage(u"de"_s));
}
