/*
 * Poses buttons on a stage in both looks, renders the stage to an image, saves it and compares
 * single pixels with colours resolved from the shared style surface. The fixture's shot helper
 * poses and renders a text button and hands back the body's rectangle, from which the sampling
 * points are worked out; a second helper finds the underline of quiet buttons. Other checks use no
 * stage and read a button's current colour, ink or last animation time straight after the pointer
 * or press is simulated. The look is set first in each pass, before the button is built and the
 * expected colours are resolved.
 */
#include "GalleryFixture.h"

#include "app/Kit/Buttons.h"
#include "app/Kit/IconButtons.h"

#include <QtGui/QMouseEvent>

using namespace Quillora;
using namespace Quillora::Gallery;

namespace {

// The states a text button is posed in. Pressed and disabled are posed with the pointer over the
// button too, so their renders also show that they win over hover.
enum class State { Rest, Hover, Pressed, Disabled, Focused };

const char *stateName(State s)
{
    switch (s) {
    case State::Rest:
        return "rest";
    case State::Hover:
        return "hover";
    case State::Pressed:
        return "pressed";
    case State::Disabled:
        return "disabled";
    case State::Focused:
        return "focused";
    }
    // Reached by none of the five enumerators. The switch has no default, so a compiler that
    // checks enum switches can point out a State added without a name.
    return "";
}

// Poses the button as held down without a mouse event. Qt's setDown changes the flag but emits no
// signal, so pressed() is emitted by hand for its listeners. Nothing is released or clicked; a
// caller that wants the button up again calls setDown(false).
void press(QAbstractButton *button)
{
    button->setDown(true);
    Q_EMIT button->pressed();
}

} // namespace

class ButtonGallery : public GalleryTest {
protected:
    // Renders the button in a state on its stage; returns the render and the body's rectangle.
    QImage shot(TextButton *button, State state, QRect *body)
    {
        // The stage is local and takes the button with it when this method returns, so a caller
        // must read what it needs from the button beforehand.
        Stage stage(button);
        stage.show();
        switch (state) {
        case State::Rest:
            break;
        case State::Hover:
            hover(button, true);
            break;
        case State::Pressed:
            hover(button, true);
            press(button);
            break;
        case State::Disabled:
            // Hover comes first, so the render shows a disabled button that still has the pointer
            // over it.
            hover(button, true);
            button->setEnabled(false);
            break;
        case State::Focused: {
            // Qt delivers focus events only in an active window, which the stage may not be, so
            // the event is also sent by hand. The Tab reason marks the focus as coming from the
            // keyboard.
            button->setFocus(Qt::TabFocusReason);
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(button, &in);
            break;
        }
        }
        // Rendered and measured while the button still stands on the stage. bodyRect is in the
        // button's own coordinates, and adding pos() turns it into those of the stage, in which
        // the image is sampled.
        QImage image = render(&stage);
        *body = button->bodyRect().translated(button->pos()).toRect();
        stage.hide();
        return image;
    }

    // A quiet button's underline, 3 points below the label's bottom edge: the darkest of the rows
    // around it (the label's own pixels stop well above).
    QColor underline(const QImage &image, TextButton *quiet) const
    {
        const QFontMetricsF fm(quiet->labelFont());
        // The button's top counts as the label's top, and the 1 taken off turns a distance into a
        // row index. A font 16 high gives 16 + 3 - 1 = 18, so rows 17 to 19 are looked at.
        const int underlineY = quiet->y() + int(std::round(fm.height() + 3)) - 1;
        QColor line = image.pixelColor(quiet->x() + 4, underlineY);
        for (int y = underlineY - 1; y <= underlineY + 1; ++y) {
            const QColor c = image.pixelColor(quiet->x() + 4, y);
            // Distance from the ground's lightness decides, not darkness itself, so a light line
            // on a dark page is found too. With no underline the three rows equal the ground and
            // the ground's colour is returned.
            if (std::abs(c.lightness() - ground().lightness())
                > std::abs(line.lightness() - ground().lightness()))
                line = c;
        }
        return line;
    }
};

TEST_F(ButtonGallery, PrimaryAndSecondaryLooksInEveryState)
{
    const auto &s = style::surface();
    for (const bool paper : { true, false }) {
        // Must precede the Look::color calls below, which are made afresh in each pass so that the
        // expected colours belong to the current look.
        setPaper(paper);
        for (const auto kind :
             { style::TextButtonStyle::Kind::Primary, style::TextButtonStyle::Kind::Secondary }) {
            const bool primary = kind == style::TextButtonStyle::Kind::Primary;
            for (const State state :
                 { State::Rest, State::Hover, State::Pressed, State::Disabled, State::Focused }) {
                SCOPED_TRACE(std::string(lookName(paper)) + (primary ? " primary " : " secondary ")
                             + stateName(state));
                auto *button
                    = new TextButton(QStringLiteral("Start a new one"),
                                     primary ? TextButton::primary() : TextButton::secondary());
                // Measured before shot, since the button no longer exists after it.
                const double labelWidth
                    = QFontMetricsF(button->labelFont()).horizontalAdvance(button->text());
                QRect body;
                const QImage image = shot(button, state, &body); // the stage owns the button
                save(image,
                     QStringLiteral("button-%1-%2-%3")
                         .arg(QLatin1String(primary ? "primary" : "secondary"),
                              QLatin1String(stateName(state)), QLatin1String(lookName(paper))));
                // 32 high whatever the label, 36 plus the label wide.
                EXPECT_EQ(body.height(), 32);
                // The advance can be fractional while the body is rounded to whole pixels: a label
                // of 93.4 asks for 129.4 and a body of 129 passes.
                EXPECT_NEAR(body.width(), 36 + labelWidth, 1.0);

                QColor fill;
                switch (state) {
                case State::Rest:
                case State::Focused:
                    fill = Look::color(primary ? s.markInk : s.fillQuiet);
                    break;
                case State::Hover:
                    fill = Look::color(primary ? s.markInkHover : s.fillHover);
                    break;
                case State::Pressed:
                    fill = Look::color(primary ? s.markInkPressed : s.fillPressed);
                    break;
                // One fill for both kinds, and the hover colour must not show although the pointer
                // is over the button.
                case State::Disabled:
                    fill = Look::color(s.ink500);
                    break;
                }
                // A point of the body left of the label, clear of the border; a pressed body
                // shrinks to 0.98 about its centre, still covering it.
                const QPoint sample(body.left() + 6, body.center().y());
                // A body 130 wide shrunk to 0.98 draws in by 1.3 on each side, so a point 6 in
                // still lies on the fill.
                EXPECT_TRUE(near(image.pixelColor(sample), over(fill, ground())));

                if (!primary) {
                    // The border: strokeQuiet at rest, strokeHover under the pointer, none
                    // disabled.
                    const QPoint edge(body.center().x(), body.top());
                    const QColor border = state == State::Hover ? Look::color(s.strokeHover)
                                                                : Look::color(s.strokeQuiet);
                    // Layers are composited from the bottom up: ground, fill, border. A disabled
                    // button has no border, so its edge shows the plain fill.
                    const QColor expected = state == State::Disabled
                        ? over(fill, ground())
                        : over(border, over(fill, ground()));
                    // Skipped when pressed: 32 shrunk to 0.98 is 31.36, which moves the top edge
                    // down by 0.32 of a pixel and blends the border with what lies around it.
                    if (state != State::Pressed) {
                        EXPECT_TRUE(near(image.pixelColor(edge), expected, 8));
                    }
                }
                // The focus ring: 4 points outside, 1.5 wide; only when focused and enabled.
                const QPoint ring(body.center().x(), body.top() - 4);
                const QColor ringPixel = image.pixelColor(ring);
                if (state == State::Focused)
                    EXPECT_FALSE(near(ringPixel, ground(), 10)) << "ring expected";
                else
                    EXPECT_TRUE(near(ringPixel, ground(), 1)) << "no ring expected";
            }
        }
    }
}

TEST_F(ButtonGallery, PressedWinsOverHoverAndQuietUnderlinesOnlyOnHover)
{
    const auto &s = style::surface();
    TextButton primary(QStringLiteral("Go"), TextButton::primary());
    hover(&primary, true);
    EXPECT_EQ(primary.stateColor(), Look::color(s.markInkHover));
    press(&primary);
    EXPECT_EQ(primary.stateColor(), Look::color(s.markInkPressed));
    // The pointer never left, so letting go falls back to the hover colour, not to rest.
    primary.setDown(false);
    EXPECT_EQ(primary.stateColor(), Look::color(s.markInkHover));

    for (const bool paper : { true, false }) {
        setPaper(paper);
        for (const bool hovered : { false, true }) {
            auto *quiet = new TextButton(QStringLiteral("Clear search"),
                                         TextButton::quiet(style::TypeStyle::Secondary));
            // Staged here rather than through shot, because underline() needs the button alive
            // after the render.
            Stage stage(quiet);
            stage.show();
            hover(quiet, hovered);
            const QImage image = render(&stage);
            save(image,
                 QStringLiteral("button-quiet-%1-%2")
                     .arg(QLatin1String(hovered ? "hover" : "rest"),
                          QLatin1String(lookName(paper))));
            const QColor line = underline(image, quiet);
            if (hovered)
                EXPECT_TRUE(near(line, over(Look::color(s.textBody), ground()), 6));
            else
                EXPECT_TRUE(near(line, ground(), 1));
            stage.hide();
        }
    }
}

// The keyboard's focus on a quiet button shows as its underline, in the label's colour, in either
// language and look; the button is a stop of Tab.
TEST_F(ButtonGallery, QuietShowsTheKeyboardFocusWithItsUnderline)
{
    for (const InterfaceLocale locale : { InterfaceLocale::English, InterfaceLocale::German }) {
        for (const bool paper : { true, false }) {
            SCOPED_TRACE(InterfaceLocales::rawValue(locale).toStdString() + ' ' + lookName(paper));
            setPaper(paper);
            auto *quiet = new TextButton(Strings::get(Strings::Key::notesShowFolderAction, locale),
                                         TextButton::quiet(style::TypeStyle::Secondary));
            // A bit test, so a wider policy that includes Tab, such as StrongFocus, passes as
            // well.
            EXPECT_TRUE(quiet->focusPolicy() & Qt::TabFocus);
            Stage stage(quiet);
            stage.show();
            quiet->setFocus(Qt::TabFocusReason);
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(quiet, &in);
            const QImage image = render(&stage);
            save(image,
                 QStringLiteral("button-quiet-focused-%1-%2")
                     .arg(InterfaceLocales::rawValue(locale), QLatin1String(lookName(paper))));
            EXPECT_EQ(quiet->text(), Strings::get(Strings::Key::notesShowFolderAction, locale));
            // The whole label shows, the German one as much as the English.
            EXPECT_GE(quiet->width(),
                      int(QFontMetricsF(quiet->labelFont()).horizontalAdvance(quiet->text())));
            const QColor line = underline(image, quiet);
            // Checked apart from the colour below, so that a missing underline fails with its own
            // message.
            EXPECT_FALSE(near(line, ground(), 10)) << "the focus shows no underline";
            EXPECT_TRUE(near(line, over(quiet->stateColor(), ground()), 6));
            stage.hide();
        }
    }
}

TEST_F(ButtonGallery, MotionDurationsFollowReduceMotion)
{
    Look::setAnimationsEnabled(true);
    for (const bool reduce : { false, true }) {
        // The second option is the one that reduces motion. It shortens each time to 0.6 of the
        // full one: 120 to 72 on entering, 90 to 54 on pressing, 180 to 108 on leaving.
        desktop.setDisplayOptions({ false, reduce, false });
        TextButton button(QStringLiteral("Go"), TextButton::primary());
        hover(&button, true);
        EXPECT_EQ(button.lastHoverMs(), reduce ? 72 : 120);
        press(&button);
        EXPECT_EQ(button.lastPressMs(), reduce ? 54 : 90);
        button.setDown(false);
        hover(&button, false);
        EXPECT_EQ(button.lastHoverMs(), reduce ? 108 : 180);
    }
}

TEST_F(ButtonGallery, IconButtonsAndClusters)
{
    const auto &s = style::surface();
    IconButton destructive(QStringLiteral("trash"), QStringLiteral("Delete"), true);
    EXPECT_EQ(destructive.size(), QSize(28, 28));
    EXPECT_EQ(destructive.toolTip(), QStringLiteral("Delete"));
    EXPECT_EQ(destructive.accessibleName(), QStringLiteral("Delete"));
    EXPECT_EQ(destructive.ink(), Look::color(s.textQuiet));
    hover(&destructive, true);
    EXPECT_EQ(destructive.ink(), Look::color(s.fault));
    // Disabled while still hovered, so the disabled ink has to win over the destructive one.
    destructive.setEnabled(false);
    EXPECT_EQ(destructive.ink(), Look::color(s.textDisabled));

    int clicks = 0;
    IconButton corner(QStringLiteral("xmark"), QStringLiteral("Dismiss"));
    QObject::connect(&corner, &QAbstractButton::clicked, [&] { ++clicks; });
    corner.resize(28, 28);
    // The transparent corner of the square takes the click too.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                     Qt::LeftButton, {});
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                   Qt::NoButton, {});
    // QAbstractButton emits clicked() on a release inside the button that follows a press on it,
    // so both events are needed, at the same point.
    QApplication::sendEvent(&corner, &down);
    QApplication::sendEvent(&corner, &up);
    EXPECT_EQ(clicks, 1);

    for (const bool paper : { true, false }) {
        setPaper(paper);
        auto *cluster = new IconCluster;
        auto *first = new IconButton(QStringLiteral("pencil"), QStringLiteral("Edit"));
        auto *second = new IconButton(QStringLiteral("xmark"), QStringLiteral("Remove"));
        auto *third = new IconButton(QStringLiteral("trash"), QStringLiteral("Delete"), true);
        cluster->addButton(first);
        cluster->addButton(second);
        cluster->addButton(third);
        EXPECT_TRUE(second->inCluster());
        Stage stage(cluster);
        stage.show();
        // The third button covers x 56 to 83, so its hover fill stays clear of the points sampled
        // below.
        hover(third, true);
        const QImage image = render(&stage);
        save(image, QStringLiteral("icon-cluster-%1").arg(QLatin1String(lookName(paper))));
        // Three buttons of 28 stand side by side without gaps, which puts the second one's leading
        // edge at x 28.
        EXPECT_EQ(cluster->size(), QSize(84, 28));
        const QPoint origin = cluster->pos();
        // A one-pixel separator at the second button's leading edge, mid-height.
        const QColor separator = image.pixelColor(origin + QPoint(28, 14));
        EXPECT_TRUE(near(separator, over(Look::color(s.hairline), Look::color(s.card)), 3));
        // Inside a button, away from its symbol and separator: the card fill.
        EXPECT_TRUE(near(image.pixelColor(origin + QPoint(31, 3)), Look::color(s.card), 3));
        // Outside the rounded corner: the page, no shadow.
        EXPECT_TRUE(near(image.pixelColor(origin + QPoint(0, 0)), ground(), 12));
        // The cluster's rows run from 0 to 27, so row 29 lies just below it, where a shadow would
        // darken the page.
        EXPECT_TRUE(near(image.pixelColor(origin + QPoint(40, 29)), ground(), 1));
        stage.hide();
    }
}
