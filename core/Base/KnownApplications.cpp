/*
 * Holds the tables of known terminals and chat applications and answers questions about
 * identifiers from them. Each table is built on its first use and then handed out by reference for
 * the rest of the process. identifiers() flattens a table into a set, nameOf() searches both
 * tables before it asks PasswordManagers, and readable() turns the entries' earlier identifiers
 * into a map that renamedIdentifiers() applies to a stored set. All of them read the same entries,
 * so an application is described in one place.
 */
#include "Base/KnownApplications.h"

#include "Base/PasswordManagers.h"
#include "Base/RenamedIdentifiers.h"

#include <QtCore/QHash>

namespace Quillora::KnownApplications {

using namespace Qt::StringLiterals;

const QList<Entry> &terminals()
{
    // The other desktop's system terminal, and its most used one, meant "the terminal": here,
    // the desktops' own. One identifier each: the platform joins their packagings' desktop ids
    // and window classes to it.
    static const QStringList system { u"com.apple.Terminal"_s, u"com.googlecode.iterm2"_s };
    // The fields are the name, the identifiers in use here and the earlier ones. Nine entries
    // share `system`, so each of its two identifiers stands for all nine; an entry with empty
    // braces at the end is reached by no earlier identifier. Spelling and case matter, as the
    // lookups compare exactly.
    static const QList<Entry> entries {
        { u"GNOME Terminal"_s, { u"org.gnome.Terminal"_s }, system },
        { u"Console"_s, { u"org.gnome.Console"_s }, system },
        { u"Ptyxis"_s, { u"org.gnome.Ptyxis"_s }, system },
        { u"Konsole"_s, { u"org.kde.konsole"_s }, system },
        { u"Yakuake"_s, { u"org.kde.yakuake"_s }, {} },
        { u"xterm"_s, { u"xterm"_s }, system },
        { u"rxvt-unicode"_s, { u"rxvt-unicode"_s }, {} },
        { u"Xfce Terminal"_s, { u"xfce4-terminal"_s }, system },
        { u"MATE Terminal"_s, { u"mate-terminal"_s }, system },
        { u"LXTerminal"_s, { u"lxterminal"_s }, system },
        { u"QTerminal"_s, { u"qterminal"_s }, system },
        { u"Terminator"_s, { u"terminator"_s }, {} },
        { u"Tilix"_s, { u"com.gexperts.Tilix"_s }, {} },
        { u"st"_s, { u"st"_s }, {} },
        { u"foot"_s, { u"foot"_s }, {} },
        { u"Guake"_s, { u"guake"_s }, {} },
        { u"Terminology"_s, { u"terminology"_s }, {} },
        { u"Sakura"_s, { u"sakura"_s }, {} },
        { u"Alacritty"_s, { u"Alacritty"_s }, { u"org.alacritty"_s } },
        { u"kitty"_s, { u"kitty"_s }, { u"net.kovidgoyal.kitty"_s } },
        { u"WezTerm"_s, { u"org.wezfurlong.wezterm"_s }, { u"com.github.wez.wezterm"_s } },
        { u"Hyper"_s, { u"hyper"_s }, { u"co.zeit.hyper"_s } },
        { u"Warp"_s, { u"dev.warp.Warp"_s }, { u"dev.warp.Warp-Stable"_s } },
    };
    // The list is a function-local static, so the reference stays valid for callers that keep it,
    // and its first construction is guarded when several threads arrive at once.
    return entries;
}

const QList<Entry> &chatApplications()
{
    // Each by its flatpak's desktop id and, where that differs, the desktop id of the
    // distribution's or its maker's package.
    static const QStringList whatsApp { u"net.whatsapp.WhatsApp"_s };
    // Three entries share `whatsApp`, so readable() maps that one earlier identifier to five
    // current ones: two, two and one.
    static const QList<Entry> entries {
        { u"Slack"_s, { u"com.slack.Slack"_s, u"slack"_s }, { u"com.tinyspeck.slackmacgap"_s } },
        { u"Discord"_s, { u"com.discordapp.Discord"_s, u"discord"_s }, { u"com.hnc.Discord"_s } },
        { u"Signal"_s,
          { u"org.signal.Signal"_s, u"signal-desktop"_s },
          { u"org.whispersystems.signal-desktop"_s } },
        { u"Telegram"_s,
          { u"org.telegram.desktop"_s, u"telegramdesktop"_s },
          { u"ru.keepcoder.Telegram"_s, u"com.tdesktop.Telegram"_s } },
        { u"Element"_s, { u"im.riot.Riot"_s, u"element-desktop"_s }, {} },
        { u"Zulip"_s, { u"org.zulip.Zulip"_s, u"zulip"_s }, {} },
        { u"Mattermost"_s, { u"com.mattermost.Desktop"_s, u"mattermost-desktop"_s }, {} },
        { u"Teams for Linux"_s,
          { u"com.github.IsmaelMartinez.teams_for_linux"_s, u"teams-for-linux"_s },
          { u"com.microsoft.teams2"_s } },
        { u"WhatsApp for Linux"_s,
          { u"com.github.eneshecan.WhatsAppForLinux"_s, u"whatsapp-for-linux"_s },
          whatsApp },
        { u"WasIstLos"_s, { u"com.github.xeco23.WasIstLos"_s, u"wasistlos"_s }, whatsApp },
        { u"ZapZap"_s, { u"com.rtosta.zapzap"_s }, whatsApp },
        { u"Rocket.Chat"_s, { u"chat.rocket.RocketChat"_s, u"rocketchat-desktop"_s }, {} },
        { u"Wire"_s, { u"com.wire.WireDesktop"_s, u"wire-desktop"_s }, {} },
        { u"Ferdium"_s, { u"org.ferdium.Ferdium"_s, u"ferdium"_s }, {} },
        { u"Fractal"_s, { u"org.gnome.Fractal"_s }, {} },
        { u"NeoChat"_s, { u"org.kde.neochat"_s }, {} },
        { u"Dino"_s, { u"im.dino.Dino"_s }, {} },
        { u"Gajim"_s, { u"org.gajim.Gajim"_s }, {} },
    };
    return entries;
}

// Collects the current identifiers only; the earlier ones are left out and have to go through
// readable().
QSet<QString> identifiers(const QList<Entry> &entries)
{
    QSet<QString> set;
    for (const Entry &entry : entries) {
        for (const QString &identifier : entry.identifiers)
            set.insert(identifier);
    }
    return set;
}

// Looks at current identifiers alone, so an earlier one finds no name in these two tables. The
// first match wins, terminals before chat applications.
std::optional<QString> nameOf(const QString &identifier)
{
    // The loop goes over pointers because an initializer list of the lists themselves would copy
    // both tables on each call.
    for (const QList<Entry> *entries : { &terminals(), &chatApplications() }) {
        for (const Entry &entry : *entries) {
            if (entry.identifiers.contains(identifier))
                return entry.name;
        }
    }
    return PasswordManagers::nameOf(identifier);
}

// The entries run from application to earlier identifiers; a stored set needs the opposite
// direction, so the map is turned around first. `stored` itself is not changed.
QSet<QString> readable(const QList<Entry> &entries, const QSet<QString> &stored)
{
    QHash<QString, QStringList> meant;
    for (const Entry &entry : entries) {
        // Appending matters: several entries can claim the same earlier identifier, and assigning
        // would keep only the last one's. An entry without earlier identifiers adds nothing.
        for (const QString &earlier : entry.earlier)
            meant[earlier] += entry.identifiers;
    }
    return renamedIdentifiers(stored, meant);
}

} // namespace Quillora::KnownApplications
