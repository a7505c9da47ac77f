#include "NotesInTheWindow.h"

#include "support/AtRest.h"
#include "support/DesktopDriving.h"
#include "support/WiredWindow.h"
#include "fake/FakePlatform.h"
#include "app/History/HistoryRoom.h"
#include "History/HistoryRoomModel.h"
#include "History/HistoryService.h"
#include "History/SyncHistoryStore.h"
#include "Interface/Strings.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Heatmap.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteLinkSheet.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/PageFindBar.h"
#include "app/Notebook/QuickOpenPalette.h"
#include "app/Notebook/SelectionBar.h"
#include "Notebook/NotebookModel.h"
#include "Notebook/QuickOpenModel.h"
#include "app/Notebook/StatusLine.h"
#include "Notes/NotesPreferences.h"
#include "Recordings/KeptRecordings.h"
#include "app/Words/DictionaryRoom.h"
#include "app/Words/SnippetsRoom.h"
#include "app/Words/WordsList.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"
#include "support/RecordingDesktopActions.h"
#include "support/QuitAnyway.h"
#include "support/RunTask.h"
#include "support/RoomOwners.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

using Tests::xdotool;

void shoot(const QString &name)
{
    // What the display shows once the window has painted its last change.
    EXPECT_TRUE(waitForRest()) << "a motion of the window that never ends";
    const QString folder = QCoreApplication::applicationDirPath() + u"/gallery"_s;
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u"/x11-"_s + name + u".png"_s);
}

class RoomsX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb"_s)
            GTEST_FAIL() << "needs the X display the test runs on";
        ASSERT_FALSE(QStandardPaths::findExecutable(u"xdotool"_s).isEmpty());
        ASSERT_TRUE(folder.isValid());
    }
    void show(QWidget *view)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.setGeometry(20, 20, 984, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(waitForRest());
    }
    void waitFor(const std::function<bool()> &done)
    {
        ASSERT_TRUE(processEventsUntil(done, std::chrono::seconds(5)));
    }

    QTemporaryDir folder;
    QWidget window;
};

} // namespace

// A first word, typed and saved with the keyboard the display delivers.
TEST_F(RoomsX11Test, TheDictionaryTakesAFirstWordFromTheKeyboard)
{
    WordsModel words(folder.path() + u"/words"_s, Clock::system());
    WordsRoute route(words);
    Tests::UnaskedReadiness readiness;
    auto *room = new DictionaryRoom(words, route, readiness);
    show(room);
    room->activate();
    shoot(u"dictionary-empty"_s);
    auto *first = room->hero()->findChild<TextButton *>();
    ASSERT_NE(first, nullptr);
    clickAt(first->mapToGlobal(first->rect().center()));
    waitFor([&] { return room->model().state().editingWord.has_value(); });
    waitFor([&] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr; });
    ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"ana@example.org"_s }));
    waitFor([&] { return room->model().addressOffer().has_value(); });
    shoot(u"dictionary-offer"_s);
    ASSERT_TRUE(xdotool({ u"key"_s, u"ctrl+a"_s }));
    ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"Tarnwick"_s }));
    ASSERT_TRUE(xdotool({ u"key"_s, u"Return"_s }));
    waitFor([&] { return !room->model().state().editingWord.has_value(); });
    ASSERT_EQ(words.list().vocabulary.size(), 1);
    EXPECT_EQ(words.list().vocabulary.first().phrase, u"Tarnwick"_s);
    shoot(u"dictionary-saved"_s);
}

// Search as you type over a real database, and a click that expands a row.
TEST_F(RoomsX11Test, HistorySearchesAsTheUserTypes)
{
    HistoryService service(std::nullopt);
    SyncHistoryStore store(*runTask(service.store()));
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 300; ++i)
        store.insert(Dictation { QUuid::createUuid(),
                                 i % 10 == 0 ? u"Call the plumber about the boiler %1"_s.arg(i)
                                             : u"Meeting notes %1"_s.arg(i),
                                 u"raw"_s, now.addSecs(-i * 1800), u"Mail"_s, std::nullopt,
                                 false });
    HistoryRoomModel model(&service, Clock::system(), LocalCalendar::current());
    QTemporaryDir keptFolder;
    KeptRecordings kept(keptFolder.path(), Clock::system());
    Tests::RecordingDesktopActions desktop;
    struct : KeptRecordingsRetry {
        void retryAll() override { }
    } retry;
    NotesPreferences preferences(NotesSettingsStore(keptFolder.filePath(u"notes"_s)),
                                 keptFolder.path());
    Tests::WordsAside words;
    auto *room = new HistoryRoom(model, preferences, words, { kept, retry, desktop });
    show(room);
    room->activate();
    waitFor([&] { return model.isIdle() && !model.sections().isEmpty(); });
    clickAt(room->searchField()->mapToGlobal(room->searchField()->rect().center()));
    ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"30"_s, u"plumber"_s }));
    waitFor([&] { return model.query() == u"plumber"_s && model.isIdle(); });
    int rows = 0;
    for (const HistorySection &section : model.sections())
        rows += int(section.rows.size());
    EXPECT_EQ(rows, 30);
    QListView *list = room->list();
    const QRect second = list->visualRect(list->model()->index(1, 0));
    clickAt(list->viewport()->mapToGlobal(second.center()));
    waitFor([&] { return !model.expanded().isNull(); });
    shoot(u"history-search"_s);
}

// The heat map's read-out follows the real pointer.
TEST_F(RoomsX11Test, TheHeatmapReadsTheDayUnderThePointer)
{
    auto *map = new Heatmap;
    QList<UsageDay> days;
    const QDateTime today = QDateTime(QDate::currentDate(), QTime(0, 0));
    for (int i = 0; i < 60; ++i)
        days.append(UsageDay { today.addDays(-i), 2, (i * 53) % 300 + 1, 30 });
    map->setDays(days, 300, today.addDays(-59));
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->addWidget(map);
    layout->addStretch(1);
    show(holder);
    const QPoint cell = map->mapToGlobal(QPoint(int(map->gridRect().width()) - 10, 17 * 3 + 6));
    ASSERT_TRUE(xdotool({ u"mousemove"_s, QString::number(cell.x()), QString::number(cell.y()) }));
    waitFor([&] { return map->hovered().has_value(); });
    EXPECT_FALSE(map->readoutText().isEmpty());
    map->repaint();
    shoot(u"heatmap-hover"_s);
}

// A first snippet: the trigger typed, the common-word note's suggestion taken with the pointer,
// the expansion typed, Done.
TEST_F(RoomsX11Test, ASnippetIsMadeWithThePointerAndTheKeyboard)
{
    WordsModel words(folder.path() + u"/words"_s, Clock::system());
    WordsRoute route(words);
    auto *room = new SnippetsRoom(words, route);
    show(room);
    room->activate();
    auto *first = room->hero()->findChild<TextButton *>();
    ASSERT_NE(first, nullptr);
    clickAt(first->mapToGlobal(first->rect().center()));
    waitFor([&] { return room->model().state().expanded.has_value(); });
    waitFor([&] {
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return field && field->accessibleName() == u"Trigger"_s;
    });
    ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"Hello"_s }));
    waitFor([&] { return room->model().risk().kind() == SnippetRisk::Kind::commonWord; });
    TextButton *suggest = nullptr;
    waitFor([&] {
        for (TextButton *button : room->list()->viewport()->findChildren<TextButton *>()) {
            if (button->accessibleName() == u"Use “my hello” instead"_s && button->isVisible())
                suggest = button;
        }
        return suggest != nullptr;
    });
    shoot(u"snippets-risk"_s);
    clickAt(suggest->mapToGlobal(suggest->rect().center()));
    waitFor([&] { return room->model().state().triggerDraft == u"my hello"_s; });
    auto *expansion = room->list()->viewport()->findChild<QWidget *>(u"expansion"_s);
    ASSERT_NE(expansion, nullptr);
    clickAt(expansion->mapToGlobal(expansion->rect().center()));
    ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"Hello from Ana"_s }));
    waitFor([&] { return room->model().state().expansionDraft == u"Hello from Ana"_s; });
    TextButton *done = nullptr;
    for (TextButton *button : room->list()->viewport()->findChildren<TextButton *>()) {
        if (button->accessibleName() == u"Done"_s && button->isVisible())
            done = button;
    }
    ASSERT_NE(done, nullptr);
    clickAt(done->mapToGlobal(done->rect().center()));
    waitFor([&] { return !room->model().state().expanded.has_value(); });
    ASSERT_EQ(words.snippets().size(), 1);
    EXPECT_EQ(words.snippets().first().trigger, u"my hello"_s);
    EXPECT_EQ(words.snippets().first().expansion, u"Hello from Ana"_s);
    shoot(u"snippets-saved"_s);
}

// "Make it a snippet" in the wired window: the snippets room comes in with the new snippet's
// trigger taking the keys, and a snippet left without a trigger gives its word back.
TEST(RoomsInTheWindow, AWordMadeIntoASnippetTakesItsTriggerOrComesBack)
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        GTEST_FAIL() << "needs the X display the test runs on";
    FakePlatform fakes;
    WiredWindow app(fakes.platform());
    ReadinessStore &readiness = app.context->parts().readiness;
    readiness.progress().hasCompletedOnboarding = true;
    readiness.save();
    readiness.setStep(OnboardingStep::allSet);
    app.shell->present();
    WordsModel &words = app.models->words;
    const auto focusedName = [] {
        QWidget *focused = QApplication::focusWidget();
        return focused ? focused->accessibleName() : QString();
    };
    const auto waitFor = [&](const std::function<bool()> &done) {
        ASSERT_TRUE(processEventsUntil(done, std::chrono::seconds(5)))
            << "the focus is on " << qPrintable(focusedName()) << " ("
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing")
            << "), the active window " << (QApplication::activeWindow() ? "is" : "is not")
            << " ours";
    };

    const auto makeSnippetOf = [&](const QString &address) {
        app.shell->presentRoom(Room::dictionary);
        DictionaryRoom *room = nullptr;
        waitFor([&] {
            room = app.shell->window()->findChild<DictionaryRoom *>();
            return room && room->isVisible();
        });
        ASSERT_NE(room, nullptr);
        // "Add a word": the header's button, or the first word's on an empty dictionary.
        QAbstractButton *add = room->page()->actionButton();
        if (!add->isVisible())
            add = room->hero()->findChild<TextButton *>();
        ASSERT_NE(add, nullptr);
        clickAt(add->mapToGlobal(add->rect().center()));
        waitFor([&] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr; });
        ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, address }));
        waitFor([&] { return room->model().addressOffer().has_value(); });
        TextButton *offer = nullptr;
        waitFor([&] {
            for (auto *button : room->list()->viewport()->findChildren<TextButton *>())
                if (button->accessibleName() == u"Make it a snippet"_s && button->isVisible())
                    offer = button;
            return offer != nullptr;
        });
        // The row grows to hold the offer: the button is clicked where it ends up.
        ASSERT_TRUE(waitForRest());
        clickAt(offer->mapToGlobal(offer->rect().center()));
        waitFor([&] {
            auto *snippets = app.shell->window()->findChild<SnippetsRoom *>();
            return snippets && snippets->isVisible() && focusedName() == u"Trigger"_s;
        });
    };

    makeSnippetOf(u"ana@example.org"_s);
    EXPECT_TRUE(words.list().vocabulary.isEmpty());
    ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"my mail"_s }));
    ASSERT_TRUE(xdotool({ u"key"_s, u"Return"_s }));
    waitFor(
        [&] { return !words.snippets().isEmpty() && !words.snippets().first().trigger.isEmpty(); });
    EXPECT_EQ(words.snippets().first().trigger, u"my mail"_s);
    EXPECT_EQ(words.snippets().first().expansion, u"ana@example.org"_s);

    // Left for another room before a trigger was typed: the word is back, no empty snippet stays.
    makeSnippetOf(u"www.example.org"_s);
    app.shell->presentRoom(Room::home);
    waitFor([&] { return words.list().vocabulary.size() == 1; });
    EXPECT_EQ(words.list().vocabulary.first().phrase, u"www.example.org"_s);
    ASSERT_EQ(words.snippets().size(), 1);
    EXPECT_EQ(words.snippets().first().trigger, u"my mail"_s);
}

// A fresh profile: the notes folder is ready for the first note, so the notes page and the
// privacy page never call it "not there any more" before any note exists.
TEST(RoomsInTheWindow, AFreshProfilesNotesFolderIsReadyBeforeTheFirstNote)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    const auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
    qputenv("HOME", QFile::encodeName(home.path()));
    FakePlatform fakes;
    WiredWindow app(fakes.platform());
    EXPECT_EQ(app.models->notesPreferences.folderState(), NotesFolderState::ready);
    EXPECT_TRUE(QDir(home.path() + u"/Documents/Quillora Notes"_s).exists());
}

// The note page driven by the keys a user presses, through the window's menus: lists, a link,
// find and undo, each compared with the note's file on disk.
TEST_F(NotesInTheWindow, ThePagesKeysMakeListsLinksFindAndUndoAndTheFileFollows)
{
    const QString notes = home.path() + u"/Documents/Quillora Notes"_s;
    // The one note's file as it is on disk now.
    const auto file = [&] {
        const QStringList names = QDir(notes).entryList({ u"*.md"_s }, QDir::Files);
        if (names.size() != 1)
            return u"%1 notes"_s.arg(names.size());
        return noteWords(notes + u'/' + names.first());
    };
    const auto fileBecomes = [&](const QString &expected) {
        const bool became
            = processEventsUntil([&] { return file() == expected; }, std::chrono::seconds(8));
        EXPECT_TRUE(became) << "expected:\n"
                            << expected.toStdString() << "\nfound:\n"
                            << file().toStdString();
    };

    key(u"ctrl+n"_s);
    waitFor([&] { return room->textView() && room->textView()->hasFocus(); },
            "a new note's page in focus");
    type(u"Groceries"_s);
    key(u"Return"_s);
    type(u"Milk"_s);
    fileBecomes(u"Groceries\n\nMilk"_s);
    {
        // The room's field fades in behind the note list, never through its rows.
        QListView *list = room->list();
        const QRect row = list->visualRect(list->model()->index(1, 0));
        // What the display shows, the window's parts behind the list included.
        ASSERT_TRUE(waitForRest());
        const QPoint corner = list->viewport()->mapToGlobal(row.topLeft());
        const QImage image = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, corner.x(), corner.y(), row.width(), row.height())
                                 .toImage();
        // Along its top and down both of its sides, where no words are.
        const QColor ground = image.pixelColor(image.width() / 2, 2);
        const auto differs = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            return std::max({ std::abs(c.red() - ground.red()),
                              std::abs(c.green() - ground.green()),
                              std::abs(c.blue() - ground.blue()) })
                > 2;
        };
        int through = 0;
        for (int x = 0; x < image.width(); ++x)
            through += differs(x, 2);
        for (int y = 0; y < image.height(); ++y)
            through += differs(2, y) + differs(image.width() - 3, y);
        EXPECT_EQ(through, 0) << "pixels of the field show through the note's row";
    }

    key(u"ctrl+shift+8"_s);
    fileBecomes(u"Groceries\n\n- Milk"_s);
    key(u"ctrl+shift+7"_s);
    fileBecomes(u"Groceries\n\n1. Milk"_s);
    key(u"ctrl+z"_s);
    fileBecomes(u"Groceries\n\n- Milk"_s);
    shoot(u"page-keys-list"_s);

    // A link on the selected word, through the link sheet.
    key(u"shift+Home"_s);
    key(u"ctrl+k"_s);
    // The sheet deletes itself once closed.
    QPointer<NoteLinkSheet> sheet;
    waitFor(
        [&] {
            sheet = app->shell->window()->findChild<NoteLinkSheet *>();
            return sheet && sheet->isVisible() && sheet->linkField()->hasFocus();
        },
        "the link sheet with the keyboard in its link field");
    type(u"example.com/list"_s);
    key(u"Return"_s);
    fileBecomes(u"Groceries\n\n- [Milk](https://example.com/list)"_s);
    // The window manager gives the window the keyboard back when the sheet goes; there is none
    // here, so the test does.
    waitFor([&] { return !sheet || !sheet->isVisible(); }, "the sheet gone");
    ASSERT_TRUE(
        xdotool({ u"windowfocus"_s, u"--sync"_s, QString::number(app->shell->window()->winId()) }));
    waitFor([&] { return room->textView()->hasFocus(); }, "the page in focus after the sheet");

    // Find: the bar counts the matches, Escape gives the page the keyboard back.
    key(u"ctrl+f"_s);
    PageFindBar *find = room->findBar();
    waitFor([&] { return find->isVisible() && find->field()->hasFocus(); }, "the find bar");
    type(u"milk"_s);
    waitFor([&] { return find->found().size() == 1; }, "one match");
    shoot(u"page-keys-find"_s);
    key(u"Escape"_s);
    waitFor([&] { return !find->isVisible() && room->textView()->hasFocus(); },
            "the page in focus again");

    // Undo takes back the link, then the list; redo puts the list back.
    key(u"ctrl+z"_s);
    fileBecomes(u"Groceries\n\n- Milk"_s);
    key(u"ctrl+z"_s);
    fileBecomes(u"Groceries\n\nMilk"_s);
    key(u"ctrl+shift+z"_s);
    fileBecomes(u"Groceries\n\n- Milk"_s);
}

// A save the disk refuses holds Quit with a question; "Quit Anyway" quits, the words copied to
// the data folder's "Unsaved notes" first.
TEST_F(NotesInTheWindow, AFailedSaveAsksBeforeQuittingAndQuitAnywayKeepsTheWords)
{
    ASSERT_TRUE(xdotool({ u"key"_s, u"ctrl+n"_s }));
    waitFor([&] { return room->textView() && room->textView()->hasFocus(); }, "a new note");
    ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"30"_s, u"Words to keep"_s }));
    waitFor(
        [&] {
            return room->model().isIdle() && room->allowsClose() && !room->model().notes().isEmpty()
                && room->model().notes().first().title == u"Words to keep"_s;
        },
        "the note saved");

    // From here no file of this process may grow past 40 bytes: the note with its front matter
    // cannot be written, the words alone can.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto lift = qScopeGuard([&] {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldSignal);
    });
    ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"30"_s, u" safe"_s }));
    waitFor([&] { return !room->allowsClose(); }, "the save refused");
    EXPECT_TRUE(room->statusLine()->shownText().startsWith(u"Not saved"_s))
        << room->statusLine()->shownText().toStdString();

    // Ctrl+Q asks; the test answers "Quit Anyway" as the user would, with the pointer.
    const QuitQuestion question = quitAnyway();
    EXPECT_EQ(question.exitCode, 0) << "the application did not quit";
    const QString &asked = question.text;
    const QString &detail = question.detail;
    EXPECT_TRUE(asked.contains(u"Words to keep"_s)) << asked.toStdString();
    // The question says which note and which folder, never the hidden file a save writes first.
    EXPECT_TRUE(detail.contains(u"“Words to keep”"_s)) << detail.toStdString();
    EXPECT_TRUE(detail.contains(u"“Quillora Notes”"_s)) << detail.toStdString();
    EXPECT_FALSE(detail.contains(u".tmp-"_s)) << detail.toStdString();
    EXPECT_FALSE(detail.contains(u"Documents/Quillora Notes"_s)) << detail.toStdString();
    EXPECT_TRUE(question.titleFits) << question.title.toStdString();
    EXPECT_FALSE(app->shell->window() && app->shell->window()->isVisible());
    const QString rescue = app->folder.path() + u"/Unsaved notes"_s;
    const QStringList copies = QDir(rescue).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    QFile copy(rescue + u'/' + copies.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(copy.readAll()).trimmed(), u"Words to keep safe"_s);
}

// Quick open hands the keys to the page of the note it opened: what the user types next goes
// into that note, and Space does not press some button of the window. Closed with Escape, it
// gives them back to the page they came from.
TEST_F(NotesInTheWindow, QuickOpenGivesTheOpenedPageTheKeys)
{
    writeNote({ u"Alpha notes"_s });
    writeNote({ u"Weekend shopping"_s });
    const auto alpha = [&] {
        for (const NoteRecord &note : room->model().notes())
            if (note.title == u"Alpha notes"_s)
                return std::optional(note.id);
        return std::optional<QUuid>();
    };
    ASSERT_TRUE(alpha());
    ASSERT_NE(room->model().selection(), alpha());

    QuickOpenPalette *palette = room->quickOpen();
    key(u"ctrl+o"_s);
    waitFor([&] { return palette->isVisible() && palette->field()->hasFocus(); },
            "the palette with the keys in its field");
    type(u"Alpha"_s);
    waitFor(
        [&] {
            const QuickOpenModel &found = room->model().quickOpen();
            return !found.rows().isEmpty() && found.rows().first().id == *alpha()
                && found.selection() == alpha();
        },
        "the note found and highlighted");
    key(u"Return"_s);
    waitFor(
        [&] {
            return !palette->isVisible() && room->model().selection() == alpha()
                && room->textView()->hasFocus();
        },
        "the opened note's page with the keys");
    // The caret waits after the note's last word: what is typed goes on from there.
    type(u" and more"_s);
    fileBecomes(u"Alpha notes and more"_s, u"Alpha notes and more"_s);
    EXPECT_TRUE(room->isVisible()) << "the notes room is still the window's room";

    // Escape: nothing opens, and the page that had the keys has them again.
    key(u"ctrl+o"_s);
    waitFor([&] { return palette->isVisible() && palette->field()->hasFocus(); },
            "the palette again");
    key(u"Escape"_s);
    waitFor([&] { return !palette->isVisible() && room->textView()->hasFocus(); },
            "the page with the keys after Escape");
    type(u"!"_s);
    fileBecomes(u"Alpha notes and more!"_s, u"Alpha notes and more!"_s);
}

// A word picked out with the pointer, made bold with the bar's cell: the bar stays over the same
// selection, shows Bold on, and Italic is one click more.
TEST_F(NotesInTheWindow, TheSelectionBarStaysForTheNextCommand)
{
    writeNote({ u"Weekend shopping"_s, u"Buy fresh bread"_s });
    NoteBodyTextView *page = room->textView();
    const QTextCursor word = page->document()->find(u"fresh"_s);
    ASSERT_FALSE(word.isNull());
    // Dragged across the word with the pointer, from its first letter to its last.
    const auto pointAt = [&](int position) {
        QTextCursor cursor(page->document());
        cursor.setPosition(position);
        return page->viewport()->mapToGlobal(page->cursorRect(cursor).center());
    };
    const QPoint from = pointAt(word.selectionStart());
    const QPoint to = pointAt(word.selectionEnd());
    const auto move = [](const QPoint &point) {
        return xdotool({ u"mousemove"_s, QString::number(point.x()), QString::number(point.y()) });
    };
    ASSERT_TRUE(move(from));
    ASSERT_TRUE(xdotool({ u"mousedown"_s, u"1"_s }));
    ASSERT_TRUE(move((from + to) / 2));
    ASSERT_TRUE(move(to));
    ASSERT_TRUE(xdotool({ u"mouseup"_s, u"1"_s }));
    auto *bar = page->findChild<SelectionBar *>();
    ASSERT_NE(bar, nullptr);
    waitFor([&] { return bar->isVisible() && page->textCursor().selectedText() == u"fresh"_s; },
            "the bar over the picked word");

    const auto press = [&](int cell) {
        QAbstractButton *button = bar->button(cell);
        const QPoint centre = button->mapToGlobal(button->rect().center());
        ASSERT_TRUE(
            xdotool({ u"mousemove"_s, QString::number(centre.x()), QString::number(centre.y()) }));
        ASSERT_TRUE(xdotool({ u"click"_s, u"1"_s }));
    };
    press(3);
    fileBecomes(u"Weekend shopping"_s, u"Weekend shopping\n\nBuy **fresh** bread"_s);
    waitFor([&] { return bar->button(3)->isChecked(); }, "Bold on in the bar");
    EXPECT_TRUE(bar->isVisible()) << "the bar went after one command";
    EXPECT_EQ(page->textCursor().selectedText(), u"fresh"_s);
    shoot(u"page-selection-bar-after-bold"_s);

    press(4);
    fileBecomes(u"Weekend shopping"_s, u"Weekend shopping\n\nBuy **_fresh_** bread"_s);
    waitFor([&] { return bar->button(4)->isChecked(); }, "Italic on in the bar");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->button(3)->isChecked());

    // A key still hides it, as it always did.
    key(u"Right"_s);
    waitFor([&] { return !bar->isVisible(); }, "the bar gone after a key");
}
