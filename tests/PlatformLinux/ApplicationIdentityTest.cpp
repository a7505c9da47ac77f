/*
 * Checks that a window and the desktop entry behind it lead to the same application identifier,
 * name and category, and that the style, command and chat rules then decide correctly from them.
 * The first tests write sample entries to a temporary folder, feed window facts to identify and
 * pass its result on to StyleResolver, CommandPolicy and CommandSettings. The catalog tests read
 * the same folder and compare its identifiers with those of windows. The last tests put a real X11
 * window on a virtual display and let X11Workspace find it, so there the display must start first
 * and the window must hold the focus before the workspace is asked.
 */
#include "DesktopSession.h"
#include "linux/Workspace/DesktopApplicationCatalog.h"
#include "linux/Workspace/DesktopEntries.h"
#include "linux/Workspace/X11Workspace.h"

#include "Commands/CommandSettings.h"
#include "Notes/NotesSettings.h"
#include "Style/StyleResolver.h"
#include "support/Files.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace Quillora;
using namespace Quillora::Internal;
using namespace Qt::StringLiterals;

namespace {

using Quillora::Tests::writeFile;

// Desktop entries as the applications' packages install them (the keys that matter here).
const struct {
    // Many expected identifiers are this name without its final .desktop, and an id that itself
    // ends in .desktop loses just the last one. Other entries, such as the mail clients, are
    // expected under a different identifier, so renaming a file here can change what the tests
    // below find.
    const char *file;
    // Written to disk as it stands, so line breaks, group headers and the closing semicolon of
    // list keys all count. One test compares a Categories value character for character.
    const char *contents;
} installedEntries[] = {
    { "org.xfce.mousepad.desktop",
      "[Desktop Entry]\nVersion=1.0\nName=Mousepad\nName[de]=Mousepad\nComment=Simple Text "
      "Editor\nExec=mousepad %U\nIcon=org.xfce.mousepad\nTerminal=false\nStartupNotify=true\n"
      "Type=Application\nCategories=Utility;TextEditor;GTK;\nMimeType=text/plain;\n"
      "Actions=new-window;\n\n[Desktop Action new-window]\nName=New Window\n"
      "Exec=mousepad --new-window\n" },
    { "org.gnome.gedit.desktop",
      "[Desktop Entry]\nName=Text Editor\nComment=Edit text files\nExec=gedit %U\n"
      "Terminal=false\nType=Application\nStartupNotify=true\nMimeType=text/plain;\n"
      "Icon=org.gnome.gedit\nCategories=GNOME;GTK;Utility;TextEditor;\n"
      "DBusActivatable=true\n" },
    { "org.kde.kate.desktop",
      "[Desktop Entry]\nType=Application\nExec=kate -b %U\nIcon=kate\nName=Kate\n"
      "GenericName=Advanced Text Editor\nMimeType=text/plain;\n"
      "Categories=Qt;KDE;Utility;TextEditor;\nStartupWMClass=kate\n" },
    { "code.desktop",
      "[Desktop Entry]\nName=Visual Studio Code\nComment=Code Editing. Redefined.\n"
      "GenericName=Text Editor\nExec=/usr/share/code/code %F\nIcon=vscode\nType=Application\n"
      "StartupNotify=false\nStartupWMClass=Code\nCategories=TextEditor;Development;IDE;\n"
      "MimeType=text/plain;inode/directory;application/x-code-workspace;\n" },
    { "org.gnome.Terminal.desktop",
      "[Desktop Entry]\nName=Terminal\nComment=Use the command line\nExec=gnome-terminal "
      "--window\nIcon=org.gnome.Terminal\nType=Application\n"
      "Categories=GNOME;GTK;System;TerminalEmulator;\nStartupNotify=true\n" },
    { "debian-xterm.desktop",
      "[Desktop Entry]\nName=XTerm\nGenericName=Terminal\nExec=xterm\nTerminal=false\n"
      "Type=Application\nIcon=mini.xterm\nCategories=System;TerminalEmulator;\n" },
    { "org.kde.konsole.desktop",
      "[Desktop Entry]\nType=Application\nExec=konsole\nIcon=utilities-terminal\nName=Konsole\n"
      "Categories=Qt;KDE;System;TerminalEmulator;\n" },
    { "Alacritty.desktop",
      "[Desktop Entry]\nType=Application\nTryExec=alacritty\nExec=alacritty\nIcon=Alacritty\n"
      "Terminal=false\nCategories=System;TerminalEmulator;\nName=Alacritty\n"
      "StartupWMClass=Alacritty\n" },
    { "org.telegram.desktop.desktop",
      "[Desktop Entry]\nVersion=1.5\nName=Telegram Desktop\nExec=telegram-desktop -- %u\n"
      "Icon=telegram\nStartupWMClass=TelegramDesktop\nType=Application\n"
      "Categories=Chat;Network;InstantMessaging;Qt;\n" },
    { "thunderbird.desktop",
      "[Desktop Entry]\nName=Thunderbird\nExec=/usr/bin/thunderbird %u\nIcon=thunderbird\n"
      "Terminal=false\nType=Application\nCategories=Network;Chat;Email;Feed;GTK;News;\n"
      "StartupWMClass=thunderbird\n" },
    { "org.gnome.Evolution.desktop",
      "[Desktop Entry]\nName=Evolution\nExec=evolution %U\nIcon=org.gnome.Evolution\n"
      "Type=Application\nCategories=GNOME;GTK;Office;Email;Calendar;ContactManagement;\n" },
    { "org.gnome.Builder.desktop",
      "[Desktop Entry]\nName=Builder\nExec=gnome-builder %F\nIcon=org.gnome.Builder\n"
      "Type=Application\nCategories=GNOME;GTK;Development;IDE;\n" },
    { "org.gnome.Fractal.desktop",
      "[Desktop Entry]\nName=Fractal\nExec=fractal\nIcon=org.gnome.Fractal\nType=Application\n"
      "Categories=GNOME;GTK;Network;Chat;InstantMessaging;\n" },
    { "libreoffice-writer.desktop",
      "[Desktop Entry]\nName=LibreOffice Writer\nExec=libreoffice --writer %U\n"
      "Icon=libreoffice-writer\nType=Application\nCategories=Office;WordProcessor;\n"
      "StartupWMClass=libreoffice-writer\n" },
    { "com.slack.Slack.desktop",
      "[Desktop Entry]\nName=Slack\nExec=/usr/bin/flatpak run --branch=stable --arch=x86_64 "
      "--command=com.slack.Slack com.slack.Slack %U\nIcon=com.slack.Slack\nType=Application\n"
      "StartupWMClass=Slack\nCategories=GNOME;GTK;Network;InstantMessaging;\n" },
    { "firefox-esr.desktop",
      "[Desktop Entry]\nName=Firefox ESR\nExec=/usr/lib/firefox-esr/firefox-esr %u\n"
      "Icon=firefox-esr\nType=Application\nCategories=Network;WebBrowser;\n"
      "StartupWMClass=Firefox-esr\n" },
    { "org.gnome.Calculator.desktop",
      "[Desktop Entry]\nName=Calculator\nExec=gnome-calculator\nIcon=org.gnome.Calculator\n"
      "Type=Application\nCategories=GNOME;GTK;Utility;Calculator;\n" },
    { "bitwarden.desktop",
      "[Desktop Entry]\nName=Bitwarden\nExec=/opt/Bitwarden/bitwarden %U\nIcon=bitwarden\n"
      "Type=Application\nStartupWMClass=Bitwarden\nCategories=Utility;\n" },
    { "gnome-terminal-helper.desktop",
      "[Desktop Entry]\nName=Terminal Helper\nExec=gnome-terminal-helper\nType=Application\n"
      "NoDisplay=true\n" },
};

// GoogleTest builds a new fixture for each test, so every test has its own copy of the entries in
// its own folder. That is why a test may add or delete entry files without disturbing the others.
class ApplicationIdentity : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The entries go two levels below the temporary root, which leaves room beside them for a
        // second applications folder that a later test creates.
        folder = root.path() + u"/share/applications"_s;
        for (const auto &entry : installedEntries)
            writeFile(folder + u'/' + QString::fromLatin1(entry.file), entry.contents);
        // The files have to be on disk before this call reads the folder. The locale picks between
        // translated names such as Name and Name[de].
        entries.refresh({ folder }, u"en_US"_s);
    }

    // Declared first and therefore destroyed last: the folder is still there while the entries
    // read from it are being torn down.
    QTemporaryDir root;
    QString folder;
    DesktopEntries entries;
};

} // namespace

// What each window says about itself finds the identifier the rules use, and the application's
// own categories place it where the rules' table does not know it.
TEST_F(ApplicationIdentity, RealEntriesAndWindowsGiveIdentifierAndCategory)
{
    struct Case {
        const char *name;
        // Four texts in order: the instance name, the window class, the GTK application id and the
        // desktop-file hint. An empty one means the window does not say, and the cases leave out
        // different ones to show which of them is enough on its own.
        WindowFacts window;
        // Empty just for the window that gives none of the four texts. A window that no entry
        // knows still gets an identifier, its class or instance name in lower case or the id it
        // states itself.
        std::optional<QString> identifier;
        QString appName;
        StyleCategory category;
        // Tells apart placements that share a category. Two terminals can both land in code, one
        // because the rules' own table knows it (shipped), the other because its entry says what
        // it is (developerTools).
        StyleReason::Kind reason;
        // Does not follow from the category. The IDE and the terminals are all placed in code, but
        // commands run in the IDE and are held back in the terminals; they are also held back when
        // there is no identifier.
        bool commandsRun;
    };
    using K = StyleReason::Kind;
    const Case cases[] = {
        { "a GTK editor by its application id",
          { u"mousepad"_s, u"Mousepad"_s, u"org.xfce.mousepad"_s, {} },
          u"org.xfce.mousepad"_s,
          u"Mousepad"_s,
          StyleCategory::everythingElse,
          K::fallback,
          true },
        { "the same editor by its class alone (last part of the id)",
          { u"mousepad"_s, u"Mousepad"_s, {}, {} },
          u"org.xfce.mousepad"_s,
          u"Mousepad"_s,
          StyleCategory::everythingElse,
          K::fallback,
          true },
        { "the desktop's terminal",
          { u"gnome-terminal-server"_s, u"Gnome-terminal"_s, u"org.gnome.Terminal"_s, {} },
          u"org.gnome.Terminal"_s,
          u"Terminal"_s,
          StyleCategory::code,
          K::developerTools,
          false },
        { "xterm, whatever its package calls the entry",
          { u"xterm"_s, u"XTerm"_s, {}, {} },
          u"xterm"_s,
          u"XTerm"_s,
          StyleCategory::code,
          K::developerTools,
          false },
        { "a KDE terminal by its desktop-file hint",
          { u"konsole"_s, u"konsole"_s, {}, u"org.kde.konsole"_s },
          u"org.kde.konsole"_s,
          u"Konsole"_s,
          StyleCategory::code,
          K::developerTools,
          false },
        { "a terminal of both desktops",
          { u"Alacritty"_s, u"Alacritty"_s, {}, {} },
          u"Alacritty"_s,
          u"Alacritty"_s,
          StyleCategory::code,
          K::shipped,
          false },
        { "Telegram is the messages category's Telegram",
          { u"telegram-desktop"_s, u"TelegramDesktop"_s, {}, {} },
          u"org.telegram.desktop"_s,
          u"Telegram Desktop"_s,
          StyleCategory::messages,
          K::shipped,
          true },
        { "the desktop's mail client is the rules' mail",
          { u"Mail"_s, u"thunderbird"_s, {}, {} },
          u"com.apple.mail"_s,
          u"Thunderbird"_s,
          StyleCategory::emailAndDocs,
          K::shipped,
          true },
        { "another mail client",
          { u"evolution"_s, u"Evolution"_s, u"org.gnome.Evolution"_s, {} },
          u"com.apple.mail"_s,
          u"Evolution"_s,
          StyleCategory::emailAndDocs,
          K::shipped,
          true },
        { "an IDE outside the table",
          { u"gnome-builder"_s, u"Gnome-builder"_s, u"org.gnome.Builder"_s, {} },
          u"org.gnome.Builder"_s,
          u"Builder"_s,
          StyleCategory::code,
          K::developerTools,
          true },
        { "a chat application outside the table",
          { u"fractal"_s, u"Fractal"_s, {}, {} },
          u"org.gnome.Fractal"_s,
          u"Fractal"_s,
          StyleCategory::messages,
          K::declared,
          true },
        { "a word processor by its declared class",
          { u"libreoffice"_s, u"libreoffice-writer"_s, {}, {} },
          u"libreoffice-writer"_s,
          u"LibreOffice Writer"_s,
          StyleCategory::emailAndDocs,
          K::declared,
          true },
        { "a flatpak whose Exec names the launcher",
          { u"slack"_s, u"Slack"_s, {}, {} },
          u"com.slack.Slack"_s,
          u"Slack"_s,
          StyleCategory::workChat,
          K::shipped,
          true },
        { "a browser",
          { u"Navigator"_s, u"Firefox-esr"_s, {}, {} },
          u"org.mozilla.firefox"_s,
          u"Firefox ESR"_s,
          StyleCategory::everythingElse,
          K::shipped,
          true },
        { "an application that says nothing the rules use",
          { u"gnome-calculator"_s, u"Gnome-calculator"_s, u"org.gnome.Calculator"_s, {} },
          u"org.gnome.Calculator"_s,
          u"Calculator"_s,
          StyleCategory::everythingElse,
          K::fallback,
          true },
        { "a hint naming no installed entry",
          { u"notes"_s, u"Notes"_s, u"org.example.Notes"_s, {} },
          u"org.example.Notes"_s,
          u"Notes"_s,
          StyleCategory::everythingElse,
          K::fallback,
          true },
        { "a class no entry knows",
          { u"frobnicate"_s, u"Frobnicate-Pro"_s, {}, {} },
          u"frobnicate-pro"_s,
          u"Frobnicate-Pro"_s,
          StyleCategory::everythingElse,
          K::fallback,
          true },
        { "only an instance name",
          { u"Scratch"_s, {}, {}, {} },
          u"scratch"_s,
          u"Scratch"_s,
          StyleCategory::everythingElse,
          K::fallback,
          true },
        { "a terminal with no entry still says it is one",
          { u"foot"_s, u"foot"_s, {}, {} },
          u"foot"_s,
          u"foot"_s,
          StyleCategory::code,
          K::developerTools,
          false },
        { "no class at all",
          {},
          std::nullopt,
          QString(),
          StyleCategory::everythingElse,
          K::fallback,
          false },
    };
    CommandSettings commandsOn;
    // Commands are switched on, so a refusal below comes from the identifier and not from the
    // setting.
    commandsOn.isEnabled = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The path the checks follow: the window's facts find an entry, and the entry supplies
        // identifier, name and categories. For the second mail client, the application id finds
        // its entry, the identifier becomes the one shared by mail applications, the name stays
        // the entry's own, and the shared identifier then puts it in emailAndDocs as shipped.
        const FrontApplication front = identify(c.window, entries);
        EXPECT_EQ(front.bundleID, c.identifier);
        EXPECT_EQ(front.name, c.appName);
        // Default settings are passed, so no choice set by a test plays a part. The identifier and
        // the declared categories are both needed: the chat application outside the table is
        // placed by its categories with the reason declared.
        const CategoryPlacement placed
            = StyleResolver::category(front.bundleID, StyleSettings(), front.categoryType);
        EXPECT_EQ(placed.category, c.category);
        EXPECT_EQ(placed.reason.kind(), c.reason);
        // Compares two booleans, so any decision other than run counts as held back, whatever its
        // kind.
        EXPECT_EQ(CommandPolicy::decide(commandsOn, front.bundleID).kind()
                      == CommandDecision::Kind::run,
                  c.commandsRun);
    }
}

// Editors, terminals and IDEs as their packages describe themselves: an entry that says only
// "TextEditor" is where prose is written and lands with the unknown applications (so its words
// are polished), one that also says "Development" or "IDE" writes code, and the chip says why in
// the words of what the entry declares.
TEST_F(ApplicationIdentity, EditorsTerminalsAndIdesAreSortedByWhatTheirEntriesDeclare)
{
    const struct {
        const char *name;
        WindowFacts window;
        StyleCategory category;
        // The full sentence shown to the user. Where the entry or the shipped table decided, it
        // contains the application's name, so a wrong name from identify fails here even when the
        // category is right. The sentence for unknown applications has no name in it.
        QString chip;
    } cases[] = {
        { "Mousepad",
          { u"mousepad"_s, u"Mousepad"_s, u"org.xfce.mousepad"_s, {} },
          StyleCategory::everythingElse,
          u"Quillora hasn't seen this app before."_s },
        { "gedit",
          { u"gedit"_s, u"Gedit"_s, u"org.gnome.gedit"_s, {} },
          StyleCategory::everythingElse,
          u"Quillora hasn't seen this app before."_s },
        { "Kate",
          { u"kate"_s, u"kate"_s, {}, u"org.kde.kate"_s },
          StyleCategory::everythingElse,
          u"Quillora hasn't seen this app before."_s },
        { "VS Code, an editor the shipped placements know",
          { u"code"_s, u"Code"_s, {}, {} },
          StyleCategory::code,
          u"Visual Studio Code is one of the apps Quillora places here."_s },
        { "GNOME Terminal",
          { u"gnome-terminal-server"_s, u"Gnome-terminal"_s, u"org.gnome.Terminal"_s, {} },
          StyleCategory::code,
          u"Terminal says it is a terminal."_s },
        { "Konsole",
          { u"konsole"_s, u"konsole"_s, {}, u"org.kde.konsole"_s },
          StyleCategory::code,
          u"Konsole says it is a terminal."_s },
        { "an IDE",
          { u"gnome-builder"_s, u"Gnome-builder"_s, u"org.gnome.Builder"_s, {} },
          StyleCategory::code,
          u"Builder says it is a development environment."_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const FrontApplication front = identify(c.window, entries);
        // The identifier must exist before it is used. A failure here ends the whole test, so the
        // remaining cases are not run.
        ASSERT_TRUE(front.bundleID.has_value());
        const CategoryPlacement placed
            = StyleResolver::category(front.bundleID, StyleSettings(), front.categoryType);
        EXPECT_EQ(placed.category, c.category);
        // The explanation is built from the reason and the name passed in. The IDE's entry is
        // called Builder and declares Development and IDE, which gives "Builder says it is a
        // development environment."
        EXPECT_EQ(placed.reason.explanation(front.name), c.chip);
    }
}

// A chat application's window, however it is packaged, reports an identifier the default chat
// list holds, so a line break there is Shift-Return and never sends the message half written.
TEST_F(ApplicationIdentity, ChatWindowsAreInTheDefaultChatList)
{
    // The lists as they come by default, with nothing added by the test, because the promise
    // concerns a user who has changed no setting.
    const CommandSettings defaults = CommandSettings::defaults();
    // Most of these applications have no entry in the sample folder, so their identifier comes
    // from the window alone. A packaged and a sandboxed build of one application can report
    // different texts, and each form has to be in the default list in its own right.
    const struct {
        const char *name;
        WindowFacts window;
    } chats[] = {
        { "Slack's package", { u"slack"_s, u"Slack"_s, {}, {} } },
        { "Slack's flatpak", { u"slack"_s, u"Slack"_s, u"com.slack.Slack"_s, {} } },
        { "Discord", { u"discord"_s, u"discord"_s, {}, {} } },
        { "Telegram", { u"telegram-desktop"_s, u"TelegramDesktop"_s, {}, {} } },
        { "Signal's package", { u"signal"_s, u"Signal"_s, {}, u"signal-desktop"_s } },
        { "Signal's flatpak", { u"signal"_s, u"Signal"_s, u"org.signal.Signal"_s, {} } },
        { "Element's package", { u"element"_s, u"Element"_s, {}, {} } },
        { "Element's flatpak", { u"element"_s, u"Element"_s, u"im.riot.Riot"_s, {} } },
        { "Zulip's flatpak", { u"zulip"_s, u"Zulip"_s, u"org.zulip.Zulip"_s, {} } },
        { "Mattermost's package",
          { u"mattermost-desktop"_s, u"Mattermost"_s, {}, u"mattermost-desktop"_s } },
        { "Teams for Linux", { u"teams-for-linux"_s, u"teams-for-linux"_s, {}, {} } },
        { "a WhatsApp client", { u"whatsapp-for-linux"_s, u"Whatsapp-for-linux"_s, {}, {} } },
    };
    for (const auto &chat : chats) {
        SCOPED_TRACE(chat.name);
        const FrontApplication front = identify(chat.window, entries);
        EXPECT_TRUE(defaults.treatsReturnAsSend(front.bundleID))
            << front.bundleID.value_or(QString()).toStdString();
    }
    // The opposite case: without it a list that treated every application as a chat would pass the
    // loop above. In an editor Return is an ordinary line break.
    const FrontApplication editor = identify({ u"mousepad"_s, u"Mousepad"_s, {}, {} }, entries);
    EXPECT_FALSE(defaults.treatsReturnAsSend(editor.bundleID));
}

// The catalog lists each installed application by the identifier its window reports, so a
// choice made in a list (an exclusion, a block, a placement) matches the window in front.
TEST_F(ApplicationIdentity, TheCatalogListsApplicationsByTheIdentifiersWindowsReport)
{
    // The locale is German here, while the fixture reads its entries as en_US. The editor's
    // Name[de] is the same word as its Name, so the name expected further down holds in both
    // languages.
    DesktopApplicationCatalog catalog({ folder }, u"de_DE"_s);
    const QList<InstalledApplication> installed = catalog.installed();
    QStringList identifiers;
    for (const InstalledApplication &app : installed)
        identifiers << app.identifier;
    // Identifiers and not file names: the xterm entry is installed as debian-xterm.desktop, yet it
    // has to be listed as xterm because that is what its window reports.
    for (const QString &expected :
         { u"org.xfce.mousepad"_s, u"org.gnome.Terminal"_s, u"xterm"_s, u"org.kde.konsole"_s,
           u"Alacritty"_s, u"org.telegram.desktop"_s, u"com.apple.mail"_s, u"com.slack.Slack"_s,
           u"org.mozilla.firefox"_s, u"libreoffice-writer"_s }) {
        EXPECT_TRUE(identifiers.contains(expected)) << expected.toStdString();
    }
    // Two mail clients are installed and both map to this identifier, so a catalog with one row
    // per file would count 2.
    EXPECT_EQ(identifiers.count(u"com.apple.mail"_s), 1) << "one row per identifier";
    // A password manager chosen from the list is excluded under the identifier its window
    // reports, so its dictations are never kept.
    EXPECT_TRUE(identifiers.contains(u"com.bitwarden.desktop"_s));
    // Uses the catalog's own entries and not the fixture's, so the list and the window lookup are
    // compared on the same data. The window's class leads to bitwarden.desktop, and the identifier
    // is again not the file name.
    EXPECT_EQ(identify({ u"bitwarden"_s, u"Bitwarden"_s, {}, {} }, *catalog.entries()).bundleID,
              std::optional(u"com.bitwarden.desktop"_s));
    EXPECT_TRUE(CapturePolicy::defaultExclusions().contains(u"com.bitwarden.desktop"_s));
    // This entry sets NoDisplay=true, which in a desktop entry means that menus leave it out.
    EXPECT_FALSE(identifiers.contains(u"gnome-terminal-helper"_s)) << "menus do not list it";
    EXPECT_TRUE(
        std::is_sorted(installed.begin(), installed.end(), [](const auto &a, const auto &b) {
            // A strict comparison, as std::is_sorted requires; two applications with the same name
            // may stand in either order. Names are compared by the rules of the running locale,
            // not by code point.
            return a.name.localeAwareCompare(b.name) < 0;
        }));

    const auto pad = catalog.find(u"org.xfce.mousepad"_s);
    ASSERT_TRUE(pad.has_value());
    EXPECT_EQ(pad->name, u"Mousepad"_s);
    // The raw value of the Categories key, closing semicolon included. It is the same text the
    // style rules receive from a window as its category type.
    EXPECT_EQ(pad->categoryType, std::optional(u"Utility;TextEditor;GTK;"_s));
    EXPECT_EQ(pad->iconName, u"org.xfce.mousepad"_s);
    EXPECT_EQ(catalog.find(u"org.xfce.Mousepad"_s), std::nullopt) << "identifiers are exact";
    // A window's identifier finds its application in the catalog under the same name.
    const FrontApplication front
        = identify({ u"konsole"_s, u"konsole"_s, {}, {} }, *catalog.entries());
    ASSERT_TRUE(front.bundleID.has_value());
    // The fallback has an empty name, so an application missing from the catalog shows up as a
    // failed comparison with the window's name instead of reading an empty optional.
    EXPECT_EQ(catalog.find(*front.bundleID).value_or(InstalledApplication {}).name, front.name);
}

TEST_F(ApplicationIdentity, TheCatalogReadsAgainWhenTheFoldersChange)
{
    // The second folder does not exist yet, so the catalog has to cope with a missing folder and
    // still notice when it appears.
    DesktopApplicationCatalog catalog({ folder, root.path() + u"/later/applications"_s },
                                      u"en_US"_s);
    EXPECT_EQ(catalog.find(u"org.example.Later"_s), std::nullopt);
    // The spy is connected before the file is written, so a change signal sent right afterwards is
    // not lost.
    QSignalSpy changed(&catalog, &ApplicationCatalog::changed);
    // A folder that did not exist when the catalog was made, and an entry in it.
    writeFile(root.path() + u"/later/applications/org.example.Later.desktop"_s,
              "[Desktop Entry]\nType=Application\nName=Later\nExec=later\n");
    QDeadlineTimer deadline(10000);
    // Asks the catalog itself and does not count signals, since one signal may come before the new
    // entry can be found. Each wait runs the event loop for up to 100 ms, so notifications can be
    // delivered, and returns early on a signal; a wait that times out just leads to another look.
    while (!catalog.find(u"org.example.Later"_s) && !deadline.hasExpired())
        changed.wait(100);
    // Reached on success or after ten seconds. If the entry never appeared, the empty fallback
    // name fails against "Later".
    EXPECT_EQ(catalog.find(u"org.example.Later"_s).value_or(InstalledApplication {}).name,
              u"Later"_s);

    // Removing an entry takes the application out again.
    QFile::remove(folder + u"/org.gnome.Fractal.desktop"_s);
    // A new ten seconds, so the time spent waiting for the added entry does not shorten the wait
    // for the removal.
    deadline = QDeadlineTimer(10000);
    while (catalog.find(u"org.gnome.Fractal"_s) && !deadline.hasExpired())
        changed.wait(100);
    EXPECT_EQ(catalog.find(u"org.gnome.Fractal"_s), std::nullopt);
}

namespace {

// A top-level window of this process on the session's display, with the class and hints a
// toolkit would set, holding the input focus.
class OwnWindow {
public:
    // Does all the work in the constructor: when it returns with an open display, the server has
    // handled both the mapping and the focus request. A caller can look for the front window
    // straight away, provided isOpen is true.
    OwnWindow(const QByteArray &displayName, const char *instance, const char *windowClass,
              const QByteArray &gtkApplicationID = {})
        : m_display(XOpenDisplay(displayName.constData()))
    {
        // Without a connection the window stays 0 and the object does nothing more. isOpen is how
        // a test finds out.
        if (!m_display)
            return;
        m_window
            = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 200, 100, 0, 0, 0);
        // XClassHint has non-const members although XSetClassHint just reads the texts and stores
        // them as a window property. The casts therefore modify nothing, and the hint may go out
        // of scope after the call.
        XClassHint hint { const_cast<char *>(instance), const_cast<char *>(windowClass) };
        XSetClassHint(m_display, m_window, &hint);
        // The property is set only when an id is given, so the other windows look like those of a
        // toolkit that states none. Format 8 means the length is counted in bytes, which is the
        // size of the UTF-8 array.
        if (!gtkApplicationID.isEmpty()) {
            XChangeProperty(m_display, m_window,
                            XInternAtom(m_display, "_GTK_APPLICATION_ID", False),
                            XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(gtkApplicationID.constData()),
                            int(gtkApplicationID.size()));
        }
        XMapWindow(m_display, m_window);
        // Waits until the server has processed the mapping. Giving the focus to a window that is
        // not viewable is an X error, and the default Xlib handler ends the process on one.
        XSync(m_display, False);
        // Without a window manager the window is mapped at once and can take the focus.
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        // Xlib buffers requests, so without this the focus change could still be waiting in this
        // connection when somebody else asks the server which window has the focus.
        XSync(m_display, False);
    }
    ~OwnWindow()
    {
        if (!m_display)
            return;
        // The window goes before the connection it was created on; after XCloseDisplay the display
        // pointer can no longer be used.
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }

private:
    Display *m_display = nullptr;
    Window m_window = 0;
};

class FrontWindowIdentity : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A machine that cannot start a virtual display skips these tests and does not fail them.
        // Skipping in SetUp also keeps the test body from running.
        if (const QString why = session.startDisplay(); !why.isEmpty())
            GTEST_SKIP() << "no virtual display: " << why.toStdString();
        // The session's own data folder stands in for the user's.
        writeFile(session.home() + u"/.local/share/applications/org.example.Jotter.desktop"_s,
                  "[Desktop Entry]\nType=Application\nName=Jotter\nExec=jotter-bin %U\n"
                  "Categories=Development;TextEditor;\n");
    }

    // Outlives the catalog, workspace and window that a test body creates, because those locals
    // are destroyed before the fixture. The display is thus still running when the window closes
    // its connection.
    Tests::DesktopSession session;
};

} // namespace

// A window whose class names no installed application is still an application: voice commands
// run in it, and it is known by its class.
TEST_F(FrontWindowIdentity, AWindowNoEntryKnowsIsKnownByItsClass)
{
    auto catalog = std::make_shared<DesktopApplicationCatalog>(
        QStringList { session.home() + u"/.local/share/applications"_s }, u"en_US"_s);
    X11Workspace workspace(session.display(), catalog);
    // Tells an unusable workspace apart from one that works but finds no window; otherwise both
    // would show up as an empty front application.
    ASSERT_TRUE(workspace.availability().available);
    OwnWindow window(session.display(), "scribble", "Scribble-Pad");
    ASSERT_TRUE(window.isOpen());
    const auto front = workspace.frontApplication();
    ASSERT_TRUE(front.has_value());
    // The class gives both values, in lower case for the identifier and as written for the name.
    // The instance name "scribble" is not used, since a class is present.
    EXPECT_EQ(front->bundleID, std::optional(u"scribble-pad"_s));
    EXPECT_EQ(front->name, u"Scribble-Pad"_s);
    // Categories come from a desktop entry, and no entry matches this window.
    EXPECT_EQ(front->categoryType, std::nullopt);

    CommandSettings commandsOn;
    commandsOn.isEnabled = true;
    EXPECT_EQ(CommandPolicy::decide(commandsOn, front->bundleID).kind(),
              CommandDecision::Kind::run);
}

// A GTK window whose class matches no entry names its desktop file itself.
TEST_F(FrontWindowIdentity, AToolkitsDesktopFileHintFindsTheEntry)
{
    auto catalog = std::make_shared<DesktopApplicationCatalog>(
        QStringList { session.home() + u"/.local/share/applications"_s }, u"en_US"_s);
    X11Workspace workspace(session.display(), catalog);
    // Neither the instance nor the class matches the entry's file name, its Name or its Exec,
    // jotter-bin. That leaves the GTK application id as the one link to the entry.
    OwnWindow window(session.display(), "jotter-window", "Jotter-Window", "org.example.Jotter");
    ASSERT_TRUE(window.isOpen());
    const auto front = workspace.frontApplication();
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->bundleID, std::optional(u"org.example.Jotter"_s));
    EXPECT_EQ(front->name, u"Jotter"_s);
    // The entry declares Development next to TextEditor, and Development is what places it in
    // code. As the identifier is not one the rules' table is expected to know, this also shows
    // that the categories travelled from the file through the workspace.
    EXPECT_EQ(
        StyleResolver::category(front->bundleID, StyleSettings(), front->categoryType).category,
        StyleCategory::code);
    // Closes the circle: the identifier read from the live window finds the same application in
    // the catalog that the workspace was given.
    EXPECT_EQ(catalog->find(*front->bundleID).value_or(InstalledApplication {}).name, front->name);
}
