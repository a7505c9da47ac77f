#pragma once

// A desktop that answers every question with nothing and does nothing asked of it, so a
// benchmark measures the views and not the machine it runs on.

#include "app/Shell/DesktopActions.h"

namespace Quillora::Bench {

class QuietDesktop final : public DesktopActions {
public:
    QList<AudioDeviceFacts> devices;

    bool hasLoginItem() const override { return false; }
    bool loginItemEnabled() const override { return false; }
    bool setLoginItem(bool) override { return false; }
    void reveal(const QString &) override { }
    QList<AudioDeviceFacts> inputDevices() const override { return devices; }
    void previewCue(CueLoudness) override { }
    void requirementAction(Requirement, RequirementAction, QWidget *) override { }
    void restart() override { }
    std::optional<QString> lastInsertionApp() const override { return std::nullopt; }
    QHash<QString, QString> runningApps() const override { return {}; }
    void sendText(const QString &, const QString &) override { }
    void openPage(const QUrl &) override { }
    void copy(const QString &) override { }
};

} // namespace Quillora::Bench
