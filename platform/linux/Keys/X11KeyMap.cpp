#include "X11KeyMap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <map>

namespace Quillora::X11 {

namespace {

constexpr KeyCode none = -1;

const std::map<unsigned long, KeyCode> &keysymTable()
{
    static const std::map<unsigned long, KeyCode> table {
        { XK_a, 0 },          { XK_s, 1 },          { XK_d, 2 },
        { XK_f, 3 },          { XK_h, 4 },          { XK_g, 5 },
        { XK_z, 6 },          { XK_x, 7 },          { XK_c, 8 },
        { XK_v, 9 },          { XK_b, 11 },         { XK_q, 12 },
        { XK_w, 13 },         { XK_e, 14 },         { XK_r, 15 },
        { XK_y, 16 },         { XK_t, 17 },         { XK_1, 18 },
        { XK_2, 19 },         { XK_3, 20 },         { XK_4, 21 },
        { XK_6, 22 },         { XK_5, 23 },         { XK_equal, 24 },
        { XK_9, 25 },         { XK_7, 26 },         { XK_minus, 27 },
        { XK_8, 28 },         { XK_0, 29 },         { XK_bracketright, 30 },
        { XK_o, 31 },         { XK_u, 32 },         { XK_bracketleft, 33 },
        { XK_i, 34 },         { XK_p, 35 },         { XK_Return, 36 },
        { XK_l, 37 },         { XK_j, 38 },         { XK_apostrophe, 39 },
        { XK_k, 40 },         { XK_semicolon, 41 }, { XK_backslash, 42 },
        { XK_comma, 43 },     { XK_slash, 44 },     { XK_n, 45 },
        { XK_m, 46 },         { XK_period, 47 },    { XK_Tab, 48 },
        { XK_space, 49 },     { XK_grave, 50 },     { XK_BackSpace, 51 },
        { XK_Escape, 53 },    { XK_Super_R, 54 },   { XK_Super_L, 55 },
        { XK_Meta_L, 55 },    { XK_Meta_R, 54 },    { XK_Shift_L, 56 },
        { XK_Caps_Lock, 57 }, { XK_Alt_L, 58 },     { XK_Control_L, 59 },
        { XK_Shift_R, 60 },   { XK_Alt_R, 61 },     { XK_ISO_Level3_Shift, 61 },
        { XK_Control_R, 62 }, { XK_F17, 64 },       { XK_F18, 79 },
        { XK_F19, 80 },       { XK_F20, 90 },       { XK_F5, 96 },
        { XK_F6, 97 },        { XK_F7, 98 },        { XK_F3, 99 },
        { XK_F8, 100 },       { XK_F9, 101 },       { XK_F11, 103 },
        { XK_F13, 105 },      { XK_F16, 106 },      { XK_F14, 107 },
        { XK_F10, 109 },      { XK_F12, 111 },      { XK_F15, 113 },
        { XK_Help, 114 },     { XK_Insert, 114 },   { XK_Home, 115 },
        { XK_Prior, 116 },    { XK_Delete, 117 },   { XK_F4, 118 },
        { XK_End, 119 },      { XK_F2, 120 },       { XK_Next, 121 },
        { XK_F1, 122 },       { XK_Left, 123 },     { XK_Right, 124 },
        { XK_Down, 125 },     { XK_Up, 126 },
    };
    return table;
}

} // namespace

std::optional<KeyCode> KeyMap::ruleCodeForKeysym(unsigned long keysym)
{
    const auto &table = keysymTable();
    const auto found = table.find(keysym);
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

void KeyMap::load(Display *display)
{
    m_toRule.fill(none);
    int minCode = 8;
    int maxCode = 255;
    XDisplayKeycodes(display, &minCode, &maxCode);
    for (int code = minCode; code <= maxCode && code < 256; ++code) {
        const KeySym sym = XkbKeycodeToKeysym(display, static_cast<::KeyCode>(code), 0, 0);
        if (sym == NoSymbol)
            continue;
        if (auto rule = ruleCodeForKeysym(sym))
            m_toRule[static_cast<std::size_t>(code)] = *rule;
    }
}

std::optional<KeyCode> KeyMap::toRuleCode(unsigned xKeycode) const
{
    if (xKeycode >= m_toRule.size() || m_toRule[xKeycode] == none)
        return std::nullopt;
    return m_toRule[xKeycode];
}

std::vector<unsigned> KeyMap::toXKeycodes(KeyCode ruleCode) const
{
    std::vector<unsigned> result;
    for (std::size_t code = 0; code < m_toRule.size(); ++code) {
        if (m_toRule[code] == ruleCode)
            result.push_back(static_cast<unsigned>(code));
    }
    return result;
}

} // namespace Quillora::X11
