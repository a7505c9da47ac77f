// The main() of every test executable: a Qt application object for the event loop (widgets run
// on the offscreen platform, on a 1920 × 1200 screen), then GoogleTest. Tests hand their stores
// temporary folders; as a safety net, the user's data location itself points at a private folder,
// so a test that forgets never touches the real one.

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <execinfo.h>
#include <iostream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

#if !defined(__SANITIZE_ADDRESS__)
// A test that crashes now and then leaves at least its stack in the log: the run that shows the
// fault may be the only one. (The sanitizers print their own.) Addresses inside the program turn
// into lines with addr2line against the same build.
void printStackAndEnd(int signal)
{
    static const char header[] = "\n*** the test program received a fatal signal; its stack:\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, header, sizeof header - 1);
    void *frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void printStacksOfCrashes()
{
    // The first call loads what backtrace() needs, which a signal handler must not do.
    void *frame[1];
    ::backtrace(frame, 1);
    for (const int signal : { SIGSEGV, SIGBUS, SIGFPE, SIGILL })
        std::signal(signal, printStackAndEnd);
}
#else
void printStacksOfCrashes()
{
}
#endif

// A program that needs the desktop (QUILLORA_NO_SKIPS set) must not pass by skipping: its tests
// skip when Xvfb, the window manager, a bus or the sound server did not come up, and a program
// whose tests all skipped would look green having tested nothing. Only a test that runs as the
// child of another test (its suite's name ends in "Child") may skip.
class SkipsAreFailures final : public ::testing::EmptyTestEventListener {
public:
    std::vector<std::string> skipped;

    void OnTestEnd(const ::testing::TestInfo &test) override
    {
        if (test.result()->Skipped()
            && !std::string_view(test.test_suite_name()).ends_with("Child"))
            skipped.push_back(std::string(test.test_suite_name()) + '.' + test.name());
    }
};

// The offscreen platform's own screen (800 × 600) is smaller than the main window's design, which
// the window fits to its screen: the programs draw on a screen of a common desktop's size instead.
// The configuration file lives as long as the program (and its children, which inherit the
// platform's name).
void configureOffscreenScreen(const QTemporaryDir &folder)
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen" || !folder.isValid())
        return;
    const QString path = folder.filePath(QStringLiteral("offscreen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,
"screens": [{"name": "OffscreenScreen", "x": 0, "y": 0, "width": 1920, "height": 1200,
"logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

} // namespace

int main(int argc, char **argv)
{
    printStacksOfCrashes();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    QTemporaryDir platformConfiguration;
    configureOffscreenScreen(platformConfiguration);
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    SkipsAreFailures *skips = nullptr;
    if (!qEnvironmentVariableIsEmpty("QUILLORA_NO_SKIPS")) {
        skips = new SkipsAreFailures;
        // The listener list owns it from here on.
        ::testing::UnitTest::GetInstance()->listeners().Append(skips);
    }
    const int result = RUN_ALL_TESTS();
    if (skips && !skips->skipped.empty()) {
        std::cerr << "\nSkipped although this program must run on the desktop:\n";
        for (const std::string &name : skips->skipped)
            std::cerr << "  " << name << '\n';
        return 1;
    }
    return result;
}
