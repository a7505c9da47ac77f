/*
 * Maps each voice command to its stored name, its label and the key presses it makes. Names go
 * both ways through one table, for writing and reading JSON; labels and keys come from switches
 * over the enum. A new command needs an entry in the table and a case in each switch.
 */
#include "Commands/VoiceCommand.h"

#include "Base/EnumNames.h"

namespace Quillora {

const Keystroke Keystroke::returnKey { 36, false };
const Keystroke Keystroke::shiftReturn { 36, true };
const Keystroke Keystroke::tab { 48, false };
const Keystroke Keystroke::escape { 53, false };

namespace {

// These names are in saved files: after a rename, an old row no longer decodes and the vocabulary
// drops it.
constexpr auto kCommandNames = enumNames<VoiceCommand>({
    { VoiceCommand::submit, u"submit" },
    { VoiceCommand::newLine, u"newLine" },
    { VoiceCommand::newParagraph, u"newParagraph" },
    { VoiceCommand::tab, u"tab" },
    { VoiceCommand::escape, u"escape" },
    { VoiceCommand::scratch, u"scratch" },
});
static_assert(kCommandNames.isOneToOne());

} // namespace

QString toString(VoiceCommand command)
{
    return kCommandNames.name(command);
}

std::optional<VoiceCommand> voiceCommandFromString(QStringView raw)
{
    return kCommandNames.value(raw);
}

bool discardsUtterance(VoiceCommand command)
{
    return command == VoiceCommand::scratch;
}

QString hudLabel(VoiceCommand command)
{
    switch (command) {
    case VoiceCommand::submit:
        return QStringLiteral("↵ send");
    case VoiceCommand::newLine:
        return QStringLiteral("↵ new line");
    case VoiceCommand::newParagraph:
        return QStringLiteral("¶ new paragraph");
    case VoiceCommand::tab:
        return QStringLiteral("⇥ tab");
    case VoiceCommand::escape:
        return QStringLiteral("⎋ escape");
    case VoiceCommand::scratch:
        return QStringLiteral("✕ discarded");
    }
    return {};
}

QList<Keystroke> keystrokes(VoiceCommand command, bool inChatApp)
{
    // newParagraph presses the chosen break twice; in a chat application that is Shift-Return two
    // times, so the message isn't sent midway.
    const Keystroke lineBreak = inChatApp ? Keystroke::shiftReturn : Keystroke::returnKey;
    switch (command) {
    case VoiceCommand::submit:
        return { Keystroke::returnKey };
    case VoiceCommand::newLine:
        return { lineBreak };
    case VoiceCommand::newParagraph:
        return { lineBreak, lineBreak };
    case VoiceCommand::tab:
        return { Keystroke::tab };
    case VoiceCommand::escape:
        return { Keystroke::escape };
    case VoiceCommand::scratch:
        return {};
    }
    return {};
}

QList<Keystroke> keystrokes(const QList<VoiceCommand> &commands, bool inChatApp)
{
    QList<Keystroke> result;
    // The order carries over: newLine, submit in a chat application gives Shift-Return, then
    // Return. scratch adds nothing.
    for (VoiceCommand command : commands)
        result.append(keystrokes(command, inChatApp));
    return result;
}

} // namespace Quillora
