// The notes folder changed on the notes settings page of the wired application, before the notes
// room was ever shown in that run: Settings › Notes › Change…, the folder typed into the desktop's
// folder chooser, Return for the question's default, "Move 6 notes to the new folder". Every note
// is in the new folder afterwards (or the notice says which stayed), the notebook lists them, and
// so does the next start. A move the end of a run cut short is finished by the next start, before
// the notes room is ever opened.

#include "support/DesktopDriving.h"
#include "support/HomeOnTheDisplay.h"
#include "support/ModalAnswers.h"
#include "support/WiredWindow.h"
#include "fake/FakePlatform.h"
#include "app/Kit/Buttons.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/NoticeBar.h"
#include "app/Settings/Pages/NotesSettingsPage.h"
#include "app/Settings/SettingsIndexView.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Shell/WindowModels.h"
#include "Notebook/NotebookModel.h"
#include "Notes/NotesPreferences.h"
#include "Service/FileTokenStore.h"
#include "Storage/PreferenceFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class NotesFolderMoveX11Test : public HomeOnTheDisplay {
protected:
    void SetUp() override
    {
        HomeOnTheDisplay::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(data.isValid());
        oldFolder = home.path() + u"/Documents/Quillora Notes"_s;
        newFolder = home.path() + u"/Writing"_s;
        ASSERT_TRUE(QDir().mkpath(oldFolder));
        ASSERT_TRUE(QDir().mkpath(newFolder));
        for (int i = 1; i <= 6; ++i)
            put(oldFolder + u"/Note %1.md"_s.arg(i), u"# Note %1\n\nWords of note %1.\n"_s.arg(i));
    }
    void TearDown() override
    {
        app.reset();
        HomeOnTheDisplay::TearDown();
    }

    static void put(const QString &path, const QString &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    static QStringList notesIn(const QString &folder)
    {
        return QDir(folder).entryList({ u"*.md"_s }, QDir::Files, QDir::Name);
    }
    static void waitFor(const std::function<bool()> &done, const char *what)
    {
        ASSERT_TRUE(processEventsUntil(done, std::chrono::seconds(20))) << what;
    }
    static void click(QWidget *widget)
    {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        ASSERT_TRUE(xdotool({ u"mousemove"_s, QString::number(at.x()), QString::number(at.y()),
                              u"click"_s, u"1"_s }));
    }

    // The application started on the test's data folder, past onboarding, on Home.
    void start()
    {
        FileTokenStore(data.path())
            .save(
                QuilloraTokens { u"a1"_s, u"r1"_s, QDateTime::currentDateTimeUtc().addSecs(3600) });
        app = std::make_unique<WiredWindow>(fakes.platform(), [&](AppContext::Options &options) {
            options.dataFolder = data.path();
        });
        app->presentPastOnboarding(Room::home);
        waitFor([&] { return app->shell->window() && app->shell->window()->isVisible(); },
                "the window on Home");
    }
    void restart()
    {
        app.reset();
        start();
    }
    // The notebook the window made, if it made one.
    NotebookModel *notebook() const { return app->shell->models().notebook(); }
    // The notes room, shown now; its list once it has loaded.
    NotebookRoom *showNotes()
    {
        NotebookRoom *room = app->showRoom<NotebookRoom>(Room::notes);
        EXPECT_NE(room, nullptr);
        if (!room)
            return nullptr;
        waitFor([&] { return room->model().hasLoaded() && room->model().isIdle(); },
                "the notebook loaded");
        return room;
    }
    static QStringList listed(const NotebookModel &model)
    {
        QStringList paths;
        for (const NoteRecord &note : model.notes())
            paths.append(note.relativePath);
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    QTemporaryDir data;
    QString oldFolder;
    QString newFolder;
    FakePlatform fakes;
    std::unique_ptr<WiredWindow> app;
};

const QStringList sixNotes { u"Note 1.md"_s, u"Note 2.md"_s, u"Note 3.md"_s,
                             u"Note 4.md"_s, u"Note 5.md"_s, u"Note 6.md"_s };

} // namespace

TEST_F(NotesFolderMoveX11Test, MovingTheNotesBeforeTheNotesRoomWasShownMovesThemAll)
{
    start();
    if (HasFatalFailure())
        return;
    // One note is already in the new folder, with other words: it stays where it is, and the
    // notice names the folder it stays in.
    put(newFolder + u"/Note 6.md"_s, u"# Note 6\n\nAnother version.\n"_s);

    auto *settings = app->showRoom<SettingsRoomView>(Room::settings);
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(notebook(), nullptr) << "the notebook is made on first use, not at start";
    SettingsRouteRow *row = settings->index()->row(SettingsPage::notes);
    ASSERT_NE(row, nullptr);
    NotesSettingsPage *page = nullptr;
    ASSERT_TRUE(tryUntil([&] { click(row); },
                         [&] {
                             page = qobject_cast<NotesSettingsPage *>(settings->pageView());
                             return page && page->changeButton()->isVisible();
                         }));

    // The chooser: the new folder's path typed where the chooser takes a name, then Return. Then
    // the question, whose default (Return) moves the notes.
    QString asked;
    QString defaultAnswer;
    std::shared_ptr<bool> questioned;
    const auto chooser = whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr) << "not the folder chooser";
        QPointer<QWidget> open(dialog);
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        ASSERT_NE(name, nullptr);
        tryUntil(
            [&] {
                if (open && !name->hasFocus())
                    click(name);
                xdotool({ u"key"_s, u"ctrl+a"_s });
                xdotool({ u"type"_s, u"--delay"_s, u"10"_s, newFolder });
                xdotool({ u"key"_s, u"Return"_s });
            },
            [&open] { return !open || !open->isVisible(); });
        // The question comes once the chooser has closed.
        questioned = whenModal([&](QWidget *question) {
            auto *box = qobject_cast<QMessageBox *>(question);
            ASSERT_NE(box, nullptr) << "not the question";
            asked = box->text();
            defaultAnswer = box->defaultButton() ? box->defaultButton()->text() : QString();
            QPointer<QWidget> open(box);
            tryUntil(
                [] {
                    xdotool({ u"key"_s, u"Return"_s });
                },
                [&open] { return !open || !open->isVisible(); });
        });
    });
    ASSERT_TRUE(tryUntil([&] { click(page->changeButton()); },
                         [&] { return *chooser && questioned && *questioned; }));
    waitFor([] { return !QApplication::activeModalWidget(); }, "the question answered");
    EXPECT_EQ(asked, u"Use Writing for your notes?"_s);
    EXPECT_EQ(defaultAnswer, u"Move 6 notes to the new folder"_s);
    waitFor([&] { return page->folderName()->text() == u"Writing"_s; }, "the folder line");

    // The notes come across now, though the notes room was never shown.
    waitFor([&] { return notesIn(oldFolder) == QStringList { u"Note 6.md"_s }; },
            "five notes moved, the one in the way left");
    EXPECT_EQ(notesIn(newFolder), sixNotes);
    NotebookRoom *room = showNotes();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(listed(room->model()), sixNotes);
    EXPECT_EQ(room->model().root(), newFolder);
    waitFor([&] { return room->noticeBar()->isVisible(); }, "the notice of the note left behind");
    EXPECT_EQ(room->noticeBar()->text(), u"1 note is still in Quillora Notes."_s);
    EXPECT_FALSE(NotebookModel::hasUnfinishedMove(app->shell->models().preferences()));

    // The next start opens the same notes from the new folder.
    restart();
    if (HasFatalFailure())
        return;
    room = showNotes();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(listed(room->model()), sixNotes);
    EXPECT_EQ(room->model().root(), newFolder);
    EXPECT_EQ(notesIn(oldFolder), QStringList { u"Note 6.md"_s });
}

// The last run ended in the middle of a move: the notes folder names the new folder and the move
// is remembered, while three notes still wait in the old one. The next start brings them across
// at once, before the notes room is shown, and the notebook lists every note.
TEST_F(NotesFolderMoveX11Test, AMoveTheEndOfARunCutShortIsFinishedAtTheNextStart)
{
    for (const QString &name : { u"Note 1.md"_s, u"Note 2.md"_s, u"Note 3.md"_s })
        ASSERT_TRUE(QFile::rename(oldFolder + u'/' + name, newFolder + u'/' + name));
    {
        NotesPreferences preferences(NotesSettingsStore(data.path()), home.path());
        ASSERT_TRUE(preferences.setRoot(newFolder));
        FilePreferenceStore(data.path())
            .setValue(NotebookModel::unfinishedMoveKey,
                      QJsonObject { { u"from"_s, oldFolder }, { u"into"_s, newFolder } });
    }
    start();
    if (HasFatalFailure())
        return;
    waitFor([&] { return notesIn(oldFolder).isEmpty(); }, "the rest of the notes moved at start");
    EXPECT_EQ(notesIn(newFolder), sixNotes);
    NotebookRoom *room = showNotes();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(listed(room->model()), sixNotes);
    EXPECT_FALSE(room->model().notice());
    EXPECT_FALSE(NotebookModel::hasUnfinishedMove(app->shell->models().preferences()));
}
