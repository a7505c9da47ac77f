#pragma once

#include "Shortcuts/KeyRef.h"

#include <array>
#include <optional>
#include <vector>

using Display = struct _XDisplay;

namespace Quillora::X11 {

// Translates between the display's key codes and the key codes the shortcut rules use. Built
// once from the display's keymap (the unshifted symbol of each key decides).
class KeyMap final {
public:
    void load(Display *display);

    std::optional<KeyCode> toRuleCode(unsigned xKeycode) const;
    // Every display key code that produces the rule's key (often one).
    std::vector<unsigned> toXKeycodes(KeyCode ruleCode) const;

    // The rule key code of an X key symbol, when the rules know it.
    static std::optional<KeyCode> ruleCodeForKeysym(unsigned long keysym);

private:
    std::array<KeyCode, 256> m_toRule {};
};

} // namespace Quillora::X11
