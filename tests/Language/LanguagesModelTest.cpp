#include "Language/LanguagesModel.h"
#include "LanguageTestSupport.h"

#include "support/RunTask.h"
#include "support/ScriptedSpeechModels.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class LanguagesModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // German, English and French are known; English is on this machine; "xx-XX" is listed
        // as supported but no recogniser can be made for it.
        speech->supported = { u"en_US"_s, u"de-DE"_s, u"fr-FR"_s, u"en-GB"_s, u"xx-XX"_s };
        speech->recognizers = { u"en-US"_s, u"de-DE"_s, u"fr-FR"_s, u"en-GB"_s };
        speech->onDevice = { u"en-US"_s, u"en-GB"_s };
    }

    std::unique_ptr<LanguagesModel> makeModel()
    {
        return makeLanguagesModel(directory(), lang(u"en-US"_s), speech, clock);
    }

    void refresh(LanguagesModel &model)
    {
        QSignalSpy applied(&model, &LanguagesModel::availabilityChanged);
        model.refreshAvailability();
        EXPECT_TRUE(Tests::processEventsUntil([&] { return applied.count() > 0; }));
    }

    QString directory() const { return folder.path() + u"/Quillora"_s; }
    QString filePath() const { return directory() + u"/language.json"_s; }

    QTemporaryDir folder;
    std::shared_ptr<ScriptedSpeechModels> speech = std::make_shared<ScriptedSpeechModels>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

} // namespace

TEST_F(LanguagesModelTest, ProbeSortsSupportedLanguagesAndTellsTheirAvailability)
{
    auto model = makeModel();
    // By English display name: English (United Kingdom), English (United States), French,
    // German; the unnamed tag falls back to itself.
    const QList<SpokenLanguage> supported = model->supported();
    ASSERT_EQ(supported.size(), 5);
    EXPECT_LT(supported.indexOf(lang(u"en-GB"_s)), supported.indexOf(lang(u"fr-FR"_s)));
    EXPECT_LT(supported.indexOf(lang(u"fr-FR"_s)), supported.indexOf(lang(u"de-DE"_s)));

    EXPECT_EQ(model->availability(lang(u"en_us"_s)), LanguageAvailability::ready);
    EXPECT_EQ(model->availability(lang(u"de-DE"_s)), LanguageAvailability::needsDownload);
    EXPECT_EQ(model->availability(lang(u"ja-JP"_s)), LanguageAvailability::unsupported);
    EXPECT_EQ(model->workingSibling(lang(u"en-AU"_s)), lang(u"en-GB"_s));
    EXPECT_EQ(model->workingSibling(lang(u"en-GB"_s)), lang(u"en-US"_s));
    EXPECT_EQ(model->workingSibling(lang(u"de-DE"_s)), std::nullopt);
}

TEST_F(LanguagesModelTest, DownloadPollsUntilTheModelArrivesOrGivesUp)
{
    auto model = makeModel();
    const SpokenLanguage german = lang(u"de-DE"_s);

    // Nothing to fetch for a ready, unsupported or not-yet-supported language.
    model->download(lang(u"en-US"_s));
    model->download(lang(u"ja-JP"_s));
    EXPECT_TRUE(speech->downloads.isEmpty());

    model->download(german);
    EXPECT_EQ(model->availability(german), LanguageAvailability::downloading);
    model->download(german); // already downloading
    EXPECT_EQ(speech->downloads, QStringList { u"de-DE"_s });

    clock->advance(LanguagesModel::pollSeconds * (LanguagesModel::pollChecks - 1));
    EXPECT_EQ(model->availability(german), LanguageAvailability::downloading);
    clock->advance(LanguagesModel::pollSeconds);
    EXPECT_EQ(model->availability(german), LanguageAvailability::downloadStalled);

    // Asked again after the wait was given up: a fresh poll, and the model arrives this time.
    model->download(german);
    EXPECT_EQ(model->availability(german), LanguageAvailability::downloading);
    EXPECT_EQ(speech->downloads.size(), 2);
    clock->advance(LanguagesModel::pollSeconds * 10);
    speech->setOnDevice(u"de-DE"_s);
    clock->advance(LanguagesModel::pollSeconds);
    EXPECT_EQ(model->availability(german), LanguageAvailability::ready);
    EXPECT_EQ(clock->pendingCount(), 0);

    // No recogniser can be made for the tag at all: stalled at once.
    model->download(lang(u"xx-XX"_s));
    EXPECT_EQ(model->availability(lang(u"xx-XX"_s)), LanguageAvailability::downloadStalled);
}

TEST_F(LanguagesModelTest, AProbeThatFindsTheModelEndsThePollWithoutStalling)
{
    auto model = makeModel();
    const SpokenLanguage french = lang(u"fr-FR"_s);
    model->download(french);
    clock->advance(LanguagesModel::pollSeconds * 3);

    speech->setOnDevice(u"fr-FR"_s);
    refresh(*model);
    EXPECT_EQ(model->availability(french), LanguageAvailability::ready);

    // It leaves the machine again (the probe no longer finds it) and is asked for anew: the old
    // poll, still asleep, must not count its checks into the new one.
    speech->setOnDevice(u"fr-FR"_s, false);
    refresh(*model);
    EXPECT_EQ(model->availability(french), LanguageAvailability::needsDownload);
    model->download(french);
    clock->advance(LanguagesModel::pollSeconds * (LanguagesModel::pollChecks - 1));
    EXPECT_EQ(model->availability(french), LanguageAvailability::downloading);
    clock->advance(LanguagesModel::pollSeconds);
    EXPECT_EQ(model->availability(french), LanguageAvailability::downloadStalled);
}

TEST_F(LanguagesModelTest, ChoosingRowsAndMenus)
{
    auto model = makeModel();
    EXPECT_EQ(model->settings(), LanguageSettings::defaults(lang(u"en-US"_s)));
    EXPECT_EQ(model->writable(), SpokenLanguage::commonWritten()); // en-US leads both

    model->setChosen(lang(u"de-DE"_s), true); // not ready: ignored
    EXPECT_EQ(model->settings().candidates(), langs({ u"en-US"_s }));
    model->setChosen(lang(u"en-GB"_s), true);
    EXPECT_EQ(model->settings().candidates(), langs({ u"en-US"_s, u"en-GB"_s }));

    // Rows: the candidates, then the installed languages, each once; a blank query is no query.
    EXPECT_EQ(model->rows(u""_s), langs({ u"en-US"_s, u"en-GB"_s }));
    EXPECT_EQ(model->rows(u" \t "_s), model->rows(u""_s));
    EXPECT_EQ(model->rows(u"GERM"_s), langs({ u"de-DE"_s }));
    EXPECT_EQ(model->rows(u" fr-fr "_s), langs({ u"fr-FR"_s }));
    EXPECT_EQ(model->rows(u"deutsch"_s), langs({ u"de-DE"_s })); // its own name

    LanguageSettings pinned = model->settings();
    pinned.setSelection(LanguageSelection::fixed(lang(u"fr-FR"_s)));
    model->setSettings(pinned);
    EXPECT_EQ(model->pinnable(), langs({ u"en-US"_s, u"en-GB"_s, u"fr-FR"_s }));
    model->setChosen(lang(u"fr-FR"_s), false); // unticking the pinned language: Auto
    EXPECT_TRUE(model->settings().selection().isAuto());
    EXPECT_EQ(model->pinnable(), model->settings().candidates());

    model->record(lang(u"en-GB"_s), u"com.example.mail"_s);
    EXPECT_EQ(model->settings().memory().language(u"com.example.mail"_s), lang(u"en-GB"_s));

    // What was saved is what a new model loads.
    auto reloaded = makeModel();
    EXPECT_EQ(reloaded->settings(), model->settings());
}

TEST_F(LanguagesModelTest, SavesOnlyRealChangesAndReportsAFailedSave)
{
    auto model = makeModel();
    QSignalSpy changed(model.get(), &LanguagesModel::settingsChanged);
    model->setSettings(model->settings());
    EXPECT_FALSE(QFileInfo::exists(filePath())); // loading and an equal value write nothing
    EXPECT_EQ(changed.count(), 0);

    // A file where the folder should be: every save fails, the change stays in memory.
    QDir().mkpath(folder.path());
    QFile::remove(directory());
    QDir(directory()).removeRecursively();
    {
        QFile blocker(directory());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    LanguageSettings german = model->settings();
    german.add(lang(u"de-DE"_s));
    model->setSettings(german);
    EXPECT_EQ(model->settings(), german);
    ASSERT_TRUE(model->lastWriteError().has_value());
    EXPECT_FALSE(model->lastWriteError()->isEmpty());

    QFile::remove(directory());
    LanguageSettings output = german;
    output.setOutput(lang(u"de-DE"_s));
    model->setSettings(output);
    EXPECT_EQ(model->lastWriteError(), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(filePath()));
    EXPECT_EQ(changed.count(), 2);
}
