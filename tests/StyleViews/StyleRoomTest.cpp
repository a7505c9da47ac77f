/*
 * Drives a real StyleRoom in a shown window and reads the result back from its widgets. A test
 * first inserts the dictations it needs, then calls `open`, which builds the model, the preview
 * engine and the room in that order, then activates the room and settles until the background work
 * is over. After that it changes tabs, emits chip signals or presses cards, and checks chips,
 * notices, settings, the fade or the accessibility tree. Settings and preview cache live in a
 * temporary directory of each test's own.
 */
#include "Base/Files.h"
#include "Base/FilesTestHooks.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Cards.h"
#include "app/Kit/FadingPicture.h"
#include "app/Style/StyleRoom.h"
#include "StyleRoom/StyleRoomCopy.h"
#include "support/FakeHttpServer.h"
#include "support/ManualAnimationClock.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class StyleRoomTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Whichever id comes first in the code set will do, so the tests compare with `terminal`
        // and not with a literal id.
        terminal = *bundleIDs(StyleCategory::code).begin();
        installed.apps.insert(terminal, { u"Terminal"_s, {} });
    }

    // A larger `secondsAgo` makes an older dictation, which is how a test decides which app is the
    // newest. Both tasks are run to their end here, so the entry is stored before the next
    // statement.
    void insert(const QString &bundleID, const QString &name, int secondsAgo)
    {
        HistoryStore *store = runTask(history.store());
        runTask(store->insert(Dictation { QUuid::createUuid(), u"words"_s, u"words"_s,
                                          QDateTime::currentDateTime().addSecs(-secondsAgo), name,
                                          bundleID, false }));
    }

    // Without an argument the engine is pointed at the fake server. The tests pass a loopback port
    // where no server is expected, so that the model counts as not running.
    void open(std::optional<QUrl> modelServer = std::nullopt)
    {
        model = std::make_unique<StyleModel>(StyleModel::Dependencies {
            StyleSettingsStore(dir.path()), &history, installed,
            [] { return QList<SpokenLanguage>(); }, u"en"_s, u"dev.brackwater.quillora"_s });
        // Selects the local model. Without it the previews could report that polishing happens
        // elsewhere, an outage that offers no retry, instead of a server that is not running.
        Environment environment;
        environment.set(u"QUILLORA_POLISH"_s, u"ollama"_s);
        previews = std::make_unique<StylePreviewEngine>(StylePreviewEngine::Configuration {
            environment, &network, modelServer.value_or(server.baseURL()), clock,
            dir.filePath(u"cache"_s) });
        // Created without a parent; adding it to the layout below makes the window its owner, so
        // nothing here deletes it.
        room = new StyleRoom(*model, *previews);
        window.resize(984, 760);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(room);
        // The fade test relies on this: `isVisible` is true only when every ancestor is shown as
        // well.
        window.show();
    }
    // Waits for three separate things: the model's own work, the survey of the history and the
    // probe of the model server. The last pass over the event loop lets updates still queued reach
    // the widgets.
    void settle()
    {
        ASSERT_TRUE(processEventsUntil(
            [this] { return model->isIdle() && !model->isSurveying() && !previews->isProbing(); }));
        QCoreApplication::processEvents();
    }
    // Returns the text of every label on the cards that show, not of the titles alone. `contains`
    // on the list therefore matches one label's whole text, not a part of it.
    QStringList noticeTitles() const
    {
        QStringList titles;
        for (NoticeCard *card : room->notices()->findChildren<NoticeCard *>()) {
            if (!card->isVisibleTo(room))
                continue;
            for (QLabel *label : card->findChildren<QLabel *>())
                titles.append(label->text());
        }
        return titles;
    }

    QTemporaryDir dir;
    HistoryService history { std::nullopt };
    InstalledAppTable installed;
    QString terminal;
    FakeHttpServer server;
    QNetworkAccessManager network;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<StyleModel> model;
    std::unique_ptr<StylePreviewEngine> previews;
    // Null until `open` has run, and owned by `window` from then on.
    StyleRoom *room = nullptr;
    // Declared last and so destroyed first: it takes the room with it while the model and the
    // preview engine, which the room was given by reference, still exist.
    QWidget window;
};

} // namespace

TEST_F(StyleRoomTest, TheSurveyChoosesTheNewestAppsTabAndAMovedChipMovesAtOnce)
{
    // The terminal, 10 s old against 60 s, is the newest, so its tab is the one expected after the
    // survey.
    insert(u"org.example.Unknown"_s, u"Unknown Tool"_s, 60);
    insert(terminal, u"Terminal"_s, 10);
    open(QUrl(u"http://127.0.0.1:1"_s));
    room->activate();
    settle();
    EXPECT_EQ(room->tab(), StyleCategory::code);
    ASSERT_EQ(room->chips().size(), 1);
    EXPECT_EQ(room->chips().first()->app().name, u"Terminal"_s);
    EXPECT_FALSE(room->chips().first()->isUnplaced());

    room->chooseTab(StyleCategory::everythingElse);
    QCoreApplication::processEvents();
    ASSERT_EQ(room->chips().size(), 1);
    AppChip *unknown = room->chips().first();
    EXPECT_TRUE(unknown->isUnplaced());
    EXPECT_EQ(room->rosterLine()->text(),
              u"The outlined ones are new to Quillora and landed here by default. Click any app "
              u"to move it."_s);
    // Emits the chip's own signal in place of working through its menu. The chip leaves this tab,
    // so the pointer is not used again and later checks fetch the chips anew.
    Q_EMIT unknown->moveRequested(u"org.example.Unknown"_s, StyleCategory::workChat);
    QCoreApplication::processEvents();
    EXPECT_TRUE(room->chips().isEmpty());
    // Read with no further wait: the move has to be on disk as soon as it has been made.
    QFile file(dir.filePath(u"style.json"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("org.example.Unknown"));
    room->chooseTab(StyleCategory::workChat);
    QCoreApplication::processEvents();
    ASSERT_EQ(room->chips().size(), 1);
    // The sentence for a pinned app shows that the move changed the app's reason as well as its
    // tab.
    EXPECT_EQ(room->chips().first()->toolTip(), u"You put Unknown Tool here."_s);
}

TEST_F(StyleRoomTest, WithoutTheLocalModelTheOutageShowsAndTheCardsOfferTryAgain)
{
    open(QUrl(u"http://127.0.0.1:1"_s));
    room->activate();
    settle();
    // Settling shows only that the probe has ended; this waits for the outage it leaves behind.
    ASSERT_TRUE(processEventsUntil([this] { return previews->outage().has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(noticeTitles().contains(u"The local model isn't running."_s));
    const QList<RegisterCard *> cards = room->cards();
    ASSERT_EQ(cards.size(), 4);
    // The first card is made without the model, so the outage does not touch it and there is
    // nothing to retry.
    EXPECT_EQ(cards.at(0)->footnoteLabel()->text(), u"The model never ran."_s);
    EXPECT_FALSE(cards.at(0)->retryButton()->isVisibleTo(cards.at(0)));
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cards.at(i)->footnoteLabel()->text(), u"Your words as spoken."_s);
        EXPECT_TRUE(cards.at(i)->retryButton()->isVisibleTo(cards.at(i)));
    }

    // Choosing a card sets the register of the tab on show, and the mark follows.
    QTest::mouseClick(cards.at(3), Qt::LeftButton, {}, QPoint(40, 20));
    // No dictation was inserted, so the room still shows everythingElse and the click counts for
    // that tab.
    EXPECT_EQ(model->settings().registerFor(StyleCategory::everythingElse), StyleRegister::formal);
    EXPECT_TRUE(cards.at(3)->isSelected());
    EXPECT_FALSE(cards.at(2)->isSelected());
}

TEST_F(StyleRoomTest, AnUnwritableStyleFileIsReportedAndTheMoveStaysForTheRun)
{
    insert(terminal, u"Terminal"_s, 10);
    // Every save of the style file fails, as on a full disk.
    Files::Internal::setBeforeRenameHook([](const QString &temporary) {
        // The hook is given the temporary file's path before the rename. Matching on its name
        // makes only saves of the style file fail, and other files written this way still go
        // through.
        if (QFileInfo(temporary).fileName().startsWith(u".style.json"_s))
            throw Files::FileError(u"The disk is full."_s);
    });
    open(QUrl(u"http://127.0.0.1:1"_s));
    room->activate();
    settle();
    ASSERT_EQ(room->tab(), StyleCategory::code);
    Q_EMIT room->chips().first()->moveRequested(terminal, StyleCategory::messages);
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->writeError().has_value());
    EXPECT_TRUE(noticeTitles().contains(u"That could not be saved."_s))
        << noticeTitles().join(u'|').toStdString();
    // The failed save does not undo the move: the chip has left this tab and is found under
    // messages below.
    EXPECT_TRUE(room->chips().isEmpty());
    room->chooseTab(StyleCategory::messages);
    QCoreApplication::processEvents();
    ASSERT_EQ(room->chips().size(), 1);
    EXPECT_EQ(room->chips().first()->app().bundleID, terminal);
    // The hook does not belong to the fixture; left in place, it would make later tests fail to
    // save their style file.
    Files::Internal::setBeforeRenameHook({});
}

// A change of tab cross-fades the column on the animation clock, moved by hand: the old tab's
// picture fades out over the new one on the quick curve over 0.12 s, 0.072 s under reduce
// motion; with the kit's animations off the new tab shows at once.
TEST_F(StyleRoomTest, ChoosingATabCrossFadesTheColumnForItsTime)
{
    open(QUrl(u"http://127.0.0.1:1"_s));
    room->activate();
    settle();
    // Fetched once, since the same picture serves every change of tab in this test.
    FadingPicture *fade = room->tabChange();
    struct Case {
        bool reduce;
        int ms;
        StyleCategory tab;
    };
    // With no dictations the room starts on everythingElse, so code and then everythingElse are
    // both real changes. Choosing the tab already on show would start no fade.
    for (const Case c : { Case { false, 120, StyleCategory::code },
                          Case { true, 72, StyleCategory::everythingElse } }) {
        SCOPED_TRACE(c.reduce ? "reduced" : "full");
        Look::apply(true, DisplayOptions { .reduceMotion = c.reduce });
        // Made before the tab is chosen, so that the fade starts on this clock.
        ManualAnimationClock frames;
        room->chooseTab(c.tab);
        // Delivers a first frame with no time passed, which must still show the old tab in full.
        frames.advance(0);
        ASSERT_TRUE(fade->isVisible());
        EXPECT_EQ(fade->opacity(), 1);
        EXPECT_EQ(room->tab(), c.tab) << "the new tab stands beneath at once";
        frames.advance(c.ms / 2);
        EXPECT_GT(fade->opacity(), 0);
        EXPECT_LT(fade->opacity(), 0.5) << "the quick curve is past its middle";
        // Stops 1 ms short of the end: 60 + 59 = 119 of 120, or 36 + 35 = 71 of 72. The picture
        // must still show here and be gone after the next millisecond.
        frames.advance(c.ms - c.ms / 2 - 1);
        EXPECT_GT(fade->opacity(), 0);
        frames.advance(1);
        EXPECT_EQ(fade->opacity(), 0);
        EXPECT_FALSE(fade->isVisible());
        // Choosing the tab that shows moves nothing.
        room->chooseTab(c.tab);
        frames.advance(0);
        EXPECT_FALSE(fade->isVisible());
    }
    Look::apply(true, DisplayOptions {});
    Look::setAnimationsEnabled(false);
    // The switch is shared by all tests in the process, so it is turned back on however this one
    // ends.
    const auto restore = qScopeGuard([] { Look::setAnimationsEnabled(true); });
    ManualAnimationClock frames;
    // The loop ended on everythingElse, so this is a real change, and the missing fade comes from
    // the animations being off.
    room->chooseTab(StyleCategory::code);
    frames.advance(0);
    EXPECT_FALSE(fade->isVisible());
    EXPECT_EQ(room->tab(), StyleCategory::code);
}

// A screen reader hears the roster as the apps of the tab on show, and hears which register card
// is the chosen one: exactly one is selected, and choosing another through its action moves the
// selection.
TEST_F(StyleRoomTest, TheRosterIsNamedForItsTabAndTheChosenCardReadsSelected)
{
    insert(terminal, u"Terminal"_s, 10);
    open(QUrl(u"http://127.0.0.1:1"_s));
    room->activate();
    settle();
    // The code tab holds the terminal and the other tab is empty, so the name has to follow the
    // tab and not the chips in it.
    for (const StyleCategory category : { StyleCategory::code, StyleCategory::everythingElse }) {
        room->chooseTab(category);
        QCoreApplication::processEvents();
        QAccessibleInterface *roster = QAccessible::queryAccessibleInterface(room->roster());
        ASSERT_NE(roster, nullptr);
        EXPECT_EQ(roster->role(), QAccessible::Grouping);
        EXPECT_EQ(roster->text(QAccessible::Name), u"Apps in "_s + title(category));
    }

    // Returns the selected cards themselves and not a count, so a check can also tell which one it
    // is. Every call also confirms that each card is selectable.
    const auto selected = [&] {
        QList<RegisterCard *> found;
        for (RegisterCard *card : room->cards()) {
            const QAccessible::State state = QAccessible::queryAccessibleInterface(card)->state();
            EXPECT_TRUE(state.selectable);
            if (state.selected)
                found.append(card);
        }
        return found;
    };
    ASSERT_EQ(selected().size(), 1);
    RegisterCard *before = selected().first();
    // Picks a card that is not selected yet, since pressing the chosen one would prove nothing:
    // the first card, or the last if the first is the chosen one.
    RegisterCard *other
        = room->cards().first() == before ? room->cards().last() : room->cards().first();
    QAccessibleInterface *card = QAccessible::queryAccessibleInterface(other);
    ASSERT_TRUE(card->actionInterface());
    // Presses through the accessibility action, as a screen reader does, with no mouse event.
    card->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    // Comparing the whole list checks both halves at once: the new card is selected and the
    // earlier one no longer is.
    EXPECT_EQ(selected(), QList<RegisterCard *> { other });
}
