// The animated views at the middle of their motion, light and dark: the gallery turns the kit's
// animations on for these and moves Qt's animation clock by hand to the halfway point. Middle
// frames are kept for the eye; the checks of still views (contrast, clipping) do not apply to a
// view caught half-way between two states.

#include "GalleryFixture.h"
#include "ViewChecks.h"

#include "History/HistoryRoomModel.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "History/SyncHistoryStore.h"
#include "Interface/PreferenceStore.h"
#include "Recordings/KeptRecordings.h"
#include "app/History/HistoryRoom.h"
#include "app/Settings/Pages/ConnectorsSettingsView.h"
#include "app/Style/StyleRoom.h"
#include "app/Kit/IconButtons.h"
#include "support/ManualTime.h"
#include "support/RecordingDesktopActions.h"
#include "Notes/NoteTestFolder.h"
#include "Notes/NotesPreferences.h"
#include "app/Kit/Delegates/RowHover.h"
#include "app/Kit/Fade.h"
#include "app/Kit/FadingPicture.h"
#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NoteSearchField.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/QuickOpenPalette.h"
#include "app/Notebook/StatusLine.h"
#include "app/Onboarding/ReadinessCard.h"
#include "app/Onboarding/RequirementRowView.h"
#include "app/Shell/DictationKeyLabel.h"
#include "linux/Permissions/LinuxPermissions.h"
#include "support/ListPointer.h"
#include "support/ManualAnimationClock.h"
#include "support/RoomOwners.h"
#include "support/RunTask.h"
#include "support/TestNotebookJoins.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QFocusEvent>
#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QLineEdit>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

using R = Requirement;
using S = RequirementStatus;

// Builds the permissions object only to ask it for its words. The temporary is destroyed when the
// return statement ends, so the words have to leave here as a value of their own.
SettingsWords motionWords()
{
    return LinuxPermissions(nullptr, nullptr, nullptr, nullptr).words();
}

// Saves `stage` with `row` of `list` half-way lit under the pointer, then takes the pointer off.
void saveHalfLit(ManualAnimationClock &frames, QWidget &stage, QAbstractItemView &list,
                 const QModelIndex &row, const QString &name)
{
    movePointerOver(list, row);
    // A step of zero precedes the timed one for most motions in these tests. The requirement row
    // test shows what it leaves behind: the motion has begun and still stands at its starting
    // value, so the next step counts from there.
    frames.advance(0);
    frames.advance(60);
    // Both bounds are strict: 0 would mean that the fade had not begun, 1 that it was already
    // over, and either way the picture would show a still row. The lookup is dereferenced at once,
    // so the list must already have its RowHover when it comes here.
    EXPECT_GT(RowHover::find(&list)->amount(row), 0);
    EXPECT_LT(RowHover::find(&list)->amount(row), 1);
    stage.grab().toImage().save(outputFolder() + u'/' + name + u".png"_s);
    // Taking the pointer off starts the fade back, and the long step gives it time to end, so a
    // caller that goes on with the same stage does not carry a lit row into its next picture.
    movePointerOff(list);
    frames.advance(1000);
}

// Hands the event straight to the widget, which answers before this returns. The application's own
// focus does not move, so no active window is needed, but hasFocus() on the widget does not follow
// either.
void sendFocusTo(QWidget *widget, QEvent::Type type)
{
    QFocusEvent event(type, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

// Turns the kit's animations on for one test and off again after it, as the gallery keeps them.
struct AnimationsOn {
    AnimationsOn() { Look::setAnimationsEnabled(true); }
    // Sets the switch off rather than back to what it was, so two of these must not be nested. As
    // a destructor it also runs when a failed ASSERT leaves the test early.
    ~AnimationsOn() { Look::setAnimationsEnabled(false); }
};

} // namespace

// One room goes through all the scenes in turn, and each leaves its state to the next: the pinned
// note stays pinned, and the search for "tea" is still on during the focus and quick open scenes.
// The step of 1000 after each picture brings the room to rest, so that a new scene does not start
// on top of the last one's motion.
TEST_F(GalleryTest, TheNotebookRoomAtTheMiddleOfEachMotion)
{
    AnimationsOn animations;
    for (const bool paper : { true, false }) {
        setPaper(paper);
        SCOPED_TRACE(lookName(paper));
        NoteTestFolder folder;
        QTemporaryDir settings;
        // At 15:00 on an ordinary day `today` is 54000 s, so plan.md is dated 18000 s back, at
        // 10:00, and tea.md 36000 s back, at 05:00. Fractions of the day so far cannot reach past
        // midnight, as a fixed number of hours would early in the morning.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Both earlier today whatever the hour, so the first section holds the two of them.
        const qint64 today = now - QDate::currentDate().startOfDay().toSecsSinceEpoch();
        folder.put(u"plan.md"_s, "# Launch plan\nShip the recorder on Tuesday.\n", now - today / 3);
        folder.put(u"tea.md"_s, "# Tea order\nGreen tea, forty tins, by Friday.\n",
                   now - 2 * today / 3);
        // These lie one to twelve whole days back, apart from the two notes of today, and give the
        // list enough rows to fill the stage.
        for (int i = 0; i < 12; ++i)
            folder.put(u"n%1.md"_s.arg(i),
                       u"# Meeting %1\nNotes from the weekly call.\n"_s.arg(i).toUtf8(),
                       now - 86400 * (i + 1));
        DictationKeyLabel key;
        key.setText(u"F9"_s);
        MemoryPreferenceStore defaults;
        NotesPreferences preferences(NotesSettingsStore(settings.filePath(u"s"_s)),
                                     settings.path());
        ASSERT_TRUE(preferences.setRoot(folder.root));
        TestNotebookJoins joins(preferences, key, true);
        NotebookModel model(roomNotebook(folder.root, folder.disk, defaults));
        // The model, the preferences and the joins are declared before the stage and so destroyed
        // after it. Keep that order: the room is built on them and is shown in the stage.
        auto *room = new NotebookRoom(model, joins.joins());
        Stage stage(room, 0);
        stage.show();
        stage.resize(roomSize());
        room->activate();
        // Idle alone is not enough: the events still queued when the model comes to rest are run
        // once more, so that the widgets have taken its last change before a scene goes on.
        const auto settle = [&] {
            ASSERT_TRUE(processEventsUntil([&] { return model.isIdle(); }));
            QCoreApplication::processEvents();
        };
        settle();
        // The selected note gives the page a draft, which the typing scene below adds to.
        model.setSelection(model.groups().first().rows.first().id);
        settle();
        const QString look = QLatin1String(lookName(paper));
        // Taken over only once the room has settled, so the first loading runs on Qt's own clock
        // and the scenes start from a still room.
        ManualAnimationClock frames;

        // A note row half-way lit under the pointer.
        NoteListView &list = *room->list();
        // The second row, because the first one is selected and would show its selection together
        // with the hover. The row in the view is looked up by the note's id, as the list counts
        // its rows apart from their places in a group.
        const QModelIndex hovered
            = list.items()->index(list.items()->rowOf(model.groups().first().rows.at(1).id));
        saveHalfLit(frames, stage, list, hovered, u"motion-notes-row-hover-middle-"_s + look);

        // The list half-way from its sections to the same with the "Pinned" section on top.
        model.togglePin(model.groups().first().rows.first().id);
        // The animation clock stands still while this waits, so however long the model takes, the
        // 60 ms below are measured from the start of the motion.
        settle();
        frames.advance(0);
        // Fatal on purpose: without the change picture there is no state between the two lists,
        // and the saved image would pass for one.
        ASSERT_TRUE(list.change()->isVisible());
        frames.advance(60);
        save(stage.grab().toImage(), u"motion-notes-pinned-section-middle-"_s + look);
        frames.advance(1000);

        // The list half-way from every note to the matches of a search.
        model.setQuery(u"tea"_s);
        settle();
        frames.advance(0);
        ASSERT_TRUE(room->list()->change()->isVisible());
        frames.advance(60);
        save(stage.grab().toImage(), u"motion-notes-search-middle-"_s + look);
        frames.advance(1000);

        // The search field's edge and the status line half-way to focus and to dim.
        sendFocusTo(room->searchField()->field(), QEvent::FocusIn);
        // One added character counts as typing and starts the status line's dimming. The focus
        // fade was started just before without a step in between, so the same 60 ms catch both
        // halfway.
        model.edit(model.draft() + u"!"_s);
        frames.advance(0);
        frames.advance(60);
        EXPECT_GT(FocusFade::of(room->searchField()->field()), 0);
        EXPECT_LT(FocusFade::of(room->searchField()->field()), 1);
        EXPECT_GT(room->statusLine()->dimming()->value(), 0);
        EXPECT_LT(room->statusLine()->dimming()->value(), 1);
        save(stage.grab().toImage(), u"motion-notes-focus-and-typing-middle-"_s + look);
        frames.advance(1000);

        // Quick open half-way in, then half-way out.
        model.quickOpen().show();
        frames.advance(0);
        frames.advance(60);
        EXPECT_GT(room->quickOpen()->opacity(), 0);
        EXPECT_LT(room->quickOpen()->opacity(), 1);
        save(stage.grab().toImage(), u"motion-quick-open-in-middle-"_s + look);
        frames.advance(1000);
        model.quickOpen().hide();
        frames.advance(0);
        frames.advance(60);
        // On the way in the palette's own opacity was read; on the way out it is the palette's
        // picture that has to be there, since hide() has already been called.
        EXPECT_TRUE(room->quickOpen()->picture()->isVisible());
        save(stage.grab().toImage(), u"motion-quick-open-out-middle-"_s + look);
        frames.advance(1000);
        // The picture must go when the fade ends, or it would stay lying over the room.
        EXPECT_FALSE(room->quickOpen()->picture()->isVisible());
    }
}

// A requirement row half-way through a change of status and through its note fading in, and the
// same on the clock: each starts, stands between its ends halfway and ends on time.
TEST_F(GalleryTest, ARequirementRowAtTheMiddleOfItsChanges)
{
    AnimationsOn animations;
    for (const bool paper : { true, false }) {
        setPaper(paper);
        SCOPED_TRACE(lookName(paper));
        const QString look = QLatin1String(lookName(paper));
        // The card reads statuses through a lambda that holds this map by reference, so a status
        // is changed by writing here and calling refresh(). at() throws for a requirement that has
        // no entry, so the map must name whatever the card shows.
        std::map<R, S> statuses = { { R::accessibility, S::denied() } };
        auto *card = new ReadinessCard({ R::accessibility }, [&](R r) { return statuses.at(r); },
                                       std::nullopt, motionWords(), {});
        Stage stage(card, 24);
        stage.show();
        render(&stage, 700);
        RequirementRowView *row = card->row(R::accessibility);
        ManualAnimationClock frames;
        // Both passes use the same row and clock, so the first has to end as the second begins:
        // the status denied and the note closed. The inner loop's last round, the closing one,
        // sees to that.
        for (const bool reduce : { false, true }) {
            SCOPED_TRACE(reduce ? "reduced" : "full");
            // Reduced motion takes 0.6 of the full time: 180 * 0.6 = 108. The halfway points are
            // then 90 and 54 ms.
            const int ms = reduce ? 108 : 180;
            // Applied before the status changes, so that the motions started below run under these
            // options.
            Look::apply(paper, DisplayOptions { .reduceMotion = reduce });
            // The status: the old line's picture fades out over the new one.
            statuses[R::accessibility] = S::granted();
            card->refresh();
            frames.advance(0);
            FadingPicture *change = row->statusChange();
            ASSERT_TRUE(change->isVisible());
            // At time zero the old line's picture still covers the new line completely; a lower
            // value would show as a jump on the first frame.
            EXPECT_EQ(change->opacity(), 1);
            frames.advance(ms / 2);
            EXPECT_GT(change->opacity(), 0);
            EXPECT_LT(change->opacity(), 1);
            if (!reduce)
                save(stage.grab().toImage(), u"motion-requirement-status-middle-"_s + look);
            // What is left after ms / 2, so the two steps add up to exactly ms and the check below
            // falls on the very end of the motion.
            frames.advance(ms - ms / 2);
            EXPECT_FALSE(change->isVisible());

            // The note fades in as it opens and out as it closes.
            statuses[R::accessibility] = S::denied();
            card->refresh();
            // The way back to denied has a motion of its own. It is run out here, so that only the
            // note and the chevron move in the loop below.
            frames.advance(1000);
            ASSERT_TRUE(row->disclosure()->isVisibleTo(row));
            // The chevron turns with it, from the trailing side down and back.
            for (const bool opening : { true, false }) {
                // The same button opens and closes, so the first round's click opens the note and
                // the second closes it again.
                QTest::mouseClick(row->disclosure(), Qt::LeftButton);
                frames.advance(0);
                // The ends swap with the direction: opening runs from 0 to 1 with the chevron from
                // -90 to 0, closing runs both back.
                EXPECT_EQ(row->noteOpacity(), opening ? 0 : 1);
                EXPECT_EQ(row->disclosure()->chevronAngle(), opening ? -90 : 0);
                frames.advance(ms / 2);
                EXPECT_GT(row->noteOpacity(), 0);
                EXPECT_LT(row->noteOpacity(), 1);
                EXPECT_GT(row->disclosure()->chevronAngle(), -90);
                EXPECT_LT(row->disclosure()->chevronAngle(), 0);
                if (opening && !reduce)
                    save(render(&stage, 700), u"motion-requirement-note-middle-"_s + look);
                // Stops one millisecond short: 90 + 89 = 179 of 180. The note must still be shown
                // then, also while closing, and the last millisecond alone may hide it. A note
                // hidden at the start of its closing would fade out unseen.
                frames.advance(ms - ms / 2 - 1);
                EXPECT_TRUE(row->note()->isVisibleTo(row)) << "still fading";
                frames.advance(1);
                EXPECT_EQ(row->noteOpacity(), opening ? 1 : 0);
                EXPECT_EQ(row->disclosure()->chevronAngle(), opening ? 0 : -90);
                EXPECT_EQ(row->note()->isVisibleTo(row), opening);
            }
        }
        // The last pass left reduced motion on; the next look and the tests after this one start
        // from the default options.
        Look::apply(paper, DisplayOptions {});
    }
}

// A text field's edge half-way to the focus colour, painted by the kit's style, and its steps on
// the clock: 0.12 s, 0.072 s under reduce motion, at once with the animations off.
TEST_F(GalleryTest, ATextFieldsEdgeAtTheMiddleOfTakingFocus)
{
    AnimationsOn animations;
    // Declared outside the loop so that it outlives each stage it styles.
    KitStyle style;
    for (const bool paper : { true, false }) {
        setPaper(paper);
        SCOPED_TRACE(lookName(paper));
        auto *field = new QLineEdit;
        field->setText(u"Shopping list"_s);
        Stage stage(field, 16);
        showStyled(stage, style);
        render(&stage, 240);
        ASSERT_NE(FocusFade::find(field), nullptr) << "the style gives every line edit its fade";
        ManualAnimationClock frames;
        for (const bool reduce : { false, true }) {
            SCOPED_TRACE(reduce ? "reduced" : "full");
            Look::apply(paper, DisplayOptions { .reduceMotion = reduce });
            const int ms = reduce ? 72 : 120;
            sendFocusTo(field, QEvent::FocusIn);
            frames.advance(0);
            EXPECT_EQ(FocusFade::of(field), 0);
            frames.advance(ms / 2);
            // An even fade would stand at exactly 0.5 here and fail, so this checks the shape of
            // the curve and not only that it is under way.
            EXPECT_GT(FocusFade::of(field), 0.5) << "the quick curve front-loads the change";
            EXPECT_LT(FocusFade::of(field), 1);
            if (!reduce)
                save(stage.grab().toImage(),
                     u"motion-field-focus-middle-"_s + QLatin1String(lookName(paper)));
            frames.advance(ms - ms / 2);
            EXPECT_EQ(FocusFade::of(field), 1);
            sendFocusTo(field, QEvent::FocusOut);
            // The way back is checked at its end only: one step of the whole duration must bring
            // the edge to rest.
            frames.advance(ms);
            EXPECT_EQ(FocusFade::of(field), 0);
        }
        Look::apply(paper, DisplayOptions {});
        // With the animations off the value is read without any step of the clock. They are
        // switched on again afterwards by hand, because the guard at the top does so only once and
        // the next look still needs them.
        Look::setAnimationsEnabled(false);
        sendFocusTo(field, QEvent::FocusIn);
        EXPECT_EQ(FocusFade::of(field), 1);
        Look::setAnimationsEnabled(true);
    }
}

// A history row half-way open, and the style room half-way from one tab to the next.
TEST_F(GalleryTest, TheHistoryAndStyleRoomsAtTheMiddleOfTheirMotion)
{
    AnimationsOn animations;
    // Fixed at three in the afternoon: the six dictations lie 2400 s apart, the last at 15:00 -
    // 12000 s = 11:40, so they share one day and one section at whatever hour the test runs. The
    // model's clock is given the same moment.
    const QDateTime now(QDate::currentDate(), QTime(15, 0));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The room's desktop and its offer to try the kept recordings again, which lead nowhere here.
    struct : KeptRecordingsRetry {
        void retryAll() override { }
    } retry;
    RecordingDesktopActions desktopActions;
    for (const bool paper : { true, false }) {
        setPaper(paper);
        SCOPED_TRACE(lookName(paper));
        const QString look = QLatin1String(lookName(paper));
        {
            // Each room has a block to itself, so its stage, models and animation clock are gone
            // before the other room's are made.
            HistoryService service(std::nullopt);
            SyncHistoryStore store(*runTask(service.store()));
            QString text;
            for (int i = 0; i < 12; ++i)
                text += u"The plumber comes on Tuesday about the boiler and the pipes. "_s;
            // Only the second dictation gets the long text. With the newest first it is also the
            // second row, the one opened below, so that there is something to unfold.
            for (int i = 0; i < 6; ++i)
                store.insert(Dictation { QUuid::createUuid(), i == 1 ? text : u"Call the plumber"_s,
                                         u"call the plumber"_s, now.addSecs(-i * 2400), u"Mail"_s,
                                         std::nullopt, false });
            // The folder serves both looks, so the look is part of the file name and the second
            // pass does not find the first one's settings; the kept recordings are parted in the
            // same way.
            NotesPreferences preferences(NotesSettingsStore(folder.filePath(u"prefs-"_s + look)),
                                         folder.path());
            auto clock = std::make_shared<ManualClock>(1000.0, now);
            HistoryRoomModel model(&service, clock, LocalCalendar::current());
            KeptRecordings kept(folder.filePath(u"kept-"_s + look), clock);
            Tests::WordsAside words;
            auto *room = new HistoryRoom(model, preferences, words,
                                         HistoryRoom::Actions { kept, retry, desktopActions });
            Stage stage(room, 0);
            stage.show();
            stage.resize(roomSize());
            room->activate();
            ASSERT_TRUE(processEventsUntil([&] { return model.isIdle(); }));
            QCoreApplication::processEvents();
            ManualAnimationClock frames;
            model.setExpanded(model.sections().first().rows.at(1).id);
            frames.advance(0);
            frames.advance(110);
            // Events posted by the step are run before the picture is taken, so that the rows are
            // drawn where the step put them.
            QCoreApplication::processEvents();
            save(stage.grab().toImage(), u"motion-history-row-opening-middle-"_s + look);
            frames.advance(1000);
            // A row half-way lit under the pointer, and the open row half-way to its hover fill.
            QListView &list = *room->list();
            // The first dictation's row: a day's header is lower than a row.
            QModelIndex first;
            // Stops at the first row at least 44 high. If there is none, the index stays invalid
            // and the ASSERT below ends the test before the pointer is moved to nowhere.
            for (int row = 0; row < list.model()->rowCount() && !first.isValid(); ++row) {
                const QModelIndex index = list.model()->index(row, 0);
                if (list.visualRect(index).height() >= 44)
                    first = index;
            }
            ASSERT_TRUE(first.isValid());
            saveHalfLit(frames, stage, list, first, u"motion-history-row-hover-middle-"_s + look);
        }
        {
            QTemporaryDir dir;
            HistoryService history(std::nullopt);
            const InstalledAppTable nothingInstalled;
            StyleModel model(StyleModel::Dependencies {
                StyleSettingsStore(dir.path()), &history, nothingInstalled,
                [] { return QList<SpokenLanguage>(); }, u"en"_s, u"dev.brackwater.quillora"_s });
            QNetworkAccessManager network;
            StylePreviewEngine previews(StylePreviewEngine::Configuration {
                Environment(), &network, QUrl(u"http://127.0.0.1:1"_s),
                std::make_shared<ManualClock>(), dir.filePath(u"cache"_s) });
            auto *room = new StyleRoom(model, previews);
            Stage stage(room, 0);
            stage.show();
            stage.resize(roomSize());
            room->activate();
            // Three kinds of work have to be over, the model's, its survey and the engine's
            // probing, since any of them could still change the page while the tab is caught
            // halfway.
            ASSERT_TRUE(processEventsUntil(
                [&] { return model.isIdle() && !model.isSurveying() && !previews.isProbing(); }));
            QCoreApplication::processEvents();
            ManualAnimationClock frames;
            room->chooseTab(StyleCategory::code);
            frames.advance(0);
            ASSERT_TRUE(room->tabChange()->isVisible());
            frames.advance(60);
            save(stage.grab().toImage(), u"motion-style-tab-middle-"_s + look);
            frames.advance(1000);
            EXPECT_FALSE(room->tabChange()->isVisible());
        }
    }
}

namespace {

// The event goes straight to the widget, and no real pointer moves. The local point serves as the
// window position too; only the global one is mapped.
void enter(QWidget *widget)
{
    QEnterEvent event(QPointF(4, 4), QPointF(4, 4), widget->mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// The durations of the small motions, in milliseconds, under the desktop's display options.
struct Durations {
    // The hover times also serve the copy button: hoverIn when its checkmark comes, hoverOut when
    // the old symbol returns. The reduced set is 0.6 of the full one, 120 becoming 72 and 180
    // becoming 108.
    int hoverIn;
    int hoverOut;
    int mark;
};

} // namespace

// A register card's radio mark and hover, an app chip's hover and the page of other tools'
// "Copied": each eases at the middle of its motion, at its duration; under reduce motion 0.6 of
// it, and with the desktop's animations off not at all.
TEST_F(GalleryTest, TheStyleCardsChipsAndTheCopiedConfirmationAtTheMiddleOfTheirMotion)
{
    // Runs at every way out, a failed ASSERT included, so that reduced motion does not reach the
    // tests that follow.
    const auto restore = qScopeGuard([this] { desktop.setDisplayOptions(DisplayOptions()); });
    for (const bool reduced : { false, true }) {
        DisplayOptions options;
        options.reduceMotion = reduced;
        desktop.setDisplayOptions(options);
        const Durations expected
            = reduced ? Durations { 72, 108, 72 } : Durations { 120, 180, 120 };
        for (const bool paper : { true, false }) {
            setPaper(paper);
            const QString look = QLatin1String(lookName(paper)) + (reduced ? u"-reduced"_s : u""_s);
            SCOPED_TRACE(look.toStdString());
            // Made anew in each round and gone at its end, which leaves the animations off for the
            // last part of the test, below the loops.
            AnimationsOn animations;
            ManualAnimationClock frames;

            auto *card = new RegisterCard(StyleRegister::clean);
            const StylePreviewCell cell = StylePreviewCell::deterministic(u"Hi Zeb, thanks."_s);
            card->present(cell, false);
            Stage cardStage(card, 16);
            cardStage.resize(560, 200);
            cardStage.show();
            enter(card);
            // Read before any step: the length is settled when the fade starts, so it can be
            // checked apart from how far the fade has come.
            EXPECT_EQ(card->attentionFade()->lastDurationMs(), expected.hoverIn);
            frames.advance(0);
            frames.advance(expected.hoverIn / 2);
            EXPECT_GT(card->attentionFade()->value(), 0);
            EXPECT_LT(card->attentionFade()->value(), 1);
            save(cardStage.grab().toImage(), u"motion-register-card-hover-middle-"_s + look);
            frames.advance(1000);
            // The same cell with only the flag changed, after the hover has run out, so the mark
            // is all that moves in the next picture.
            card->present(cell, true);
            EXPECT_EQ(card->markFade()->lastDurationMs(), expected.mark);
            frames.advance(0);
            frames.advance(expected.mark / 2);
            EXPECT_GT(card->markFade()->value(), 0);
            EXPECT_LT(card->markFade()->value(), 1);
            save(cardStage.grab().toImage(), u"motion-register-card-mark-middle-"_s + look);
            frames.advance(1000);
            EXPECT_EQ(card->markFade()->value(), 1);
            leave(card);
            EXPECT_EQ(card->attentionFade()->lastDurationMs(), expected.hoverOut);
            frames.advance(1000);

            auto *chip = new AppChip(
                StyleApp { u"org.example.Tool"_s, u"Tool"_s, 3, StyleReason::fallback() },
                StyleCategory::everythingElse);
            Stage chipStage(chip, 16);
            chipStage.show();
            enter(chip);
            EXPECT_EQ(chip->hoverFade()->lastDurationMs(), expected.hoverIn);
            frames.advance(0);
            frames.advance(expected.hoverIn / 2);
            EXPECT_GT(chip->hoverFade()->value(), 0);
            EXPECT_LT(chip->hoverFade()->value(), 1);
            save(chipStage.grab().toImage(), u"motion-app-chip-hover-middle-"_s + look);
            leave(chip);
            EXPECT_EQ(chip->hoverFade()->lastDurationMs(), expected.hoverOut);
            frames.advance(1000);

            // Two clocks are at work: the fades run on the animation clock, while the time
            // "Copied" stays up is counted on this one. That is why the checkmark is still there
            // after 1000 ms of frames and leaves only when this clock is moved by 1.7.
            const auto clock = std::make_shared<ManualClock>();
            QStringList copied;
            auto *page = new ConnectorsSettingsView(
                clock, [&copied](const QString &text) { copied.append(text); });
            Stage pageStage(page, 16);
            pageStage.resize(640, 900);
            pageStage.show();
            page->copyButton()->click();
            ASSERT_EQ(copied.size(), 1);
            ASSERT_NE(page->copyButton()->symbolFade(), nullptr);
            EXPECT_EQ(page->copyButton()->symbolFade()->lastDurationMs(), expected.hoverIn);
            frames.advance(0);
            frames.advance(expected.hoverIn / 2);
            EXPECT_GT(page->copyButton()->symbolFade()->value(), 0);
            EXPECT_LT(page->copyButton()->symbolFade()->value(), 1);
            save(pageStage.grab().toImage(), u"motion-connectors-copied-middle-"_s + look);
            frames.advance(1000);
            EXPECT_EQ(page->copyButton()->symbol(), u"checkmark"_s);
            advanceClock(*clock, 1.7);
            EXPECT_EQ(page->copyButton()->symbol(), u"doc.on.doc"_s);
            EXPECT_EQ(page->copyButton()->symbolFade()->lastDurationMs(), expected.hoverOut);
            frames.advance(1000);
        }
    }

    // With the desktop's animations off, each change is there at once.
    auto *card = new RegisterCard(StyleRegister::formal);
    // No animation clock is needed here: the values are read right after the calls and must
    // already stand at their ends.
    card->present(StylePreviewCell::deterministic(u"Hi."_s), false);
    Stage stage(card, 16);
    stage.show();
    enter(card);
    EXPECT_EQ(card->attentionFade()->value(), 1);
    card->present(StylePreviewCell::deterministic(u"Hi."_s), true);
    EXPECT_EQ(card->markFade()->value(), 1);
}
