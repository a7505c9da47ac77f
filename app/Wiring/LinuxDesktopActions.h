#pragma once

#include "Platform.h"
#include "app/Shell/DesktopActions.h"

#include <memory>

namespace Quillora {

class Clock;
class Coordinator;
class DesktopRequirementActions;
class SelectionSender;

namespace Wiring {
class EntryPoints;
}

// The desktop's abilities on this computer: the platform's login item, sound server, sound
// player and workspace, the freedesktop file manager, the requirement steps of a Linux desktop,
// the relaunch, and the coordinator's record of where the last dictation went.
class LinuxDesktopActions final : public DesktopActions {
    Q_OBJECT
public:
    // What the desktop's abilities reach: the platform, the per-user folder (for the requirement
    // steps), the coordinator (where the last dictation went), the sender of a note's selection
    // and the entry points (the restart quits through them). All outlive this object.
    struct Parts {
        const Platform &platform;
        SharedNotNull<Clock> clock;
        QString dataFolder;
        const Coordinator &coordinator;
        SelectionSender &sender;
        const Wiring::EntryPoints &entries;
        // The address of the session bus the file manager is asked on; the process's own
        // session bus when empty.
        QString fileManagerBus {};
    };

    explicit LinuxDesktopActions(Parts parts);
    ~LinuxDesktopActions() override;

    bool hasLoginItem() const override;
    bool loginItemEnabled() const override;
    bool setLoginItem(bool on) override;
    void reveal(const QString &path) override;
    QList<AudioDeviceFacts> inputDevices() const override;
    void previewCue(CueLoudness loudness) override;
    void requirementAction(Requirement requirement, RequirementAction action,
                           QWidget *anchor) override;
    void restart() override;
    std::optional<QString> lastInsertionApp() const override;
    QHash<QString, QString> runningApps() const override;
    void sendText(const QString &appID, const QString &text) override;
    void openPage(const QUrl &url) override;
    void copy(const QString &text) override;

private:
    Parts m_parts;
    std::unique_ptr<DesktopRequirementActions> m_requirements;
};

} // namespace Quillora
