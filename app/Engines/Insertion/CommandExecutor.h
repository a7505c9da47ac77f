#pragma once

#include "Commands/VoiceCommand.h"

#include <QtCore/QList>

namespace Quillora {

class KeystrokePoster;

// Presses the keys of voice commands in the front application, one after the other without any
// pause; waiting before the first one is the caller's business.
namespace CommandExecutor {

// Nothing is reported back: a key the poster cannot make is skipped, and with no way to post
// keys at all one diagnostics line says so and nothing is pressed.
void post(KeystrokePoster &poster, const QList<Keystroke> &keystrokes);

} // namespace CommandExecutor

} // namespace Quillora
