#include "app/Wiring/InstalledApps.h"
#include "app/Kit/Buttons.h"
#include "app/Settings/Pages/ExcludedAppList.h"
#include "linux/Workspace/DesktopApplicationCatalog.h"
#include "linux/Workspace/DesktopEntries.h"
#include "support/Files.h"
#include "support/ScriptedApplications.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Quillora::Tests::writeFile;

// Installed applications as their packages describe them, in a private XDG_DATA_DIRS: two the
// alias table knows, one known by its reverse-domain id, one a launcher hides, one only in the
// user's own folder.
class ExcludedApps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && system.isValid());
        const QString apps = system.path() + u"/applications/"_s;
        writeFile(apps + u"firefox.desktop"_s,
                  "[Desktop Entry]\nType=Application\nName=Firefox Web Browser\n"
                  "Name[de]=Firefox-Webbrowser\nExec=firefox %u\nStartupWMClass=firefox\n");
        writeFile(apps + u"google-chrome.desktop"_s,
                  "[Desktop Entry]\nType=Application\nName=Google Chrome\n"
                  "Exec=/usr/bin/google-chrome-stable %U\nStartupWMClass=Google-chrome\n");
        writeFile(apps + u"org.xfce.mousepad.desktop"_s,
                  "[Desktop Entry]\nType=Application\nName=Mousepad\nExec=mousepad %U\n"
                  "Categories=Utility;TextEditor;GTK;\n");
        writeFile(apps + u"mimeinfo-helper.desktop"_s,
                  "[Desktop Entry]\nType=Application\nName=Helper\nExec=helper\nNoDisplay=true\n");
        writeFile(home.path() + u"/applications/org.example.Notepad.desktop"_s,
                  "[Desktop Entry]\nType=Application\nName=Notepad\nExec=notepad\n");
        savedHome = qgetenv("XDG_DATA_HOME");
        savedDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        qputenv("XDG_DATA_DIRS", system.path().toUtf8());
        catalog = std::make_shared<DesktopApplicationCatalog>(QStringList(), u"en_GB"_s);
        applications = installedApplications(catalog);
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", savedHome);
        qputenv("XDG_DATA_DIRS", savedDirs);
    }

    // The owner's settings: every write is counted, as a settings holder would save it.
    ExcludedAppList::Binding binding()
    {
        return { [this] { return stored; },
                 [this](const QSet<QString> &set) {
                     stored = set;
                     ++writes;
                 } };
    }

    QTemporaryDir home, system;
    QByteArray savedHome, savedDirs;
    std::shared_ptr<DesktopApplicationCatalog> catalog;
    InstalledApplications applications;
    QSet<QString> stored;
    int writes = 0;
};

} // namespace

// Rows follow the identifiers by character codes, not the names; each row names its
// application from its desktop entry, and an identifier nothing installed answers to stays
// listed as itself, unless it is a password manager excluded by default.
TEST_F(ExcludedApps, RowsAreOrderedByIdentifierAndNamedByTheirEntries)
{
    stored = { u"org.mozilla.firefox"_s, u"com.google.Chrome"_s, u"com.apple.notes"_s,
               u"com.apple.Safari"_s, u"org.keepassxc.KeePassXC"_s };
    ExcludedAppList list(binding(), applications, u"Exclude"_s);
    EXPECT_EQ(list.shownIdentifiers(),
              (QStringList { u"com.apple.Safari"_s, u"com.apple.notes"_s, u"com.google.Chrome"_s,
                             u"org.keepassxc.KeePassXC"_s, u"org.mozilla.firefox"_s }));
    EXPECT_EQ(list.shownName(u"org.keepassxc.KeePassXC"_s), u"KeePassXC"_s);
    EXPECT_EQ(list.shownName(u"com.google.Chrome"_s), u"Google Chrome"_s);
    EXPECT_EQ(list.shownName(u"org.mozilla.firefox"_s), u"Firefox Web Browser"_s);
    EXPECT_EQ(list.shownName(u"com.apple.Safari"_s), u"com.apple.Safari"_s);
    EXPECT_EQ(writes, 0) << "showing the list writes nothing";
}

// The chooser offers what the user can start, by name, and every identifier it offers is the
// one the front-window detection reports for that application's windows.
TEST_F(ExcludedApps, TheChooserOffersInstalledApplicationsUnderTheirWindowIdentifiers)
{
    const QList<InstalledApplications::Entry> offered = ExcludedAppList::offered(applications);
    QStringList names;
    for (const auto &entry : offered)
        names.append(entry.name);
    EXPECT_EQ(
        names,
        (QStringList { u"Firefox Web Browser"_s, u"Google Chrome"_s, u"Mousepad"_s, u"Notepad"_s }))
        << "the hidden helper is not offered";

    const auto entries = catalog->entries();
    const struct {
        const char *windowClass;
        const char *instance;
        const char *identifier;
    } windows[] = {
        { "firefox", "Navigator", "org.mozilla.firefox" },
        { "Google-chrome", "google-chrome", "com.google.Chrome" },
        { "Mousepad", "mousepad", "org.xfce.mousepad" },
        { "Notepad", "notepad", "org.example.Notepad" },
    };
    for (const auto &window : windows) {
        SCOPED_TRACE(window.windowClass);
        const FrontApplication front = Internal::identify(
            { QString::fromUtf8(window.instance), QString::fromUtf8(window.windowClass), {}, {} },
            *entries);
        EXPECT_EQ(front.bundleID, QString::fromUtf8(window.identifier));
        EXPECT_TRUE(std::any_of(offered.begin(), offered.end(), [&](const auto &entry) {
            return entry.identifier == front.bundleID;
        })) << "offered under the identifier its window reports";
    }
}

// An application the catalog lists without an identifier could never match a window: it is not
// offered, and a chooser that answered an empty one would add nothing.
TEST_F(ExcludedApps, ApplicationsWithoutAnIdentifierAreSkipped)
{
    const InstalledApplications partial = Tests::ScriptedApplications::known(
        {},
        { { u""_s, u"Nameless"_s }, { u"org.example.Tool"_s, u""_s }, { u"  "_s, u"Blank"_s } });
    const auto offered = ExcludedAppList::offered(partial);
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.front().identifier, u"org.example.Tool"_s);
    EXPECT_EQ(offered.front().name, u"org.example.Tool"_s) << "a nameless one shows its id";

    ExcludedAppList list(binding(), partial, u"Exclude"_s);
    list.setChooser([](const auto &, const QString &, QWidget *) {
        return QStringList { u""_s, u" "_s };
    });
    list.addApp();
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(stored.isEmpty());
}

// Adding: the chooser gets the owner's prompt; three chosen at once are three writes; one
// already listed changes nothing; a cancelled chooser changes nothing.
TEST_F(ExcludedApps, AddingWritesEachNewIdentifierOnce)
{
    stored = { u"org.mozilla.firefox"_s };
    ExcludedAppList list(binding(), applications, u"Exclude"_s);
    QString prompt;
    QStringList answer;
    list.setChooser(
        [&](const QList<InstalledApplications::Entry> &offered, const QString &p, QWidget *) {
            prompt = p;
            EXPECT_EQ(offered.size(), 4);
            return answer;
        });

    answer = {};
    QTest::mouseClick(list.addButton(), Qt::LeftButton);
    EXPECT_EQ(prompt, u"Exclude"_s);
    EXPECT_EQ(writes, 0) << "cancelled";

    answer = { u"org.xfce.mousepad"_s, u"com.google.Chrome"_s, u"org.example.Notepad"_s };
    list.addApp();
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(stored,
              (QSet<QString> { u"org.mozilla.firefox"_s, u"org.xfce.mousepad"_s,
                               u"com.google.Chrome"_s, u"org.example.Notepad"_s }));
    EXPECT_EQ(list.shownIdentifiers().size(), 4);
    EXPECT_EQ(list.shownName(u"org.xfce.mousepad"_s), u"Mousepad"_s);

    answer = { u"org.mozilla.firefox"_s };
    list.addApp();
    EXPECT_EQ(writes, 3) << "already listed";
}

// Removing writes the set without that identifier, also for one no longer installed; removing
// the last leaves only the add button.
TEST_F(ExcludedApps, RemovingWritesTheSetWithoutIt)
{
    stored = { u"com.example.Gone"_s, u"org.xfce.mousepad"_s };
    ExcludedAppList list(binding(), applications, u"Add"_s);
    TextButton *remove = list.removeButton(u"com.example.Gone"_s);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->accessibleName(), u"Remove com.example.Gone"_s);
    QTest::mouseClick(remove, Qt::LeftButton, {}, remove->bodyRect().center().toPoint());
    EXPECT_EQ(stored, QSet<QString> { u"org.xfce.mousepad"_s });
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(list.shownIdentifiers(), QStringList { u"org.xfce.mousepad"_s });

    list.remove(u"org.xfce.mousepad"_s);
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(list.shownIdentifiers().isEmpty());
    EXPECT_EQ(list.removeButton(u"org.xfce.mousepad"_s), nullptr);
    EXPECT_NE(list.addButton(), nullptr);

    // A change of the set elsewhere shows after refresh().
    stored = { u"org.mozilla.firefox"_s };
    list.refresh();
    EXPECT_EQ(list.shownIdentifiers(), QStringList { u"org.mozilla.firefox"_s });
    EXPECT_EQ(writes, 2);
}

// A list is made with its page and shown with it: that first showing keeps the rows just made
// rather than making every one again; shown again after it was hidden, the rows are made anew, so
// their names follow the applications installed meanwhile.
TEST_F(ExcludedApps, TheFirstShowingKeepsTheRowsMadeWithTheList)
{
    stored = { u"org.mozilla.firefox"_s, u"org.xfce.mousepad"_s };
    ExcludedAppList list(binding(), applications, u"Exclude"_s);
    const QPointer<TextButton> made = list.removeButton(u"org.mozilla.firefox"_s);
    ASSERT_NE(made, nullptr);
    list.show();
    EXPECT_EQ(list.removeButton(u"org.mozilla.firefox"_s), made.data());

    list.hide();
    list.show();
    EXPECT_NE(list.removeButton(u"org.mozilla.firefox"_s), made.data());
    EXPECT_EQ(list.shownIdentifiers(),
              (QStringList { u"org.mozilla.firefox"_s, u"org.xfce.mousepad"_s }));
    EXPECT_EQ(writes, 0);
}

// Without a catalog every identifier names itself and nothing is offered.
TEST_F(ExcludedApps, WithoutACatalogIdentifiersNameThemselves)
{
    stored = { u"org.mozilla.firefox"_s };
    ExcludedAppList list(binding(), installedApplications(nullptr), u"Exclude"_s);
    EXPECT_EQ(list.shownName(u"org.mozilla.firefox"_s), u"org.mozilla.firefox"_s);
    EXPECT_TRUE(ExcludedAppList::offered(installedApplications(nullptr)).isEmpty());
}
