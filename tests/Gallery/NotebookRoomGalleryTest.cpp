#include "Interface/Strings.h"
#include "GalleryFixture.h"
#include "ViewChecks.h"

#include "Interface/PreferenceStore.h"
#include "app/Kit/Buttons.h"
#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NoteSearchField.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/NotebookStates.h"
#include "app/Notebook/NoticeBar.h"
#include "support/TestNotebookJoins.h"
#include "app/Notebook/StatusLine.h"
#include "Notes/NoteTestFolder.h"
#include "Notes/NotesPreferences.h"
#include "app/Shell/DictationKeyLabel.h"
#include "Shell/Room.h"
#include "support/RunTask.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// Decides what each pass of the room test builds. The states empty and folderMissing get no notes
// written; the other four share the same 33. A new state needs a name in the switch below and a
// place in the test's own list.
enum class NotesState { empty, loaded, open, searching, noHits, folderMissing };

// The words end up in the screenshot names, so each state needs one of its own, or two states
// would share a file name.
const char *name(NotesState state)
{
    switch (state) {
    case NotesState::empty:
        return "empty";
    case NotesState::loaded:
        return "loaded";
    case NotesState::open:
        return "open";
    case NotesState::searching:
        return "searching";
    case NotesState::noHits:
        return "nohits";
    case NotesState::folderMissing:
        return "foldermissing";
    }
    return "";
}

// The share of the row's width painted in `ink` along one line of pixels.
int inkRun(const QImage &image, int y, const QColor &ink)
{
    // Starting at -1 makes a line with no ink return 0. Otherwise the result is the column after
    // the last match, so gaps within the line don't shorten it: ink at columns 16 to 65 gives 66.
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - ink.red()) < 8 && std::abs(c.green() - ink.green()) < 8
            && std::abs(c.blue() - ink.blue()) < 8)
            last = x;
    }
    return last + 1;
}

} // namespace

TEST_F(GalleryTest, NotebookRoomInItsStates)
{
    const QSize size = roomSize();
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const NotesState state :
             { NotesState::empty, NotesState::loaded, NotesState::open, NotesState::searching,
               NotesState::noHits, NotesState::folderMissing }) {
            const QString file
                = shotName(u"room-notes-"_s + QLatin1String(name(state)), locale, paper);
            SCOPED_TRACE(file.toStdString());
            NoteTestFolder folder;
            QTemporaryDir settings;
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            // The two newest notes stay in today's section at any hour: an hour before a run
            // just after midnight would open a section for yesterday between them.
            const qint64 today = QDate::currentDate().startOfDay().toSecsSinceEpoch();
            if (state != NotesState::empty && state != NotesState::folderMissing) {
                // This note and the next one both mention tea and the others don't: the searching
                // state counts on exactly those two hits. Just after midnight, say at 00:05, now -
                // 600 is 23:55 yesterday and max raises it to 00:00 today.
                folder.put(u"plan.md"_s,
                           "# Launch plan\nShip the recorder on Tuesday with the new green "
                           "tea labels and the long cable.\n",
                           std::max(today, now - 600));
                folder.put(u"tea.md"_s, "# Tea order\nGreen tea, forty tins, by Friday.\n",
                           std::max(today, now - 3600));
                // A preview line with Markdown: the row shows it, a reader hears its words.
                folder.put(u"trip.md"_s,
                           "# Trip ideas\nWe saw a **pelican** near the _harbour_ wall.\n",
                           std::max(today, now - 5400));
                for (int i = 0; i < 30; ++i)
                    folder.put(
                        u"n%1.md"_s.arg(i),
                        u"# Meeting %1\nNotes from the weekly call about the budget.\n"_s.arg(i)
                            .toUtf8(),
                        now - 86400 * (i + 1));
            }
            if (state == NotesState::folderMissing)
                QDir(folder.root).removeRecursively();
            NotesPreferences preferences(NotesSettingsStore(settings.filePath(u"s"_s)),
                                         settings.path());
            ASSERT_TRUE(preferences.setRoot(folder.root));
            MemoryPreferenceStore defaults;
            NotebookModel model(roomNotebook(folder.root, folder.disk, defaults));
            DictationKeyLabel key;
            key.setText(u"Right Ctrl"_s);
            // The flag is false just for the empty state, where the checks below expect the
            // headline that says dictation isn't set up.
            TestNotebookJoins joins(preferences, key, state != NotesState::empty);
            auto *room = new NotebookRoom(model, joins.joins());
            Stage stage(room, 0);
            stage.show();
            stage.resize(size);
            // Stays null in the other states, which turns off the field check near the end for
            // them.
            FieldView *field = state == NotesState::loaded ? fieldBehind(stage) : nullptr;
            room->activate();
            // Waits for the model to finish its work, then runs the event loop once more so that
            // what is still posted reaches the widgets. A failed wait returns from this lambda
            // alone; the pass goes on.
            const auto settle = [&] {
                ASSERT_TRUE(processEventsUntil([&] { return model.isIdle(); }));
                QCoreApplication::processEvents();
            };
            // The open state takes first() of the groups and of their rows, which Qt allows just
            // on lists that aren't empty, so loading has to be finished here.
            settle();
            // Clears whatever activation selected, so that the open state alone has a note open.
            model.setSelection(std::nullopt);
            if (state == NotesState::open) {
                model.setSelection(model.groups().first().rows.first().id);
                model.togglePin(model.groups().first().rows.first().id);
            }
            if (state == NotesState::searching || state == NotesState::noHits)
                model.setQuery(state == NotesState::searching ? u"tea"_s : u"zebra"_s);
            settle();
            QCoreApplication::processEvents();
            // Row 0 is the section header, so index 1 is the first note. This comes after the last
            // wait and before the picture, which has to show the actions.
            if (state == NotesState::loaded)
                room->list()->showActionsOn(room->list()->model()->index(1, 0));
            const QImage image = shoot(stage, file);

            EXPECT_EQ(room->indexColumn()->width(), 232);
            EXPECT_EQ(room->searchField()->geometry(), QRect(16, 40, 200, 28));
            {
                // The search field's line of text paints its own ground: the field's fill, with
                // no seam beside it, and it stays clear of the field's edge and corners.
                const QLineEdit *line = room->searchField()->field();
                const QRect text(line->mapTo(&stage, QPoint()), line->size());
                const QRect edge(room->searchField()->mapTo(&stage, QPoint()),
                                 room->searchField()->size());
                const QRgb fill = Look::color(style::surface().ink950).rgb();
                // Two pixels are compared on each line of the text's height: the column just left
                // of the text and the one just right. QRect::right() is the last column inside,
                // hence the + 1.
                int seams = 0;
                for (int y = text.top(); y <= text.bottom(); ++y)
                    seams += (image.pixel(text.left() - 1, y) != fill)
                        + (image.pixel(text.right() + 1, y) != fill);
                EXPECT_EQ(seams, 0) << "pixels beside the search field's text that are not the "
                                       "field's fill";
                EXPECT_TRUE(edge.adjusted(8, 2, -8, -2).contains(text));
            }
            // firstOpen shows whenever no note is open, so it stays visible together with the
            // empty search or the folder trouble rather than giving way to them.
            EXPECT_EQ(room->firstOpen()->isVisible(), state != NotesState::open);
            EXPECT_EQ(room->emptySearch()->isVisible(), state == NotesState::noHits);
            EXPECT_EQ(room->folderTrouble()->isVisible(), state == NotesState::folderMissing);
            if (state == NotesState::empty) {
                // In the interface language.
                EXPECT_EQ(room->firstOpen()->headline()->text(),
                          Strings::get(Strings::Key::notesNotSetUp));
                // Compares two truths: English must show exactly this sentence, and no other
                // language may show it, which catches a text left untranslated.
                EXPECT_EQ(room->firstOpen()->headline()->text() == u"Dictation isn't set up yet."_s,
                          Strings::current() == InterfaceLocale::English);
            }
            QListView *list = room->list();
            if (state == NotesState::loaded || state == NotesState::searching) {
                // A section header 28 high, a note row 56.
                EXPECT_EQ(list->visualRect(list->model()->index(0, 0)).height(), 28);
                EXPECT_EQ(list->visualRect(list->model()->index(1, 0)).height(), 56);
            }
            if (field)
                expectNoFieldThroughRow(*list, 2, stage, *field, image);
            if (state == NotesState::searching) {
                // One section header and the two notes that mention tea. Were the two in different
                // sections, a second header would make it 4.
                EXPECT_EQ(list->model()->rowCount(), 3);
            }
            if (state == NotesState::noHits) {
                EXPECT_EQ(list->model()->rowCount(), 0);
            }
        }
    });
}

TEST_F(GalleryTest, NotebookStandInsAndBandsInTheirStates)
{
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        const QString look
            = u"%1-%2"_s.arg(QLatin1String(lookName(paper)), InterfaceLocales::rawValue(locale));
        // Every folder trouble, inside the 232-point column: wrapped, never cut.
        for (const NotesFolderState state : NotesFolderStates::allCases()) {
            if (state == NotesFolderState::ready)
                continue;
            auto *view = new NoteFolderTroubleView;
            view->setState(state);
            Stage stage(view, 0);
            const QImage image = render(&stage, 232);
            SCOPED_TRACE(NotesFolderStates::rawValue(state).toStdString());
            keepShot(stage, image,
                     u"notes-folder-trouble-%1-%2"_s.arg(NotesFolderStates::rawValue(state), look));
            EXPECT_EQ(view->title()->text(), NotesFolderStates::title(state));
            EXPECT_LE(view->title()->width(), 232 - 32);
        }
        // The empty search, with spaces kept inside the marks.
        {
            auto *view = new NoteSearchEmptyView;
            view->setQuery(u" tea "_s);
            Stage stage(view, 0);
            const QImage image = render(&stage, 232);
            keepShot(stage, image, u"notes-empty-search-%1"_s.arg(look));
            EXPECT_EQ(view->layout()->contentsMargins(), QMargins(16, 24, 16, 24));
        }
        // The band: a quarter of the rule filled for 300 of 1,200.
        {
            auto *band = new IndexingBand;
            band->setProgress({ 300, 1200 });
            Stage stage(band, 0);
            const QImage image = render(&stage, 232);
            save(image, u"notes-indexing-band-%1"_s.arg(look));
            EXPECT_EQ(band->height(), 28);
            const QColor active = Look::color(style::surface().ruleActive);
            // The picture holds blended pixels, so the rule's colour is laid over the rail's
            // ground before comparing.
            const QColor opaque = over(active, Look::color(style::surface().railGround));
            bool found = false;
            // Goes down to the first line with ink and measures that one. 300 / 1200 is 0.25 of a
            // 200-wide rule that starts at 16, so the ink should end near 66, give or take 2.
            for (int y = 0; y < image.height() && !found; ++y) {
                const int end = inkRun(image, y, opaque);
                if (end > 0) {
                    EXPECT_NEAR(end, 16 + 200 * 0.25, 2);
                    found = true;
                }
            }
            EXPECT_TRUE(found);
            EXPECT_EQ(band->accessibleName().contains(u"300"_s), true);
        }
    });
}

TEST_F(GalleryTest, NoticeBarInEveryKind)
{
    namespace K = NoticeBarKind;
    const std::pair<const char *, NoticeKind> kinds[] = {
        { "savefailed", K::SaveFailed { u"Quillora Notes"_s } },
        { "folderchange", K::FolderChangeIncomplete { 2, 1, u"Archive"_s } },
        { "trashed", K::NoteTrashed { u"“Launch plan” moved to Trash."_s } },
        { "trashfailed",
          K::NoteTrashFailed { u"Couldn't move “Launch plan” to the Trash — it is locked."_s } },
        { "changedondisk", K::ChangedOnDisk {} },
        { "deletedwithedits", K::DeletedWithEdits {} },
        { "foldermissing", K::FolderMissing {} },
    };
    NoteTestFolder folder;
    NotebookEnvironment env;
    env.root = folder.root;
    env.fileSystem = folder.disk;
    env.clock = Clock::system();
    env.watchFolder = false;
    NotebookModel model(env);
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const auto &[kindName, kind] : kinds) {
            const QString file
                = shotName(u"notes-notice-"_s + QLatin1String(kindName), locale, paper);
            SCOPED_TRACE(file.toStdString());
            auto *bar = new NoticeBarView(model);
            bar->showNotice(kind);
            Stage stage(bar, 0);
            stage.show();
            const QImage image = render(&stage, 1007);
            keepShot(stage, image, file);
            EXPECT_EQ(bar->height(), 40);
            EXPECT_EQ(bar->faultMark()->isVisible(), NoticeBarView::showsFaultMark(kind));
            // With the fault mark the message starts at 38 instead of 24, so the mark and its gap
            // take 14 points from the text.
            EXPECT_EQ(bar->messageLabel()->x(),
                      NoticeBarView::showsFaultMark(kind) ? 24 + 2 + 12 : 24);
            // The + 1 turns the last column inside into the outer edge: 983, which leaves the same
            // 24 on the right as the message has on the left.
            EXPECT_EQ(bar->primaryButton()->geometry().right() + 1, 1007 - 24);
        }
    });
}
