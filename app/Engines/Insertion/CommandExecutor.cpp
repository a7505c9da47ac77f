/*
 * Posts the keystrokes in list order, after asking once, before the first, whether the poster can
 * work.
 */
#include "app/Engines/Insertion/CommandExecutor.h"

#include "KeystrokePoster.h"

#include "Diagnostics/DiagnosticsLog.h"

using namespace Qt::StringLiterals;

namespace Quillora::CommandExecutor {

void post(KeystrokePoster &poster, const QList<Keystroke> &keystrokes)
{
    // An empty list ends here, before the diagnostics line could be written.
    if (keystrokes.isEmpty())
        return;
    if (!poster.availability().available) {
        DiagnosticsLog::diag(u"command · NO EVENT SOURCE, nothing pressed"_s);
        return;
    }
    for (const Keystroke &keystroke : keystrokes) {
        // Built anew for each keystroke, so one key's Shift never carries over to the next.
        std::vector<KeyCode> modifiers;
        if (keystroke.shift)
            modifiers.push_back(Keycode::leftShift);
        // A key that cannot be made is skipped; the others still go.
        withRetries(2, [&] { return poster.post(keystroke.keyCode, modifiers); });
    }
}

} // namespace Quillora::CommandExecutor
