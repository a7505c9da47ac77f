/*
 * Puts the history room into nine states, one after another, for each language and look the
 * gallery helper passes in. Every state builds its own service, preferences, model, recordings and
 * room, over one temporary folder shared by the whole test. Stored data goes in before the room
 * exists; then the room is shown and activated, the model is left to go idle, and only then do
 * searching, expanding or copying act on its rows. After the shot, the checks compare bars, block
 * and row heights with what the state calls for.
 */
#include "GalleryFixture.h"
#include "ViewChecks.h"

#include "app/History/HistoryRoom.h"
#include "History/HistoryRoomModel.h"
#include "History/HistoryService.h"
#include "History/SyncHistoryStore.h"
#include "app/Kit/Buttons.h"
#include "Notes/NotesPreferences.h"
#include "Recordings/KeptRecordings.h"
#include "Shell/Room.h"
#include "support/RecordingDesktopActions.h"
#include "support/RoomOwners.h"
#include "support/RunTask.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

enum class HistoryState {
    empty,
    off,
    offBand,
    unreadable,
    loaded,
    searching,
    expanded,
    notice,
    kept
};

// The result goes into the shot's file name and the path of the state's preferences, so two states
// must not share a name. A new state needs a case here and a place in the test's own list, which
// does not follow the enum by itself.
const char *name(HistoryState state)
{
    switch (state) {
    case HistoryState::empty:
        return "empty";
    case HistoryState::off:
        return "off";
    case HistoryState::offBand:
        return "offband";
    case HistoryState::unreadable:
        return "unreadable";
    case HistoryState::loaded:
        return "loaded";
    case HistoryState::searching:
        return "searching";
    case HistoryState::expanded:
        return "expanded";
    case HistoryState::notice:
        return "notice";
    case HistoryState::kept:
        return "kept";
    }
    return "";
}

const QString longText = u"Thanks for the notes on the draft. I went through all of them this "
                         u"morning and folded most into the second version; the two about the "
                         u"budget table I left open because the numbers are not final until "
                         u"Thursday, when finance sends the last figures. Shall we talk then?"_s;

} // namespace

TEST_F(GalleryTest, HistoryRoomInItsStates)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RecordingDesktopActions desktopActions;
    // The band's offer leads somewhere, as in the application.
    struct : KeptRecordingsRetry {
        void retryAll() override { }
    } retry;
    const QSize size = roomSize();
    // Mid-afternoon of today, whenever the test runs: a run just after midnight must still find
    // a day of rows under "Today".
    const QDateTime now(QDate::currentDate(), QTime(15, 0));
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const HistoryState state :
             { HistoryState::empty, HistoryState::off, HistoryState::offBand,
               HistoryState::unreadable, HistoryState::loaded, HistoryState::searching,
               HistoryState::expanded, HistoryState::notice, HistoryState::kept }) {
            const QString file
                = shotName(u"room-history-"_s + QLatin1String(name(state)), locale, paper);
            SCOPED_TRACE(file.toStdString());
            std::optional<QString> path;
            if (state == HistoryState::unreadable) {
                path = folder.filePath(u"broken.sqlite"_s);
                // WriteOnly empties the file, so each pass starts it afresh. The QFile goes out of
                // scope with this block, which closes it and writes out its bytes before the
                // service is given the path.
                QFile broken(*path);
                ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
                broken.write("not a database");
            }
            HistoryService service(path);
            std::unique_ptr<SyncHistoryStore> store;
            // Only the unreadable state sets a path, so store stays null there. rows is false in
            // that state too, which keeps the inserts below from going through a null pointer.
            if (!path)
                store = std::make_unique<SyncHistoryStore>(*runTask(service.store()));
            const bool rows = state != HistoryState::empty && state != HistoryState::off
                && state != HistoryState::unreadable;
            if (rows) {
                const QStringList apps { u"Mail"_s, u"Text Editor"_s, u"Chat"_s };
                // Rows lie 2400 seconds, or 40 minutes, apart, going back from 15:00. Barring a
                // clock change, rows 0 to 22 fall on today, the last of them at 00:20, and row 23
                // lands on 23:40 of the day before; the 260 rows reach back seven days.
                for (int i = 0; i < 260; ++i) {
                    // One dictation came back from the polish with Markdown in it: the row
                    // shows it, a reader hears its words.
                    store->insert(Dictation {
                        QUuid::createUuid(),
                        i == 1 ? u"Bring the **blue** folder to the _meeting_."_s
                            : i % 5 == 0
                            ? longText
                            : u"Reminder %1: call the plumber about the boiler"_s.arg(i),
                        u"reminder %1 call the plumber about the boiler"_s.arg(i),
                        now.addSecs(-i * 2400), apps.at(i % 3), std::nullopt, i == 3 });
                }
            }
            // The path is named by state alone, so all languages and looks share it: what a state
            // stores must also suit its own next pass.
            NotesPreferences preferences(
                NotesSettingsStore(folder.filePath(u"prefs-%1"_s.arg(QLatin1String(name(state))))),
                folder.path());
            if (state == HistoryState::off || state == HistoryState::offBand) {
                NotesSettings settings = preferences.settings();
                settings.capturesEveryDictation = false;
                preferences.setSettings(settings);
            }
            auto clock = std::make_shared<ManualClock>(1000.0, now);
            HistoryRoomModel model(&service, clock, LocalCalendar::current());
            // Two recordings that the service never transcribed, waiting for another try.
            KeptRecordings kept(
                folder.filePath(u"kept-%1-%2"_s.arg(QLatin1String(lookName(paper)),
                                                    InterfaceLocales::rawValue(locale))),
                clock);
            HistoryRoom::Actions actions { kept, retry, desktopActions };
            // The folder's name holds look and language but not the state, so the states of one
            // pass share it. kept has to stay last in the list: a state after it would be given a
            // folder where two recordings were already put, while its check expects the band
            // hidden.
            if (state == HistoryState::kept) {
                for (int i = 0; i < 2; ++i)
                    ASSERT_TRUE(kept.keep(QByteArray(32000, 'x'), {}));
            }
            Tests::WordsAside words;
            // Stage is declared after the model, the preferences and the recordings, so it is
            // destroyed before them, while all that the room was built on still exists.
            auto *room = new HistoryRoom(model, preferences, words, std::move(actions));
            Stage stage(room, 0);
            stage.show();
            stage.resize(size);
            FieldView *field = state == HistoryState::loaded ? fieldBehind(stage) : nullptr;
            room->activate();
            const auto settle = [&] {
                ASSERT_TRUE(processEventsUntil([&] { return model.isIdle(); }));
                QCoreApplication::processEvents();
            };
            settle();
            if (state == HistoryState::offBand || state == HistoryState::searching) {
                const QString query = state == HistoryState::offBand ? u"zebra"_s : u"plumber"_s;
                room->searchField()->setText(query);
                // QLineEdit emits textEdited for typing but not for setText, so the signal is sent
                // by hand; without it, anything listening for edits would miss the query.
                Q_EMIT room->searchField()->textEdited(query);
                settle();
            }
            // notice expands the first row as well and then copies the second, which stays
            // collapsed. first() needs a section with a row in it, so this has to come after
            // settle().
            if (state == HistoryState::expanded || state == HistoryState::notice)
                model.setExpanded(model.sections().first().rows.first().id);
            if (state == HistoryState::notice)
                model.copy(model.sections().first().rows.at(1));
            QCoreApplication::processEvents();
            const QImage image = shoot(stage, file);

            // The search row is 44 high, its field inset by the page's 48.
            EXPECT_EQ(room->searchField()->parentWidget()->height(), 44);
            EXPECT_EQ(room->searchField()->x(), 48);
            EXPECT_EQ(room->noticeBar()->isVisible(), state == HistoryState::notice);
            EXPECT_EQ(room->keptBand()->isVisible(), state == HistoryState::kept);
            if (state == HistoryState::kept) {
                EXPECT_EQ(
                    room->keptLabel()->text(),
                    Strings::format(Strings::Key::historyKeptRecordings, { std::int64_t(2) }));
                EXPECT_EQ(room->keptRetry()->text(), Strings::get(Strings::Key::tryAgain));
                EXPECT_TRUE(room->keptRetry()->isEnabled());
            }
            if (state == HistoryState::notice) {
                EXPECT_EQ(room->noticeBar()->height(), 44);
            }
            using Block = HistoryListItems::Block;
            // Order decides here: offBand has rows stored, so it must be tested ahead of them or
            // the list would be expected. empty and off both fall through to the empty block.
            const Block expected = state == HistoryState::unreadable ? Block::unreadable
                : state == HistoryState::offBand                     ? Block::offBand
                : rows                                               ? Block::list
                                                                     : Block::empty;
            EXPECT_EQ(room->block(), expected);
            if (expected != Block::list)
                continue;
            QListView *list = room->list();
            // A day's header is 28 high, a collapsed row 52.
            EXPECT_EQ(list->visualRect(list->model()->index(0, 0)).height(), 28);
            // Index 0 is the day's header and index 1 the first dictation. Where that one is
            // expanded, the collapsed height is read from index 2 instead.
            const int second
                = state == HistoryState::expanded || state == HistoryState::notice ? 2 : 1;
            EXPECT_EQ(list->visualRect(list->model()->index(second, 0)).height(), 52);
            if (state == HistoryState::expanded) {
                EXPECT_GT(list->visualRect(list->model()->index(1, 0)).height(), 52);
            }
            if (field)
                expectNoFieldThroughRow(*list, 2, stage, *field, image);
        }
    });
}
