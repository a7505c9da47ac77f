/*
 * Builds readiness cards from fixed status tables and compares what they draw and report with
 * expected texts, colours and positions. A status callback hands the card each requirement's
 * state. The card turns it into rows, whose button, pill, note and spine are then read back as
 * widgets and as pixels of a rendered stage. The first test covers whole desktop states in both
 * looks and languages, the second drives one row through changing statuses, and the third covers
 * short lists, focus and reordering. A changed status reaches the rows only after the card is
 * refreshed.
 */
#include "GalleryFixture.h"
#include "ViewChecks.h"

#include "app/Kit/Buttons.h"
#include "app/Kit/KeyCaps.h"
#include "app/Kit/Rules.h"
#include "app/Onboarding/ReadinessCard.h"
#include "app/Onboarding/RequirementRowView.h"

#include "linux/Permissions/LinuxPermissions.h"

#include <QtTest/QTest>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

using R = Requirement;
using S = RequirementStatus;
using A = RequirementAction;

SettingsWords linuxWords()
{
    // All four constructor arguments are null, so this relies on words() needing none of them.
    return LinuxPermissions(nullptr, nullptr, nullptr, nullptr).words();
}

// One state of the card as a Linux desktop reports it.
struct CardState {
    // Serves both as the key into the table of expected texts and as part of the saved image's
    // name, so a new state needs an entry in that table too.
    const char *name;
    // Read with at(), which throws for an absent key, so a state has to list all the requirements
    // in kLinuxRows.
    std::map<R, S> statuses;
};

// The order matters: the expected texts are matched to these rows by index, and four rows give the
// three dividing rules counted below.
const std::vector<R> kLinuxRows
    = { R::microphone, R::speechModel, R::accessibility, R::inputMonitoring };

std::vector<CardState> cardStates()
{
    return {
        { "checking",
          { { R::microphone, S::unknown() },
            { R::speechModel, S::unknown() },
            { R::accessibility, S::unknown() },
            { R::inputMonitoring, S::unknown() } } },
        { "missing",
          { { R::microphone, S::denied() },
            { R::speechModel, S::unavailable(LinuxReadiness::notInstalled) },
            { R::accessibility, S::denied() },
            { R::inputMonitoring, S::unavailable(LinuxReadiness::needsX11) } } },
        { "uninstalled",
          { { R::microphone, S::grantedButBroken() },
            { R::speechModel, S::granted() },
            { R::accessibility, S::unavailable(LinuxReadiness::notInstalled) },
            { R::inputMonitoring, S::grantedButBroken() } } },
        { "nobus",
          { { R::microphone, S::granted() },
            { R::speechModel, S::granted() },
            { R::accessibility, S::unavailable(LinuxReadiness::busUnreachable) },
            { R::inputMonitoring, S::granted() } } },
        { "ready",
          { { R::microphone, S::granted() },
            { R::speechModel, S::granted() },
            { R::accessibility, S::granted() },
            { R::inputMonitoring, S::granted() } } },
    };
}

// What the trailing edge of a row shows: the button's title, or the pill in capitals.
QString trailing(RequirementRowView *row)
{
    // isVisibleTo(row) asks whether the button would show if the row did, so the answer does not
    // depend on the stage being on screen. A button that is shown but disabled gets " (off)" after
    // its title, which is how the "nobus" state expects "Turn on (off)".
    if (row->actionButton()->isVisibleTo(row))
        return row->actionButton()->text()
            + (row->actionButton()->isEnabled() ? QString() : u" (off)"_s);
    return row->pill()->text();
}

} // namespace

TEST_F(GalleryTest, ReadinessCardShowsWhatALinuxDesktopOffers)
{
    const auto &s = style::surface();
    // Row by row: what the trailing edge shows in each state.
    const std::map<std::string, std::vector<QString>> expected = {
        { "checking", { u"CHECKING…"_s, u"CHECKING…"_s, u"CHECKING…"_s, u"CHECKING…"_s } },
        { "missing",
          { u"Choose a microphone"_s, u"Copy the command"_s, u"Turn on"_s,
            u"NEEDS AN X11 SESSION"_s } },
        { "uninstalled",
          { u"Choose a microphone"_s, u"ON"_s, u"Copy the command"_s, u"Restart Quillora"_s } },
        { "nobus", { u"ON"_s, u"ON"_s, u"Turn on (off)"_s, u"ON"_s } },
        { "ready", { u"ON"_s, u"ON"_s, u"ON"_s, u"ON"_s } },
    };
    // The same expected texts are compared in both languages; the locale goes into the image name
    // alone.
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const CardState &state : cardStates()) {
            auto *card = new ReadinessCard(kLinuxRows, [&](R r) { return state.statuses.at(r); },
                                           std::nullopt, linuxWords(), {});
            Stage stage(card, 24);
            stage.show();
            // 700 is more than the 600 the card is expected to take, so the width check below
            // tests the cap and not just the room available.
            const QImage image = render(&stage, 700);
            save(image,
                 u"readiness-card-%1-%2-%3"_s.arg(
                     QLatin1String(state.name), QLatin1String(lookName(paper)),
                     locale == InterfaceLocale::English ? u"en"_s : u"de"_s));
            SCOPED_TRACE(state.name);
            // At most 600 points wide, however wide the page.
            EXPECT_EQ(card->width(), 600);
            // An assertion that fails here leaves the lambda, not the whole test, so it ends the
            // remaining states of this language and look.
            ASSERT_EQ(card->rules().size(), 3);
            for (Hairline *rule : card->rules())
                EXPECT_EQ(rule->mapTo(card, QPoint(0, 0)).x(), 54);
            // One index walks the row list and the expected texts together; for "missing", index 2
            // pairs accessibility with "Turn on".
            for (std::size_t i = 0; i < kLinuxRows.size(); ++i) {
                RequirementRowView *row = card->row(kLinuxRows[i]);
                ASSERT_NE(row, nullptr);
                EXPECT_EQ(trailing(row), expected.at(state.name)[i]) << int(kLinuxRows[i]);
                EXPECT_GE(row->height(), 56);
                // The spine is drawn from the status, never from the tone.
                const QPoint spine = row->mapTo(&stage, QPoint(1, 28));
                // The card was made without a focused requirement, so the spine's token is asked
                // for with false. The pixel four to the right of the spine supplies the
                // background, because the token's colour may be translucent and has to be blended
                // before it is compared.
                const S status = state.statuses.at(kLinuxRows[i]);
                const QColor behind = image.pixelColor(spine + QPoint(4, 0));
                EXPECT_TRUE(near(
                    image.pixelColor(spine),
                    over(Look::color(RequirementRowView::spineToken(status, false)), behind), 4));
                EXPECT_TRUE(
                    row->accessibleName().startsWith(requirementTitle(kLinuxRows[i]) + u", "_s));
            }
            for (const QString &fault : viewFaults(&stage, image))
                ADD_FAILURE() << fault.toStdString();
            // The denied microphone's fault spine is unlike the idle one of a granted row.
            if (std::string(state.name) == "missing") {
                EXPECT_TRUE(near(card->row(R::microphone)->spineColor(), Look::color(s.fault)));
            }
            stage.hide();
        }
    });
}

TEST_F(GalleryTest, RequirementRowOpensItsNoteAndHandsOnItsAction)
{
    for (const bool paper : { true, false }) {
        setPaper(paper);
        // Declared before the stage, like the statuses, so both outlive the widgets whose
        // callbacks hold references to them.
        std::vector<std::pair<R, A>> performed;
        std::map<R, S> statuses
            = { { R::accessibility, S::denied() },
                { R::inputMonitoring, S::unavailable(LinuxReadiness::needsX11) } };
        auto *card = new ReadinessCard(
            { R::accessibility, R::inputMonitoring }, [&](R r) { return statuses.at(r); },
            std::nullopt, linuxWords(), [&](R r, A a) { performed.emplace_back(r, a); });
        Stage stage(card, 24);
        stage.show();
        RequirementRowView *row = card->row(R::accessibility);
        // A denied status has a note to offer, so the disclosure shows while the note itself
        // starts closed.
        ASSERT_TRUE(row->disclosure()->isVisibleTo(row));
        EXPECT_EQ(row->disclosure()->accessibleName(), u"Why?"_s);
        EXPECT_FALSE(row->note()->isVisibleTo(row));
        QTest::mouseClick(row->disclosure(), Qt::LeftButton);
        EXPECT_TRUE(row->isNoteOpen());
        EXPECT_EQ(row->disclosure()->accessibleName(), u"Hide details"_s);
        ASSERT_TRUE(row->note()->isVisibleTo(row));
        // The note tells a Linux user what "Turn on" does and what follows it.
        EXPECT_TRUE(row->note()->text().contains(LinuxReadiness::restartSentence()));
        // Taken with the note open, so the fault checks below also cover the wrapped note text.
        const QImage open = render(&stage, 700);
        save(open, u"readiness-row-note-open-%1"_s.arg(QLatin1String(lookName(paper))));
        // The note sits under the title: 52 points in from the spine.
        EXPECT_EQ(row->note()->mapTo(row, QPoint(0, 0)).x(), 2 + 52);
        EXPECT_LE(row->note()->width(), 466);
        for (const QString &fault : viewFaults(&stage, open))
            ADD_FAILURE() << fault.toStdString();

        // The callback must report one action with the requirement it belongs to; a denied
        // requirement maps to turnOn.
        QTest::mouseClick(row->actionButton(), Qt::LeftButton);
        ASSERT_EQ(performed.size(), 1u);
        EXPECT_EQ(performed[0], std::make_pair(R::accessibility, A::turnOn));

        // Without a session bus the button is drawn disabled and calls nothing.
        statuses[R::accessibility] = S::unavailable(LinuxReadiness::busUnreachable);
        // The map is a plain container that cannot announce a change, so the card sees the new
        // status when refresh() asks the callback again.
        card->refresh();
        EXPECT_FALSE(row->actionButton()->isEnabled());
        EXPECT_FALSE(row->disclosure()->isVisibleTo(row));
        EXPECT_FALSE(row->note()->isVisibleTo(row));
        // Qt does not deliver mouse presses to a disabled widget, so the count has to stay at one.
        QTest::mouseClick(row->actionButton(), Qt::LeftButton);
        EXPECT_EQ(performed.size(), 1u);
        // The name joins the requirement's title, a comma and the sentence for its status, so a
        // screen reader hears why the button is disabled.
        EXPECT_EQ(row->accessibleName(),
                  u"Accessibility, The accessibility bus cannot be reached."_s);
        // The note's open state waits for the next status that has a note.
        statuses[R::accessibility] = S::unavailable(LinuxReadiness::notInstalled);
        card->refresh();
        // Nobody clicked the disclosure again: the open state set by the first click outlasted a
        // status that had no note to show.
        EXPECT_TRUE(row->note()->isVisibleTo(row));
        EXPECT_TRUE(row->note()->text().contains(u"sudo apt install at-spi2-core"_s));
        QTest::mouseClick(row->actionButton(), Qt::LeftButton);
        ASSERT_EQ(performed.size(), 2u);
        // The same button now stands for another action, so the row must take the action from the
        // current status and not from the one it was built with.
        EXPECT_EQ(performed[1], std::make_pair(R::accessibility, A::copyInstallCommand));

        // A key under Wayland offers nothing to press.
        EXPECT_FALSE(card->row(R::inputMonitoring)->actionButton()->isVisibleTo(card));
        stage.hide();
    }
}

TEST_F(GalleryTest, ReadinessCardEdgesOfItsList)
{
    auto *empty
        = new ReadinessCard({}, [](R) { return S::granted(); }, std::nullopt, linuxWords(), {});
    // An empty list must give a card that can still be shown, with no rules and a null answer when
    // asked for a row.
    Stage emptyStage(empty);
    emptyStage.show();
    EXPECT_TRUE(empty->rules().isEmpty());
    EXPECT_EQ(empty->row(R::microphone), nullptr);

    auto *one = new ReadinessCard({ R::microphone }, [](R) { return S::granted(); },
                                  R::accessibility, linuxWords(), {});
    Stage oneStage(one);
    oneStage.show();
    // Rules stand between rows, so a single row has none.
    EXPECT_TRUE(one->rules().isEmpty());
    // A focused requirement not in the list singles out no row.
    EXPECT_FALSE(one->row(R::microphone)->isFocused());
    // A focused granted row keeps its glyph and pill but has the active spine.
    one->setFocused(R::microphone);
    // Kept as a pointer so that the identity of the row can be checked after the list changes.
    RequirementRowView *row = one->row(R::microphone);
    EXPECT_TRUE(row->isFocused());
    EXPECT_EQ(row->glyph()->shape(), StatusGlyph::Shape::Granted);
    EXPECT_EQ(row->pill()->text(), u"ON"_s);
    EXPECT_TRUE(near(row->spineColor(), Look::color(style::surface().ruleActive)));
    // An open note survives a change of the list: rows are kept by their requirement.
    one->setRequirements({ R::accessibility, R::microphone });
    // Accessibility was put in front, which moves the microphone from index 0 to 1. Getting the
    // same pointer back shows the row was moved and not rebuilt, which would have lost its state.
    EXPECT_EQ(one->row(R::microphone), row);
    EXPECT_EQ(one->rules().size(), 1);
    EXPECT_EQ(RequirementRowView::spineMs(false), 240);
    // Reduced motion shortens the time to 0.6 of the full one: 240 × 0.6 = 144.
    EXPECT_EQ(RequirementRowView::spineMs(true), 144);
    EXPECT_EQ(RequirementRowView::statusMs(true), 108);
}
