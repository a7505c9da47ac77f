/*
 * Renders the window shell, page header, rules, key caps, status glyphs, decorative field and tray
 * icon off screen, then checks their geometry, colours, accessible names and motion. The tests
 * share the GalleryTest fixture, which starts each one in English with animations off and a theme
 * store and appearance of its own. A typical pass picks a look with setPaper, lays a widget out in
 * a Stage or a WindowShell, grabs it as an ARGB32 image and samples pixels at points worked out
 * from the live widgets. The look and the layout have to be settled before the grab, or the
 * samples miss their targets. Renders are also saved as PNGs to look at, but nothing compares
 * them: only the expectations decide a result.
 */
#include "GalleryFixture.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/FieldView.h"
#include "app/Kit/KeyCaps.h"
#include "app/Kit/MenuBarGlyph.h"
#include "app/Kit/Rules.h"
#include "app/Kit/WindowShell.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QAccessible>
#include <QtTest/QSignalSpy>

using namespace Quillora;
using namespace Quillora::Gallery;

namespace {
// Builds the four room entries with the one at index `current` marked current and the others
// available. An index that matches none, such as -1, leaves no room current, which is how a footer
// item can hold that state alone. Without `icons` the symbol name stays empty.
QList<RailItem> rooms(int current, bool icons)
{
    const char *ids[] = { "home", "notes", "history", "settings" };
    const char *symbols[] = { "house", "note.text", "clock", "gearshape" };
    QList<RailItem> items;
    for (int i = 0; i < 4; ++i) {
        // The title is looked up here, under a key such as "room.notes", so it is in whichever
        // language is in use at the call. Build the items after choosing the language, not before.
        const QString key = QStringLiteral("room.") + QLatin1String(ids[i]);
        items.append(RailItem { QString::fromLatin1(ids[i]), Strings::get(key),
                                icons ? QString::fromLatin1(symbols[i]) : QString(),
                                i == current ? RailItem::Progress::Current
                                             : RailItem::Progress::Available });
    }
    return items;
}
} // namespace

TEST_F(GalleryTest, WindowShellInBothModesAndLanguages)
{
    // The tokens are fetched once, but Look::color is called on them inside each pass, after the
    // theme is set, so every expected colour is resolved in the look being rendered.
    const auto &s = style::surface();
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const auto mode : { RoomContentMode::Column, RoomContentMode::Surface }) {
            WindowShell::Options options;
            options.items = rooms(1, true);
            options.footerItems = { { QStringLiteral("help"), QStringLiteral("Help"), QString(),
                                      RailItem::Progress::Available } };
            options.selectable = true;
            options.contentMode = mode;
            options.field = new FieldView(mode == RoomContentMode::Column ? FieldGrade::Edge
                                                                          : FieldGrade::Band);
            auto *page = new PageHeader(Strings::get(Strings::Key::roomSettings),
                                        QStringLiteral("How it *writes* when you talk."),
                                        QStringLiteral("Three of five set"));
            WindowShell shell(options, page);
            // Set before show(), so the shell is polished and laid out without a window appearing.
            // The resize comes next, and processEvents delivers what both left pending, so that
            // the grab and the geometry below see the final 960 by 640 layout.
            shell.setAttribute(Qt::WA_DontShowOnScreen);
            shell.show();
            shell.resize(960, 640);
            QApplication::processEvents();
            // Points mapped to the shell are used below as pixel positions in this image, which
            // holds only while the grab is made at one device pixel per point.
            const QImage image = shell.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            save(image,
                 QStringLiteral("shell-%1-%2-%3")
                     .arg(QLatin1String(mode == RoomContentMode::Column ? "column" : "surface"),
                          InterfaceLocales::rawValue(locale), QLatin1String(lookName(paper))));
            EXPECT_EQ(shell.rail()->width(), 256);
            EXPECT_TRUE(shell.reservesIconSlot());
            EXPECT_TRUE(shell.hasFooterHairline());
            // Four rooms and one footer item. The check is fatal because rows are indexed next; it
            // returns only from this lambda, and forEachLanguageAndLook then sees the fatal
            // failure and stops the round.
            ASSERT_EQ(shell.rows().size(), 5);
            RailRow *current = shell.rows()[1];
            // The row's measures add up to the rail's: 24 points before it, 208 of row and 24
            // after it make 256.
            EXPECT_EQ(current->height(), 36);
            EXPECT_EQ(current->width(), 208);
            EXPECT_EQ(current->mapTo(&shell, QPoint(0, 0)).x(), 24);
            // The current row's ground and its accent rule.
            EXPECT_TRUE(near(image.pixelColor(current->mapTo(&shell, QPoint(100, 2))),
                             Look::color(s.accentQuiet), 2));
            // The same point is reached in two ways, from the rule widget and from the slot the
            // current row sets aside for it. Agreement shows that the rule sits in that slot, 8
            // points below its top.
            const QPoint rule = shell.accentRule()->mapTo(&shell, QPoint(0, 8));
            EXPECT_EQ(rule, current->mapTo(&shell, current->ruleSlot().topLeft() + QPoint(0, 8)));
            // The rule lies on the row's tinted ground, so its accent is blended at its own alpha
            // over that ground before it is compared.
            EXPECT_TRUE(near(image.pixelColor(rule),
                             over(Look::color(s.accent), Look::color(s.accentQuiet)), 60));
            // The page card: 12 points of ink900 above it, page ground inside.
            const QPoint pageOrigin = shell.page()->mapTo(&shell, QPoint(0, 0));
            EXPECT_TRUE(
                near(image.pixelColor(pageOrigin + QPoint(300, 5)), Look::color(s.ink900), 2));
            // A depth of 14 is two points past the 12-point strip, so it samples the card itself,
            // while the depth of 5 above falls well within the strip.
            EXPECT_TRUE(near(image.pixelColor(pageOrigin + QPoint(300, 14)),
                             Look::color(s.pageGround), 12));
            shell.hide();
        }
    });
}

// Covers a rail used as a list of steps: `selectable` is left at its default, no item has a symbol
// and there is no footer. The shell should therefore keep no icon slot, draw no footer hairline,
// refuse keyboard focus on its rows and speak each item's progress as part of its name.
TEST_F(GalleryTest, RailRowsWithoutAnActionAreAnnouncedAsSteps)
{
    WindowShell::Options options;
    options.items = { { QStringLiteral("welcome"), QStringLiteral("Welcome"), QString(),
                        RailItem::Progress::Current },
                      { QStringLiteral("mic"), QStringLiteral("Microphone"), QString(),
                        RailItem::Progress::Completed },
                      { QStringLiteral("keys"), QStringLiteral("Keys"), QString(),
                        RailItem::Progress::Pending } };
    WindowShell shell(options, new QWidget);
    EXPECT_FALSE(shell.reservesIconSlot());
    EXPECT_FALSE(shell.hasFooterHairline());
    EXPECT_EQ(shell.rows()[0]->accessibleName(), QStringLiteral("Welcome, current step"));
    EXPECT_EQ(shell.rows()[2]->accessibleName(), QStringLiteral("Keys, step"));
    // Progress also decides the mark: the completed row carries a StatusGlyph, the pending one has
    // none.
    EXPECT_NE(shell.rows()[1]->findChild<StatusGlyph *>(), nullptr);
    EXPECT_EQ(shell.rows()[2]->findChild<StatusGlyph *>(), nullptr);
    EXPECT_EQ(shell.rows()[0]->focusPolicy(), Qt::NoFocus);
    // One shell goes through both looks, so the second pass also exercises a theme change on
    // widgets that are already built and shown.
    for (const bool paper : { true, false }) {
        setPaper(paper);
        shell.setAttribute(Qt::WA_DontShowOnScreen);
        shell.show();
        shell.resize(720, 480);
        QApplication::processEvents();
        save(shell.grab().toImage(),
             QStringLiteral("shell-onboarding-%1").arg(QLatin1String(lookName(paper))));
    }
}

TEST_F(GalleryTest, MovingTheCurrentRowMovesTheRule)
{
    WindowShell::Options options;
    // Declared before the shell because the lambda connected below writes to it by reference, so
    // it has to outlive the object that emits the signal.
    QStringList chosen;
    options.items = rooms(0, false);
    options.selectable = true;
    WindowShell shell(options, new QWidget);
    QObject::connect(&shell, &WindowShell::selected, [&](const QString &id) { chosen.append(id); });
    shell.setAttribute(Qt::WA_DontShowOnScreen);
    shell.show();
    shell.resize(800, 600);
    QApplication::processEvents();
    const QPoint first = shell.accentRule()->pos();
    shell.rows()[2]->click();
    EXPECT_EQ(chosen, QStringList { QStringLiteral("history") });
    // The click is only checked for the id it reports. The new current row comes from the items
    // passed here, as an owner of the shell would answer the signal.
    shell.setItems(rooms(2, false), {});
    QApplication::processEvents();
    // Rows are 36 points tall with 2 between them, so going from row 0 to row 2 moves the rule 76
    // points. The fixture has animations off, so it is already there.
    EXPECT_EQ(shell.accentRule()->pos().y() - first.y(), 2 * (36 + 2));
}

namespace {
// The frame the current row gives its rule, in the rail's coordinates.
QRect currentRuleFrame(const WindowShell &shell)
{
    // Looks through the room rows and the footer row alike and takes the first one marked current.
    // With none current the result is a null rectangle.
    for (RailRow *row : shell.rows()) {
        if (row->item().progress == RailItem::Progress::Current)
            return QRect(row->mapTo(shell.rail(), row->ruleSlot().topLeft()),
                         row->ruleSlot().size());
    }
    return {};
}
} // namespace

// Follows one slide from the first room to the footer by setting the animation's clock by hand, so
// the outcome does not depend on how fast the machine runs. It then repeats the move with reduced
// motion and with animations off.
TEST_F(GalleryTest, TheRuleTakesTheNewRowsFrameOnTheRoomCurve)
{
    // SetUp turned animations off, and there is no slide to observe without them. TearDown turns
    // them on whatever state a test leaves them in.
    Look::setAnimationsEnabled(true);
    WindowShell::Options options;
    options.items = rooms(0, true);
    options.selectable = true;
    const RailItem about { QStringLiteral("about"), QStringLiteral("About"), QString(),
                           RailItem::Progress::Available };
    options.footerItems = { about };
    WindowShell shell(options, new QWidget);
    shell.setAttribute(Qt::WA_DontShowOnScreen);
    shell.show();
    shell.resize(800, 600);
    QApplication::processEvents();
    const QRect start = shell.accentRule()->geometry();
    EXPECT_EQ(start, currentRuleFrame(shell));

    // To the footer row: the rule travels between the two lists.
    RailItem aboutCurrent = about;
    aboutCurrent.progress = RailItem::Progress::Current;
    // Passing -1 leaves no room current, so the footer item is the only one currentRuleFrame can
    // find.
    shell.setItems(rooms(-1, true), { aboutCurrent });
    const QRect target = currentRuleFrame(shell);
    // The path has to be long enough for the halfway checks to mean something: over a few points,
    // a tolerance of one point would accept almost any curve.
    ASSERT_GT(target.top(), start.top() + 100);
    QVariantAnimation *slide = shell.ruleMotion();
    ASSERT_EQ(slide->state(), QAbstractAnimation::Running);
    EXPECT_EQ(slide->duration(), 220);
    // Paused so that no timer tick moves the rule between setting a time and reading the geometry.
    // setCurrentTime still updates a paused animation.
    slide->pause();

    // The expected curve, built independently of the shell: a cubic Bézier from (0, 0) to (1, 1)
    // with the two control points given here. The rule's top should be its start plus the eased
    // share of the distance.
    QEasingCurve settle(QEasingCurve::BezierSpline);
    settle.addCubicBezierSegment(QPointF(0.32, 0.0), QPointF(0.16, 1.0), QPointF(1, 1));
    for (const double at : { 0.25, 0.5 }) {
        // The two samples fall at 55 and 110 ms, both whole, so the cast to int loses nothing. The
        // allowance of 1.0 below covers rounding to whole points.
        slide->setCurrentTime(int(220 * at));
        const QRect mid = shell.accentRule()->geometry();
        const double expected
            = start.top() + (target.top() - start.top()) * settle.valueForProgress(at);
        EXPECT_NEAR(mid.top(), expected, 1.0) << at;
        EXPECT_GT(mid.top(), start.top());
        EXPECT_LT(mid.top(), target.top());
        // Only the top travels. The left edge, width and height already match the target while the
        // rule is on its way.
        EXPECT_EQ(mid.left(), target.left());
        EXPECT_EQ(mid.width(), target.width());
        EXPECT_EQ(mid.height(), target.height());
    }
    slide->setCurrentTime(220);
    EXPECT_EQ(shell.accentRule()->geometry(), target);

    // Reduce motion shortens the slide; with animations off the rule jumps.
    desktop.setDisplayOptions({ false, true, false });
    shell.setItems(rooms(1, true), { about });
    // The shortened slide lasts three fifths of the full one: 220 × 0.6 = 132 ms. The animation is
    // asked for again instead of through `slide`, so the check does not rely on the shell keeping
    // the same object.
    EXPECT_EQ(shell.ruleMotion()->duration(), 132);
    shell.ruleMotion()->setCurrentTime(132);
    EXPECT_EQ(shell.accentRule()->geometry(), currentRuleFrame(shell));
    Look::setAnimationsEnabled(false);
    shell.setItems(rooms(3, true), { about });
    // With animations off the rule must be in place as soon as setItems returns; no events are
    // processed before its frame is read.
    EXPECT_NE(shell.ruleMotion()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(shell.accentRule()->geometry(), currentRuleFrame(shell));
}

TEST_F(GalleryTest, PageHeaderRulesAndHeadings)
{
    // Only a closed pair of stars turns into markup. A star without a partner stays in the text as
    // typed, in the styled title and the plain one alike.
    EXPECT_EQ(PageHeader::styledTitle(QStringLiteral("How it *writes* when you talk.")),
              QStringLiteral("How it <i>writes</i> when you talk."));
    EXPECT_EQ(PageHeader::styledTitle(QStringLiteral("A *loose star")),
              QStringLiteral("A *loose star"));
    // A screen reader gets the words, never the markers.
    EXPECT_EQ(PageHeader::plainTitle(QStringLiteral("How it *writes* when you talk.")),
              QStringLiteral("How it writes when you talk."));
    EXPECT_EQ(PageHeader::plainTitle(QStringLiteral("A *loose star")),
              QStringLiteral("A *loose star"));
    PageHeader header(QStringLiteral("Style"), QStringLiteral("How it *writes* when you talk."),
                      QString(), {}, nullptr);
    EXPECT_EQ(header.titleLabel()->accessibleName(),
              QStringLiteral("How it writes when you talk."));
    EXPECT_TRUE(Accessibility::isHeading(header.titleLabel()));

    const auto wave = SignatureRule::wave(100, 3, 0);
    // A width of 100 gives 101 points, as steps of one point do when both ends count. With a phase
    // argument of 0 the wave starts at half the height of 3, hence 1.5; other values of that
    // argument give other waves.
    EXPECT_EQ(wave.size(), 101);
    EXPECT_DOUBLE_EQ(wave.first().y(), 1.5);
    EXPECT_NE(SignatureRule::wave(100, 3, 37.1), SignatureRule::wave(100, 3, 76.6));

    for (const bool paper : { true, false }) {
        setPaper(paper);
        for (const bool back : { false, true }) {
            // A heap object, unlike the header of the same name above: the layouts parent it to
            // `column` and `column` to the stage, so it is deleted with the stage at the end of
            // each pass. `back` switches the meta text and the callback together, and an empty
            // function stands for having nowhere to go back to.
            auto *header = new PageHeader(
                QStringLiteral("Settings"), QStringLiteral("How it *writes* when you talk."),
                back ? QStringLiteral("Saved a minute ago") : QString(),
                back ? std::function<void()>([] {}) : std::function<void()> {},
                new TextButton(QStringLiteral("Reset"), TextButton::secondary()));
            auto *column = new QWidget;
            auto *box = new QVBoxLayout(column);
            box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(header);
            box->addWidget(new SignatureRule(37.1));
            Stage stage(column, 0);
            stage.show();
            // Laying out at 760 has to come before the size checks below, since the title's width
            // is settled only then.
            const QImage image = render(&stage, 760);
            save(image,
                 QStringLiteral("page-header-%1-%2")
                     .arg(QLatin1String(back ? "back" : "plain"), QLatin1String(lookName(paper))));
            EXPECT_GE(header->height(), 120);
            EXPECT_EQ(header->metaLabel() != nullptr, back);
            if (back) {
                // The visible text is only the destination in capitals, so the tool tip and the
                // accessible name carry the full phrase.
                EXPECT_EQ(header->backLink()->toolTip(), QStringLiteral("Back to Settings"));
                EXPECT_EQ(header->backLink()->accessibleName(), QStringLiteral("Back to Settings"));
                EXPECT_EQ(header->backLink()->text(), QStringLiteral("SETTINGS"));
            }
            EXPECT_LE(header->titleLabel()->width(), 560);
            EXPECT_GT(header->titleLabel()->width(), 400) << "the title takes its measure first";
            stage.hide();
        }
    }

    Hairline line;
    EXPECT_DOUBLE_EQ(line.thickness(), 1.0);
    SectionHeading heading(QStringLiteral("Appearance"));
    EXPECT_EQ(heading.text(), QStringLiteral("Appearance"));
    // Asks Qt's accessibility layer for what assistive tools would be given, which also covers the
    // link between the widget and its announced role, not just the kit's own isHeading.
    QAccessibleInterface *announced = QAccessible::queryAccessibleInterface(&heading);
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(announced->role(), QAccessible::Heading);
    EXPECT_EQ(announced->text(QAccessible::Name), QStringLiteral("Appearance"));
    PageHeader titled(QStringLiteral("Settings"), QStringLiteral("Shortcuts"), QString());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(titled.titleLabel())->role(),
              QAccessible::Heading);
    EXPECT_EQ(style::font(style::TypeStyle::Caption).pixelSize(), 11);
}

// A still rule keeps its drawn wave, so it must draw it again in a look's own hairline colour and
// across a new width: a wave kept from before would show the last look's colour or stop short.
TEST_F(GalleryTest, AStillRuleDrawsItsWaveInTheLookAndWidthItHasNow)
{
    SignatureRule rule(37.1);
    rule.resize(300, 3);
    // The wave's most covered pixel, its colour undone from its coverage, and the rightmost
    // column it reaches.
    const auto drawn = [&rule] {
        QImage image(rule.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground leaves the image transparent wherever the wave
        // does not paint, so any alpha above zero belongs to the wave.
        rule.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QColor strongest(Qt::transparent);
        // Stays -1 if nothing is drawn, which fails the width checks below. The strongest pixel is
        // the one kept because a faint one loses colour precision when its alpha is divided out.
        int rightmost = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() > 0)
                    rightmost = std::max(rightmost, x);
                if (pixel.alpha() > strongest.alpha())
                    strongest = pixel;
            }
        }
        return std::pair { strongest, rightmost };
    };
    // The same rule goes to dark and back to light, so a wave that is redrawn only for the first
    // change of look is caught on the third pass.
    for (const bool paper : { true, false, true }) {
        setPaper(paper);
        SCOPED_TRACE(lookName(paper));
        const QColor hairline = Look::color(style::surface().hairline);
        const auto [strongest, rightmost] = drawn();
        // If nothing was drawn the strongest colour is still transparent black, and comparing its
        // channels would say nothing, so the test stops here.
        ASSERT_GT(strongest.alpha(), 0);
        EXPECT_NEAR(strongest.red(), hairline.red(), 8);
        EXPECT_NEAR(strongest.green(), hairline.green(), 8);
        EXPECT_NEAR(strongest.blue(), hairline.blue(), 8);
        // The last column of a 300-point rule is 299, so the wave may fall short by two columns at
        // most. At a width of 500 the same slack gives 497, which a wave kept from the old width
        // could not reach.
        EXPECT_GE(rightmost, 297);
    }
    rule.resize(500, 3);
    EXPECT_GE(drawn().second, 497) << "the wave runs across the rule's new width";
}

TEST_F(GalleryTest, KeyCapsSinkAndGlyphsDraw)
{
    const auto &s = style::surface();
    KeyChip one(QStringLiteral("A"), false, false);
    // A one-letter cap has a face 26 points wide, and the chip asks for at least 8 more around it,
    // 34 in all.
    EXPECT_GE(one.sizeHint().width(), 26 + 8);
    EXPECT_EQ(one.faceRect().width(), 26);

    // Declared ahead of `live`, which goes on following it after construction, so the state
    // outlives the cap. The sinks are read straight after each change with no events processed, so
    // the cap has to respond at once.
    DictationKeyState key;
    KeyChip live(QStringLiteral("fn"), false, key);
    KeyChip fixed(QStringLiteral("fn"), false, false);
    KeyChip unbound(QStringLiteral("fn"));
    EXPECT_EQ(live.sink(), 0);
    key.setKeyDown(true);
    EXPECT_EQ(live.sink(), 3);
    EXPECT_EQ(fixed.sink(), 0);
    EXPECT_EQ(unbound.sink(), 0) << "a cap given no key state follows none";
    key.setKeyDown(false);
    EXPECT_EQ(live.sink(), 0);

    for (const bool paper : { true, false }) {
        setPaper(paper);
        for (const bool pressed : { false, true }) {
            for (const bool emphasised : { false, true }) {
                auto *chip = new KeyChip(QStringLiteral("Alt + Space"), emphasised, pressed);
                Stage stage(chip, 8);
                stage.show();
                const QImage image = render(&stage);
                save(image,
                     QStringLiteral("keycap-%1-%2-%3")
                         .arg(QLatin1String(emphasised ? "emphasised" : "plain"),
                              QLatin1String(pressed ? "pressed" : "up"),
                              QLatin1String(lookName(paper))));
                // The face is given in the chip's own coordinates. The first shift adds the chip's
                // place on the stage, the second the distance a pressed face drops, so the sample
                // stays on the face in both positions.
                const QRectF face
                    = chip->faceRect().translated(chip->pos()).translated(0, chip->sink());
                // Just inside the face's left edge, level with the legend: the face gradient.
                const QColor top = Look::color(emphasised ? s.keyFaceEmphasised : s.keyFaceTop);
                const QColor bottom = Look::color(emphasised ? s.keyFaceTop : s.keyFaceBottom);
                const QColor sample
                    = image.pixelColor(int(face.left()) + 3, int(face.center().y()));
                EXPECT_TRUE(near(sample, top, 12) || near(sample, bottom, 12));
                stage.hide();
            }
        }
        const StatusGlyph::Shape shapes[]
            = { StatusGlyph::Shape::Granted, StatusGlyph::Shape::Probing, StatusGlyph::Shape::Off,
                StatusGlyph::Shape::Broken };
        auto *row = new QWidget;
        auto *box = new QHBoxLayout(row);
        for (const auto shape : shapes)
            box->addWidget(new StatusGlyph(shape, 24));
        Stage stage(row, 8);
        stage.show();
        save(render(&stage),
             QStringLiteral("status-glyphs-%1").arg(QLatin1String(lookName(paper))));
        stage.hide();
    }

    StatusGlyph glyph(StatusGlyph::Shape::Broken, 12);
    EXPECT_NEAR(glyph.drawingRect().width(), 9.4, 1e-9);
    // The glyph exists already, so it has to pick up the option when it is next asked: its drawing
    // is now 0.4 narrower, 9.0 instead of 9.4. The options are put back afterwards so the next
    // glyph starts from the defaults.
    desktop.setDisplayOptions({ true, false, false });
    EXPECT_NEAR(glyph.drawingRect().width(), 9.0, 1e-9);
    desktop.setDisplayOptions({});
    StatusGlyph probing(StatusGlyph::Shape::Granted, 12);
    probing.setAttribute(Qt::WA_DontShowOnScreen);
    probing.show();
    // Shown as Granted first, so that the change of shape on a visible glyph is tested, not the
    // constructor. With animations off its breath must rest at a fixed 0.45.
    probing.setShape(StatusGlyph::Shape::Probing);
    EXPECT_DOUBLE_EQ(probing.breath(), 0.45) << "a glyph that becomes probing later stands still";
}

TEST_F(GalleryTest, FieldGridAndFades)
{
    // Columns and rows are counted separately, each from its own extent: a width of 100 gives 5
    // and a height of 60 gives 4, while 56 gives 3 either way.
    EXPECT_EQ(FieldView::gridCount(QSizeF(100, 60)), QSize(5, 4));
    EXPECT_EQ(FieldView::gridCount(QSizeF(56, 56)), QSize(3, 3));
    const auto band = FieldView::fadeStops(FieldGrade::Band, 660);
    ASSERT_TRUE(band);
    // The stops are fractions of the height: at 660 the band's fade runs from 190 points, about
    // 0.29, to 330 points, exactly half. The full grade has no fade and returns no stops, which is
    // why the optionals are asserted before use.
    EXPECT_DOUBLE_EQ(band->first, 190.0 / 660);
    EXPECT_DOUBLE_EQ(band->second, 330.0 / 660);
    const auto edge = FieldView::fadeStops(FieldGrade::Edge, 100);
    ASSERT_TRUE(edge);
    EXPECT_DOUBLE_EQ(edge->first, 0.7);
    EXPECT_DOUBLE_EQ(edge->second, 1.0);
    EXPECT_FALSE(FieldView::fadeStops(FieldGrade::Full, 100));
    for (const bool paper : { true, false }) {
        setPaper(paper);
        for (const auto grade : FieldGrades::allCases()) {
            auto *field = new FieldView(grade);
            // Gives the stage's layout a size to work from, since render() is called without a
            // width and sizes the stage from its hints.
            field->setMinimumSize(400, 400);
            Stage stage(field, 0);
            stage.show();
            save(render(&stage),
                 QStringLiteral("field-%1-%2")
                     .arg(FieldGrades::rawValue(grade), QLatin1String(lookName(paper))));
            stage.hide();
        }
    }
}

TEST_F(GalleryTest, StatusItemImages)
{
    using MenuBarGlyph::Variant;
    // The order matters twice: `names` is matched by index, and the two variants with an update
    // come last so that `v >= 2` can tell the badged ones.
    const Variant variants[] = { Variant::Ready, Variant::Unready, Variant::ReadyWithUpdate,
                                 Variant::UnreadyWithUpdate };
    const char *names[] = { "ready", "unready", "ready-update", "unready-update" };
    for (const double scale : { 1.0, 2.0, 4.0 }) {
        for (int v = 0; v < 4; ++v) {
            const QImage image = MenuBarGlyph::image(variants[v], scale);
            EXPECT_EQ(image.size(), QSize(int(18 * scale), int(18 * scale)));
            save(image, QStringLiteral("menubar-%1@%2x").arg(QLatin1String(names[v])).arg(scale));
            // Glyph space is y-up: point (x, y) is pixel (x, 18 − y).
            const auto alphaAt = [&](double x, double y) {
                // At 2×, the point (3.3, 9.0) becomes pixel (6, 18) and the dot's (14.5, 14.5)
                // becomes pixel (29, 7), near the top right. A y of 0 would land one row below the
                // image, so samples need a y above that.
                return qAlpha(image.pixel(int(x * scale), int((18 - y) * scale)));
            };
            const bool filled
                = variants[v] == Variant::Ready || variants[v] == Variant::ReadyWithUpdate;
            const bool badged = v >= 2;
            // Checked from 2× up only: at 1× a pixel covers a whole point, too coarse to separate
            // the wave or the ring from what surrounds it.
            if (scale >= 2) {
                // The wave's start: cut out of the filled body, drawn into the outlined one.
                if (filled)
                    EXPECT_LT(alphaAt(3.3, 9.0), 60) << names[v];
                else
                    EXPECT_GT(alphaAt(3.3, 9.0), 180) << names[v];
                // Inside the body away from the wave: solid when filled, clear when outlined.
                EXPECT_EQ(alphaAt(9, 3.2) > 128, filled) << names[v];
            }
            if (badged && scale >= 2) {
                EXPECT_GT(alphaAt(14.5, 14.5), 200) << "the dot";
                EXPECT_LT(alphaAt(12.45, 12.45), 40) << "the clear ring";
            }
        }
    }
    // Drawn as it is: a panel that tinted a mask would lose the rim that keeps it legible.
    EXPECT_FALSE(MenuBarGlyph::icon(Variant::Ready).isMask());
}

// A Linux panel shows the tray icon as it is drawn, on whatever colour the desktop gives the
// panel: every variant reads on a light panel and on a dark one, at 1× and 2×.
TEST_F(GalleryTest, TheTrayIconIsLegibleOnLightAndDarkPanels)
{
    using MenuBarGlyph::Variant;
    const Variant variants[] = { Variant::Ready, Variant::Unready, Variant::ReadyWithUpdate,
                                 Variant::UnreadyWithUpdate };
    const struct {
        const char *name;
        QColor ground;
    } panels[] = { { "light", QColor(0xf2, 0xf2, 0xf2) },
                   { "grey", QColor(0x80, 0x80, 0x80) },
                   { "dark", QColor(0x1c, 0x1c, 0x1e) } };
    for (const auto &panel : panels) {
        for (const double scale : { 1.0, 2.0 }) {
            SCOPED_TRACE(std::string(panel.name) + " panel at " + std::to_string(scale) + "x");
            // A strip of panel with the four icons on it, 6 points apart, as a tray lays them.
            const int side = int(18 * scale);
            const int gap = int(6 * scale);
            // Each icon takes its side plus one gap, and one more gap closes the row. At 1× that
            // makes 4 × (18 + 6) + 6 = 102 pixels by 30.
            QImage strip(4 * (side + gap) + gap, side + 2 * gap, QImage::Format_ARGB32);
            strip.fill(panel.ground);
            for (int v = 0; v < 4; ++v) {
                const QIcon icon = MenuBarGlyph::icon(variants[v]);
                QImage drawn = icon.pixmap(QSize(18, 18), scale)
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32);
                ASSERT_EQ(drawn.size(), QSize(side, side));
                // Pixel for pixel on the strip, which is drawn in device pixels.
                drawn.setDevicePixelRatio(1);
                const QPoint at(gap + v * (side + gap), gap);
                {
                    // The inner block ends the painter before the strip's pixels are read.
                    QPainter p(&strip);
                    p.drawImage(at, drawn);
                }
                // The icon's form stands out from the panel: beside every pixel of its edges,
                // within a point, the picture differs from the panel by at least 3:1.
                const auto inside = [&](int x, int y) {
                    // Positions outside the icon count as not inside, so a solid pixel on the
                    // image's border is an edge and no read leaves the image. Half coverage is the
                    // limit for belonging to the form.
                    return x >= 0 && y >= 0 && x < side && y < side
                        && qAlpha(drawn.pixel(x, y)) >= 128;
                };
                const int reach = int(scale);
                int edges = 0;
                int traced = 0;
                for (int y = 0; y < side; ++y) {
                    for (int x = 0; x < side; ++x) {
                        // Skips pixels that are not part of the form and those whose four direct
                        // neighbours all are, which leaves the outline, including the outline of
                        // any holes.
                        if (!inside(x, y)
                            || (inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1)
                                && inside(x, y + 1)))
                            continue;
                        ++edges;
                        bool seen = false;
                        for (int dy = -reach; dy <= reach && !seen; ++dy) {
                            for (int dx = -reach; dx <= reach && !seen; ++dx) {
                                // The search reaches one point, 1 or 2 pixels, while the gap
                                // around each icon is 6 points, so it neither leaves the strip nor
                                // touches the next icon.
                                const QPoint p = at + QPoint(x + dx, y + dy);
                                seen = contrastRatio(strip.pixelColor(p), panel.ground) >= 3.0;
                            }
                        }
                        traced += seen;
                    }
                }
                // An icon that drew nothing solid would have no edges to judge, and the share
                // below would divide by zero.
                ASSERT_GT(edges, 0);
                // At least 85% of the edge pixels need enough contrast nearby: of 40, 34 pass and
                // 33 do not.
                EXPECT_GE(double(traced) / edges, 0.85) << "variant " << v;
            }
            save(strip,
                 QStringLiteral("tray-on-%1-panel@%2x").arg(QLatin1String(panel.name)).arg(scale));
        }
    }
}
