#pragma once

#include "LoginItem.h"

#include <QtCore/QString>

namespace Quillora {

// An XDG autostart entry, "quillora.desktop" in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart). On means the file is there, names this
// program and is not hidden.
class XdgLoginItem final : public LoginItem {
public:
    // `executable` is the program started at login; empty means this process's own.
    explicit XdgLoginItem(QString executable = {});

    Availability availability() const override;
    bool isEnabled() const override;
    ActionResult set(bool on) override;

    static QString entryPath();

private:
    QString m_executable;
};

} // namespace Quillora
