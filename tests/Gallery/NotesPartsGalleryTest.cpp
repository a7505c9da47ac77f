/*
 * Draws parts of the notes interface and checks them by number: the excluded-applications editor,
 * the settings page, the quick-open palette and the notebook mark on the pill. Each test prepares
 * its data, goes through a few states in each look, saves a picture, and compares positions or
 * sampled pixels with fixed values. Where a colour may be translucent, the expected value is first
 * blended over the ground it lies on. The settings test keeps its preferences, and the palette
 * test its model, from one language and look to the next, while the widgets are new for each pass.
 */
#include "GalleryFixture.h"
#include "ViewChecks.h"

#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "Notebook/NoteSearch.h"
#include "app/Notebook/NotebookStates.h"
#include "Notebook/QuickOpenModel.h"
#include "app/Notebook/QuickOpenPalette.h"
#include "Notes/NoteStore.h"
#include "Notes/NotesPreferences.h"
#include "app/Pill/PillPainter.h"
#include "app/Pill/PillViewModel.h"
#include "support/RecordingDesktopActions.h"
#include "support/RunTask.h"
#include "support/ScriptedApplications.h"
#include "app/Settings/Pages/ExcludedAppList.h"
#include "app/Settings/Pages/NotesSettingsPage.h"
#include "app/Shell/NotesFolderAdoption.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include <QtWidgets/QLabel>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// Holds no org.example.Uninstalled, which the test below excludes anyway: its row finds no name
// here and has to show the identifier.
InstalledApplications someApplications()
{
    return ScriptedApplications::known({ { u"org.mozilla.firefox"_s, u"Firefox Web Browser"_s },
                                         { u"com.google.Chrome"_s, u"Google Chrome"_s },
                                         { u"org.keepassxc.KeePassXC"_s, u"KeePassXC"_s } });
}

} // namespace

class NotesPartsGallery : public GalleryTest { };

// The excluded-applications editor empty and with three rows (one no longer installed), and
// its numbers: 8 points between rows, 12 between a row's items, rows at most 520 wide.
TEST_F(NotesPartsGallery, ExcludedAppList)
{
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (bool empty : { true, false }) {
            SCOPED_TRACE(std::string(lookName(paper)) + (empty ? " empty" : " rows"));
            QSet<QString> set;
            if (!empty)
                set = { u"org.mozilla.firefox"_s, u"com.google.Chrome"_s,
                        u"org.example.Uninstalled"_s };
            // The list reads the set through a reference, so the set is declared before the stage
            // and outlives it. The second function drops what it is given, so the set stays as it
            // was filled.
            auto *list = new ExcludedAppList({ [&set] { return set; }, [](const auto &) {} },
                                             someApplications(), u"Exclude"_s);
            Stage stage(list);
            const QImage image = render(&stage, 600);
            keepShot(stage, image,
                     shotName(u"notes-excluded-apps-"_s + (empty ? u"empty"_s : u"rows"_s), locale,
                              paper));
            if (empty) {
                EXPECT_TRUE(list->shownIdentifiers().isEmpty());
                EXPECT_LE(list->addButton()->y(), 0) << "only the button";
                continue;
            }
            ASSERT_EQ(list->shownIdentifiers().size(), 3);
            // A QSet keeps no order, so the editor has to sort. The order expected is by
            // identifier: com.google.Chrome, org.example.Uninstalled, org.mozilla.firefox. By
            // shown name Firefox would come first. The parent of a remove button is its row.
            QWidget *first = list->removeButton(u"com.google.Chrome"_s)->parentWidget();
            QWidget *second = list->removeButton(u"org.example.Uninstalled"_s)->parentWidget();
            QWidget *third = list->removeButton(u"org.mozilla.firefox"_s)->parentWidget();
            EXPECT_LT(first->y(), second->y());
            // QRect::bottom() is the last line inside, hence the - 1: a row with its bottom at 35
            // and the next one at 44 are 44 - 35 - 1 = 8 apart.
            EXPECT_EQ(second->y() - first->geometry().bottom() - 1, 8);
            EXPECT_EQ(list->addButton()->y() - third->geometry().bottom() - 1, 8);
            for (QWidget *row : { first, second, third }) {
                EXPECT_EQ(row->width(), 520) << "as wide as it may be, the buttons aligned";
                auto *label = row->findChild<QLabel *>();
                TextButton *remove = row->findChild<TextButton *>();
                EXPECT_GE(remove->x() - label->geometry().right() - 1, 16);
            }
            EXPECT_EQ(list->shownName(u"org.example.Uninstalled"_s), u"org.example.Uninstalled"_s);
        }
    });
}

// The notes page in each folder state it words differently: ready with notes, a synced folder, a
// missing folder, a disk that is not connected, a file in place of the folder, and a settings
// file that could not be written; with its numbers: a 56-point folder row with its 28-point
// status bar in the right colour, 24 points between the blocks, at most 600 wide.
TEST_F(NotesPartsGallery, NotesSettingsPage)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString ready = temp.path() + u"/Documents/Quillora Notes"_s;
    QDir().mkpath(ready);
    for (int i = 0; i < 12; ++i) {
        QFile note(ready + u"/%1.md"_s.arg(i));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    }
    const QString synced = temp.path() + u"/Dropbox/Notes"_s;
    QDir().mkpath(synced);
    const QString file = temp.path() + u"/notes.txt"_s;
    QFile(file).open(QIODevice::WriteOnly);
    // root goes to setRoot, state is what folderState() must then report, and failedSave adds a
    // write error on top. Neither Gone nor the path under /media is created here, yet the first
    // has to count as missing and the second as a volume that isn't mounted.
    const struct {
        const char *name;
        QString root;
        NotesFolderState state;
        bool failedSave;
    } states[] = {
        { "ready", ready, NotesFolderState::ready, false },
        { "synced", synced, NotesFolderState::ready, false },
        { "missing", temp.path() + u"/Gone"_s, NotesFolderState::missing, false },
        { "unmounted", u"/media/nobody/Stick/Notes"_s, NotesFolderState::volumeNotMounted, false },
        { "file", file, NotesFolderState::notAFolder, false },
        { "save-error", ready, NotesFolderState::ready, true },
    };
    Tests::RecordingDesktopActions desktopActions;
    // The page is only looked at: no folder is chosen, so no notebook adopts one.
    struct : NotesFolderAdoption {
        void adoptNotesFolder(const QString &, const QString &, bool) override { }
    } window;
    DesktopDialogs dialogs;
    for (const auto &state : states) {
        // ready and save-error use the same notes folder, so the settings path is named after the
        // state to keep the broken settings away from the others.
        const QString settings = temp.path() + u"/settings-"_s + QLatin1StringView(state.name);
        NotesPreferences preferences { NotesSettingsStore(settings), temp.path() };
        ASSERT_TRUE(preferences.setRoot(state.root));
        ASSERT_EQ(preferences.folderState(), state.state) << state.name;
        if (state.failedSave) {
            // Breaks saving after setRoot has succeeded: the settings directory is removed and a
            // plain file takes its name, so the store can't write inside it. The changed setting
            // then asks for a write, and its failure gives the page's error line something to
            // show.
            ASSERT_TRUE(QDir(settings).removeRecursively());
            QFile(settings).open(QIODevice::WriteOnly);
            NotesSettings next = preferences.settings();
            next.formatsAsYouType = false;
            preferences.setSettings(next);
            ASSERT_TRUE(preferences.lastWriteError().has_value());
        }
        forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
            SCOPED_TRACE(std::string(state.name) + " " + lookName(paper));
            auto *page = new NotesSettingsPage(preferences, desktopActions, window, dialogs);
            Stage stage(page);
            stage.show();
            const QImage image = render(&stage, 640);
            keepShot(stage, image,
                     shotName(u"notes-settings-"_s + QLatin1StringView(state.name), locale, paper));
            EXPECT_EQ(page->folderRow()->height(), 56);
            EXPECT_LE(page->width(), 600);
            EXPECT_EQ(page->statusBar()->height(), 28);
            // Both samples are halfway down the 28-point bar: x = 0 hits its coloured edge, x = 6
            // the card beside it. The colour expected is the status colour blended over that card,
            // with a tolerance of 6.
            const QColor bar = image.pixelColor(page->statusBar()->mapTo(&stage, QPoint(0, 14)));
            const QColor card = image.pixelColor(page->statusBar()->mapTo(&stage, QPoint(6, 14)));
            EXPECT_TRUE(near(bar, over(page->statusColor(), card), 6));
            // A failed save doesn't change the colour: save-error is a ready folder, so it keeps
            // ruleActive, and just the three trouble states get fault.
            EXPECT_EQ(page->statusColor(),
                      Look::color(state.state == NotesFolderState::ready
                                      ? style::surface().ruleActive
                                      : style::surface().fault));
            EXPECT_EQ(page->errorLine()->isVisible(), state.failedSave);
            EXPECT_EQ(page->troubleTitle()->isVisible(), state.state != NotesFolderState::ready);
            const QWidget *writing = page->formatSwitch();
            // Once the error line shows, the switch must not start above it; without an error the
            // check is merely that it doesn't start above the page's top.
            EXPECT_GE(writing->mapTo(page, QPoint()).y(),
                      page->errorLine()->isVisible() ? page->errorLine()->mapTo(page, QPoint()).y()
                                                     : 0);
            stage.hide();
        });
    }
}

namespace {

// A room-sized ground for the palette to stand over.
class RoomGround final : public QWidget {
protected:
    // A flat fill, so that the colour of a pixel under the backdrop can be worked out. It has to
    // agree with ground(), which the backdrop check blends against.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Look::color(style::surface().pageGround));
        p.setPen(Look::color(style::surface().textBody));
        p.drawText(QRect(24, 24, 400, 40), Qt::AlignLeft, u"Behind the palette"_s);
    }
};

} // namespace

// The quick-open palette listing the newest notes, with search hits (matches in the primary
// colour), and with a search that finds nothing; its numbers: the panel 560 wide, centred, 96
// below the top, a 48-point field, the list at most 448 high, the backdrop black at 28 %.
TEST_F(NotesPartsGallery, QuickOpenPalette)
{
    auto clock = std::make_shared<ManualClock>();
    NoteSearch search(std::nullopt);
    runTask(search.ready());
    QList<NoteRecord> notes;
    const QStringList bodies { u"Tea with Ana on Friday, bring the green tea"_s,
                               u"Plans for the garden: beans, peas and a pear tree"_s,
                               u"Reading list for the winter"_s,
                               u"Call the plumber about the kitchen tap"_s,
                               u"Draft of the talk on field recordings"_s,
                               u"Recipe: lemon cake with a thin icing"_s,
                               u"Notes from the design review"_s,
                               u"Ideas for the holiday in the north"_s,
                               u"Shopping: tea, rice, oil, soap"_s,
                               u"Questions for the landlord"_s,
                               u"Books lent to friends"_s,
                               u"Birthday presents"_s,
                               u"Old note about nothing much"_s,
                               u"Another old one"_s };
    // Note i is 600 seconds older than the one before, so note 0 is the newest and note 13 is
    // 7,800 seconds older than it. The title is the first three words, as in "Tea with Ana", or
    // the whole text if it has fewer. Each note goes into both the list and the search, since the
    // model is given the two.
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        NoteRecord note;
        note.relativePath = u"note-%1.md"_s.arg(i);
        note.id = NoteStore::stableID(note.relativePath);
        note.title = bodies[i].section(u' ', 0, 2);
        note.body = u"# "_s + note.title + u"\n"_s + bodies[i] + u"\n"_s;
        note.modified = clock->now().addSecs(-600 * i);
        note.created = note.modified;
        notes.append(note);
        runTask(search.upsert(note));
    }
    QuickOpenModel model(search, notes, clock);
    // Two bodies contain the word tea, the first and the shopping note; none contains nowhere.
    const struct {
        const char *name;
        QString query;
    } states[] = { { "recent", {} }, { "hits", u"tea"_s }, { "nothing", u"nowhere"_s } };
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const auto &state : states) {
            SCOPED_TRACE(std::string(state.name) + " " + lookName(paper));
            RoomGround room;
            // Qt treats the widget as shown, with layout and visibility, but puts no window on the
            // screen.
            room.setAttribute(Qt::WA_DontShowOnScreen);
            room.resize(900, 720);
            room.show();
            auto *palette = new QuickOpenPalette(model, &room);
            palette->open();
            if (!state.query.isEmpty()) {
                palette->field()->setText(state.query);
                model.setQuery(state.query);
                ASSERT_TRUE(processEventsUntil([&] { return model.isIdle(); }));
                processPendingEvents();
            }
            const QImage image = room.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            keepShot(
                room, image,
                shotName(u"notes-quick-open-"_s + QLatin1StringView(state.name), locale, paper));
            // The panel should cover x from 170 to 730 in the 900-wide room. The pixel at 880, 700
            // used below is therefore clear of it, and of the text the ground paints near the top
            // left.
            const QRect panel = palette->panel()->geometry();
            EXPECT_EQ(panel.width(), 560);
            EXPECT_EQ(panel.top(), 96);
            EXPECT_EQ(panel.left(), (900 - 560) / 2);
            EXPECT_EQ(palette->field()->height(), 48);
            EXPECT_LE(palette->list()->height(), 448);
            // The backdrop: black at 28 % over the room's ground.
            EXPECT_TRUE(
                near(image.pixelColor(880, 700), over(QColor::fromRgbF(0, 0, 0, 0.28f), ground())));
            // There are 14 notes but the list stops at 12, so the two oldest are left out.
            if (state.query.isEmpty())
                EXPECT_EQ(palette->list()->model()->rowCount(), 12);
            else if (state.query == u"tea"_s)
                EXPECT_EQ(palette->list()->model()->rowCount(), 2);
            else
                EXPECT_TRUE(palette->emptySearch()->isVisible());
            // The model outlives the palette and serves the next pass. The recent state sets no
            // query of its own and still expects 12 notes, so no query may carry over from an
            // earlier pass.
            model.hide();
            processPendingEvents();
        }
    });
}

// The pill's notebook mark at rest, hovered and flashing, at 4× so the rules can be read: the
// rules' colours over the pill's own end, top rule first.
TEST_F(NotesPartsGallery, NotebookEndMark)
{
    namespace G = PillGeometry;
    const struct {
        const char *name;
        bool hovered, flashing;
    } states[]
        = { { "rest", false, false }, { "hovered", true, false }, { "flashing", false, true } };
    for (bool paper : { true, false }) {
        setPaper(paper);
        for (const auto &state : states) {
            SCOPED_TRACE(std::string(state.name) + " " + lookName(paper));
            PillViewModel model;
            model.state = PillState::idle();
            model.isClusterRevealed = true;
            model.isNotebookHovered = state.hovered;
            model.isNotebookFlashing = state.flashing;
            // Guards the pixel checks below: without a notebook end they would sample some other
            // part of the picture.
            ASSERT_TRUE(model.showsNotebookEnd());
            constexpr int scale = 4;
            const QSize size = G::panelSize(model.edge).toSize() * scale;
            QImage image(size, QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, which would show wherever the pill doesn't
            // cover them.
            image.fill(ground());
            {
                QPainter p(&image);
                p.scale(scale, scale);
                PillPainter::paint(p, model, {}, 1000);
            }
            save(image,
                 u"notes-notebook-mark-%1-%2"_s.arg(QLatin1StringView(state.name),
                                                    QLatin1StringView(lookName(paper))));
            const QRectF end = G::notebookEndRect(model.state, model.edge);
            // Centres a mark 12 wide and 7.5 high in the notebook end; the painter has to place it
            // the same way for the samples to hit.
            const double left = end.left() + (end.width() - 12) / 2;
            const double top = end.top() + (end.height() - 7.5) / 2;
            const NotebookMark::Alphas alphas
                = NotebookMark::targets(state.hovered, state.flashing);
            // The ground the rules stand on: between the top and second rule.
            const QColor under
                = image.pixelColor(int((left + 4) * scale), int((top + 2.25) * scale));
            // Samples each rule 4 points in and 0.75 down, which is 3 pixels at this scale, to
            // land inside the rule and off its edges. The expected colour is white at the rule's
            // alpha over the ground sampled between the rules, with a tolerance of 4.
            for (int i = 0; i < 3; ++i) {
                const double y = top + G::notebookMarkRules[size_t(i)].y + 0.75;
                const QColor rule = image.pixelColor(int((left + 4) * scale), int(y * scale));
                EXPECT_TRUE(
                    near(rule, over(QColor::fromRgbF(1, 1, 1, float(alphas[size_t(i)])), under), 4))
                    << "rule " << i;
            }
        }
    }
}
