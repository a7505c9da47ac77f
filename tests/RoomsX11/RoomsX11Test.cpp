#include "support/DesktopDriving.h"
#include "support/WiredWindow.h"
#include "fake/FakePlatform.h"
#include "History/HistoryRoom.h"
#include "History/HistoryRoomModel.h"
#include "History/HistoryService.h"
#include "History/SyncHistoryStore.h"
#include "Interface/Strings.h"
#include "Kit/Buttons.h"
#include "Kit/Cards.h"
#include "Kit/Heatmap.h"
#include "Notes/NotesPreferences.h"
#include "Words/DictionaryRoom.h"
#include "Words/SnippetsRoom.h"
#include "Words/WordsList.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"
#include "support/RunTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

using Tests::xdotool;

void clickAt(const QPoint &global)
{
    ASSERT_TRUE(
        xdotool({ u"mousemove"_s, QString::number(global.x()), QString::number(global.y()) }));
    ASSERT_TRUE(xdotool({ u"click"_s, u"1"_s }));
}

void shoot(const QString &name)
{
    // What the display shows once the window has painted its last change.
    QTest::qWait(150);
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
        QTest::qWait(100);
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
    WordsModel words(folder.path() + u"/words"_s, nullptr);
    WordsRoute route(words);
    auto *room = new DictionaryRoom(words, route, nullptr);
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
    auto *room = new HistoryRoom(model, nullptr, nullptr, {});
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
    QTest::qWait(50);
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
    WordsModel words(folder.path() + u"/words"_s, nullptr);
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
    ReadinessStore &readiness = app.context->readiness();
    readiness.progress().hasCompletedOnboarding = true;
    readiness.save();
    readiness.setStep(OnboardingStep::allSet);
    app.shell->present();
    WordsModel &words = *app.models.words;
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
        QTest::qWait(300);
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
    ASSERT_NE(app.models.notesPreferences, nullptr);
    EXPECT_EQ(app.models.notesPreferences->folderState(), NotesFolderState::ready);
    EXPECT_TRUE(QDir(home.path() + u"/Documents/Quillora Notes"_s).exists());
}
