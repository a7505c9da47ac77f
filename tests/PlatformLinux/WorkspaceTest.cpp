/*
 * Checks how a window is traced back to its application and how an application's window is brought
 * forward. The first tests need no display: they write desktop entries into temporary folders or
 * set environment variables, then look at what DesktopEntries and identify make of them. The later
 * tests start a private display, put real windows on it, with or without openbox, and compare the
 * answers of X11Workspace with the process ids and names the test knows. Windows and focus change
 * in other processes at their own pace, so these tests wait for a state before they compare.
 */
#include "DesktopSession.h"
#include "linux/Workspace/DesktopEntries.h"
#include "linux/Workspace/X11Workspace.h"

#include "support/RunTask.h"
#include "support/Files.h"
#include "support/WindowManagerProbes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace Quillora;
using namespace Quillora::Internal;
using namespace Qt::StringLiterals;

namespace {

using Quillora::Tests::writeFile;

// The header leaves the [Desktop Entry] group open, so the given keys land in it. Keys must bring
// their own line ends, and may open a further group after a blank line.
QByteArray entry(const QByteArray &keys)
{
    return "# written by a test\n[Desktop Entry]\nType=Application\nExec=true\n" + keys;
}

// A user folder and a system folder with entries that shadow, hide and claim classes.
class DesktopEntriesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString user = root.path() + u"/user/applications"_s;
        const QString system = root.path() + u"/system/applications"_s;
        writeFile(user + u"/pad.desktop"_s,
                  entry("Name=Pad\nName[de]=Block\nStartupWMClass=PadWindow\n"));
        // The same file name as an entry in the system folder, but with Hidden=true: the lookup
        // must then find neither of the two, rather than fall through to "Hidden App".
        writeFile(user + u"/hidden-app.desktop"_s, entry("Name=Gone\nHidden=true\n"));
        writeFile(user + u"/slack.desktop"_s, entry("Name=Slack\n"));
        writeFile(system + u"/pad.desktop"_s, entry("Name=System Pad\nStartupWMClass=PadWindow\n"));
        writeFile(system + u"/hidden-app.desktop"_s, entry("Name=Hidden App\n"));
        // The file holds "Two\sWords Editor", where \s is the desktop entry escape for a space.
        // The second Name belongs to the action group and must not replace the first.
        writeFile(system + u"/editor.desktop"_s,
                  entry("Name=Two\\sWords Editor\n\n[Desktop Action new]\nName=New Window\n"));
        // Sets up a conflict: this entry declares the class "viewer", while viewer.desktop below
        // matches it by file name only.
        writeFile(system + u"/claimer.desktop"_s, entry("Name=Claimer\nStartupWMClass=viewer\n"));
        writeFile(system + u"/viewer.desktop"_s, entry("Name=Viewer File\n"));
        // The subfolder becomes part of the identifier, joined with a dash: kde/reader.desktop is
        // looked up as "kde-reader".
        writeFile(system + u"/kde/reader.desktop"_s, entry("Name=Reader\n"));
        // Written without entry(), which would make it an application; a link must not be found
        // for the class "Link".
        writeFile(system + u"/link.desktop"_s,
                  "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.invalid\n");
        // The order is the precedence: the user's folder comes first, so its pad.desktop wins over
        // the system's.
        folders = { user, system };
    }

    // Removed with its files when the fixture goes; each test has a fixture of its own, so a file
    // one test adds is not seen by the next.
    QTemporaryDir root;
    QStringList folders;
    DesktopEntries entries;
};

} // namespace

TEST_F(DesktopEntriesFixture, AWindowClassFindsItsApplicationAsTheDesktopLooksItUp)
{
    // An absent bundleID is the expected answer for a window without WM_CLASS, which is different
    // from an empty identifier. The reportedClass is what the window said, in its own case:
    // "padwindow" stays so although the entry declares "PadWindow".
    struct Case {
        const char *name;
        QString instance, windowClass, locale;
        std::optional<QString> bundleID;
        QString appName, reportedClass;
    };
    // Identifier, name and class can come from different places. For instance "pad" with class
    // "Unknown", the class finds no entry, so the instance leads to pad.desktop and the name
    // "Pad", while the reported class stays "Unknown". For Slack the identifier comes from the
    // rules but the name from the entry; for firefox there is no entry, so the name is the class.
    const Case cases[] = {
        { "declared class, any case, localised name", u"pad"_s, u"padwindow"_s, u"de_DE"_s,
          u"pad"_s, u"Block"_s, u"padwindow"_s },
        { "the user's entry hides the system's", u"pad"_s, u"PadWindow"_s, u"en_US"_s, u"pad"_s,
          u"Pad"_s, u"PadWindow"_s },
        { "a hidden user entry removes the system's", u"hidden-app"_s, u"Hidden-app"_s, u"en_US"_s,
          u"hidden-app"_s, u"Hidden-app"_s, u"Hidden-app"_s },
        { "file name as the class, escapes, action groups ignored", u"editor"_s, u"Editor"_s,
          u"en_US"_s, u"editor"_s, u"Two Words Editor"_s, u"Editor"_s },
        { "a declared class wins over a file name", u"viewer"_s, u"Viewer"_s, u"en_US"_s,
          u"claimer"_s, u"Claimer"_s, u"Viewer"_s },
        { "an entry in a subfolder", u"kde-reader"_s, u"Kde-reader"_s, u"en_US"_s, u"kde-reader"_s,
          u"Reader"_s, u"Kde-reader"_s },
        { "no application entry: the class itself", u"link"_s, u"Link"_s, u"en_US"_s, u"link"_s,
          u"Link"_s, u"Link"_s },
        { "a known class takes the rules' identifier", u"slack"_s, u"Slack"_s, u"en_US"_s,
          u"com.slack.Slack"_s, u"Slack"_s, u"Slack"_s },
        { "a known class without an entry", u"Navigator"_s, u"firefox"_s, u"en_US"_s,
          u"org.mozilla.firefox"_s, u"firefox"_s, u"firefox"_s },
        { "the desktop's terminal keeps one identifier", u"gnome-terminal-server"_s,
          u"Gnome-terminal"_s, u"en_US"_s, u"org.gnome.Terminal"_s, u"Gnome-terminal"_s,
          u"Gnome-terminal"_s },
        { "a terminal of both desktops goes by its desktop id", u"org.wezfurlong.wezterm"_s,
          u"org.wezfurlong.wezterm"_s, u"en_US"_s, u"org.wezfurlong.wezterm"_s,
          u"org.wezfurlong.wezterm"_s, u"org.wezfurlong.wezterm"_s },
        { "the instance when the class finds nothing", u"pad"_s, u"Unknown"_s, u"en_US"_s, u"pad"_s,
          u"Pad"_s, u"Unknown"_s },
        { "a window without WM_CLASS", QString(), QString(), u"en_US"_s, std::nullopt, QString(),
          QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The locale picks the name, so the entries are read anew for each case: de_DE takes
        // Name[de], "Block", and en_US the plain Name, "Pad". One object serves all cases, so a
        // refresh must also replace the names of the locale before.
        entries.refresh(folders, c.locale);
        const FrontApplication front = identify({ c.instance, c.windowClass, {}, {} }, entries);
        EXPECT_EQ(front.bundleID, c.bundleID);
        EXPECT_EQ(front.name, c.appName);
        EXPECT_EQ(front.windowClass, c.reportedClass);
    }
}

TEST_F(DesktopEntriesFixture, AnApplicationInstalledLaterIsFound)
{
    entries.refresh(folders, u"en_US"_s);
    // Shows that the later find comes from the new file and not from an entry that was there
    // before.
    EXPECT_EQ(entries.forWindowClass(u"Newcomer"_s), nullptr);
    writeFile(folders[0] + u"/newcomer.desktop"_s, entry("Name=Newcomer\n"));
    entries.refresh(folders, u"en_US"_s);
    const DesktopEntry *found = entries.forWindowClass(u"Newcomer"_s);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, u"Newcomer"_s);
}

TEST(DesktopEntryFolders, RelativeAndMissingEnvironmentValuesFallBackAsTheDesktopDoes)
{
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME"), savedDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", "relative/share");
    // Of the five parts two remain: "relative" is not absolute, the part between the two colons is
    // empty, and the second /opt/one repeats the first. "/opt/two/" loses its closing slash before
    // "/applications" is added.
    qputenv("XDG_DATA_DIRS", "/opt/one:relative:/opt/two/::/opt/one");
    EXPECT_EQ(DesktopEntries::searchFolders(),
              (QStringList { QDir::homePath() + u"/.local/share/applications"_s,
                             u"/opt/one/applications"_s, u"/opt/two/applications"_s }));
    qunsetenv("XDG_DATA_DIRS");
    // The first folder is the user's, checked above; from the second on come the defaults used
    // when XDG_DATA_DIRS is not set.
    EXPECT_EQ(DesktopEntries::searchFolders().mid(1),
              (QStringList { u"/usr/local/share/applications"_s, u"/usr/share/applications"_s }));
    qputenv("XDG_DATA_HOME", savedHome);
    qputenv("XDG_DATA_DIRS", savedDirs);
}

namespace {

// A private display with the test target application on it, with or without a window manager.
class WorkspaceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // startDisplay answers with the reason it failed, or an empty string when the display is
        // up. A skip in SetUp keeps the test body from running at all.
        if (const QString why = session.startDisplay(); !why.isEmpty())
            GTEST_SKIP() << "no virtual display: " << why.toStdString();
        program = QCoreApplication::applicationDirPath() + u"/quillora-test-target"_s;
        if (!QFile::exists(program))
            GTEST_SKIP() << "the target application was not built";
        // The session's own data folder stands in for the user's; it is read at each question.
        writeFile(session.home() + u"/.local/share/applications/quillora-target.desktop"_s,
                  entry("Name=Target Pad\nStartupWMClass=Quillora-Test-Target\n"));
    }

    QProcess *startTarget()
    {
        // Has the target use Qt's X11 platform, so that its window appears on the private display
        // whatever the platform of the test run is.
        QProcessEnvironment xcb;
        xcb.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        return session.spawn(program, {}, xcb);
    }

    // Whether a window manager that keeps _NET_ACTIVE_WINDOW runs on the display.
    bool windowManagerRuns() const { return Tests::windowManagerRuns(session.display()); }

    // Asks every 20 ms, for at most ten seconds, until the given process is in front. When the
    // time runs out it returns the last answer, which can be empty or name another process, so a
    // caller that depends on the process compares processID itself.
    std::optional<FrontApplication> awaitFront(X11Workspace &workspace, qint64 processID)
    {
        QDeadlineTimer deadline(10000);
        std::optional<FrontApplication> front;
        while (!deadline.hasExpired()) {
            front = workspace.frontApplication();
            if (front && front->processID == processID)
                break;
            QThread::msleep(20);
        }
        return front;
    }

    // As a fixture member it outlives the locals of the test body, so a workspace or window made
    // there is gone before the session is.
    Tests::DesktopSession session;
    QString program;
};

} // namespace

TEST_F(WorkspaceFixture, TheFocusedWindowNamesItsApplicationWithoutAWindowManager)
{
    X11Workspace workspace(session.display());
    ASSERT_TRUE(workspace.availability().available);
    EXPECT_EQ(workspace.frontApplication(), std::nullopt) << "nothing has the focus yet";

    QProcess *target = startTarget();
    ASSERT_NE(target, nullptr);
    const auto front = awaitFront(workspace, target->processId());
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->processID, target->processId());
    EXPECT_EQ(front->windowClass, u"quillora-test-target"_s);
    // The identifier is the file name of the entry written in SetUp. The window's class
    // "quillora-test-target" reaches it through StartupWMClass, which differs from it in case
    // only.
    EXPECT_EQ(front->bundleID, std::optional(u"quillora-target"_s));
    EXPECT_EQ(front->name, u"Target Pad"_s);
}

TEST_F(WorkspaceFixture, TheWindowManagersActiveWindowNamesItsApplication)
{
    if (QStandardPaths::findExecutable(u"openbox"_s).isEmpty())
        GTEST_SKIP() << "openbox is not installed";
    ASSERT_NE(session.spawn(u"openbox"_s, { u"--sm-disable"_s }), nullptr);
    // The window manager has to be in charge before the first target window appears, so that
    // _NET_ACTIVE_WINDOW is kept from the start.
    ASSERT_TRUE(Tests::waitOutsideTheLoop([&] { return windowManagerRuns(); }));

    X11Workspace workspace(session.display());
    QProcess *first = startTarget();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(awaitFront(workspace, first->processId()).has_value());
    QProcess *second = startTarget();
    ASSERT_NE(second, nullptr);
    const auto front = awaitFront(workspace, second->processId());
    ASSERT_TRUE(front.has_value());
    // Both copies run the same program and share identifier and name; only the process id tells
    // which one is in front.
    EXPECT_EQ(front->processID, second->processId());
    EXPECT_EQ(front->bundleID, std::optional(u"quillora-target"_s));
    EXPECT_EQ(front->name, u"Target Pad"_s);

    // Activated again through the window manager, the first copy is the front application.
    QByteArray windows;
    // The process id alone could also match helper windows of the toolkit; visibility and class
    // narrow the search to the real one.
    ASSERT_EQ(session.run(u"xdotool"_s,
                          { u"search"_s, u"--pid"_s, QString::number(first->processId()),
                            u"--onlyvisible"_s, u"--class"_s, u"quillora"_s },
                          5000, &windows),
              0);
    // xdotool prints one window id per line and the first is taken. With no output this is an
    // empty array, which the next check catches.
    const QByteArray window = windows.trimmed().split('\n').value(0);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_EQ(session.run(u"xdotool"_s, { u"windowactivate"_s, QString::fromLatin1(window) }), 0);
    EXPECT_EQ(awaitFront(workspace, first->processId()).value_or(FrontApplication {}).processID,
              first->processId());
}

namespace {

// A second application's top-level window, on a connection of its own: a plain X window with a
// window class of its own and no desktop entry.
class OtherApplicationWindow final {
public:
    explicit OtherApplicationWindow(const QByteArray &display)
        : m_display(XOpenDisplay(display.constData()))
    {
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 40, 40, 300, 200, 0,
                                       0, 0);
        // The class is set before the window is mapped, since a window manager reads it when it
        // takes the window over.
        XClassHint hint;
        // XClassHint takes pointers to writable characters, so these are arrays and not string
        // literals. XSetClassHint stores their text on the server, so they may end with the
        // constructor.
        char instance[] = "other-pad";
        char windowClass[] = "Other-Pad";
        hint.res_name = instance;
        hint.res_class = windowClass;
        XSetClassHint(m_display, m_window, &hint);
        XMapRaised(m_display, m_window);
        // Sends the buffered requests and waits until the server has handled them; without it the
        // window might never appear, as nothing else uses this connection.
        XSync(m_display, False);
    }
    ~OtherApplicationWindow()
    {
        // Closing the connection also destroys the window, so it is not destroyed separately.
        if (m_display)
            XCloseDisplay(m_display);
    }
    // A copy would close the same connection a second time.
    OtherApplicationWindow(const OtherApplicationWindow &) = delete;
    OtherApplicationWindow &operator=(const OtherApplicationWindow &) = delete;

    quintptr window() const { return m_window; }

private:
    Display *m_display = nullptr;
    Window m_window = 0;
};

} // namespace

// Another application is in front; asked to activate the target by the identifier the front
// window detection gave it, the workspace has the window manager make the target's window the
// active one, and back again. An application with no window is refused, and nothing moves.
TEST_F(WorkspaceFixture, AnotherApplicationsWindowIsBroughtForwardByItsIdentifier)
{
    if (QStandardPaths::findExecutable(u"openbox"_s).isEmpty())
        GTEST_SKIP() << "openbox is not installed";
    ASSERT_NE(session.spawn(u"openbox"_s, { u"--sm-disable"_s }), nullptr);
    ASSERT_TRUE(Tests::waitOutsideTheLoop([&] { return windowManagerRuns(); }));

    X11Workspace workspace(session.display());
    QProcess *target = startTarget();
    ASSERT_NE(target, nullptr);
    // The window manager names the target's window active (until it does, the focus answers).
    quintptr targetWindow = 0;
    // Both answers must agree in one pass: an active window is named and the front process is the
    // target. The id from that pass is kept to recognise the same window later.
    ASSERT_TRUE(Tests::waitOutsideTheLoop([&] {
        targetWindow = Tests::activeWindow(session.display());
        const auto front = workspace.frontApplication();
        return targetWindow != 0 && front && front->processID == target->processId();
    })) << "the target never became the active window";

    OtherApplicationWindow other(session.display());
    ASSERT_NE(other.window(), quintptr(0));
    // Openbox gives a new window the focus unless it judges that the window in front is in use;
    // on a loaded machine the target's activation can look that recent. The other application
    // is brought forward as a pager would, which openbox always does.
    ASSERT_EQ(session.run(u"xdotool"_s, { u"windowactivate"_s, QString::number(other.window()) }),
              0);
    ASSERT_TRUE(Tests::waitOutsideTheLoop([&] {
        const auto front = workspace.frontApplication();
        // No desktop entry matches, so the identifier comes from WM_CLASS: "other-pad" for the
        // class "Other-Pad".
        return front && front->bundleID == u"other-pad"_s;
    })) << "the second window never became active";
    EXPECT_EQ(Tests::activeWindow(session.display()), other.window());

    const QList<FrontApplication> running = workspace.runningApplications();
    QHash<QString, QString> names;
    for (const FrontApplication &app : running)
        names.insert(app.bundleID.value_or(QString()), app.name);
    EXPECT_EQ(names.value(u"quillora-target"_s), u"Target Pad"_s);
    EXPECT_TRUE(names.contains(u"other-pad"_s));
    // Counted on the list, because the hash would merge two entries with the same identifier and
    // hide a duplicate.
    EXPECT_EQ(running.size(), 2) << "each application once";

    // An ok answer is not taken as proof that the window is active already; the change is waited
    // for below.
    ASSERT_EQ(workspace.activate(u"quillora-target"_s), ActionResult::ok);
    EXPECT_TRUE(Tests::waitOutsideTheLoop([&] {
        return Tests::activeWindow(session.display()) == targetWindow;
    })) << "the window manager never activated the target";
    // The workspace's own answer must agree with the active window just read. The value_or lets an
    // empty answer fail as a mismatch.
    EXPECT_EQ(workspace.frontApplication().value_or(FrontApplication {}).processID,
              target->processId());

    // Neither an unknown identifier nor an empty one may count as success.
    EXPECT_EQ(workspace.activate(u"org.example.gone"_s), ActionResult::failed);
    EXPECT_EQ(workspace.activate(QString()), ActionResult::failed);
    ASSERT_EQ(workspace.activate(u"other-pad"_s), ActionResult::ok);
    EXPECT_TRUE(Tests::waitOutsideTheLoop(
        [&] { return Tests::activeWindow(session.display()) == other.window(); }));
}
