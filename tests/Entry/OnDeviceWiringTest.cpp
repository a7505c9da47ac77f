// The recogniser on this machine as the application's speech-to-text back end: chosen by the
// environment, it hears the dictation in the session's language; a language without its model
// is refused before the microphone opens, with the words the pill and the notice show.

#include "WiringFixture.h"

#include "Language/LanguagesModel.h"
#include "Language/SpeechAssets.h"
#include "Interface/Strings.h"
#include "app/Pill/HUDPanelController.h"
#include "Service/QuilloraSession.h"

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
        LanguageSettings settings = context->parts().languages.settings();
        settings.setSelection(LanguageSelection::fixed(language));
        context->parts().languages.setSettings(settings);
    }
};

} // namespace

TEST_F(OnDeviceWiring, TheRecogniserHearsTheDictation)
{
    buildOnDevice();
    EXPECT_TRUE(context->parts().usesOnDeviceSpeech);
    pin(SpokenLanguage(u"en-US"_s));
    context->parts().coordinator.beginDictation(false);
    advance(0.5);
    fake.audioInput->feed(QByteArray(640, '\1'), 0.1F, 1.0);
    settle();
    EXPECT_FALSE(fake.speech->audio().isEmpty()) << "the audio reaches the recogniser";
    context->parts().coordinator.endDictation();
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
    context->parts().coordinator.beginDictation(false);
    settle();
    EXPECT_FALSE(context->parts().coordinator.isDictating());
    EXPECT_FALSE(fake.audioInput->startedWith().has_value() || fake.audioInput->isRunning());
    ASSERT_NE(context->parts().pill, nullptr);
    EXPECT_EQ(
        context->parts().pill->dictation(),
        DictationState::error(SpeechAssetTexts::headline(SpeechAssetState::unsupported, french)));

    // Back on a language it has, the next press dictates.
    pin(SpokenLanguage(u"en-US"_s));
    context->parts().coordinator.beginDictation(false);
    settle();
    EXPECT_TRUE(context->parts().coordinator.isDictating());
    EXPECT_TRUE(fake.audioInput->isRunning());
    context->parts().coordinator.cancelDictation();
    settle();
}

// The recogniser on this machine heard the words, but the polisher (the service) cannot be
// reached: the raw words are typed, and the notice says so without claiming a failure.
TEST_F(OnDeviceWiring, AnUnreachablePolisherStillTypesTheWordsAndSaysSo)
{
    environment = Environment({ { u"QUILLORA_STT"_s, u"appleOnDevice"_s } });
    QStringList notices;
    build([&notices](AppContext::Options &options) {
        options.transcriberFactory = {};
        options.hasAccount = [] { return true; };
        options.polishWithService = true;
        // Nothing listens on the discard port.
        options.serviceURL = QUrl(u"http://127.0.0.1:9"_s);
        options.presentNotice = [&notices](const QString &text) { notices.append(text); };
    });
    context->parts().session.adoptTokens(
        QuilloraTokens { u"a1"_s, u"r1"_s, QDateTime::currentDateTimeUtc().addSecs(3600) });
    pin(SpokenLanguage(u"en-US"_s));
    context->parts().coordinator.beginDictation(false);
    advance(0.5);
    fake.audioInput->feed(QByteArray(640, '\1'), 0.1F, 1.0);
    settle();
    context->parts().coordinator.endDictation();
    settle();
    fake.speech->finish(u"hello from here"_s);
    ASSERT_TRUE(processEventsUntil(
        [&] {
            advance(0.1);
            return !typed().isEmpty();
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(typed(), u"hello from here"_s);
    EXPECT_FALSE(notices.contains(Strings::get(Strings::Key::errorGeneric)))
        << notices.join(u" | "_s).toStdString();
    for (const QString &notice : std::as_const(notices))
        EXPECT_FALSE(notice.contains(u"Something went wrong"_s)) << notice.toStdString();
    EXPECT_EQ(notices, QStringList { Coordinator::unpolishedNotice() });
}
