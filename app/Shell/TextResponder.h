#pragma once

#include "app/Shell/WindowActions.h"

namespace Quillora {

// The focused text field's answers to the menu: Undo, Redo, Cut, Copy, Paste, Select All and
// Delete act on the field that has the focus. Ctrl+Backspace, the key of Delete Note, deletes
// the previous word while a text field has the focus, so the note is never trashed while the
// user edits it; chosen from the menu with the pointer, Delete Note still reaches the room.
namespace TextResponder {
std::optional<WindowActions::Handler> answer(MenuCommand action, WindowActions::Via via);
} // namespace TextResponder

} // namespace Quillora
