#include "DesktopEntries.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

namespace Quillora::Internal {

// The per-application rules (browsers whose fields cannot be read, chat applications where
// Return sends, terminals and password managers where commands never run, applications whose
// dictations are never kept as notes, the style categories) name applications by the identifiers
// they carry on the desktop they were first written for. The same applications here are known by
// their window class or desktop id; this table joins the two. The desktop's own mail client stands
// where the rules name the system's one; password managers are named by their desktop ids here.
// Terminals that exist only here get one identifier each, whatever their packaging calls the
// desktop file, so the default blocked list can name them; with no desktop entry they still say
// they are terminals. Keys are lower case.
std::optional<ApplicationAlias> aliasFor(const QString &key)
{
    static const QString terminal = u"System;TerminalEmulator;"_s;
    static const QHash<QString, ApplicationAlias> aliases {
        // This application itself.
        { u"quillora"_s, { u"dev.brackwater.quillora"_s, {} } },
        // Browsers.
        { u"google-chrome"_s, { u"com.google.Chrome"_s, {} } },
        { u"google-chrome-beta"_s, { u"com.google.Chrome"_s, {} } },
        { u"google-chrome-unstable"_s, { u"com.google.Chrome"_s, {} } },
        { u"chromium"_s, { u"org.chromium.Chromium"_s, {} } },
        { u"chromium-browser"_s, { u"org.chromium.Chromium"_s, {} } },
        { u"firefox"_s, { u"org.mozilla.firefox"_s, {} } },
        { u"firefox-esr"_s, { u"org.mozilla.firefox"_s, {} } },
        { u"org.mozilla.firefox"_s, { u"org.mozilla.firefox"_s, {} } },
        { u"microsoft-edge"_s, { u"com.microsoft.edgemac"_s, {} } },
        { u"microsoft-edge-beta"_s, { u"com.microsoft.edgemac"_s, {} } },
        { u"com.microsoft.edge"_s, { u"com.microsoft.edgemac"_s, {} } },
        { u"brave-browser"_s, { u"com.brave.Browser"_s, {} } },
        { u"opera"_s, { u"com.operasoftware.Opera"_s, {} } },
        { u"vivaldi-stable"_s, { u"com.vivaldi.Vivaldi"_s, {} } },
        { u"vivaldi"_s, { u"com.vivaldi.Vivaldi"_s, {} } },
        // Chat applications go by their own desktop ids (the flatpak's); these join their window
        // classes and their other packagings to them.
        { u"slack"_s, { u"com.slack.Slack"_s, {} } },
        { u"com.slack.slack"_s, { u"com.slack.Slack"_s, {} } },
        { u"discord"_s, { u"com.discordapp.Discord"_s, {} } },
        { u"com.discordapp.discord"_s, { u"com.discordapp.Discord"_s, {} } },
        { u"telegramdesktop"_s, { u"org.telegram.desktop"_s, {} } },
        { u"telegram-desktop"_s, { u"org.telegram.desktop"_s, {} } },
        { u"org.telegram.desktop"_s, { u"org.telegram.desktop"_s, {} } },
        { u"signal"_s, { u"org.signal.Signal"_s, {} } },
        { u"signal-desktop"_s, { u"org.signal.Signal"_s, {} } },
        { u"org.signal.signal"_s, { u"org.signal.Signal"_s, {} } },
        { u"element"_s, { u"im.riot.Riot"_s, {} } },
        { u"element-desktop"_s, { u"im.riot.Riot"_s, {} } },
        { u"im.riot.riot"_s, { u"im.riot.Riot"_s, {} } },
        { u"teams-for-linux"_s, { u"com.github.IsmaelMartinez.teams_for_linux"_s, {} } },
        { u"whatsapp-for-linux"_s, { u"com.github.eneshecan.WhatsAppForLinux"_s, {} } },
        { u"whatsappforlinux"_s, { u"com.github.eneshecan.WhatsAppForLinux"_s, {} } },
        { u"wasistlos"_s, { u"com.github.xeco23.WasIstLos"_s, {} } },
        { u"zoom"_s, { u"us.zoom.xos"_s, {} } },
        { u"notion-app"_s, { u"notion.id"_s, {} } },
        { u"notion-app-enhanced"_s, { u"notion.id"_s, {} } },
        // Mail.
        { u"thunderbird"_s, { u"com.apple.mail"_s, {} } },
        { u"thunderbird-esr"_s, { u"com.apple.mail"_s, {} } },
        { u"betterbird"_s, { u"com.apple.mail"_s, {} } },
        { u"evolution"_s, { u"com.apple.mail"_s, {} } },
        { u"geary"_s, { u"com.apple.mail"_s, {} } },
        { u"kmail"_s, { u"com.apple.mail"_s, {} } },
        { u"kmail2"_s, { u"com.apple.mail"_s, {} } },
        { u"claws-mail"_s, { u"com.apple.mail"_s, {} } },
        { u"sylpheed"_s, { u"com.apple.mail"_s, {} } },
        { u"mailspring"_s, { u"com.apple.mail"_s, {} } },
        { u"prospect-mail"_s, { u"com.microsoft.Outlook"_s, {} } },
        // Terminals of this desktop.
        { u"gnome-terminal-server"_s, { u"org.gnome.Terminal"_s, terminal } },
        { u"gnome-terminal"_s, { u"org.gnome.Terminal"_s, terminal } },
        { u"org.gnome.terminal"_s, { u"org.gnome.Terminal"_s, terminal } },
        { u"org.gnome.console"_s, { u"org.gnome.Console"_s, terminal } },
        { u"kgx"_s, { u"org.gnome.Console"_s, terminal } },
        { u"org.gnome.ptyxis"_s, { u"org.gnome.Ptyxis"_s, terminal } },
        { u"ptyxis"_s, { u"org.gnome.Ptyxis"_s, terminal } },
        { u"konsole"_s, { u"org.kde.konsole"_s, terminal } },
        { u"org.kde.konsole"_s, { u"org.kde.konsole"_s, terminal } },
        { u"yakuake"_s, { u"org.kde.yakuake"_s, terminal } },
        { u"org.kde.yakuake"_s, { u"org.kde.yakuake"_s, terminal } },
        { u"xterm"_s, { u"xterm"_s, terminal } },
        { u"uxterm"_s, { u"xterm"_s, terminal } },
        { u"debian-xterm"_s, { u"xterm"_s, terminal } },
        { u"debian-uxterm"_s, { u"xterm"_s, terminal } },
        { u"urxvt"_s, { u"rxvt-unicode"_s, terminal } },
        { u"rxvt"_s, { u"rxvt-unicode"_s, terminal } },
        { u"rxvt-unicode"_s, { u"rxvt-unicode"_s, terminal } },
        { u"xfce4-terminal"_s, { u"xfce4-terminal"_s, terminal } },
        { u"org.xfce.terminal"_s, { u"xfce4-terminal"_s, terminal } },
        { u"mate-terminal"_s, { u"mate-terminal"_s, terminal } },
        { u"lxterminal"_s, { u"lxterminal"_s, terminal } },
        { u"qterminal"_s, { u"qterminal"_s, terminal } },
        { u"terminator"_s, { u"terminator"_s, terminal } },
        { u"tilix"_s, { u"com.gexperts.Tilix"_s, terminal } },
        { u"com.gexperts.tilix"_s, { u"com.gexperts.Tilix"_s, terminal } },
        { u"st-256color"_s, { u"st"_s, terminal } },
        { u"foot"_s, { u"foot"_s, terminal } },
        { u"footclient"_s, { u"foot"_s, terminal } },
        { u"guake"_s, { u"guake"_s, terminal } },
        { u"terminology"_s, { u"terminology"_s, terminal } },
        { u"sakura"_s, { u"sakura"_s, terminal } },
        // Terminals that exist on other desktops too, by their desktop ids here.
        { u"kitty"_s, { u"kitty"_s, terminal } },
        { u"alacritty"_s, { u"Alacritty"_s, terminal } },
        { u"org.alacritty.alacritty"_s, { u"Alacritty"_s, terminal } },
        { u"org.wezfurlong.wezterm"_s, { u"org.wezfurlong.wezterm"_s, terminal } },
        { u"wezterm"_s, { u"org.wezfurlong.wezterm"_s, terminal } },
        { u"wezterm-gui"_s, { u"org.wezfurlong.wezterm"_s, terminal } },
        { u"hyper"_s, { u"hyper"_s, terminal } },
        { u"dev.warp.warp"_s, { u"dev.warp.Warp"_s, terminal } },
        { u"warp-terminal"_s, { u"dev.warp.Warp"_s, terminal } },
        // Password managers go by their own desktop ids; these join the window classes and the
        // other packagings of the same applications to them.
        { u"seahorse"_s, { u"org.gnome.seahorse.Application"_s, {} } },
        { u"org.gnome.seahorse.application"_s, { u"org.gnome.seahorse.Application"_s, {} } },
        { u"kwalletmanager5"_s, { u"org.kde.kwalletmanager5"_s, {} } },
        { u"keepassxc"_s, { u"org.keepassxc.KeePassXC"_s, {} } },
        { u"org.keepassxc.keepassxc"_s, { u"org.keepassxc.KeePassXC"_s, {} } },
        { u"bitwarden"_s, { u"com.bitwarden.desktop"_s, {} } },
        { u"proton pass"_s, { u"proton-pass"_s, {} } },
        // Editors and development tools.
        { u"code"_s, { u"com.microsoft.VSCode"_s, {} } },
        { u"code-oss"_s, { u"com.microsoft.VSCode"_s, {} } },
        { u"cursor"_s, { u"com.todesktop.230313mzl4w4u92"_s, {} } },
        { u"sublime_text"_s, { u"com.sublimetext.4"_s, {} } },
        { u"sublime-text"_s, { u"com.sublimetext.4"_s, {} } },
        { u"jetbrains-idea"_s, { u"com.jetbrains.intellij"_s, {} } },
        { u"jetbrains-idea-ce"_s, { u"com.jetbrains.intellij"_s, {} } },
        { u"jetbrains-pycharm"_s, { u"com.jetbrains.pycharm"_s, {} } },
        { u"jetbrains-pycharm-ce"_s, { u"com.jetbrains.pycharm"_s, {} } },
        { u"jetbrains-goland"_s, { u"com.jetbrains.goland"_s, {} } },
        { u"jetbrains-webstorm"_s, { u"com.jetbrains.WebStorm"_s, {} } },
        { u"jetbrains-phpstorm"_s, { u"com.jetbrains.PhpStorm"_s, {} } },
        { u"jetbrains-studio"_s, { u"com.google.android.studio"_s, {} } },
        { u"github desktop"_s, { u"com.github.GitHubClient"_s, {} } },
        { u"github-desktop"_s, { u"com.github.GitHubClient"_s, {} } },
        { u"dbeaver"_s, { u"org.jkiss.dbeaver.core.product"_s, {} } },
    };
    if (key.isEmpty())
        return std::nullopt;
    const auto found = aliases.find(key.toLower());
    if (found == aliases.end())
        return std::nullopt;
    return *found;
}

} // namespace Quillora::Internal
