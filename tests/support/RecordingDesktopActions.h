#pragma once

// The desktop as a test stands it in: it answers from the values the test sets, writes down
// every request a view makes, and emits nothing by itself. A test emits said() and
// inputDevicesChanged() when it wants a view to hear them.

#include "app/Shell/DesktopActions.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <vector>

namespace Quillora::Tests {

class RecordingDesktopActions : public DesktopActions {
public:
    struct RequirementStep {
        Requirement requirement;
        RequirementAction action;
        QWidget *anchor = nullptr;
        friend bool operator==(const RequirementStep &a, const RequirementStep &b)
        {
            return a.requirement == b.requirement && a.action == b.action;
        }
    };
    struct SentText {
        QString appID;
        QString text;
        friend bool operator==(const SentText &, const SentText &) = default;
    };

    // What the desktop has.
    bool loginItemAvailable = true;
    bool loginItemOn = false;
    // Whether a change of the login item takes.
    bool loginItemTakes = true;
    QList<AudioDeviceFacts> devices;
    std::optional<QString> lastApp;
    QHash<QString, QString> running;

    // What was asked.
    std::vector<bool> loginItemRequests;
    QStringList revealed;
    std::vector<CueLoudness> cues;
    std::vector<RequirementStep> requirementSteps;
    int restarts = 0;
    std::vector<SentText> sent;
    QList<QUrl> openedPages;
    QStringList copied;

    bool hasLoginItem() const override { return loginItemAvailable; }
    bool loginItemEnabled() const override { return loginItemAvailable && loginItemOn; }
    bool setLoginItem(bool on) override
    {
        loginItemRequests.push_back(on);
        if (loginItemAvailable && loginItemTakes)
            loginItemOn = on;
        return loginItemAvailable && loginItemTakes;
    }
    void reveal(const QString &path) override { revealed.append(path); }
    QList<AudioDeviceFacts> inputDevices() const override { return devices; }
    void previewCue(CueLoudness loudness) override { cues.push_back(loudness); }
    void requirementAction(Requirement requirement, RequirementAction action,
                           QWidget *anchor) override
    {
        requirementSteps.push_back({ requirement, action, anchor });
        if (action == RequirementAction::restartApplication)
            ++restarts;
    }
    void restart() override { ++restarts; }
    std::optional<QString> lastInsertionApp() const override { return lastApp; }
    QHash<QString, QString> runningApps() const override { return running; }
    void sendText(const QString &appID, const QString &text) override
    {
        sent.push_back({ appID, text });
    }
    void openPage(const QUrl &url) override { openedPages.append(url); }
    void copy(const QString &text) override { copied.append(text); }
};

} // namespace Quillora::Tests
