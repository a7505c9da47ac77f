// The recogniser on this machine as the application's speech-to-text back end: chosen by the
// environment, it hears the dictation in the session's language; a language without its model
// is refused before the microphone opens, with the words the pill and the notice show.

#include "WiringFixture.h"

#include "Language/LanguagesModel.h"
#include "Language/SpeechAssets.h"
#include "Pill/HUDPanelController.h"

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class OnDeviceWiring : public WiringFixture {
protected:
    void buildOnDevice(bool showsPill = false)
    {
        environment = Environment({ { u"QUILLORA_STT"_s, u"onDevice"_s } });
        build([showsPill](AppContext::Options &options) {
            options.showsPill = showsPill;
            options.transcriberFactory = {};
            options.hasAccount = [] { return true; };
        });
    }
    void pin(const SpokenLanguage &language)
    {
        LanguageSettings settings = context->languages().settings();
        settings.setSelection(LanguageSelection::fixed(language));
        context->languages().setSettings(settings);
    }
};

} // namespace

TEST_F(OnDeviceWiring, TheRecogniserHearsTheDictation)
{
    buildOnDevice();
    EXPECT_TRUE(context->usesOnDeviceSpeech());
    pin(SpokenLanguage(u"en-US"_s));
    context->coordinator().beginDictation(false);
    advance(0.5);
    fake.audioInput->feed(QByteArray(640, '\1'), 0.1F, 1.0);
    settle();
    EXPECT_FALSE(fake.speech->audio().isEmpty()) << "the audio reaches the recogniser";
    context->coordinator().endDictation();
    settle();
    fake.speech->finish(u"hello from here"_s);
    advance(1.0);
    EXPECT_EQ(typed(), u"hello from here"_s);
}

TEST_F(OnDeviceWiring, ALanguageWithoutItsModelIsRefusedBeforeTheMicrophoneOpens)
{
    buildOnDevice(true);
    // This machine's recogniser has no French model.
    const SpokenLanguage french(u"fr-FR"_s);
    pin(french);
    context->coordinator().beginDictation(false);
    settle();
    EXPECT_FALSE(context->coordinator().isDictating());
    EXPECT_FALSE(fake.audioInput->startedWith().has_value() || fake.audioInput->isRunning());
    ASSERT_NE(context->pill(), nullptr);
    EXPECT_EQ(
        context->pill()->dictation(),
        DictationState::error(SpeechAssetTexts::headline(SpeechAssetState::unsupported, french)));

    // Back on a language it has, the next press dictates.
    pin(SpokenLanguage(u"en-US"_s));
    context->coordinator().beginDictation(false);
    settle();
    EXPECT_TRUE(context->coordinator().isDictating());
    EXPECT_TRUE(fake.audioInput->isRunning());
    context->coordinator().cancelDictation();
    settle();
}
