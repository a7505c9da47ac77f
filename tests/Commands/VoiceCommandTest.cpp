/*
 * Fixes the properties of the individual voice commands: their stored names, their labels, which
 * of them discards the utterance, and the keystrokes they turn into. Keystrokes depend on whether
 * the application in front is a chat, and a list of commands yields the keystrokes of its members
 * one after another.
 */
#include "Commands/VoiceCommand.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

const Keystroke R = Keystroke::returnKey;
const Keystroke SR = Keystroke::shiftReturn;

// These spellings are what stored vocabularies contain, so renaming one would cause saved rows
// with the old name to be dropped.
TEST(VoiceCommand, RawValuesRoundTripAndOnlyExactSpellingsDecode)
{
    const QStringList raws { u"submit"_s, u"newLine"_s, u"newParagraph"_s,
                             u"tab"_s,    u"escape"_s,  u"scratch"_s };
    // Fatal, because the loop reads both lists by one index. It also fixes the order of
    // allVoiceCommands, so a new command needs its name at the same position here.
    ASSERT_EQ(allVoiceCommands.size(), std::size_t(raws.size()));
    for (std::size_t i = 0; i < allVoiceCommands.size(); ++i) {
        EXPECT_EQ(toString(allVoiceCommands[i]), raws[qsizetype(i)]);
        EXPECT_EQ(voiceCommandFromString(raws[qsizetype(i)]), allVoiceCommands[i]);
    }
    // Neither case nor surrounding space is forgiven, and "enter" is a spoken word, not a command
    // name.
    for (const QString &bad : { u"newline"_s, u"Submit"_s, u"enter"_s, u""_s, u" tab"_s }) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(voiceCommandFromString(bad), std::nullopt);
    }
}

TEST(VoiceCommand, OnlyScratchDiscardsAndLabelsStartWithTheirSymbol)
{
    const std::vector<std::pair<VoiceCommand, QString>> labels = {
        { VoiceCommand::submit, u"\u21B5 send"_s },
        { VoiceCommand::newLine, u"\u21B5 new line"_s },
        { VoiceCommand::newParagraph, u"\u00B6 new paragraph"_s },
        { VoiceCommand::tab, u"\u21E5 tab"_s },
        { VoiceCommand::escape, u"\u238B escape"_s },
        { VoiceCommand::scratch, u"\u2715 discarded"_s },
    };
    for (const auto &[command, label] : labels) {
        SCOPED_TRACE(toString(command).toStdString());
        EXPECT_EQ(hudLabel(command), label);
        EXPECT_EQ(discardsUtterance(command), command == VoiceCommand::scratch);
    }
}

// The chat flag changes just the two line-break commands. Return would send the message there, so
// newLine becomes Shift+Return and newParagraph becomes two of them. Scratch presses nothing in
// either kind of application.
TEST(VoiceCommand, KeystrokesPerCommandInOrdinaryAndChatApplications)
{
    struct Case {
        VoiceCommand command;
        QList<Keystroke> ordinary;
        QList<Keystroke> chat;
    };
    const std::vector<Case> cases = {
        { VoiceCommand::submit,
          { R },
          { R } }, // sending is what "send it" asks for, also in a chat
        { VoiceCommand::newLine, { R }, { SR } },
        { VoiceCommand::newParagraph, { R, R }, { SR, SR } },
        { VoiceCommand::tab, { Keystroke::tab }, { Keystroke::tab } },
        { VoiceCommand::escape, { Keystroke::escape }, { Keystroke::escape } },
        { VoiceCommand::scratch, {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toString(c.command).toStdString());
        EXPECT_EQ(keystrokes(c.command, false), c.ordinary);
        EXPECT_EQ(keystrokes(c.command, true), c.chat);
    }
    // Return and Shift+Return share one key code and differ in the second field alone, which is
    // the shift flag.
    EXPECT_EQ(Keystroke::returnKey, (Keystroke { 36, false }));
    EXPECT_EQ(Keystroke::shiftReturn, (Keystroke { 36, true }));
    EXPECT_EQ(Keystroke::tab, (Keystroke { 48, false }));
    EXPECT_EQ(Keystroke::escape, (Keystroke { 53, false }));
}

// The chat rule applies to each command separately, so a new line followed by submit gives
// Shift+Return and then a plain Return. Scratch adds no keystroke but doesn't silence the tab
// after it; discarding is decided through discardsUtterance, not here.
TEST(VoiceCommand, KeystrokesOfAListFollowSpokenOrder)
{
    const QList<VoiceCommand> spoken { VoiceCommand::newLine, VoiceCommand::submit };
    EXPECT_EQ(keystrokes(spoken, false), (QList<Keystroke> { R, R }));
    EXPECT_EQ(keystrokes(spoken, true), (QList<Keystroke> { SR, R }));
    EXPECT_TRUE(keystrokes(QList<VoiceCommand> {}, true).isEmpty());
    EXPECT_EQ(keystrokes(QList<VoiceCommand> { VoiceCommand::scratch, VoiceCommand::tab }, false),
              (QList<Keystroke> { Keystroke::tab }));
}

} // namespace
