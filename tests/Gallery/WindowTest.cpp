#include "GalleryFixture.h"
#include "support/ScriptedWindowModels.h"
#include "ViewChecks.h"

#include "app/Home/HomeRoom.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Heatmap.h"
#include "app/Kit/FieldView.h"
#include "app/Kit/Icons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/WindowShell.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Registry/RoomRegistry.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/DictationKeyLabel.h"
#include "app/Shell/ShellView.h"
#include "app/Shell/WindowModels.h"
#include "Usage/UsageHeatmap.h"
#include "Usage/UsageModel.h"
#include "Usage/UsageLedger.h"
#include "support/SeededModels.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

Readiness granted()
{
    std::map<Requirement, RequirementStatus> statuses;
    for (const Requirement r : allRequirements)
        statuses[r] = RequirementStatus::granted();
    return Readiness(statuses);
}

// The home room's states: ready with a key, no key, a broken requirement, and with usage.
struct HomeState {
    const char *name;
    Readiness readiness;
    QString key;
    bool usage;
};

QList<UsageDay> someUsage()
{
    QList<UsageDay> days;
    for (int i = 0; i < 3; ++i) {
        UsageDay day;
        day.day = QDateTime(QDate::currentDate().addDays(-i * 2), QTime(0, 0));
        day.words = 12345 / 3;
        day.dictations = 40;
        day.spokenSeconds = 900;
        days.append(day);
    }
    return days;
}

// Feeds a readiness to the store through its probe.
void seed(ReadinessStore &store, FakeReadinessProbe &probe, const Readiness &readiness)
{
    for (const auto &[requirement, status] : readiness.statuses())
        probe.set(requirement, status);
    QCoro::waitFor(store.refreshAll());
}

// The usage card holds the activity map of the room's days, padded 24 inside the card and 12
// under the title: twelve weeks for a short history, nothing hovered, one accessible label, and
// the days with words shaded where the days without are bare.
void checkHeatmap(const HomeRoom &home, const QWidget &stage, const QImage &image)
{
    const Heatmap *map = home.heatmap();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->isVisible());
    EXPECT_EQ(map->parentWidget(), home.usageCard());
    ASSERT_EQ(map->weeks(), 12);
    EXPECT_EQ(map->gridRect().size(), QSizeF(200, 115));
    EXPECT_EQ(map->size(), map->sizeHint());
    EXPECT_FALSE(map->hovered());
    EXPECT_EQ(map->accessibleName(), UsageHeatmap::accessibleLabel(12));
    EXPECT_EQ(map->x(), 24);
    EXPECT_EQ(home.usageCard()->width(), map->width() + 48);
    EXPECT_EQ(home.usageCard()->height() - map->geometry().bottom() - 1, 24);
    const QLabel *title = home.usageCard()->findChild<QLabel *>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), Strings::get(Strings::Key::usageSectionTitle).toUpper());
    EXPECT_EQ(map->y() - title->geometry().bottom() - 1, 12);

    // Every day with words is the busiest here: a full square. A bare day is only outlined, its
    // middle the card's ground as in the gap beside it.
    const auto at = [&](qsizetype week, qsizetype day, int across) {
        return image.pixelColor(map->mapTo(
            &stage,
            QPoint(int(week * UsageHeatmap::pitch) + across, int(day * UsageHeatmap::pitch) + 6)));
    };
    const auto near = [](const QColor &a, const QColor &b, int tolerance) {
        return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                          std::abs(a.blue() - b.blue()) })
            <= tolerance;
    };
    int shaded = 0;
    int bare = 0;
    for (qsizetype w = 0; w < map->columns().size(); ++w) {
        for (qsizetype d = 0; d < map->columns().at(w).size(); ++d) {
            const UsageCell &cell = map->columns().at(w).at(d);
            const QColor middle = at(w, d, 6);
            const QColor gap = at(w, d, 15);
            if (cell.step == 4) {
                ++shaded;
                EXPECT_FALSE(near(middle, gap, 40))
                    << "a busy day is shaded: " << middle.name().toStdString() << " beside "
                    << gap.name().toStdString();
            } else if (cell.step == 0) {
                ++bare;
                EXPECT_TRUE(near(middle, gap, 3))
                    << "a bare day is only outlined: " << middle.name().toStdString() << " beside "
                    << gap.name().toStdString();
                // Its ring is seen on the card in either look.
                double ring = 1;
                for (int x = 0; x < int(UsageHeatmap::pitch); ++x)
                    ring = std::max(ring, contrastRatio(at(w, d, x), gap));
                EXPECT_GE(ring, 1.6) << "the ring of a bare day stands out from the card";
            }
        }
    }
    EXPECT_GE(bare, 11 * 7) << "the weeks before the first day are bare";
    EXPECT_EQ(shaded, 3);
}

} // namespace

TEST_F(GalleryTest, HomeRoomInEachState)
{
    QTemporaryDir folder;
    const std::vector<HomeState> states = {
        { "ready", granted(), u"F5"_s, false },
        { "nokey", granted(), QString(), false },
        { "microphone", granted().setting(Requirement::microphone, RequirementStatus::denied()),
          u"F5"_s, false },
        { "accessibility",
          granted().setting(Requirement::accessibility, RequirementStatus::notDetermined()),
          u"Right Ctrl"_s, false },
        { "usage", granted(), u"F5"_s, true },
        // A key of two, with a long name: the sentence wraps inside the card.
        { "longkey", granted(), u"Left Ctrl + Right Ctrl"_s, false },
    };
    SettingsWords words;
    words.locations[Requirement::accessibility] = u"Settings › Accessibility"_s;
    MemoryPreferenceStore preferences;
    Tests::ScriptedWindowModels window(preferences);
    const QSize content = roomSize();
    const UsageModel noUsage(folder.filePath(u"none/usage.json"_s));
    {
        QFile file(folder.filePath(u"usage.json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(UsageCodec::encode(someUsage()));
    }
    const UsageModel usage(folder.filePath(u"usage.json"_s));
    ASSERT_EQ(usage.days().size(), 3);
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const HomeState &state : states) {
            SCOPED_TRACE(std::string(state.name) + " " + lookName(paper));
            auto probe = std::make_shared<FakeReadinessProbe>();
            ReadinessStore store(probe, OnboardingProgressFile(folder.path()), true,
                                 std::make_shared<ManualClock>());
            seed(store, *probe, state.readiness);
            DictationKeyLabel key;
            key.setText(state.key);
            auto *home
                = new HomeRoom(store, key, words, state.usage ? usage : noUsage,
                               std::make_shared<ManualClock>(1000.0, QDateTime::currentDateTime()),
                               window.shell(), window.actions());
            Stage stage(home, 0);
            stage.show();
            stage.resize(content);
            const QImage image
                = shoot(stage, shotName(u"home-"_s + QLatin1String(state.name), locale, paper));
            // The card: 420 wide, 48 from the leading edge, centred in the room's height.
            const QWidget *card = home->stateLine()->parentWidget();
            EXPECT_EQ(card->width(), 420);
            EXPECT_EQ(card->x(), 48);
            EXPECT_NEAR(card->y() + card->height() / 2.0, content.height() / 2.0, 1.0);
            // It casts its soft shadow: the page just below it is darker than the page beside.
            const double ratio = image.devicePixelRatio();
            const auto shade = [&](QPoint at) { return qGray(image.pixel(at * ratio)); };
            const QPoint below = card->mapTo(&stage, QPoint(card->width() / 2, card->height() + 8));
            const QPoint beside = card->mapTo(&stage, QPoint(-40, card->height() / 2));
            EXPECT_LT(shade(below) + 4, shade(beside));
            // Every word and the key's chip whole, inside the card's margins.
            const QRect inside = card->rect().marginsRemoved(QMargins(28, 0, 28, 0));
            for (const QWidget *part : home->stateLine()->findChildren<QWidget *>()) {
                const QRect at(part->mapTo(card, QPoint(0, 0)), part->size());
                EXPECT_TRUE(inside.contains(at))
                    << part->metaObject()->className() << " at " << at.x() << "," << at.y() << " "
                    << at.width() << "x" << at.height();
                EXPECT_GE(part->width(), part->sizeHint().width());
                EXPECT_GE(part->height(), part->sizeHint().height());
            }
            const bool broken = state.readiness.mostUrgent().has_value();
            EXPECT_EQ(home->repairButton()->isVisible(), broken);
            EXPECT_EQ(home->newNoteButton()->isVisible(), !broken);
            EXPECT_EQ(home->totals()->isVisible(), state.usage);
            EXPECT_EQ(home->usageCard()->isVisible(), state.usage);
            if (state.usage) {
                // The totals' trailing edge 48 from the room's, their top 44 down.
                EXPECT_EQ(home->totals()->geometry().right() + 1, content.width() - 48);
                EXPECT_EQ(home->totals()->y(), 44);
                EXPECT_EQ(home->usageCard()->geometry().bottom() + 1, content.height() - 32);
                checkHeatmap(*home, stage, image);
            }
        }
    });
}

// Left open over midnight, the room counts the new day: the map's last square is the new today
// and the footnote's count of days grows; on the first day that count is one day, not "1 days".
TEST_F(GalleryTest, HomeRoomMovesOnAtMidnightAndCountsOneDayInTheSingular)
{
    QTemporaryDir folder;
    const QDateTime evening(QDate(2026, 12, 15), QTime(23, 30));
    {
        QFile file(folder.filePath(u"usage.json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(UsageCodec::encode(
            { UsageDay { QDateTime(evening.date(), QTime(0, 0)), 2, 120, 60 } }));
    }
    const UsageModel usage(folder.filePath(u"usage.json"_s));
    MemoryPreferenceStore preferences;
    Tests::ScriptedWindowModels window(preferences);
    const struct {
        InterfaceLocale locale;
        QString firstDay;
        QString secondDay;
    } rows[] = {
        { InterfaceLocale::English, u"1 day since you installed it · 1 with words on it"_s,
          u"2 days since you installed it · 1 with words on them"_s },
        { InterfaceLocale::German, u"1 Tag seit der Installation · 1 davon mit Wörtern"_s,
          u"2 Tage seit der Installation · 1 davon mit Wörtern"_s },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(InterfaceLocales::rawValue(row.locale).toStdString());
        Strings::use(row.locale);
        auto clock = std::make_shared<ManualClock>(1000.0, evening);
        auto probe = std::make_shared<FakeReadinessProbe>();
        ReadinessStore store(probe, OnboardingProgressFile(folder.path()), true,
                             std::make_shared<ManualClock>());
        seed(store, *probe, granted());
        DictationKeyLabel key;
        key.setText(u"F5"_s);
        auto *home = new HomeRoom(store, key, SettingsWords(), usage, clock, window.shell(),
                                  window.actions());
        Stage stage(home, 0);
        stage.show();
        stage.resize(roomSize());
        // Whether the last week column holds the clock's today.
        const auto showsToday = [&] {
            const QDate now = LocalCalendar::current().date(clock->now());
            for (const UsageCell &cell : home->heatmap()->columns().last()) {
                if (cell.day.date() == now)
                    return true;
            }
            return false;
        };
        EXPECT_EQ(home->footnote()->text(), row.firstDay);
        EXPECT_TRUE(showsToday());
        // Into Wednesday's first hour.
        clock->advance(3600);
        EXPECT_EQ(home->footnote()->text(), row.secondDay);
        EXPECT_TRUE(showsToday());
        // Through to next week's Monday: the map has moved on to a new week column.
        clock->advance(5 * 24 * 3600);
        EXPECT_TRUE(showsToday());
    }
    Strings::use(InterfaceLocale::English);
}

TEST_F(GalleryTest, TheWindowShellWithItsRailAndEveryRoom)
{
    // The rooms as the registry makes them, over everyday models.
    Tests::SeededModels seeded;
    const AppModels app = seeded.models();
    MemoryPreferenceStore windowPreferences;
    Tests::ScriptedWindowModels windowModels(windowPreferences);
    MemoryPreferenceStore preferences;
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        // The window opens on the room of the last run, Settings at the rail's foot here.
        preferences.setValue(ShellModel::key.toString(), u"settings"_s);
        ShellModel shell(preferences);
        ShellView view(shell, [&](Room room, QWidget *parent) -> RoomView * {
            return RoomRegistry::makeRoom(room, app, windowModels, parent);
        });
        view.resize(WindowGeometry::defaultSize.toSize());
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        const auto ruleOnCurrentRow = [&view] {
            for (const RailRow *row : view.chrome().rows()) {
                if (row->item().progress != RailItem::Progress::Current)
                    continue;
                const QRect onRail(row->mapTo(view.chrome().rail(), QPoint(0, 0)), row->size());
                return onRail.contains(view.chrome().accentRule()->geometry().center());
            }
            return false;
        };
        EXPECT_TRUE(ruleOnCurrentRow()) << "the accent rule stands on the first room's row";
        for (const Room room : { Room::home, Room::notes, Room::dictionary, Room::settings }) {
            SCOPED_TRACE(Rooms::rawValue(room).toStdString() + " " + lookName(paper));
            shell.go(room);
            const QImage image = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            save(image, shotName(u"shell-"_s + Rooms::rawValue(room), locale, paper));
            EXPECT_EQ(view.host().currentRoom(), room);
            EXPECT_EQ(view.field().grade(), Rooms::fieldGrade(room));
            // Column rooms are padded 48 × 40 inside the page; surface rooms fill it.
            const QMargins margins = view.roomMargins();
            EXPECT_EQ(margins.left(), Rooms::contentMode(room) == RoomContentMode::Column ? 48 : 0);
            // Six rows above, Settings at the foot, the current one marked.
            const QList<RailRow *> rows = view.chrome().rows();
            ASSERT_EQ(rows.size(), 7);
            EXPECT_EQ(rows.last()->item().id, u"settings"_s);
            for (const RailRow *row : rows) {
                EXPECT_EQ(row->item().progress == RailItem::Progress::Current,
                          row->item().id == Rooms::rawValue(room));
            }
            EXPECT_EQ(view.chrome().rail()->width(), 256);
            EXPECT_TRUE(ruleOnCurrentRow());
        }
        // The settings room runs its index and its pages to the page's edges: the header and
        // rule start at the page's top left and span it, the cards and a page's content stand
        // 48 in, as the room's own padding puts them, not 48 more inside the column every other
        // column room gets.
        ASSERT_EQ(view.host().currentRoom(), Room::settings);
        Tests::processPendingEvents();
        auto *room = qobject_cast<SettingsRoomView *>(view.host().currentView());
        ASSERT_NE(room, nullptr);
        QWidget *page = view.host().parentWidget();
        const auto placeOf = [&](const QWidget *widget) {
            return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
        };
        EXPECT_EQ(view.roomMargins().left(), 48) << "a column room's padding";
        EXPECT_EQ(view.host().geometry(), page->rect());

        SettingsIndexView *index = room->index();
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(placeOf(index).topLeft(), QPoint(0, 0));
        // All of the page's width the room's scrolling leaves it.
        const auto *scroll = room->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(placeOf(scroll).topLeft(), QPoint(0, 0));
        EXPECT_EQ(scroll->width(), page->width());
        EXPECT_EQ(placeOf(index).width(), scroll->viewport()->width());
        const QList<SettingsGroupCard *> cards = index->cards();
        ASSERT_FALSE(cards.isEmpty());
        EXPECT_EQ(
            placeOf(cards.first()->card()).left() + cards.first()->card()->shadowRoom().left(), 48);
        // Below the version, the column's 40 of padding, scrolled with the index.
        EXPECT_EQ(index->contentsMargins().bottom(), 40);
        keepShot(view, view.grab().toImage().convertToFormat(QImage::Format_ARGB32),
                 shotName(u"settings-index-in-the-window"_s, locale, paper));
        const PageHeader *indexHead = index->findChild<PageHeader *>();
        ASSERT_NE(indexHead, nullptr);
        const QRect indexTitle = placeOf(indexHead->titleLabel());

        room->route().open(SettingsPage::sound);
        Tests::processPendingEvents();
        if (QVariantAnimation *fade = room->transition())
            fade->setCurrentTime(fade->totalDuration());
        SettingsPageFrame *frame = room->frame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(placeOf(frame).topLeft(), QPoint(0, 0));
        EXPECT_EQ(placeOf(frame).width(), scroll->viewport()->width());
        EXPECT_EQ(placeOf(frame->header()).topLeft(), QPoint(0, 0));
        EXPECT_EQ(placeOf(frame->content()).left(), 48);
        keepShot(view, view.grab().toImage().convertToFormat(QImage::Format_ARGB32),
                 shotName(u"settings-page-in-the-window"_s, locale, paper));

        // The dictionary's, the snippets' and the style room's heads stand where the settings
        // room's do: the head from the page's top left and across its whole width, the title at
        // the settings index's title (a page's head differs only by its back link).
        const QRect settingsTitle = placeOf(frame->header()->titleLabel());
        const int pageWidth = placeOf(frame->header()).width();
        for (const Room words : { Room::dictionary, Room::snippets, Room::style }) {
            SCOPED_TRACE(Rooms::rawValue(words).toStdString());
            shell.go(words);
            Tests::processPendingEvents();
            RoomView *shown = view.host().currentView();
            ASSERT_NE(shown, nullptr);
            auto *head = shown->findChild<PageHeader *>();
            ASSERT_NE(head, nullptr);
            EXPECT_EQ(placeOf(head).topLeft(), QPoint(0, 0));
            EXPECT_GE(placeOf(head).width(), pageWidth);
            EXPECT_EQ(placeOf(head->titleLabel()).topLeft(), indexTitle.topLeft());
            EXPECT_EQ(placeOf(head->titleLabel()).left(), settingsTitle.left());
            // Its bottom stays in the column.
            EXPECT_EQ(page->height() - placeOf(shown).bottom() - 1, 40);
            keepShot(view, view.grab().toImage().convertToFormat(QImage::Format_ARGB32),
                     shotName(u"head-"_s + Rooms::rawValue(words), locale, paper));
        }
    });
}

// Every room's rail row has its symbol.
TEST_F(GalleryTest, EveryRoomHasItsRailSymbol)
{
    for (const Room room : allRooms)
        EXPECT_TRUE(Icons::has(Rooms::icon(room))) << Rooms::icon(room).toStdString();
}
