#include "DesktopEntries.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

namespace Quillora::Internal {

// The per-application rules (browsers whose fields cannot be read, chat applications where
// Return sends, terminals and password managers where commands never run, applications whose
// dictations are never kept as notes, the style categories) name applications by the identifiers
// they carry on the desktop they were first written for. The same applications on Linux are
// known by their window class; this table joins the two. Keys are lower case.
std::optional<QString> aliasedIdentifier(const QString &windowClass)
{
    static const QHash<QString, QString> aliases {
        // This application itself.
        { u"quillora"_s, u"dev.brackwater.quillora"_s },
        // Browsers.
        { u"google-chrome"_s, u"com.google.Chrome"_s },
        { u"google-chrome-beta"_s, u"com.google.Chrome"_s },
        { u"google-chrome-unstable"_s, u"com.google.Chrome"_s },
        { u"chromium"_s, u"org.chromium.Chromium"_s },
        { u"chromium-browser"_s, u"org.chromium.Chromium"_s },
        { u"firefox"_s, u"org.mozilla.firefox"_s },
        { u"firefox-esr"_s, u"org.mozilla.firefox"_s },
        { u"org.mozilla.firefox"_s, u"org.mozilla.firefox"_s },
        { u"microsoft-edge"_s, u"com.microsoft.edgemac"_s },
        { u"microsoft-edge-beta"_s, u"com.microsoft.edgemac"_s },
        { u"brave-browser"_s, u"com.brave.Browser"_s },
        { u"opera"_s, u"com.operasoftware.Opera"_s },
        { u"vivaldi-stable"_s, u"com.vivaldi.Vivaldi"_s },
        { u"vivaldi"_s, u"com.vivaldi.Vivaldi"_s },
        // Chat.
        { u"slack"_s, u"com.tinyspeck.slackmacgap"_s },
        { u"discord"_s, u"com.hnc.Discord"_s },
        { u"telegramdesktop"_s, u"org.telegram.desktop"_s },
        { u"telegram-desktop"_s, u"org.telegram.desktop"_s },
        { u"org.telegram.desktop"_s, u"org.telegram.desktop"_s },
        { u"signal"_s, u"org.whispersystems.signal-desktop"_s },
        { u"signal-desktop"_s, u"org.whispersystems.signal-desktop"_s },
        { u"microsoft teams - preview"_s, u"com.microsoft.teams2"_s },
        { u"teams-for-linux"_s, u"com.microsoft.teams2"_s },
        { u"whatsapp-for-linux"_s, u"net.whatsapp.WhatsApp"_s },
        { u"whatsapp-desktop-linux"_s, u"net.whatsapp.WhatsApp"_s },
        { u"zoom"_s, u"us.zoom.xos"_s },
        // The desktop's own terminals stand where the rules name the system's terminal: Return
        // there runs a command line, so commands stay off in them by default, as in any terminal.
        { u"gnome-terminal-server"_s, u"com.apple.Terminal"_s },
        { u"gnome-terminal"_s, u"com.apple.Terminal"_s },
        { u"org.gnome.console"_s, u"com.apple.Terminal"_s },
        { u"kgx"_s, u"com.apple.Terminal"_s },
        { u"org.gnome.ptyxis"_s, u"com.apple.Terminal"_s },
        { u"ptyxis"_s, u"com.apple.Terminal"_s },
        { u"konsole"_s, u"com.apple.Terminal"_s },
        { u"xterm"_s, u"com.apple.Terminal"_s },
        { u"uxterm"_s, u"com.apple.Terminal"_s },
        { u"urxvt"_s, u"com.apple.Terminal"_s },
        { u"rxvt"_s, u"com.apple.Terminal"_s },
        { u"xfce4-terminal"_s, u"com.apple.Terminal"_s },
        { u"mate-terminal"_s, u"com.apple.Terminal"_s },
        { u"lxterminal"_s, u"com.apple.Terminal"_s },
        { u"qterminal"_s, u"com.apple.Terminal"_s },
        { u"terminator"_s, u"com.apple.Terminal"_s },
        { u"tilix"_s, u"com.apple.Terminal"_s },
        { u"st-256color"_s, u"com.apple.Terminal"_s },
        { u"foot"_s, u"com.apple.Terminal"_s },
        { u"guake"_s, u"com.apple.Terminal"_s },
        { u"yakuake"_s, u"com.apple.Terminal"_s },
        { u"terminology"_s, u"com.apple.Terminal"_s },
        { u"sakura"_s, u"com.apple.Terminal"_s },
        // The desktop's own keyring manager stands where the rules name the system's one.
        { u"seahorse"_s, u"com.apple.keychainaccess"_s },
        { u"org.gnome.seahorse.application"_s, u"com.apple.keychainaccess"_s },
        { u"kwalletmanager5"_s, u"com.apple.keychainaccess"_s },
        // Terminals that exist on both desktops.
        { u"kitty"_s, u"net.kovidgoyal.kitty"_s },
        { u"alacritty"_s, u"org.alacritty"_s },
        { u"org.wezfurlong.wezterm"_s, u"com.github.wez.wezterm"_s },
        { u"wezterm"_s, u"com.github.wez.wezterm"_s },
        { u"hyper"_s, u"co.zeit.hyper"_s },
        { u"dev.warp.warp"_s, u"dev.warp.Warp-Stable"_s },
        { u"warp"_s, u"dev.warp.Warp-Stable"_s },
        // Password managers.
        { u"1password"_s, u"com.1password.1password"_s },
        { u"bitwarden"_s, u"com.bitwarden.desktop"_s },
        { u"enpass"_s, u"in.sinew.Enpass-Desktop"_s },
        // Editors and development tools.
        { u"code"_s, u"com.microsoft.VSCode"_s },
        { u"cursor"_s, u"com.todesktop.230313mzl4w4u92"_s },
        { u"sublime_text"_s, u"com.sublimetext.4"_s },
        { u"jetbrains-idea"_s, u"com.jetbrains.intellij"_s },
        { u"jetbrains-idea-ce"_s, u"com.jetbrains.intellij"_s },
        { u"jetbrains-pycharm"_s, u"com.jetbrains.pycharm"_s },
        { u"jetbrains-pycharm-ce"_s, u"com.jetbrains.pycharm"_s },
        { u"jetbrains-goland"_s, u"com.jetbrains.goland"_s },
        { u"jetbrains-webstorm"_s, u"com.jetbrains.WebStorm"_s },
        { u"jetbrains-phpstorm"_s, u"com.jetbrains.PhpStorm"_s },
        { u"jetbrains-studio"_s, u"com.google.android.studio"_s },
        { u"github desktop"_s, u"com.github.GitHubClient"_s },
        { u"dbeaver"_s, u"org.jkiss.dbeaver.core.product"_s },
    };
    const auto found = aliases.find(windowClass.toLower());
    if (found == aliases.end())
        return std::nullopt;
    return *found;
}

} // namespace Quillora::Internal
