/*
 * Builds settings widgets from seeded data, renders them, keeps pictures, and checks geometry,
 * colours, texts and accessible names against fixed numbers. A test usually puts its widget on a
 * Stage, shows and lays it out, grabs an image, then measures; positions read before layout would
 * mean nothing. The index tests feed a room from the seeding helpers below, while the About,
 * account and update window tests drive a controller or store into a state first and then check
 * what the view made of it. Most bodies run again for each look, and often for each language,
 * which are shared settings that outlast a widget.
 */
#include "../Service/InMemoryTokenStore.h"
#include "GalleryFixture.h"
#include "ViewChecks.h"

#include "Account/AccountStore.h"
#include "Service/QuilloraSession.h"
#include "app/Settings/Pages/AccountSettingsPage.h"

#include "Base/Clock.h"
#include "Interface/PreferenceStore.h"
#include "Onboarding/Readiness.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Style/KitStyle.h"
#include "app/Settings/Pages/AboutSettingsPage.h"
#include "app/Settings/Pages/PrivacySettingsPage.h"
#include "app/Registry/SettingsPages.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Rules.h"
#include "app/Settings/SettingsFactCard.h"
#include "app/Settings/SettingsIndexView.h"
#include "app/Settings/SettingsPageFrame.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Settings/SettingsSegment.h"
#include "Shell/Room.h"
#include "support/RecordingDesktopActions.h"
#include "support/SeededModels.h"
#include "Updates/UpdateController.h"
#include "Updates/UpdateCopy.h"
#include "app/Shell/WindowDialogs.h"
#include "app/Updates/UpdateWindow.h"
#include "support/FakeUpdateFeed.h"
#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

// Values as a user with one problem and a notes folder sees them; connectors has none.
std::optional<SettingsValue> seededValue(SettingsPage page)
{
    // The flag in the second field marks a value that needs attention. Permissions is the one page
    // seeded with true, and the index test expects that row alone to carry the fault mark.
    // Connectors returns nullopt rather than an empty text, because the test expects a row without
    // a value to have no value area. Pages not named here fall to "On", so a page added to the
    // enum still gets a quiet value.
    switch (page) {
    case SettingsPage::keys:
        return SettingsValue { u"Right Alt hold"_s, false };
    case SettingsPage::permissions:
        return SettingsValue { u"1 needs you"_s, true };
    case SettingsPage::connectors:
        return std::nullopt;
    case SettingsPage::notes:
        return SettingsValue { u"Quillora Notes"_s, false };
    default:
        return SettingsValue { u"On"_s, false };
    }
}

// What the room polls: every requirement met, on a first run.
struct MetReadiness {
    // Must stay declared before the store: members are initialised in declaration order, and the
    // store's initialiser asks this folder for its path. Destruction runs in reverse, so the
    // directory is removed after the store is gone.
    QTemporaryDir folder;
    ReadinessStore store { FakeReadinessProbe::allGranted(), OnboardingProgressFile(folder.path()),
                           true, Clock::system() };
};

// The index's shots open no page: one asked for is a fault of the test.
SettingsPageView *noPage(SettingsPage page, QWidget *)
{
    // ADD_FAILURE records the failure and carries on, which a function returning a pointer needs;
    // a fatal ASSERT compiles only in functions returning void.
    ADD_FAILURE() << "the index opened " << SettingsPages::rawValue(page).toStdString();
    return nullptr;
}

// Builds a room on the heap for a Stage. The readiness store stays with the caller, who has to
// keep it alive for as long as the room.
SettingsRoomView *seededRoom(ReadinessStore &readiness)
{
    // The store and the page factory are given on construction; the value and version sources are
    // filled in afterwards and must be set before the sources are moved into the room.
    SettingsRoomView::Sources sources { readiness, noPage };
    sources.value = seededValue;
    sources.version = u"1.0.0 (42)"_s;
    return new SettingsRoomView(std::move(sources));
}

} // namespace

// The settings index at the window's content size, light and dark, English and German.
TEST_F(GalleryTest, SettingsIndex)
{
    // One store serves the rooms of all passes, so it is created outside the loop and outlives
    // each of them.
    MetReadiness readiness;
    // The colour tokens are fetched once, but Look::color turns them into a colour inside the
    // loop, at each check, under the look that pass has set.
    const auto &s = style::surface();
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        SCOPED_TRACE(std::string(lookName(paper)) + " "
                     + InterfaceLocales::rawValue(locale).toStdString());
        SettingsRoomView *room = seededRoom(readiness.store);
        Stage stage(room, 0);
        stage.show();
        // Showing and resizing only schedule the layout. Activating it by hand applies the new
        // size at once, so the geometry read below belongs to this size.
        stage.resize(roomSize());
        stage.layout()->activate();
        room->activate();
        SettingsIndexView *index = room->index();
        // A fatal assertion inside the lambda returns from the lambda, not from the test body. It
        // still keeps the lines below from using a null index.
        ASSERT_NE(index, nullptr);
        // The third row of the first card under the pointer.
        SettingsRouteRow *hovered = index->row(SettingsPage::sound);
        // The hover is set before the grab, and the events are processed so that its repaint is in
        // the picture. The same row is checked for its highlight near the end of this body.
        hover(hovered, true);
        QApplication::processEvents();
        const QImage image = stage.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        keepShot(stage, image,
                 u"settings-index-%1-%2"_s.arg(QLatin1String(lookName(paper)),
                                               InterfaceLocales::rawValue(locale)));
        // Beside the cards the room's own ground shows, not a filled scroll content.
        EXPECT_TRUE(near(image.pixelColor(image.width() - 80, image.height() / 2), ground(), 2));
        // The room scrolls as far as the index's footer, not into an empty column below it.
        auto *scroll = room->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        // The index may fill the viewport or be as tall as its own content, whichever is larger.
        // With a viewport of 600 and content of 900 the limit is 900; with content of 400 it is
        // 600, as a short index is stretched to the viewport.
        EXPECT_LE(index->height(),
                  std::max(scroll->viewport()->height(), index->heightForWidth(index->width())));
        // Every row as tall as its lines, the last (Account's group) whole above the footer.
        for (const SettingsPage page : allSettingsPages) {
            SettingsRouteRow *row = index->row(page);
            SCOPED_TRACE(SettingsPages::rawValue(page).toStdString());
            EXPECT_GE(row->height(), row->heightForWidth(row->width()));
            // The row sits inside a card, so its own y says nothing about the index. Its bottom
            // edge is mapped into index coordinates before it is compared with the footer's top.
            EXPECT_LE(row->mapTo(index, QPoint(0, row->height())).y(), index->footer()->y());
        }
        // The whole index, below the fold as well.
        const QImage whole = index->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        save(whole,
             u"settings-index-whole-%1-%2"_s.arg(QLatin1String(lookName(paper)),
                                                 InterfaceLocales::rawValue(locale)));

        // Four cards in group order; every row at least 56 high; n − 1 hairlines, each
        // starting 16 in from the card's leading edge.
        const QList<SettingsGroupCard *> cards = index->cards();
        // Fatal, because the checks below index into this list, for example cards[1] for the gap
        // between the groups.
        ASSERT_EQ(cards.size(), 4);
        for (qsizetype c = 0; c < cards.size(); ++c) {
            SettingsGroupCard *card = cards[c];
            EXPECT_EQ(card->group(), allSettingsGroups[size_t(c)]);
            EXPECT_EQ(card->rows().size(), SettingsGroups::pages(card->group()).size());
            const QList<Hairline *> rules = card->card()->findChildren<Hairline *>();
            EXPECT_EQ(rules.size(), card->rows().size() - 1);
            for (Hairline *rule : rules)
                EXPECT_EQ(rule->x() - card->card()->cardRect().left(), 16);
            // Rows are measured against the card's painted rectangle, not against the widget,
            // which is wider by the room kept for the shadow.
            for (SettingsRouteRow *row : card->rows()) {
                EXPECT_GE(row->height(), 56);
                EXPECT_EQ(row->width(), int(card->card()->cardRect().width()));
            }
            // The shadow room on both sides is taken off first, so the limit of 680 - 96 = 584
            // applies to the visible card.
            EXPECT_LE(card->width() - card->card()->shadowRoom().left()
                          - card->card()->shadowRoom().right(),
                      680 - 96);
        }
        // The cards stand 48 in from the room's edge, in line with the header's text.
        const QRectF firstCard = cards.first()->card()->cardRect().translated(
            cards.first()->card()->mapTo(&stage, QPoint(0, 0)));
        // The card rectangle is in the card's own coordinates; the translation above moves it into
        // those of the stage, so 48 is measured from the stage's edge and not from some nested
        // parent.
        EXPECT_EQ(firstCard.left(), 48);
        // 32 between one card and the next group's heading.
        const int gap = cards[1]->mapTo(&stage, QPoint(0, 0)).y()
            - int(cards[0]->card()->cardRect().bottom()
                  + cards[0]->card()->mapTo(&stage, QPoint(0, 0)).y());
        // The int() above drops the fraction of the card's bottom edge, so a bottom at 300.5
        // counts as 300. The tolerance of 1 absorbs that rounding.
        EXPECT_NEAR(gap, 32, 1);

        // The fault row: its mark in the fault colour at full strength, its value too.
        SettingsRouteRow *fault = index->row(SettingsPage::permissions);
        // Exact comparison is fine here, as 1.5 and 2.0 are both represented exactly in a double.
        EXPECT_EQ(fault->markWidth(), paper ? 1.5 : 2.0);
        // The point is mapped to the index because it is looked up in the picture grabbed from the
        // index, not in the one of the stage. The x is the left edge of the mark: a mark at most 2
        // wide leaves little room to aim elsewhere.
        const QPoint markCentre = fault->mapTo(
            index, QPoint(int(fault->markRect().left()), int(fault->markRect().center().y())));
        // A wide tolerance of 40, where the ground above allows 2, since a mark 1.5 wide cannot
        // cover whole pixels and its edge blends with what lies behind it.
        EXPECT_TRUE(near(whole.pixelColor(markCentre), Look::color(s.fault), 40));
        EXPECT_EQ(fault->valueColor(), Look::color(s.fault));
        EXPECT_EQ(fault->accessibleDescription(), Strings::get(u"settings.needs_attention"));
        // A quiet row shows no mark; the hovered one its quiet fill and mark.
        SettingsRouteRow *quiet = index->row(SettingsPage::keys);
        // Alpha 0 means the mark is fully transparent, so a row at rest shows none whatever its
        // colour is.
        EXPECT_EQ(quiet->markColor().alpha(), 0);
        EXPECT_EQ(quiet->valueColor(), Look::color(s.textBody));
        EXPECT_TRUE(hovered->isHighlighted());
        // QColor keeps its channels as integers, so 0.35 does not come back exactly; hence a
        // tolerance instead of equality.
        EXPECT_NEAR(hovered->markColor().alphaF(), 0.35, 0.01);
        EXPECT_EQ(hovered->chevronColor(), Look::color(s.textQuiet));
        EXPECT_EQ(quiet->chevronColor(), Look::color(s.textDisabled));
        // Connectors has no value: no value text, no mark, no hint.
        SettingsRouteRow *none = index->row(SettingsPage::connectors);
        EXPECT_EQ(none->valueRect().width(), 0);
        EXPECT_TRUE(none->accessibleDescription().isEmpty());

        // The footer reads "Version …" and can be selected.
        EXPECT_EQ(index->footer()->accessibleName(), u"Version 1.0.0 (42)"_s);
        // Tests one bit rather than the whole set, so the footer may allow other interactions as
        // well.
        EXPECT_TRUE(index->footer()->textInteractionFlags() & Qt::TextSelectableByMouse);
    });
}

// The index at the window's smallest size, in every language, with the longest values a row can
// show: each title and summary is drawn whole, in the language of the interface, and the row is
// as tall as its wrapped lines. English and German are looked at in both appearances.
TEST_F(GalleryTest, SettingsIndexAtTheSmallestSizeInEveryLanguage)
{
    MetReadiness readiness;
    // The stage holds the room alone, so the width taken by the rail comes off the window's
    // minimum width. The height is used whole.
    const QSize smallest(int(WindowGeometry::minimumSize.width() - WindowGeometry::railTotal),
                         int(WindowGeometry::minimumSize.height()));
    // Titles and summaries are read in the current language, so the English ones are collected
    // while English is set. They are kept as strings and stay English when the loop switches the
    // language.
    Strings::use(InterfaceLocale::English);
    std::map<SettingsPage, std::pair<QString, QString>> english;
    for (const SettingsPage page : allSettingsPages)
        english[page] = { SettingsPages::title(page), SettingsPages::summary(page) };
    for (const InterfaceLocale locale : InterfaceLocales::allCases()) {
        Strings::use(locale);
        const bool looked = locale == InterfaceLocale::English || locale == InterfaceLocale::German;
        for (const bool paper : { true, false }) {
            // Each language gets the paper look; the dark one is left out unless the pictures are
            // looked at. German therefore runs twice and a language such as French would run once.
            if (!paper && !looked)
                continue;
            setPaper(paper);
            SCOPED_TRACE(std::string(lookName(paper)) + " "
                         + InterfaceLocales::rawValue(locale).toStdString());
            SettingsRoomView::Sources sources { readiness.store, noPage };
            // Overrides three pages with long values and leaves the rest to seededValue.
            // Permissions thus keeps its fault, which the check on the accessible description
            // after the row loop depends on. The values are fixed texts whatever the language;
            // here they matter for their length.
            sources.value = [](SettingsPage page) -> std::optional<SettingsValue> {
                switch (page) {
                case SettingsPage::keys:
                    return SettingsValue { u"Left Ctrl + Right Ctrl hold"_s, false };
                case SettingsPage::language:
                    return SettingsValue { u"Portugiesisch (Brasilien)"_s, false };
                case SettingsPage::sound:
                    return SettingsValue { u"Normal cue, no pill"_s, false };
                default:
                    return seededValue(page);
                }
            };
            sources.version = u"1.0.0 (42)"_s;
            auto *room = new SettingsRoomView(std::move(sources));
            Stage stage(room, 0);
            stage.show();
            stage.resize(smallest);
            stage.layout()->activate();
            room->activate();
            QApplication::processEvents();
            // The measurements below run in all languages, but the pictures and the search for
            // faults in the drawn view are limited to the two languages that are looked at.
            if (looked) {
                const QImage image = stage.grab().toImage().convertToFormat(QImage::Format_ARGB32);
                expectNoFaults(viewFaults(&stage, image));
                save(room->index()->grab().toImage().convertToFormat(QImage::Format_ARGB32),
                     u"settings-index-smallest-%1-%2"_s.arg(QLatin1String(lookName(paper)),
                                                            InterfaceLocales::rawValue(locale)));
            }
            for (const SettingsPage page : allSettingsPages) {
                SettingsRouteRow *row = room->index()->row(page);
                ASSERT_NE(row, nullptr);
                SCOPED_TRACE(SettingsPages::rawValue(page).toStdString());
                // Whole, line by line, and in the interface's language.
                EXPECT_EQ(row->shownTitle().join(u' '), SettingsPages::title(page));
                // shownSummary gives the lines as drawn. Joining them with a space restores the
                // full text only if nothing was cut, because a shortened line ends in an ellipsis
                // and no longer matches.
                EXPECT_EQ(row->shownSummary().join(u' '), SettingsPages::summary(page));
                EXPECT_GE(row->height(), row->heightForWidth(row->width()));
                // A summary is a whole phrase and must differ from the English one in each other
                // language. Titles are held to that in German alone, since a short word can be
                // spelt the same in two languages.
                if (locale != InterfaceLocale::English) {
                    EXPECT_NE(SettingsPages::summary(page), english[page].second)
                        << "the summary is in the interface's language";
                }
                if (locale == InterfaceLocale::German) {
                    EXPECT_NE(SettingsPages::title(page), english[page].first);
                }
            }
            for (SettingsGroupCard *card : room->index()->cards())
                EXPECT_EQ(card->card()->accessibleName(), SettingsGroups::title(card->group()));
            EXPECT_EQ(room->index()->row(SettingsPage::permissions)->accessibleDescription(),
                      Strings::get(u"settings.needs_attention"_s));
        }
    }
    // The loop leaves its last language set, and that setting outlives this test, so English is
    // put back for whatever runs next.
    Strings::use(InterfaceLocale::English);
}

// A summary that does not fit one line wraps onto the next, and the row grows to hold it; only a
// row held shorter than that cuts its last line at the end. The highlight comes and goes in 0.12 s
// and 0.18 s, or 0.072 s and 0.108 s under reduce motion.
TEST_F(GalleryTest, SettingsRowNarrowAndItsMotion)
{
    // The fixture's animations are switched on because this part checks their durations. They go
    // off again before the picture below, so that no half-run animation ends up in it.
    Look::setAnimationsEnabled(true);
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        DisplayOptions options;
        options.reduceMotion = reduce;
        desktop.setDisplayOptions(options);
        SettingsRouteRow row(SettingsPage::sound);
        row.setValue(SettingsValue { u"Normal cue, no pill"_s, false });
        // The row first gets exactly the height it asks for at 360 wide, so the full text must
        // appear over more than one line. The check that this height exceeds 56 proves that the
        // later resize to 56 really is too short, and that the ellipsis is not there by chance.
        row.resize(360, row.heightForWidth(360));
        row.show();
        const QString full = SettingsPages::summary(SettingsPage::sound);
        EXPECT_GT(row.shownSummary().size(), 1);
        EXPECT_EQ(row.shownSummary().join(u' '), full);
        EXPECT_GT(row.heightForWidth(360), 56);
        row.resize(360, 56);
        EXPECT_NE(row.shownSummary().join(u' '), full);
        EXPECT_TRUE(row.shownSummary().constLast().endsWith(u'…'));
        hover(&row, true);
        // Reads the length of the animation that was started instead of timing it, so the result
        // does not depend on the speed of the machine. Reduce motion shortens both directions to
        // 60 percent: 120 becomes 72 and 180 becomes 108.
        EXPECT_EQ(row.lastHighlightMs(), reduce ? 72 : 120);
        hover(&row, false);
        EXPECT_EQ(row.lastHighlightMs(), reduce ? 108 : 180);
    }
    Look::setAnimationsEnabled(false);
    setPaper(true);
    auto *narrow = new SettingsRouteRow(SettingsPage::sound);
    narrow->setValue(SettingsValue { u"Normal cue, no pill"_s, false });
    narrow->setEnds(true, true);
    Stage stage(narrow);
    stage.show();
    save(render(&stage, 400), u"settings-row-narrow-light"_s);
}

// The page frame around the privacy page as the registry makes it.
TEST_F(GalleryTest, SettingsPageFrameAroundAPage)
{
    // The models outlive the loop's rooms, which are built on them, so all passes share one seeded
    // set.
    Tests::SeededModels seeded;
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        SCOPED_TRACE(std::string(lookName(paper)) + " "
                     + InterfaceLocales::rawValue(locale).toStdString());
        // Unlike the index tests, the room comes from the registry, so opening a page really
        // creates it.
        SettingsRoomView *room = SettingsPages::makeRoom(seeded.models(), seeded.window, nullptr);
        Stage stage(room, 0);
        stage.show();
        stage.resize(roomSize());
        room->activate();
        room->route().open(SettingsPage::privacy);
        // Layouts nested in one another settle in steps: activating the outer one can post events
        // that change an inner size, which in turn asks for a new outer layout. Repeating the pair
        // lets the positions come to rest before they are measured.
        for (int pass = 0; pass < 3; ++pass) {
            stage.layout()->activate();
            QApplication::processEvents();
        }
        ASSERT_NE(room->frame(), nullptr);
        const QImage image = stage.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        keepShot(stage, image,
                 u"settings-frame-privacy-%1-%2"_s.arg(QLatin1String(lookName(paper)),
                                                       InterfaceLocales::rawValue(locale)));
        SettingsPageView *page = room->pageView();
        // The cast gives null for no page as well as for a page of another class, so this one
        // check covers both.
        ASSERT_NE(qobject_cast<PrivacySettingsPage *>(page), nullptr);
        // The page starts 48 in, 24 under the rule.
        EXPECT_EQ(page->mapTo(&stage, QPoint(0, 0)).x(), 48);
        auto *rule = room->frame()->findChild<SignatureRule *>();
        ASSERT_NE(rule, nullptr);
        // Page and rule have different parents, so both are mapped to the stage first. The gap
        // runs from the rule's bottom to the page's top: a rule at y 100 that is 2 high puts the
        // page at 126.
        EXPECT_EQ(page->mapTo(&stage, QPoint(0, 0)).y()
                      - (rule->mapTo(&stage, QPoint(0, 0)).y() + rule->height()),
                  24);
        EXPECT_EQ(room->frame()->header()->backLink()->accessibleName().isEmpty(), false);
    });
}

// The segmented control in its states: current, hovered, faulted (current and not).
TEST_F(GalleryTest, SettingsSegmentTrack)
{
    const auto &s = style::surface();
    for (const bool paper : { true, false }) {
        setPaper(paper);
        SCOPED_TRACE(lookName(paper));
        // The second argument makes a segment the current one and the third, left out for the
        // first two, gives it a fault. The three segments so cover current, plain and faulty
        // without being current.
        auto *system = new SettingsSegment(u"System"_s, true);
        auto *light = new SettingsSegment(u"Light"_s, false);
        auto *dark = new SettingsSegment(u"Dark"_s, false, true);
        auto *track = new SettingsSegmentTrack(u"Appearance"_s, { system, light, dark });
        Stage stage(track);
        stage.show();
        hover(light, true);
        const QImage image = render(&stage);
        keepShot(stage, image, u"settings-segments-%1"_s.arg(QLatin1String(lookName(paper))));

        EXPECT_EQ(system->height(), 28);
        EXPECT_EQ(track->height(), 32) << "2 around the 28-high segments";
        EXPECT_EQ(track->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(system->backgroundColor(), Look::color(s.accentQuiet));
        EXPECT_EQ(system->underlineColor(), Look::color(s.accent));
        // The ends of the underline's range are compared exactly, which holds because no animation
        // may be under way here.
        EXPECT_EQ(system->underlineOpacity(), 1.0);
        EXPECT_EQ(light->underlineOpacity(), 0.0);
        EXPECT_EQ(dark->underlineColor(), Look::color(s.fault));
        EXPECT_EQ(dark->accessibleDescription(), u"Needs attention"_s);
        EXPECT_EQ(light->backgroundColor(), Look::color(s.fillQuiet));
        // A current segment with a fault keeps the accent underline.
        SettingsSegment both(u"Both"_s, true, true);
        // Both flags are set to fix which one wins: being current takes precedence over the fault
        // for the underline's colour.
        EXPECT_EQ(both.underlineColor(), Look::color(s.accent));
        EXPECT_TRUE(system->isChecked());
    }
}

// Fact cards: rules only between rows, the 180-wide label column, a long value cut in its middle
// while the detail under it wraps.
TEST_F(GalleryTest, SettingsFactCards)
{
    for (const bool paper : { true, false }) {
        setPaper(paper);
        SCOPED_TRACE(lookName(paper));
        // A single row is the edge case for the rules: there is nothing to separate, so the card
        // must hold no hairline at all.
        auto *one = new SettingsFactCard(
            { { u"Version"_s, u"2.4.1"_s, std::nullopt, false, std::nullopt } });
        auto *three = new SettingsFactCard({
            { u"Version"_s, u"2.4.1"_s, u"Quillora 2.4.1 is the latest version."_s, true,
              SettingsFactRow::Action { u"Check Now"_s, {} } },
            { u"Path"_s,
              u"~/.local/opt/quillora/releases/2026-12-01/very/deep/folder/bin/quillora"_s,
              std::nullopt, true, std::nullopt },
            { u"System"_s, u"Debian GNU/Linux 12 (bookworm)"_s, std::nullopt, true, std::nullopt },
        });
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding a card to the layout also makes it a child of the column, so the cards live and
        // die with the column and need no deletion of their own.
        layout->addWidget(one);
        layout->addWidget(three);
        Stage stage(column);
        stage.show();
        const QImage image = render(&stage, 600);
        keepShot(stage, image, u"settings-facts-%1"_s.arg(QLatin1String(lookName(paper))));

        EXPECT_TRUE(one->findChildren<Hairline *>().isEmpty());
        const QList<Hairline *> rules = three->findChildren<Hairline *>();
        ASSERT_EQ(rules.size(), 2);
        for (Hairline *rule : rules) {
            // A rule is inset on its leading side alone: it starts 16 in from the card and runs
            // right up to the card's other edge, as the next check with 0 shows.
            EXPECT_EQ(rule->x() - three->cardRect().left(), 16);
            EXPECT_EQ(int(three->cardRect().right()) - (rule->x() + rule->width()), 0);
        }
        for (SettingsFactRowView *row : three->rows()) {
            EXPECT_EQ(row->labelLabel()->width(), 180);
            // Comparing each value's x with that of the first row proves the column lines up even
            // though the rows differ: the first one has an action button and a detail text, the
            // others do not.
            EXPECT_EQ(row->valueLabel()->x(), three->rows().first()->valueLabel()->x());
        }
        // shownValue is the text as drawn after shortening. Both ends must survive with the
        // ellipsis between them, so the reader still sees the root and the file name of a long
        // path.
        const QString path = three->rows()[1]->shownValue();
        EXPECT_TRUE(path.startsWith(u"~/.local"_s)) << path.toStdString();
        EXPECT_TRUE(path.endsWith(u"bin/quillora"_s)) << path.toStdString();
        EXPECT_TRUE(path.contains(u'…'));
        EXPECT_EQ(three->rows()[0]->accessibleName(), u"Version, 2.4.1"_s);
        EXPECT_TRUE(three->rows()[0]->detailLabel()->wordWrap());
        EXPECT_NE(three->rows()[0]->actionButton(), nullptr);
    }
}

// The About page in each update state, light and dark, English and German.
TEST_F(GalleryTest, SettingsAboutPage)
{
    MemoryPreferenceStore aboutPreferences;
    // Everything dictation needs is granted, and nothing was ever granted and lost.
    QTemporaryDir progressFolder;
    // Shared by all states and looks. The folder is declared before it so that it is removed only
    // after the store is gone.
    ReadinessStore readiness(FakeReadinessProbe::allGranted(),
                             OnboardingProgressFile(progressFolder.path()), true, Clock::system());
    // The status is both the goal that the controller is driven to and the source of the expected
    // texts, so a new state needs a row here and a way to reach it in the loop.
    struct State {
        const char *name;
        UpdateStatus status;
    };
    const State states[] = {
        { "current", UpdateStatus::current() },
        { "checking", UpdateStatus::checking() },
        { "failed", UpdateStatus::failed() },
        { "available", UpdateStatus::available(u"1.4.0"_s) },
    };
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const State &state : states) {
            SCOPED_TRACE(std::string(state.name) + " " + lookName(paper) + " "
                         + InterfaceLocales::rawValue(locale).toStdString());
            // A controller whose memory gives the state at start (checking: a check
            // refused by a build without a feed would not show it, so a seeded one).
            MemoryPreferenceStore memory;
            // The available state needs no request: a remembered 1.4.0 against a running 1.0.0 is
            // enough for start() to report an update. The version therefore has to be in the store
            // before start() is called.
            if (state.status.hasUpdate())
                memory.setValue(RememberedUpdate::key, state.status.version());
            UpdateConfiguration configuration;
            // A loopback address on which no feed is expected to answer. A check thus stays on
            // this machine and ends in failure, which is what the failed state needs.
            configuration.feed = QUrl(u"http://127.0.0.1:9/feed.json"_s);
            UpdateController updates(
                memory, u"1.0.0"_s,
                std::make_unique<UpdateFeedClient>(Clock::system(), configuration),
                Clock::system());
            updates.start();
            Tests::RecordingDesktopActions desktopActions;
            // Set before the page is built; the login switch is expected to show it at the end of
            // the body.
            desktopActions.loginItemOn = true;
            DesktopDialogs dialogs;
            AboutSettingsPage::Models models { desktopActions, readiness, *themes, updates,
                                               dialogs };
            models.version = u"1.0.0 (42)"_s;
            // The path lies under the home folder set on the next line, so the page is expected to
            // show it with that part shortened to a tilde.
            models.executablePath = u"/home/ada/.local/opt/quillora/bin/quillora"_s;
            models.homeFolder = u"/home/ada"_s;
            models.system = u"Debian GNU/Linux 12 (bookworm)"_s;
            auto *page = new AboutSettingsPage(std::move(models));
            // The check starts after the page exists, so the page must follow a change of status
            // and not just show the one it was built with. It must still be running when the
            // picture is taken and the status compared.
            if (state.status.kind() == UpdateStatus::Kind::checking)
                updates.checkForUpdates();
            if (state.status.kind() == UpdateStatus::Kind::failed) {
                updates.checkForUpdates();
                // The failure arrives through the event loop, so events are processed until the
                // status has changed; rendering straight away would still show the check in
                // progress.
                Tests::processEventsUntil(
                    [&] { return updates.status() == UpdateStatus::failed(); });
            }
            // Declared before the stage, and so destroyed after it: the style has to outlive the
            // widgets that are drawn with it.
            KitStyle kitStyle;
            Stage stage(page, 48);
            showStyled(stage, kitStyle);
            // 696 leaves 600 for the page once 48 is taken off on both sides, which is the largest
            // width the page is allowed below.
            const QImage image = render(&stage, 696);
            keepShot(stage, image,
                     shotName(u"settings-about-"_s + QLatin1String(state.name), locale, paper));
            EXPECT_EQ(updates.status(), state.status);
            SettingsFactRowView *version = page->buildCard()->rows().first();
            EXPECT_EQ(version->detailLabel()->text(),
                      UpdateCopy::settingsSummary(state.status, u"1.0.0 (42)"_s));
            const std::optional<QString> action = UpdateCopy::settingsAction(state.status);
            // Ties the button to the copy: there is one exactly when the status has an action
            // text, so neither can change without the other.
            EXPECT_EQ(version->actionButton() != nullptr, action.has_value());
            // Four facts, 180-wide labels, blocks 32 apart, at most 600 wide.
            EXPECT_EQ(page->buildCard()->rows().size(), 4);
            EXPECT_EQ(version->labelLabel()->width(), 180);
            EXPECT_LE(page->width(), 600);
            EXPECT_EQ(page->buildCard()->rows()[1]->shownValue(),
                      u"~/.local/opt/quillora/bin/quillora"_s);
            EXPECT_TRUE(page->loginSwitch()->isChecked());
            // The controller is a local of this pass. Waiting until it can check again lets the
            // running request end before the controller is destroyed.
            if (updates.status().kind() == UpdateStatus::Kind::checking)
                Tests::processEventsUntil([&] { return updates.canCheck(); });
        }
    });
}

// The update window in its results: up to date, a found version, a failure, and a page that no
// browser opened.
TEST_F(GalleryTest, UpdateWindowResults)
{
    Tests::FakeUpdateFeed feed;
    struct Result {
        const char *name;
        std::function<void()> serve;
        bool noBrowser;
    };
    // The running version is 1.0.0, so serving the same number means up to date and 1.4.0 means an
    // update. The failure is a server error, status 500. The last entry finds an update too and
    // differs only in the click made later.
    const Result results[] = {
        { "current", [&] { feed.serve(u"1.0.0"_s); }, false },
        { "available", [&] { feed.serve(u"1.4.0"_s); }, false },
        { "failed", [&] { feed.serveFeedReply(Tests::ScriptedReply::json(500, "{}")); }, false },
        { "nobrowser", [&] { feed.serve(u"1.4.0"_s); }, true },
    };
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const Result &result : results) {
            SCOPED_TRACE(std::string(result.name) + " " + lookName(paper) + " "
                         + InterfaceLocales::rawValue(locale).toStdString());
            // The feed is shared by all passes, so its reply is set anew each time, before the
            // check reads it.
            result.serve();
            MemoryPreferenceStore memory;
            UpdateConfiguration configuration;
            configuration.feed = feed.feedURL();
            // The key is taken from the same feed that serves the replies, so the two always
            // belong together.
            configuration.publicKey = feed.publicKey();
            UpdateController updates(
                memory, u"1.0.0"_s,
                std::make_unique<UpdateFeedClient>(Clock::system(), configuration),
                Clock::system());
            // Runs the check to its end before the window is created, so the window opens directly
            // on the result.
            Tests::runTask(updates.check(true));
            // Stands in for the browser and reports failure at once. This matters only for the
            // entry that clicks the button; the others never call it.
            UpdateWindow window(updates,
                                [](const QUrl &, std::function<void(bool)> done) { done(false); });
            // Lets the window be shown and laid out without appearing on the screen. The show() is
            // still needed, because isVisible() below is false for the children of a window that
            // was never shown.
            window.setAttribute(Qt::WA_DontShowOnScreen);
            window.show();
            if (result.noBrowser)
                window.openButton()->click();
            // Comes after the click, since the address that appears when no browser opened changes
            // the height the window needs.
            window.adjustSize();
            const QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            keepShot(window, image,
                     shotName(u"update-window-"_s + QLatin1String(result.name), locale, paper));
            EXPECT_GE(window.width(), 420);
            EXPECT_LE(window.width(), 520);
            EXPECT_EQ(window.openButton()->isVisible(), updates.status().hasUpdate());
            EXPECT_EQ(window.addressLabel()->isVisible(), result.noBrowser);
        }
    });
}

// The account page signed out, waiting for the browser, with a problem, signed in with a summary
// and signed in before the summary came (the service did not answer), light and dark, English and
// German.
TEST_F(GalleryTest, SettingsAccountPage)
{
    Tests::FakeHttpServer server;
    const Tests::ScriptedReply me = Tests::ScriptedReply::json(
        200,
        R"({"account":{"email":"sam@example.com","emailVerified":false,)"
        R"("locale":"en","displayName":"Sam Doe"}})");
    QNetworkAccessManager network;
    const char *states[] = { "signedout", "waiting", "problem", "signedin", "nosummary" };
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const char *state : states) {
            SCOPED_TRACE(std::string(state) + " " + lookName(paper) + " "
                         + InterfaceLocales::rawValue(locale).toStdString());
            // The states are C strings, and comparing those with == would compare pointers;
            // wrapping one side in a string_view compares the characters.
            const bool noSummary = std::string_view(state) == "nosummary";
            const bool signedIn = std::string_view(state) == "signedin" || noSummary;
            // The server is shared by all passes, so the reply is replaced each time; otherwise
            // the 503 of the last state would still be there in the next pass. A 503 with valid
            // tokens gives an account that is signed in but has no summary.
            server.replace("GET", u"/v1/me"_s,
                           noSummary ? Tests::ScriptedReply::json(503, "{}") : me);
            std::optional<QuilloraTokens> tokens;
            // Without tokens the store starts signed out. With them, the expiry lies an hour ahead
            // so that they do not run out during the test.
            if (signedIn)
                tokens = QuilloraTokens { u"a1"_s, u"r1"_s,
                                          QDateTime::currentDateTimeUtc().addSecs(3600) };
            auto store = std::make_shared<Tests::InMemoryTokenStore>(tokens);
            QuilloraSession session(server.baseURL(), store, u"Test Box"_s, &network);
            AccountStore::Hooks hooks;
            const bool problem = std::string_view(state) == "problem";
            // Both states start the same sign-in and differ only here: answering false reports
            // that no browser opened and leads to the problem, while not answering at all leaves
            // the account waiting.
            hooks.openBrowser = [problem](const QUrl &, auto answer) {
                if (problem)
                    answer(false);
            };
            AccountStore account(session, Environment(), u"Test Box"_s, std::nullopt, hooks);
            // Finishes before the page is built, so the page starts from the final state, with or
            // without a summary.
            if (signedIn)
                Tests::runTask(account.refresh());
            EXPECT_EQ(account.summary().has_value(), signedIn && !noSummary);
            auto *page = new AccountSettingsPage(account, PrivacyFacts(),
                                                 QUrl(u"https://accounts.example/account"_s),
                                                 [](const QUrl &) {});
            // Sign-in begins once the page exists, so the page has to react to the change; the
            // events processed next let it do so before it is rendered.
            if (!signedIn && std::string_view(state) != "signedout")
                account.beginSignIn();
            Tests::processPendingEvents();
            KitStyle kitStyle;
            Stage stage(page, 48);
            showStyled(stage, kitStyle);
            const QImage image = render(&stage, 696);
            keepShot(stage, image,
                     shotName(u"settings-account-"_s + QLatin1String(state), locale, paper));
            EXPECT_LE(page->width(), 600);
            // Every word of the page in the interface's language, the account's own aside.
            expectNoFaults(
                textsOutsideTheTables(page, locale, { u"Sam Doe"_s, u"sam@example.com"_s }));
            if (signedIn) {
                ASSERT_NE(page->card(), nullptr);
                // Without a summary the card keeps a single row; with one it has four.
                EXPECT_EQ(page->card()->rows().size(), noSummary ? 1 : 4);
                // Every label on one line, every value whole.
                for (SettingsFactRowView *row : page->card()->rows()) {
                    const QLabel *label = row->labelLabel();
                    // Compares the width of the text set on one line with the width of the label,
                    // so a label that would have to wrap or be cut fails.
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                        << label->text().toStdString();
                    // The accessible name carries the full value, so equality means that nothing
                    // was cut from the drawn one.
                    EXPECT_EQ(row->shownValue(), row->valueLabel()->accessibleName());
                }
                EXPECT_LE(page->languagePicker()->width(), 280);
            } else {
                ASSERT_NE(page->signInButton(), nullptr);
                // Cancelling exists only while the browser is awaited. Once the problem is known
                // the sign-in is over, and the page shows the problem instead.
                EXPECT_EQ(page->cancelButton() != nullptr, std::string_view(state) == "waiting");
                EXPECT_EQ(page->problemLabel() != nullptr, problem);
            }
            // Deletes the page while the account, the session and the style it was built on are
            // still alive. Qt takes a deleted child out of its parent, so the stage is not left
            // with a dangling widget.
            delete stage.control();
        }
    });
}
