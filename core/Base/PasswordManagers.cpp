/*
 * Keeps one fixed table of password managers; the set of identifiers and the name lookup both walk
 * the list that all() returns, so an entry added there reaches both. A second fixed table maps
 * identifiers of another desktop to the ones used here, and readable() hands it to
 * renamedIdentifiers() to translate a stored set.
 */
#include "Base/PasswordManagers.h"

#include "Base/RenamedIdentifiers.h"

#include <QtCore/QHash>

namespace Quillora::PasswordManagers {

using namespace Qt::StringLiterals;

const QList<Entry> &all()
{
    static const QList<Entry> entries {
        { u"org.keepassxc.KeePassXC"_s, u"KeePassXC"_s },
        { u"org.gnome.seahorse.Application"_s, u"Passwords and Keys"_s },
        { u"org.kde.kwalletmanager5"_s, u"KWalletManager"_s },
        { u"org.kde.kwalletmanager"_s, u"KWalletManager"_s },
        { u"org.gnome.World.Secrets"_s, u"Secrets"_s },
        { u"com.bitwarden.desktop"_s, u"Bitwarden"_s },
        { u"1password"_s, u"1Password"_s },
        { u"enpass"_s, u"Enpass"_s },
        { u"proton-pass"_s, u"Proton Pass"_s },
        { u"me.proton.Pass"_s, u"Proton Pass"_s },
        { u"keepass2"_s, u"KeePass"_s },
    };
    return entries;
}

QSet<QString> identifiers()
{
    QSet<QString> set;
    for (const Entry &entry : all())
        set.insert(entry.identifier);
    return set;
}

std::optional<QString> nameOf(const QString &identifier)
{
    // Identifiers match exactly, case included.
    for (const Entry &entry : all()) {
        if (entry.identifier == identifier)
            return entry.name;
    }
    return std::nullopt;
}

QSet<QString> readable(const QSet<QString> &stored)
{
    static const QString seahorse = u"org.gnome.seahorse.Application"_s;
    // One old identifier may stand for several: a stored set of com.apple.keychainaccess and
    // com.apple.Passwords comes back as three identifiers, since both name seahorse and a set
    // holds it once.
    static const QHash<QString, QStringList> earlier {
        { u"com.apple.keychainaccess"_s,
          { seahorse, u"org.kde.kwalletmanager5"_s, u"org.kde.kwalletmanager"_s } },
        { u"com.apple.Passwords"_s, { seahorse } },
        { u"com.1password.1password"_s, { u"1password"_s } },
        { u"com.1password.1password7"_s, { u"1password"_s } },
        { u"com.agilebits.onepassword7"_s, { u"1password"_s } },
        { u"in.sinew.Enpass-Desktop"_s, { u"enpass"_s } },
    };
    return renamedIdentifiers(stored, earlier);
}

} // namespace Quillora::PasswordManagers
