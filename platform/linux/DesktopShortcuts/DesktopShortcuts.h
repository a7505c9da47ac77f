#pragma once

#include "Base/Environment.h"
#include "SystemHotkeysSource.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace Quillora {

namespace DesktopShortcuts {

// How a desktop writes a shortcut: GTK's accelerators ("<Super>space", "<Primary><Alt>t",
// "Super_L") or Qt's key sequences ("Meta+Space", "Ctrl+Alt+T", "Meta").
enum class Notation { gtk, qt };

// The shortcut as a record named `title`; none when it is empty, disabled or holds a key the
// shortcut rules do not know (such a key can never be bound here, so it clashes with nothing).
std::optional<SystemHotkeyRecord> record(const QString &shortcut, Notation notation,
                                         const QString &title);

// KDE's global shortcuts file (kglobalshortcutsrc): every action's current shortcuts, named with
// the action's own friendly name.
QList<SystemHotkeyRecord> fromKdeGlobalShortcuts(const QString &fileText);

// Xfce's keyboard-shortcuts channel (xfce4-keyboard-shortcuts.xml): the window manager's actions
// and the commands, the user's own set where there is one, else the defaults.
QList<SystemHotkeyRecord> fromXfceChannel(const QByteArray &xml);

// The key bindings of these GSettings schemas (those installed; a missing one is skipped), each
// named by its key's summary as the desktop's settings show it. `keyfile` names a keyfile
// backend's file; empty means the default backend (dconf on a desktop), "memory" the schemas'
// defaults.
QList<SystemHotkeyRecord> fromGSettings(const QString &desktop, const QStringList &schemas,
                                        const QString &keyfile);

} // namespace DesktopShortcuts

// The running desktop's global shortcuts, where it keeps them: GNOME's and Cinnamon's key-binding
// settings, KDE's global shortcuts file, Xfce's keyboard-shortcuts channel. A desktop it does not
// know, or none, gives no shortcuts at all.
class LinuxSystemHotkeysSource final : public SystemHotkeysSource {
public:
    explicit LinuxSystemHotkeysSource(Environment environment);
    Availability availability() const override { return Availability::yes(); }
    std::optional<QVariantMap> persistentDomain(const QString &) override { return std::nullopt; }
    QList<SystemHotkeyRecord> readSystemHotkeys() override;

private:
    QString configHome() const;
    Environment m_environment;
};

} // namespace Quillora
