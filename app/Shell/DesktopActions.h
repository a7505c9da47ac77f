#pragma once

#include "Audio/CueSound.h"
#include "Audio/InputDevices.h"
#include "Onboarding/RequirementCopy.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

class QWidget;

namespace Quillora {

// What the desktop does when a view asks: the login item, the file manager, the recording
// devices, the dictation chimes, a requirement's own step, a restart, the applications that
// dictation types into, the browser and the clipboard. The composition root makes the one object
// that answers for this computer; views take it by reference and follow its signals, so every view
// asks the same way and a test hands them a recording stand-in.
class DesktopActions : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether this desktop has an item that opens Quillora at login at all; the login switches
    // are shown off and cannot be changed where it has none.
    virtual bool hasLoginItem() const = 0;
    // Opening at login as the desktop has it now.
    virtual bool loginItemEnabled() const = 0;
    // Asks for on or off; true when the item is in that state afterwards.
    virtual bool setLoginItem(bool on) = 0;

    // Shows a file selected in the desktop's file manager (a folder is opened).
    virtual void reveal(const QString &path) = 0;

    // The sound server's recording devices as they are now; empty where there is no microphone.
    virtual QList<AudioDeviceFacts> inputDevices() const = 0;
    // Plays the two dictation chimes at a loudness, as a dictation plays them.
    virtual void previewCue(CueLoudness loudness) = 0;

    // Takes the desktop's own step for a requirement: turning the accessibility switch on,
    // copying an install command, offering the inputs (a menu at `anchor`), restarting Quillora.
    // The sentence to show under the rows comes by said(): at once, or later for a restart that
    // did not happen.
    virtual void requirementAction(Requirement requirement, RequirementAction action,
                                   QWidget *anchor)
        = 0;
    // Starts Quillora again; said() tells why when the new copy does not confirm, and this copy
    // keeps running.
    virtual void restart() = 0;

    // The application the last dictation of this run was typed into; none before the first.
    virtual std::optional<QString> lastInsertionApp() const = 0;
    // The applications with a window now, by identifier, with their names.
    virtual QHash<QString, QString> runningApps() const = 0;
    // Brings the application forward and types the text there once it is in front; nothing is
    // typed when it has gone or never comes forward.
    virtual void sendText(const QString &appID, const QString &text) = 0;

    // Opens a web page in the desktop's browser.
    virtual void openPage(const QUrl &url) = 0;
    // Puts the text on the desktop's clipboard.
    virtual void copy(const QString &text) = 0;

Q_SIGNALS:
    // The sentence a requirement's step or a failed restart reports, for the view that asked.
    void said(const QString &sentence);
    // The recording devices, or the one chosen among them, changed.
    void inputDevicesChanged();
};

} // namespace Quillora
