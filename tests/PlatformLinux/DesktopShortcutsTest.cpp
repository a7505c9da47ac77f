/*
 * Checks how keys already taken by a Linux desktop turn into warnings about a binding the user
 * records. The first test writes sample GNOME, KDE and Xfce settings into one temporary home; for
 * each case LinuxSystemHotkeysSource reads the records, BindingLegality judges the binding against
 * them, and the sentence from ShortcutCopy is compared. The second test calls
 * DesktopShortcuts::record() directly and checks the key code and modifier mask made from one
 * accelerator text. The expected sentences quote names from the samples, so the two must be
 * changed together.
 */
#include "linux/DesktopShortcuts/DesktopShortcuts.h"

#include "Shortcuts/BindingLegality.h"
#include "Shortcuts/ShortcutCopy.h"
#include "support/Files.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Quillora::Tests::writeFile;

// The desktops' own files as they keep them (the keys that matter here).
constexpr const char *gnomeKeyfile = R"([org/gnome/desktop/wm/keybindings]
switch-input-source=['<Super>space', 'XF86Keyboard']
close=['<Alt>F4']

[org/gnome/settings-daemon/plugins/media-keys]
custom-keybindings=['/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/']

[org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0]
name='Launch terminal'
command='gnome-terminal'
binding='<Primary><Alt>t'
)";

// Most values hold three parts split by commas: the keys in force, the default keys and the name
// to show. Show Desktop has none in the first part, so its default Meta+D must not count. Several
// keys for one action are split by \t, which the raw string keeps as a backslash and a t, as in
// Alt+Space\tAlt+F2\tSearch.
constexpr const char *kdeShortcuts = R"([kwin]
_k_friendly_name=KWin
Walk Through Windows=Alt+Tab,Alt+Tab,Walk Through Windows
Overview=Meta+W,Meta+W,Toggle Overview
Show Desktop=none,Meta+D,Peek at Desktop

[plasmashell]
_k_friendly_name=Plasma
activate application launcher=Meta\tAlt+F1,Meta\tAlt+F1,Activate Application Launcher

[org.kde.krunner.desktop]
_k_friendly_name=KRunner
_launch=Alt+Space\tAlt+F2\tSearch,Alt+Space\tAlt+F2\tSearch,KRunner

[org.kde.spectacle.desktop]
RectangularRegionScreenShot=Meta+Shift+Print,Meta+Shift+Print,Capture Rectangular Region
)";

// Accelerators are property names, with their angle brackets escaped for XML. Both groups have a
// default and a custom set, and with override set to true the custom one stands alone: Super+e is
// in the default set only, so a case below expects nothing for it.
constexpr const char *xfceChannel = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-keyboard-shortcuts" version="1.0">
  <property name="commands" type="empty">
    <property name="default" type="empty">
      <property name="&lt;Alt&gt;F2" type="string" value="xfce4-appfinder --collapsed"/>
      <property name="&lt;Super&gt;e" type="string" value="thunar"/>
    </property>
    <property name="custom" type="empty">
      <property name="&lt;Alt&gt;F2" type="string" value="xfce4-appfinder --collapsed"/>
      <property name="&lt;Primary&gt;&lt;Alt&gt;t" type="string" value="exo-open --launch TerminalEmulator"/>
      <property name="override" type="bool" value="true"/>
    </property>
  </property>
  <property name="xfwm4" type="empty">
    <property name="default" type="empty">
      <property name="&lt;Alt&gt;F4" type="string" value="close_window_key"/>
    </property>
    <property name="custom" type="empty">
      <property name="&lt;Alt&gt;F4" type="string" value="close_window_key"/>
      <property name="&lt;Alt&gt;space" type="string" value="popup_menu_key"/>
      <property name="&lt;Super&gt;Tab" type="string" value="switch_window_key"/>
      <property name="override" type="bool" value="true"/>
    </property>
  </property>
</channel>
)";

KeyRef mod(Modifier modifier, KeySide side = KeySide::left)
{
    return KeyRef::modifier(modifier, side);
}

// The rules' command modifier stands for Super here and their option modifier for Alt, as the
// cases for Super+Space and Alt+Space show.
const KeyRef super = mod(Modifier::command);
const KeyRef alt = mod(Modifier::option);
const KeyRef control = mod(Modifier::control);
// These are the rules' own key codes, not X11's; the accelerator table further down expects the
// same 49 for space and 17 for t.
const KeyRef space = KeyRef::key(49);
const KeyRef letterT = KeyRef::key(17);

} // namespace

// Each desktop's shortcuts read where it keeps them, and what recording a key there says: the
// desktop's own name for the action it would also start, and nothing where the desktop keeps
// nothing on the keys. No sentence names another system's features.
TEST(DesktopShortcuts, RecordingAKeyTheDesktopUsesNamesTheDesktopsAction)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // All three desktops' files lie side by side, so the desktop's name has to decide which are
    // used. A reader that mixed them up would report GNOME's Super+Space under KDE, where a case
    // expects nothing.
    const QString config = home.path() + u"/config"_s;
    writeFile(config + u"/glib-2.0/settings/keyfile"_s, gnomeKeyfile);
    writeFile(config + u"/kglobalshortcutsrc"_s, kdeShortcuts);
    writeFile(config + u"/xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml"_s,
              xfceChannel);
    const auto environment = [&](const QString &desktop) {
        // XDG_CONFIG_DIRS names a folder that is never created, which keeps the machine's
        // system-wide settings out, and GSETTINGS_BACKEND selects the keyfile written above.
        QHash<QString, QString> values { { u"HOME"_s, home.path() },
                                         { u"XDG_CONFIG_HOME"_s, config },
                                         { u"XDG_CONFIG_DIRS"_s, home.path() + u"/none"_s },
                                         { u"GSETTINGS_BACKEND"_s, u"keyfile"_s } };
        // An empty name leaves the variable out altogether, as in a session without a desktop.
        if (!desktop.isEmpty())
            values.insert(u"XDG_CURRENT_DESKTOP"_s, desktop);
        return Environment(values);
    };

    // Not every expected name is in the samples: the GNOME keyfile holds Super+Space and Launch
    // terminal, but neither Alt+Space nor Super alone, so those must be known some other way.
    // Alt+Space gets a different answer under GNOME, KDE and Xfce and none under Openbox, with the
    // same files each time.
    const struct {
        const char *name;
        QString desktop;
        // Hold, press and double tap all appear with an expected sentence, since a clash is about
        // the keys and not the gesture.
        ShortcutBinding binding;
        QString said; // empty: no warning
    } cases[] = {
        { "GNOME: Super+Space switches the input source", u"ubuntu:GNOME"_s,
          ShortcutBinding({ super, space }, ShortcutGesture::hold),
          u"This is also GNOME's “Switch input source”."_s },
        { "GNOME: from either Super key", u"GNOME"_s,
          ShortcutBinding({ mod(Modifier::command, KeySide::right), space },
                          ShortcutGesture::press),
          u"This is also GNOME's “Switch input source”."_s },
        { "GNOME: Alt+Space by the schema's default", u"GNOME"_s,
          ShortcutBinding({ alt, space }, ShortcutGesture::hold),
          u"This is also GNOME's “Activate the window menu”."_s },
        { "GNOME: the user's own binding by its name", u"GNOME"_s,
          ShortcutBinding({ control, alt, letterT }, ShortcutGesture::press),
          u"This is also GNOME's “Launch terminal”."_s },
        { "GNOME: Super alone opens the overview", u"GNOME"_s,
          ShortcutBinding({ super }, ShortcutGesture::doubleTap),
          u"This is also GNOME's “Show the overview”."_s },
        { "GNOME: a lone Control is no desktop's dictation", u"GNOME"_s,
          ShortcutBinding({ mod(Modifier::control, KeySide::right) }, ShortcutGesture::hold),
          QString() },
        { "KDE: Alt+Space opens KRunner", u"KDE"_s,
          ShortcutBinding({ alt, space }, ShortcutGesture::hold),
          u"This is also KDE's “KRunner”."_s },
        { "KDE: Meta alone opens the launcher", u"KDE"_s,
          ShortcutBinding({ super }, ShortcutGesture::doubleTap),
          u"This is also KDE's “Activate Application Launcher”."_s },
        { "KDE: Meta+W", u"KDE"_s,
          ShortcutBinding({ super, KeyRef::key(13) }, ShortcutGesture::press),
          u"This is also KDE's “Toggle Overview”."_s },
        { "KDE: a shortcut the user removed", u"KDE"_s,
          ShortcutBinding({ super, KeyRef::key(2) }, ShortcutGesture::press), QString() },
        { "KDE: Super+Space is nothing there", u"KDE"_s,
          ShortcutBinding({ super, space }, ShortcutGesture::hold), QString() },
        { "Xfce: Alt+Space opens the window menu", u"XFCE"_s,
          ShortcutBinding({ alt, space }, ShortcutGesture::hold),
          u"This is also Xfce's “Popup menu”."_s },
        { "Xfce: a command by its command line", u"XFCE"_s,
          ShortcutBinding({ control, alt, letterT }, ShortcutGesture::press),
          u"This is also Xfce's “exo-open --launch TerminalEmulator”."_s },
        { "Xfce: the user's set replaces the defaults", u"XFCE"_s,
          ShortcutBinding({ super, KeyRef::key(14) }, ShortcutGesture::press), QString() },
        { "no desktop: nothing is known", QString(),
          ShortcutBinding({ super, space }, ShortcutGesture::hold), QString() },
        { "no desktop: nor of a lone Control", QString(),
          ShortcutBinding({ mod(Modifier::control, KeySide::right) }, ShortcutGesture::hold),
          QString() },
        { "a desktop it does not know", u"Openbox"_s,
          ShortcutBinding({ alt, space }, ShortcutGesture::hold), QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LinuxSystemHotkeysSource source(environment(c.desktop));
        LegalityContext context;
        context.action = ShortcutAction::pushToTalk;
        context.systemHotkeys = source.readSystemHotkeys();
        const std::optional<BindingWarning> warning = BindingLegality::warning(c.binding, context);
        // Only a clash with a system hotkey counts. A warning of another kind is treated as
        // silence, so it cannot satisfy a case that expects a sentence.
        const QString said = warning && warning->kind() == BindingWarning::Kind::systemHotkey
            ? ShortcutCopy::sentence(*warning)
            : QString();
        EXPECT_EQ(said, c.said);
        // Looks at everything read, not just the record that matched, since a foreign name could
        // sit on keys no case presses. A record without a name passes as empty text.
        for (const SystemHotkeyRecord &record : context.systemHotkeys) {
            for (const char *elsewhere : { "Siri", "Spotlight", "emoji", "Mac" })
                EXPECT_FALSE(record.name().value_or(QString()).contains(QLatin1String(elsewhere)))
                    << record.name().value_or(QString()).toStdString();
        }
    }
}

// The two notations the desktops write keys in, and what cannot be a binding here.
TEST(DesktopShortcuts, AcceleratorsOfBothNotationsBecomeKeys)
{
    using DesktopShortcuts::Notation;
    // A mask adds up its modifiers' bits. Ctrl+Esc gives 0x40000 for Control, so Primary with Alt,
    // 0xC0000, leaves 0x80000 for Alt; Super is 0x100000, so Shift with Super, 0x120000, leaves
    // 0x20000 for Shift. A capital T gives the same key code 17 as t. A modifier alone is the key
    // itself: Super_L and Meta both give 55 with an empty mask.
    const struct {
        const char *name;
        QString text;
        Notation notation;
        // Empty when the text must give no record. An unknown modifier has to reject the whole
        // text: if it were merely dropped, Hyper with a would become a plain a.
        std::optional<std::pair<std::int64_t, std::int64_t>> keys; // key code, modifier mask
    } cases[] = {
        { "GTK", u"<Super>space"_s, Notation::gtk, std::pair(49, 0x100000) },
        { "GTK, two modifiers", u"<Primary><Alt>t"_s, Notation::gtk, std::pair(17, 0xC0000) },
        { "GTK, a capital letter", u"<Shift><Super>T"_s, Notation::gtk, std::pair(17, 0x120000) },
        { "GTK, a modifier key alone", u"Super_L"_s, Notation::gtk, std::pair(55, 0) },
        { "GTK, a media key the rules do not know", u"XF86Keyboard"_s, Notation::gtk,
          std::nullopt },
        { "GTK, disabled", u"disabled"_s, Notation::gtk, std::nullopt },
        { "GTK, an unknown modifier", u"<Hyper>a"_s, Notation::gtk, std::nullopt },
        { "Qt", u"Meta+Space"_s, Notation::qt, std::pair(49, 0x100000) },
        { "Qt, Esc", u"Ctrl+Esc"_s, Notation::qt, std::pair(53, 0x40000) },
        { "Qt, a modifier alone", u"Meta"_s, Notation::qt, std::pair(55, 0) },
        { "Qt, none", u"none"_s, Notation::qt, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = DesktopShortcuts::record(c.text, c.notation, u"x"_s);
        // Stops the test on a mismatch, so c.keys is sure to hold a value when it is read below.
        ASSERT_EQ(record.has_value(), c.keys.has_value());
        if (record) {
            EXPECT_EQ(record->keycode, c.keys->first);
            EXPECT_EQ(record->carbonModifiers, c.keys->second);
            EXPECT_EQ(record->name(), u"x"_s);
        }
    }
}
