#include "app/Wiring/InstalledApps.h"
#include "app/Kit/Buttons.h"
#include "Notes/NotesPreferences.h"
#include "app/Settings/Pages/ExcludedAppList.h"
#include "app/Settings/Pages/NotesSettingsPage.h"
#include "app/Shell/NotesFolderAdoption.h"
#include "linux/Workspace/DesktopApplicationCatalog.h"
#include "support/RecordingDesktopActions.h"
#include "support/RunTask.h"
#include "support/ScriptedDialogs.h"
#include "support/Files.h"
#include "support/ModalAnswers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

bool run(const QStringList &arguments)
{
    QProcess process;
    process.start(u"xdotool"_s, arguments);
    return process.waitForFinished(5000) && process.exitCode() == 0;
}

void clickAt(QWidget *widget, QPoint local)
{
    QWidget *window = widget->window();
    const QPoint at = widget->mapTo(window, local);
    run({ u"mousemove"_s, u"--window"_s, QString::number(window->winId()), QString::number(at.x()),
          QString::number(at.y()), u"click"_s, u"1"_s });
}

using Quillora::Tests::writeFile;

using Tests::tryUntil;
using Tests::whenModal;

class NotesPartsOnTheDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "needs an X display";
        ASSERT_FALSE(QStandardPaths::findExecutable(u"xdotool"_s).isEmpty());
        ASSERT_TRUE(temp.isValid());
    }
    void showWindow(QWidget *content)
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(content);
        window->resize(640, 420);
        window->show();
        ASSERT_TRUE(Tests::processEventsUntil([&] { return window->isVisible(); }));
        run({ u"windowfocus"_s, u"--sync"_s, QString::number(window->winId()) });
        Tests::processEventsUntil([&] { return window->isActiveWindow(); },
                                  std::chrono::seconds(30));
    }
    QTemporaryDir temp;
    std::unique_ptr<QWidget> window;
};

} // namespace

// The real chooser lists the installed desktop applications by name; the user picks two with
// the pointer (Ctrl adds the second) and confirms with the owner's prompt: both identifiers
// are stored, each as its window reports it.
TEST_F(NotesPartsOnTheDesktop, TheChooserAddsTheApplicationsTheUserPicks)
{
    const QString apps = temp.path() + u"/share/applications/"_s;
    writeFile(apps + u"firefox.desktop"_s,
              "[Desktop Entry]\nType=Application\nName=Firefox Web Browser\nExec=firefox %u\n");
    writeFile(apps + u"org.xfce.mousepad.desktop"_s,
              "[Desktop Entry]\nType=Application\nName=Mousepad\nExec=mousepad %U\n");
    writeFile(apps + u"org.gnome.Calculator.desktop"_s,
              "[Desktop Entry]\nType=Application\nName=Calculator\nExec=gnome-calculator\n");
    auto catalog = std::make_shared<DesktopApplicationCatalog>(QStringList { apps }, u"en"_s);
    QSet<QString> stored;
    int writes = 0;
    auto *list = new ExcludedAppList({ [&] { return stored; },
                                       [&](const QSet<QString> &set) {
                                           stored = set;
                                           ++writes;
                                       } },
                                     installedApplications(catalog), u"Exclude"_s);
    showWindow(list);

    QStringList offered;
    const auto chooserBegun = whenModal([&offered](QWidget *dialog) {
        // A click sent before the window manager has placed and focused the chooser lands
        // wherever the window stood before, or nowhere.
        Tests::processEventsUntil(
            [dialog] {
                return dialog->windowHandle() && dialog->windowHandle()->isExposed()
                    && dialog->isActiveWindow();
            },
            std::chrono::seconds(30));
        auto *apps = dialog->findChild<QListWidget *>();
        for (int i = 0; i < apps->count(); ++i)
            offered.append(apps->item(i)->text());
        // Each click on a row lands a half row's width from the one before: a loaded X server
        // may deliver two tries' clicks together, and two on one spot make a double-click, which
        // takes the row and closes the chooser before the second pick.
        int clicks = 0;
        const auto spot = [apps, &clicks](int row) {
            const QRect rect = apps->visualItemRect(apps->item(row));
            return QPoint(rect.left() + rect.width() * (clicks++ % 2 == 0 ? 1 : 3) / 4,
                          rect.center().y());
        };
        const auto selected = [apps](int row) { return apps->item(row)->isSelected(); };
        // Once the chooser has closed, a click would land on the window beneath it.
        const auto open = [dialog] { return dialog->isVisible(); };
        const auto both = [&] { return selected(0) && selected(2) && !selected(1); };
        tryUntil(
            [&] {
                if (!open())
                    return;
                if (!selected(0) || selected(2)) // a lost Ctrl leaves Mousepad alone: start over
                    tryUntil(
                        [&] {
                            if (open())
                                clickAt(apps->viewport(), spot(0)); // Calculator
                        },
                        [&] {
                            return !open() || (selected(0) && apps->selectedItems().size() == 1);
                        });
                if (!open())
                    return;
                run({ u"keydown"_s, u"ctrl"_s });
                clickAt(apps->viewport(), spot(2)); // Mousepad
                run({ u"keyup"_s, u"ctrl"_s });
            },
            [&] { return !open() || both(); }, 8);
        ASSERT_TRUE(open()) << "the chooser closed before both applications were picked";
        for (auto *button : dialog->findChildren<TextButton *>()) {
            if (button->text() == u"Exclude"_s)
                tryUntil([&] { clickAt(button, button->rect().center()); },
                         [dialog] { return !dialog->isVisible(); });
        }
        // A chooser left open would hold the test in its modal loop until it is killed.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the chooser stayed open; picked: " << both();
            dialog->close();
        }
    });
    // The modal loop runs inside the wait, so a try ends only once the chooser has closed.
    tryUntil([&] { clickAt(list->addButton(), list->addButton()->rect().center()); },
             [&] { return *chooserBegun; });
    ASSERT_TRUE(Tests::processEventsUntil([&] { return writes == 2; }));
    EXPECT_EQ(offered, (QStringList { u"Calculator"_s, u"Firefox Web Browser"_s, u"Mousepad"_s }));
    EXPECT_EQ(stored, (QSet<QString> { u"org.gnome.Calculator"_s, u"org.xfce.mousepad"_s }));
    EXPECT_EQ(list->shownIdentifiers(),
              (QStringList { u"org.gnome.Calculator"_s, u"org.xfce.mousepad"_s }));
    // Rows stay 8 apart however tall the window is.
    Tests::processPendingEvents();
    QWidget *first = list->removeButton(u"org.gnome.Calculator"_s)->parentWidget();
    QWidget *second = list->removeButton(u"org.xfce.mousepad"_s)->parentWidget();
    EXPECT_EQ(second->y() - first->geometry().bottom() - 1, 8);
    Tests::processPendingEvents();
    window->grab().save(QCoreApplication::applicationDirPath()
                        + u"/gallery/desktop-excluded-apps-added.png"_s);
}

// The folder question in a real message box: Return takes its default, the move; a folder
// inside the current one gets the refusal, which Return closes with nothing changed.
TEST_F(NotesPartsOnTheDesktop, TheFolderQuestionAnswersToTheKeyboard)
{
    const QString current = temp.path() + u"/Documents/Quillora Notes"_s;
    QDir().mkpath(current + u"/Ideas"_s);
    writeFile(current + u"/one.md"_s, "# One\n");
    const QString chosen = temp.path() + u"/Elsewhere"_s;
    QDir().mkpath(chosen);
    NotesPreferences preferences(NotesSettingsStore(temp.path() + u"/settings"_s), temp.path());
    ASSERT_TRUE(preferences.setRoot(current));
    QString picked;
    // The window's notebook: it notes whether each adoption moves the notes.
    struct : NotesFolderAdoption {
        QList<bool> adoptions;
        void adoptNotesFolder(const QString &, const QString &, bool moving) override
        {
            adoptions.append(moving);
        }
    } window;
    QList<bool> &adoptions = window.adoptions;
    Tests::ScriptedDialogs dialogs;
    dialogs.onPickFolder
        = [&picked](const QString &, QWidget *) -> std::optional<QString> { return picked; };
    Tests::RecordingDesktopActions desktop;
    auto *page = new NotesSettingsPage(preferences, desktop, window, dialogs);
    showWindow(page);

    QString message;
    const auto pressReturn = [&message](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            message = box->text();
        const QString window = QString::number(modal->winId());
        QPointer<QWidget> open(modal);
        tryUntil(
            [&window] {
                run({ u"key"_s, u"--window"_s, window, u"Return"_s });
            },
            [&open] { return !open || !open->isVisible(); });
        // A box left open would hold the test in its modal loop until it is killed.
        if (open && open->isVisible()) {
            ADD_FAILURE() << "Return did not close the question";
            open->close();
        }
    };
    picked = current + u"/Ideas"_s;
    {
        const auto begun = whenModal(pressReturn);
        tryUntil([&] { clickAt(page->changeButton(), page->changeButton()->rect().center()); },
                 [&] { return *begun; });
    }
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !message.isEmpty(); }));
    ASSERT_TRUE(Tests::processEventsUntil([] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(message, u"That folder is inside the current one."_s);
    EXPECT_EQ(preferences.root(), current);

    message.clear();
    picked = chosen;
    {
        const auto begun = whenModal(pressReturn);
        tryUntil([&] { clickAt(page->changeButton(), page->changeButton()->rect().center()); },
                 [&] { return *begun; });
    }
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !adoptions.isEmpty(); }));
    EXPECT_EQ(message, u"Use Elsewhere for your notes?"_s);
    EXPECT_EQ(adoptions, QList<bool> { true }) << "Return picks the move";
    EXPECT_EQ(preferences.root(), chosen);
}
