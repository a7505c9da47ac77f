#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace Quillora::Tests {

// A private desktop for one test: a virtual X display, a session bus, the accessibility bus and
// a sound server with a null sink, each started on demand with its own runtime and home folders
// and ended by its pid when the session goes. A component that cannot start says why, and the
// test skips.
class DesktopSession final {
public:
    DesktopSession();
    ~DesktopSession();

    // The size of the display's one screen, for a display not started yet (1280 × 800 unless set).
    void setScreenSize(const QSize &size) { m_screenSize = size; }
    // Each returns an empty text when the component runs, else the reason it does not.
    QString startDisplay();
    // Openbox with its stock configuration on the display (started first): the window manager
    // of a plain desktop, with its own key grabs (Alt+Escape, Alt+Space, Alt+Tab, ...).
    QString startWindowManager();
    QString startSessionBus();
    QString startAccessibilityBus();
    QString startSoundServer();
    // Children of the session look for the sound server at its address from now on, whether it
    // runs or not (a server that starts after the application).
    void pointAtSoundServer();
    // Ends the sound server; its address stays, so clients find nobody there until it starts
    // again with startSoundServer().
    void stopSoundServer();

    QByteArray display() const { return m_display; }
    QString home() const { return m_home.path(); }
    // The environment a child of this session should get.
    QProcessEnvironment environment() const { return m_environment; }
    // Runs a program of the session to completion; its exit code, or -1.
    int run(const QString &program, const QStringList &arguments, int timeoutMs = 10000,
            QByteArray *output = nullptr);
    // Starts a long-running child of the session; ended with the session.
    QProcess *spawn(const QString &program, const QStringList &arguments,
                    const QProcessEnvironment &extra = {});

    // One session with a sound server for the whole test program, for tests that need no server
    // of their own (the sound backends reach whichever server PULSE_SERVER names at each use).
    // Ended before the application object.
    static DesktopSession &sharedSound(QString *whyNot);

    // The source name of the null sink's monitor, as a recording device.
    static QString microphoneSource() { return QStringLiteral("quillora_test_mic"); }

private:
    void applyToProcess();

    QTemporaryDir m_runtime;
    QTemporaryDir m_home;
    QByteArray m_display;
    QSize m_screenSize { 1280, 800 };
    QProcess *m_soundServer = nullptr;
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<QProcess>> m_children;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_savedEnvironment;
};

} // namespace Quillora::Tests
