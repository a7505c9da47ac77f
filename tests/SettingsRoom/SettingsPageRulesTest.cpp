/*
 * Checks the rules behind several settings pages without building a page: where speech and text
 * go, how the privacy and account texts put that, which entries the microphone picker lists and
 * how the delay stepper moves. The privacy tests fill an Environment, turn it into PrivacyFacts
 * with from() and hand those facts to the PrivacyCopy functions, so one set of facts drives every
 * text. Nothing is shared between tests, and they may run in any order. Texts are compared with
 * English literals, so a change of wording has to be made here too.
 */
#include "SettingsRoom/PrivacyFacts.h"
#include "SettingsRoom/SoundRules.h"
#include "SettingsRoom/VoiceCommandRules.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// Values are passed on exactly as written, so the spaces and capitals of a case reach the code
// under test.
Environment environment(std::initializer_list<std::pair<QString, QString>> values)
{
    Environment env;
    for (const auto &[name, value] : values)
        env.set(name, value);
    return env;
}

} // namespace

// What leaves follows the providers the dictation really uses: the service transcribes and
// polishes unless the environment says otherwise.
TEST(PrivacyFacts, FollowTheProvidersOfTheDictationRoad)
{
    // All rows run through the same checks, so the name goes into SCOPED_TRACE to tell which row
    // failed.
    struct Case {
        const char *name;
        Environment env;
        PrivacyFacts::SpeechGoesTo speech;
        bool textLeaves;
        const char *index;
    };
    // Speech and text are decided separately: QUILLORA_STT picks where the audio goes, and of the
    // values here only "none" in QUILLORA_POLISH keeps the text back. So onDevice alone still
    // gives textLeaves true. Spaces and case do not count (" NONE" works as "none"), and an
    // unknown speech value such as "whisper" falls back to the service, as if nothing were set.
    const Case cases[] = {
        { "nothing set",
          {},
          PrivacyFacts::SpeechGoesTo::quilloraService,
          true,
          "Speech + text leave" },
        { "AssemblyAI with spaces and capitals",
          environment({ { u"QUILLORA_STT"_s, u" AssemblyAI "_s } }),
          PrivacyFacts::SpeechGoesTo::assemblyAI, true, "Speech + text leave" },
        { "on device, polish off",
          environment(
              { { u"QUILLORA_STT"_s, u"onDevice"_s }, { u"QUILLORA_POLISH"_s, u"none"_s } }),
          PrivacyFacts::SpeechGoesTo::thisComputer, false, "Nothing leaves" },
        { "old on-device name", environment({ { u"QUILLORA_STT"_s, u"appleOnDevice"_s } }),
          PrivacyFacts::SpeechGoesTo::thisComputer, true, "Text leaves" },
        { "polish off", environment({ { u"QUILLORA_POLISH"_s, u" NONE"_s } }),
          PrivacyFacts::SpeechGoesTo::quilloraService, false, "Speech leaves" },
        // The dictation polishes with the service whatever else is named.
        { "anthropic with a key",
          environment({ { u"QUILLORA_STT"_s, u"onDevice"_s },
                        { u"QUILLORA_POLISH"_s, u"anthropic"_s },
                        { u"ANTHROPIC_API_KEY"_s, u"sk-secret-value"_s } }),
          PrivacyFacts::SpeechGoesTo::thisComputer, true, "Text leaves" },
        { "unrecognised values", environment({ { u"QUILLORA_STT"_s, u"whisper"_s } }),
          PrivacyFacts::SpeechGoesTo::quilloraService, true, "Speech + text leave" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PrivacyFacts facts = PrivacyFacts::from(c.env);
        EXPECT_EQ(facts.speech, c.speech);
        EXPECT_EQ(facts.textLeaves(), c.textLeaves);
        const QList<PrivacyClaimFacts> claims = PrivacyCopy::claims(facts);
        // Fatal on purpose: the lines below index claims 0 to 2, which a shorter list would not
        // have.
        ASSERT_EQ(claims.size(), 3);
        EXPECT_EQ(claims[0].value, facts.speechLeaves() ? u"Sent away"_s : u"Never leaves"_s);
        // Speech that leaves is also flagged as a fault, so the flag and the "Sent away" value
        // have to change together.
        EXPECT_EQ(claims[0].isFault, facts.speechLeaves());
        EXPECT_EQ(claims[1].value, c.textLeaves ? u"Sent away"_s : u"Never leaves"_s);
        EXPECT_EQ(claims[2].value, u"Nothing"_s);
        // One thing leaving is enough for a notice. Only the row with onDevice and polish "none"
        // ends without one.
        EXPECT_EQ(PrivacyCopy::noticeTitle(facts).has_value(),
                  facts.speechLeaves() || facts.textLeaves());
        // No value of any variable is ever shown.
        const QString all = claims[0].detail + claims[1].detail + claims[2].detail
            + PrivacyCopy::noticeTitle(facts).value_or(QString())
            + PrivacyCopy::noticeMessage(facts);
        // The texts are joined first so that one search covers them all; an absent notice title
        // counts as an empty string.
        EXPECT_FALSE(all.contains(u"sk-secret-value"_s));
        EXPECT_FALSE(all.contains(u"whisper"_s));
        EXPECT_FALSE(all.contains(u"Mac"_s));
    }
}

TEST(PrivacyFacts, TheClaimsNameWhereSpeechGoes)
{
    const PrivacyFacts assembly
        = PrivacyFacts::from(environment({ { u"QUILLORA_STT"_s, u" AssemblyAI "_s } }));
    // The detail names the variable behind the choice, so a reader can tell why the audio goes
    // there.
    EXPECT_EQ(PrivacyCopy::claims(assembly)[0].detail,
              u"Recording is streamed to AssemblyAI for transcription, because QUILLORA_STT "
              u"names it."_s);
    EXPECT_EQ(PrivacyCopy::noticeTitle(assembly),
              u"Your speech and your words are leaving this computer."_s);
    // Both variables are named although only QUILLORA_STT is set here: setting it to onDevice
    // alone would stop the audio but still send the text for polishing.
    EXPECT_EQ(PrivacyCopy::noticeMessage(assembly),
              u"A cloud provider was named in the environment this app was launched with. Set "
              u"`QUILLORA_STT` to `onDevice` and `QUILLORA_POLISH` to `none`, relaunch, and "
              u"everything stays on this computer."_s);
    const PrivacyFacts local = PrivacyFacts::from(
        environment({ { u"QUILLORA_STT"_s, u"onDevice"_s }, { u"QUILLORA_POLISH"_s, u"none"_s } }));
    // With nothing leaving, the title is nullopt rather than an empty string; callers test for its
    // presence.
    EXPECT_EQ(PrivacyCopy::noticeTitle(local), std::nullopt);
    EXPECT_TRUE(PrivacyCopy::claims(local)[0].detail.startsWith(u"Recognised on this computer"_s));
    // The update claim follows the launch check that the environment can ask for.
    EXPECT_TRUE(PrivacyCopy::claims(local)[2].detail.endsWith(
        u"and no update check unless you ask for one."_s));
    // Only the update variable is set here, so the launch check is read independently of the
    // speech and polish choices.
    const PrivacyFacts checking
        = PrivacyFacts::from(environment({ { u"QUILLORA_UPDATE_CHECK_NOW"_s, u"yes"_s } }));
    EXPECT_TRUE(checking.updateCheckAtLaunch);
    EXPECT_TRUE(PrivacyCopy::claims(checking)[2].detail.contains(u"QUILLORA_UPDATE_CHECK_NOW"_s));
}

// The account page's first sentence says where the audio goes: only the on-device recogniser
// keeps it on this computer.
TEST(PrivacyCopy, TheAccountLedeFollowsTheSpeechProvider)
{
    // The field names holds a fragment the sentence must contain, not the whole sentence, so the
    // rest of the wording stays free.
    struct Case {
        QList<std::pair<QString, QString>> variables;
        bool saysThisComputer;
        QString names;
    };
    // The last two rows both recognise speech on this computer and differ only in polishing: the
    // third must still mention the service because the text goes there, the fourth must not
    // promise any polishing.
    const QList<Case> cases {
        { {}, false, u"to the Quillora service"_s },
        { { { u"QUILLORA_STT"_s, u"assemblyAI"_s } }, false, u"to AssemblyAI"_s },
        { { { u"QUILLORA_STT"_s, u"onDevice"_s } }, true, u"through the Quillora service"_s },
        { { { u"QUILLORA_STT"_s, u"onDevice"_s }, { u"QUILLORA_POLISH"_s, u"none"_s } },
          true,
          u"typed as you said them"_s },
    };
    for (const Case &c : cases) {
        Environment variables;
        for (const auto &[name, value] : c.variables)
            variables.set(name, value);
        const QString lede = PrivacyCopy::accountLede(PrivacyFacts::from(variables));
        // Compared as an equality so that it works both ways: the words must be present for
        // on-device speech and absent when the audio leaves.
        EXPECT_EQ(lede.contains(u"on this computer"_s), c.saysThisComputer) << lede.toStdString();
        EXPECT_TRUE(lede.contains(c.names)) << lede.toStdString();
        EXPECT_TRUE(lede.contains(u"Your account is what connects"_s)) << lede.toStdString();
    }
}

TEST(PrivacyCopy, StatesOfTheKeptThings)
{
    // Only 1 takes the singular; 0 is an ordinary count here and gets the plural.
    EXPECT_EQ(PrivacyCopy::historyState(0), u"0 entries"_s);
    EXPECT_EQ(PrivacyCopy::historyState(1), u"1 entry"_s);
    EXPECT_EQ(PrivacyCopy::historyState(2), u"2 entries"_s);
    EXPECT_EQ(PrivacyCopy::historyState(100000), u"100000 entries"_s);
    // No value means the count is unknown because the history is not open, which must not read
    // like an empty history.
    EXPECT_EQ(PrivacyCopy::historyState(std::nullopt), u"Not open"_s);
    // Unlike the history, a usage count of zero gets a sentence of its own instead of "0 days".
    EXPECT_EQ(PrivacyCopy::usageState(0), u"Nothing counted yet"_s);
    EXPECT_EQ(PrivacyCopy::usageState(1), u"1 day"_s);
    EXPECT_EQ(PrivacyCopy::usageState(12), u"12 days"_s);
    EXPECT_EQ(PrivacyCopy::diagnosticsState(std::nullopt), u"Not written"_s);
    EXPECT_EQ(PrivacyCopy::diagnosticsState(0), u"Zero KB"_s);
    EXPECT_EQ(PrivacyCopy::byteCount(1), u"1 byte"_s);
    EXPECT_EQ(PrivacyCopy::byteCount(512), u"512 bytes"_s);
    // Units are steps of 1000, not 1024: 12400 bytes are 12.4 thousand, shown without decimals as
    // 12 KB, while MB and GB keep one decimal.
    EXPECT_EQ(PrivacyCopy::byteCount(12400), u"12 KB"_s);
    EXPECT_EQ(PrivacyCopy::byteCount(1400000), u"1.4 MB"_s);
    // 2500000000 is above 2147483647, so the size has to travel in a type wider than a signed
    // 32-bit int.
    EXPECT_EQ(PrivacyCopy::byteCount(2500000000), u"2.5 GB"_s);
    EXPECT_EQ(PrivacyCopy::eraseQuestion(u"Usage counts"_s), u"Erase usage counts?"_s);
    EXPECT_EQ(PrivacyCopy::polishTrouble(u"Cannot reach Quillora"_s),
              u"Polishing isn't available — cannot reach quillora. Nothing is sent anywhere in "
              u"its place: your words are inserted exactly as you said them."_s);
}

TEST(SoundRules, PickerEntries)
{
    // Three devices, but only two reach the picker: the monitor, with 0 in its third field, is
    // left out. The one marked true lends its name to the default entry.
    const QList<AudioDeviceFacts> two {
        { u"alsa_input.usb"_s, u"USB microphone"_s, 1, false },
        { u"alsa_output.monitor"_s, u"Monitor"_s, 0, false },
        { u"alsa_input.pci"_s, u"Built-in"_s, 2, true },
    };
    using E = SoundRules::PickerEntry;
    // Nothing stored: the default names the server's default, then the devices in its order.
    EXPECT_EQ(SoundRules::pickerEntries(two, std::nullopt),
              (QList<E> { { false, u"Whatever the system picks (Built-in)"_s, std::nullopt },
                          { true, {}, std::nullopt },
                          { false, u"USB microphone"_s, u"alsa_input.usb"_s },
                          { false, u"Built-in"_s, u"alsa_input.pci"_s } }));
    // A connected choice adds nothing.
    EXPECT_EQ(SoundRules::pickerEntries(two, u"alsa_input.usb"_s).size(), 4);
    // An unplugged one ends the list, after a divider.
    const QList<E> unplugged = SoundRules::pickerEntries(two, u"usb-headset"_s);
    // The four entries of the connected case plus a divider and the missing device make six; the
    // check is fatal because indexes 4 and 5 are read next.
    ASSERT_EQ(unplugged.size(), 6);
    EXPECT_TRUE(unplugged[4].isDivider);
    EXPECT_EQ(unplugged[5], (E { false, u"usb-headset (not connected)"_s, u"usb-headset"_s }));
    // No devices at all: only the default entry, without a name or a divider.
    EXPECT_EQ(SoundRules::pickerEntries({}, std::nullopt),
              (QList<E> { { false, u"Whatever the system picks"_s, std::nullopt } }));
    // Default entry, divider and the missing device: the stored choice stays listed even with no
    // devices at all.
    EXPECT_EQ(SoundRules::pickerEntries({}, u"gone"_s).size(), 3);
    // A very long identifier loses its middle but keeps " (not connected)" and its full value.
    const QString longUid = QString(300, u'x') + u"-end"_s;
    const E entry = SoundRules::pickerEntries({}, longUid).last();
    // Only the title is shortened. The uid keeps all 304 characters, so the entry still stands for
    // the stored device.
    EXPECT_EQ(entry.uid, longUid);
    EXPECT_TRUE(entry.title.endsWith(u"-end (not connected)"_s));
    EXPECT_TRUE(entry.title.contains(u'…'));
    // " (not connected)" is 16 characters long, so the identifier itself, ellipsis included, has
    // to fit in shownUidLength.
    EXPECT_LE(entry.title.size(), SoundRules::shownUidLength + 16);
    // Silent needs both arguments to be false; either one being true is enough to deny it.
    EXPECT_TRUE(SoundRules::isSilent(false, false));
    EXPECT_FALSE(SoundRules::isSilent(true, false));
    EXPECT_FALSE(SoundRules::isSilent(false, true));
}

TEST(VoiceCommandRules, TheStepperMovesInExactStepsWithinTheRange)
{
    using VoiceCommandRules::step;
    // Held at both ends.
    EXPECT_EQ(step(0.02, -1), 0.02);
    // These comparisons are exact, with no tolerance, so step() must return the very double that
    // the literal stands for.
    EXPECT_EQ(step(1.00, +1), 1.00);
    // A value outside the range, from the file, comes back in at the first press.
    EXPECT_EQ(step(1.5, +1), 1.00);
    // The value is brought back to the nearest end, not moved from it: 1.5 pressed down gives
    // 1.00, not 0.98.
    EXPECT_EQ(step(1.5, -1), 1.00);
    EXPECT_EQ(step(0.0, -1), 0.02);
    EXPECT_EQ(step(-3.0, +1), 0.02);
    // A value between steps moves to the next step in the direction pressed.
    EXPECT_EQ(step(0.07, +1), 0.08);
    // 0.07 lies at 3.5 steps of 0.02, so up goes to step 4 (0.08) and down to step 3 (0.06).
    EXPECT_EQ(step(0.07, -1), 0.06);
    // Every value on the way up is the decimal the file would hold, never an accumulated one.
    double value = 0.02;
    // n is the number of the step reached. The value starts on step 1 (0.02), so the loop begins
    // at 2 and 49 presses lead to step 50, which is 1.00.
    for (int n = 2; n <= 50; ++n) {
        value = step(value, +1);
        // Writing two decimals and parsing them back gives the double nearest to that decimal; the
        // bare product could differ in its last bit.
        EXPECT_EQ(value, QString::number(n * 0.02, 'f', 2).toDouble()) << n;
    }
    EXPECT_EQ(value, 1.00);
    // 49 presses are enough to come down from 1.00; the other 11 check that the lower end holds.
    for (int n = 0; n < 60; ++n)
        value = step(value, -1);
    EXPECT_EQ(value, 0.02);
    EXPECT_EQ(step(0.08, +1), 0.1);
    EXPECT_EQ(VoiceCommandRules::delayLabel(0.08), u"0.08 s"_s);
    // The label shows what it is given, even outside the stepper's range, and pads to two
    // decimals.
    EXPECT_EQ(VoiceCommandRules::delayLabel(1.5), u"1.50 s"_s);
    EXPECT_EQ(VoiceCommandRules::delayLabel(1.0), u"1.00 s"_s);
}
