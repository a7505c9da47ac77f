/*
 * Tests the catalog that tells whether a language's speech model is installed, on its way, stalled
 * or unsupported. A scripted source answers the catalog's questions and logs each download asked
 * for, and a manual clock lets a test move past the waiting period without really waiting. The
 * last test checks the wording shown for a state.
 */
#include "Language/SpeechAssets.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

class ScriptedModels final : public SpeechModelSource {
public:
    // French has a recognizer but no model on the device, so it starts as notInstalled; a tag
    // missing here, such as cy-GB, is unsupported.
    QSet<QString> recognizers { u"en-US"_s, u"fr-FR"_s };
    QSet<QString> onDevice;
    QStringList downloads;

    bool hasRecognizer(const QString &tag) const override { return recognizers.contains(tag); }
    bool supportsOnDevice(const QString &tag) const override { return onDevice.contains(tag); }
    void requestDownload(const QString &tag) override { downloads << tag; }
};

class SpeechAssetsFixture : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedModels> models = std::make_shared<ScriptedModels>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(500.0);
    // Must stay below models and clock: members are initialised in the order declared, and the
    // catalog is built from both.
    SpeechAssetCatalog catalog { models, clock };
    SpokenLanguage french { u"fr-FR"_s };
};

} // namespace

TEST_F(SpeechAssetsFixture, MissingModelIsAskedForOncePerPeriodThenStalls)
{
    EXPECT_EQ(catalog.state(french), SpeechAssetState::notInstalled);
    catalog.requestInstall(french);
    EXPECT_EQ(catalog.state(french), SpeechAssetState::installing);
    clock->advance(100);
    // Still inside the waiting period, so this request adds no second download.
    catalog.requestInstall(french);
    EXPECT_EQ(models->downloads, QStringList { u"fr-FR"_s });
    // Now 180 after the first request but only 80 after the second: the repeated request did not
    // start the period anew.
    clock->advance(80);
    EXPECT_EQ(catalog.state(french), SpeechAssetState::stalled);
    // A stalled model is asked for again, and installing restarts.
    EXPECT_EQ(catalog.prepare(french), SpeechAssetState::installing);
    EXPECT_EQ(models->downloads, (QStringList { u"fr-FR"_s, u"fr-FR"_s }));
    EXPECT_EQ(catalog.state(french), SpeechAssetState::installing);

    models->onDevice.insert(u"fr-FR"_s);
    EXPECT_EQ(catalog.state(french), SpeechAssetState::installed);
    // Installed stays installed for the run, without asking the source again.
    models->onDevice.clear();
    EXPECT_EQ(catalog.state(french), SpeechAssetState::installed);
}

TEST_F(SpeechAssetsFixture, LanguageWithoutRecognizerIsUnsupportedBeforeAndAfterARequest)
{
    const SpokenLanguage welsh(u"cy-GB"_s);
    EXPECT_EQ(catalog.prepare(welsh), SpeechAssetState::unsupported);
    // Asking must not move an unsupported language to installing, since no model could ever end
    // that wait.
    catalog.requestInstall(welsh);
    EXPECT_EQ(catalog.state(welsh), SpeechAssetState::unsupported);
}

TEST_F(SpeechAssetsFixture, Texts)
{
    const SpokenLanguage unnamed(u"xx-YY"_s);
    EXPECT_EQ(SpeechAssetTexts::notice(SpeechAssetState::stalled, unnamed),
              unnamed.displayName() + u" isn't installed."_s);
    EXPECT_EQ(SpeechAssetTexts::notice(SpeechAssetState::installing, unnamed),
              u"Waiting for "_s + unnamed.displayName() + u"\u2026"_s);
    EXPECT_EQ(
        SpeechAssetTexts::headline(SpeechAssetState::installing, unnamed),
        unnamed.displayName()
            + u" isn't on this computer yet. Try again once its speech model is installed."_s);
    // What a Linux user does: install the model's package.
    EXPECT_TRUE(
        SpeechAssetTexts::headline(SpeechAssetState::stalled, unnamed)
            .endsWith(u"Install its package (pocketsphinx-en-us for English) and try again."_s));
}
