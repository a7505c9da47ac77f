#pragma once

#include "app/Shell/DesktopActions.h"

#include <memory>

namespace Quillora {

class AppContext;
class DesktopRequirementActions;
class SelectionSender;

// The desktop's abilities on this computer: the platform's login item, sound server, sound
// player and workspace, the freedesktop file manager, the requirement steps of a Linux desktop,
// the relaunch, and the coordinator's record of where the last dictation went.
class LinuxDesktopActions final : public DesktopActions {
    Q_OBJECT
public:
    // Made by the root once the coordinator and the sender exist; the root outlives it.
    LinuxDesktopActions(const AppContext &context, SelectionSender &sender);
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

private:
    const AppContext &m_context;
    SelectionSender &m_sender;
    std::unique_ptr<DesktopRequirementActions> m_requirements;
};

} // namespace Quillora
