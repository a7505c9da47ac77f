#pragma once

// The closed set of voice commands a user can say at the very end of a dictation, and the key
// presses each one makes in the front application.

#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>

namespace Quillora {

enum class VoiceCommand { submit, newLine, newParagraph, tab, escape, scratch };

inline constexpr std::array<VoiceCommand, 6> allVoiceCommands
    = { VoiceCommand::submit, VoiceCommand::newLine, VoiceCommand::newParagraph,
        VoiceCommand::tab,    VoiceCommand::escape,  VoiceCommand::scratch };

// A key press with a layout-independent virtual key code.
struct Keystroke {
    std::uint16_t keyCode = 0;
    bool shift = false;

    bool operator==(const Keystroke &) const = default;

    static const Keystroke returnKey; // 36
    static const Keystroke shiftReturn; // 36 with Shift
    static const Keystroke tab; // 48
    static const Keystroke escape; // 53
};

// The JSON form: the raw value ("submit", "newLine", …). Case-sensitive.
QString toString(VoiceCommand command);
std::optional<VoiceCommand> voiceCommandFromString(QStringView raw);

// Only `scratch` throws the utterance away instead of pressing keys.
bool discardsUtterance(VoiceCommand command);
// What the pill shows when the command fires: a symbol, a space and a word.
QString hudLabel(VoiceCommand command);

// In a chat application plain Return sends the message, so line breaks press Shift-Return there;
// `submit` is meant to send and always presses plain Return.
QList<Keystroke> keystrokes(VoiceCommand command, bool inChatApp);
// Every command's keystrokes in list order.
QList<Keystroke> keystrokes(const QList<VoiceCommand> &commands, bool inChatApp);

} // namespace Quillora
