#pragma once

// A window's models as a test makes them, with the questions its pages ask going to dialogs the
// test scripts (each one left unset is the desktop's own).

#include "app/Shell/WindowModels.h"
#include "support/ScriptedDialogs.h"

namespace Quillora::Tests {

namespace Internal {
// Made before the models that ask it.
struct OwnDialogs {
    ScriptedDialogs dialogs;
};
} // namespace Internal

class ScriptedWindowModels final : private Internal::OwnDialogs, public WindowModels {
public:
    explicit ScriptedWindowModels(PreferenceStore &preferences)
        : WindowModels(preferences, Internal::OwnDialogs::dialogs)
    {
    }
    ScriptedDialogs &scripted() { return Internal::OwnDialogs::dialogs; }
};

} // namespace Quillora::Tests
