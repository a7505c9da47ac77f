/*
 * Checks the colour tokens, type scale and motion times against fixed numbers and against the core
 * palette, then checks how the look reaches the application. The plain tests need no appearance;
 * the fixture tests change the fixture's desktop settings or theme choice and read the result
 * through Look, the application's palette, widgets or painted images. In those, the theme choice
 * wins over the desktop's scheme, and the System choice follows the desktop or, without a
 * preference there, the application's palette. Tests that replace the appearance must drop the old
 * one before touching the palette.
 */
#include "GalleryFixture.h"

#include "Interface/ChromePalette.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Rules.h"
#include "app/Kit/linux/PortalDesktopSettings.h"

#include <QtTest/QSignalSpy>

using namespace Quillora;
using namespace Quillora::Gallery;

namespace {
// Takes 0xRRGGBB and an opacity from 0 to 1. The top byte is set first so that the value is a
// complete opaque QRgb, and setAlphaF then replaces the alpha. QColor keeps 16 bits per channel,
// so an expected 0.78 is compared more finely than in steps of 1/255.
QColor rgba(int rgb, double alpha)
{
    QColor c(QRgb(0xFF000000u | unsigned(rgb)));
    c.setAlphaF(float(alpha));
    return c;
}
} // namespace

TEST(Tokens, ResolveTheirTwoHalves)
{
    // A token holds two colours, and resolve(true) gives the paper one, resolve(false) the dark
    // one. Body text is therefore white at 0.78 on dark and near black at 0.82 on paper.
    const auto &s = style::surface();
    EXPECT_EQ(s.textBody.resolve(false), rgba(0xFFFFFF, 0.78));
    EXPECT_EQ(s.textBody.resolve(true), rgba(0x1A1A1A, 0.82));
    EXPECT_EQ(s.white.resolve(true), QColor(0x1A, 0x1A, 0x1A));
    // These tokens are pairs of names for one colour, so they must agree in both looks, whatever
    // the colour is.
    for (const bool paper : { true, false }) {
        EXPECT_EQ(s.white.resolve(paper), s.markInk.resolve(paper));
        EXPECT_EQ(s.card.resolve(paper), s.ink700.resolve(paper));
    }
    // Only the alpha is checked here, since the colour of a fully transparent shadow makes no
    // difference.
    EXPECT_EQ(s.keyShadow.resolve(false).alpha(), 0);
    EXPECT_EQ(s.keyShadow.resolve(true), rgba(0x000000, 0.22));
    EXPECT_EQ(s.keyLegendRelief.resolve(false), rgba(0x000000, 0.5));
    EXPECT_EQ(s.accent.resolve(true), QColor(0x1F, 0x7A, 0x62));
    EXPECT_EQ(s.windowChrome.resolve(true), QColor(0xE0, 0xE0, 0xE0));
}

// The chrome's numbers live twice: core's palette (which the contrast checks read without
// drawing) and the kit's tokens (which the views paint with). A change to one that misses the
// other would let the checks pass on colours nobody sees; every number they share must agree.
TEST(Tokens, HoldTheChromePalettesNumbers)
{
    namespace P = ChromePalette;
    using Member = style::Pair style::SurfaceTokens::*;
    const auto &s = style::surface();
    // Palette channels run from 0 to 1 and are rounded to bytes: 0.48 gives 122.4, so it matches
    // 122. Alpha is left out on purpose, as the text opacities are compared separately below.
    const auto same = [](const P::Color &color, const QColor &token) {
        return qRound(color.red * 255) == token.red() && qRound(color.green * 255) == token.green()
            && qRound(color.blue * 255) == token.blue();
    };
    // An empty result means the palette has no such name. The caller decides whether that is a
    // failure or merely a colour this look does not list.
    const auto named = [](const QList<P::Named> &list, const QString &name) {
        for (const P::Named &entry : list) {
            if (entry.name == name)
                return std::optional<P::Color>(entry.color);
        }
        return std::optional<P::Color>();
    };
    // Pairs the name used by the palette with a pointer to the token's member, so one loop can
    // look up the first and resolve the second. The strings must be spelled exactly as in the
    // palette's lists.
    const std::pair<const char *, Member> ramp[] = {
        { "ink950", &style::SurfaceTokens::ink950 }, { "ink900", &style::SurfaceTokens::ink900 },
        { "ink700", &style::SurfaceTokens::ink700 }, { "ink600", &style::SurfaceTokens::ink600 },
        { "ink500", &style::SurfaceTokens::ink500 },
    };
    const std::pair<const char *, Member> surfaces[] = {
        { "railGround", &style::SurfaceTokens::railGround },
        { "windowChrome", &style::SurfaceTokens::windowChrome },
        { "hairline", &style::SurfaceTokens::hairline },
        { "strokeQuiet", &style::SurfaceTokens::strokeQuiet },
        { "markInkHover", &style::SurfaceTokens::markInkHover },
        { "markInkPressed", &style::SurfaceTokens::markInkPressed },
        { "strokeHover", &style::SurfaceTokens::strokeHover },
    };
    // These are looked up among the palette's text grounds, not its surfaces, and must be present
    // in both looks.
    const std::pair<const char *, Member> grounds[] = {
        { "pageGround", &style::SurfaceTokens::pageGround },
        { "card", &style::SurfaceTokens::card },
    };
    for (const P::Mode mode : { P::Mode::Paper, P::Mode::Glass }) {
        const bool paper = mode == P::Mode::Paper;
        SCOPED_TRACE(paper ? "paper" : "glass");
        for (const auto &[name, member] : ramp) {
            const auto color = named(P::ramp(mode), QString::fromLatin1(name));
            // The ASSERT has to come before the dereference below, because an empty optional must
            // not be read.
            ASSERT_TRUE(color) << name;
            EXPECT_TRUE(same(*color, (s.*member).resolve(paper))) << name;
        }
        // The dark look's palette names only the surfaces that are plain greys there.
        for (const auto &[name, member] : surfaces) {
            // Unlike the ramp and the text grounds, a name that is absent here is passed over
            // without a failure.
            if (const auto color = named(P::surfaces(mode), QString::fromLatin1(name))) {
                EXPECT_TRUE(same(*color, (s.*member).resolve(paper))) << name;
            }
        }
        for (const auto &[name, member] : grounds) {
            const auto color = named(P::textGrounds(mode), QString::fromLatin1(name));
            ASSERT_TRUE(color) << name;
            EXPECT_TRUE(same(*color, (s.*member).resolve(paper))) << name;
        }
        EXPECT_TRUE(same(P::accent(mode), s.accent.resolve(paper)));
        EXPECT_TRUE(same(P::accentQuiet(mode), s.accentQuiet.resolve(paper)));
        EXPECT_TRUE(same(P::fault(mode), s.fault.resolve(paper)));
        // The palette has one ink for marks and primary text. Since the comparison ignores alpha,
        // both tokens can be held against it even if their opacities differ.
        EXPECT_TRUE(same(P::ink(mode), s.markInk.resolve(paper)));
        EXPECT_TRUE(same(P::ink(mode), s.textPrimary.resolve(paper)));
        const P::TextAlpha alpha = P::textAlpha(mode);
        const std::pair<double, Member> texts[] = {
            { alpha.primary, &style::SurfaceTokens::textPrimary },
            { alpha.body, &style::SurfaceTokens::textBody },
            { alpha.quiet, &style::SurfaceTokens::textQuiet },
            { alpha.disabled, &style::SurfaceTokens::textDisabled },
        };
        // Opacities are compared as bytes: 0.82 times 255 is 209.1, so the token's alpha has to be
        // 209.
        for (const auto &[value, member] : texts)
            EXPECT_EQ(qRound(value * 255), (s.*member).resolve(paper).alpha());
        // The pairs are ordered: a face gives its top colour first and its bottom second, a legend
        // gives the letter first and its relief second.
        EXPECT_TRUE(same(P::Keycap::face(mode).first, s.keyFaceTop.resolve(paper)));
        EXPECT_TRUE(same(P::Keycap::face(mode).second, s.keyFaceBottom.resolve(paper)));
        EXPECT_TRUE(same(P::Keycap::rim(mode), s.keyRim.resolve(paper)));
        EXPECT_TRUE(same(P::Keycap::skirt(mode), s.keySkirt.resolve(paper)));
        EXPECT_TRUE(same(P::Keycap::legend(mode).first, s.keyLegend.resolve(paper)));
        EXPECT_TRUE(same(P::Keycap::legend(mode).second, s.keyLegendRelief.resolve(paper)));
    }
}

TEST(Tokens, ElevationAndTypeScale)
{
    const auto card = style::Elevation::card(true);
    // The shadow's colour carries its own opacity, so a change of either the tint or the strength
    // fails here.
    EXPECT_EQ(card.color, rgba(0x38301F, 0.07));
    EXPECT_EQ(card.radius, 8);
    EXPECT_EQ(card.y, 2);
    const auto sheet = style::Elevation::sheet(false);
    EXPECT_EQ(sheet.color, rgba(0x000000, 0.34));
    EXPECT_EQ(sheet.radius, 18);
    EXPECT_EQ(sheet.y, 6);
    EXPECT_EQ(style::Elevation::bar(true).color, rgba(0x38301F, 0.14));

    EXPECT_EQ(style::lineSpacing(style::TypeStyle::Masthead), 0);
    EXPECT_EQ(style::lineSpacing(style::TypeStyle::Display), 0);
    // EXPECT_EQ compares doubles bit for bit, so the expected value is written as a difference and
    // not as a rounded 2.6. The next check uses EXPECT_DOUBLE_EQ, which allows a few units in the
    // last place.
    EXPECT_EQ(style::lineSpacing(style::TypeStyle::Secondary), 17 - 14.399999999999999);
    EXPECT_DOUBLE_EQ(style::lineSpacing(style::TypeStyle::Body), 4.2);
    const QFont caption = style::font(style::TypeStyle::Caption);
    EXPECT_EQ(caption.pixelSize(), 11);
    EXPECT_EQ(caption.weight(), QFont::Medium);
    // 0.6 is 38.4 sixty-fourths and is kept as 38, which reads back as 0.59375. That is off by
    // 0.00625, well inside the tolerance of 1/64.
    EXPECT_NEAR(caption.letterSpacing(), 0.6, 1.0 / 64); // stored in 64ths
    // Figures in a column and the letters on key caps line up when every one of them advances
    // by the same width; fontconfig does not mark every such face as fixed pitch (Noto Sans Mono
    // is not), so the widths are what is checked.
    const auto sameAdvance = [](style::TypeStyle type, const QString &glyphs) {
        const QFontMetricsF metrics(style::font(type));
        const qreal first = metrics.horizontalAdvance(glyphs.front());
        for (const QChar glyph : glyphs) {
            if (metrics.horizontalAdvance(glyph) != first)
                return testing::AssertionFailure()
                    << "'" << QString(glyph).toStdString() << "' differs from '"
                    << QString(glyphs.front()).toStdString() << "'";
        }
        return testing::AssertionSuccess();
    };
    const QString digits = QStringLiteral("0123456789");
    EXPECT_TRUE(sameAdvance(style::TypeStyle::Numeral, digits));
    EXPECT_TRUE(sameAdvance(style::TypeStyle::Mono, digits));
    // Letters and digits go in as one string, so they must share a single width and not just agree
    // within each group.
    EXPECT_TRUE(
        sameAdvance(style::TypeStyle::Mono, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + digits));

    // The first argument chooses between 120 and 180 ms. The second shortens either to 0.6 of it:
    // 72 and 108 ms.
    EXPECT_EQ(style::Motion::hoverMs(true, false), 120);
    EXPECT_EQ(style::Motion::hoverMs(false, false), 180);
    EXPECT_EQ(style::Motion::hoverMs(true, true), 72);
    EXPECT_EQ(style::Motion::hoverMs(false, true), 108);
}

// This is a plain TEST, without the fixture that holds an appearance, so it sees the defaults Look
// falls back to.
TEST(Tokens, WithoutAnAppearanceTheLookIsPaper)
{
    EXPECT_TRUE(Look::isPaper());
    EXPECT_EQ(Look::options(), DisplayOptions {});
}

TEST_F(GalleryTest, TheChoiceOverridesTheDesktopAndSystemFollowsIt)
{
    // Three of the steps below turn the look over: System while the desktop is dark, the desktop
    // going light, and the Dark choice. The count is a lower bound, so additional signals do no
    // harm.
    QSignalSpy spy(appearance.get(), &Appearance::changed);
    desktop.setColorScheme(DesktopColorScheme::Dark);
    EXPECT_TRUE(Look::isPaper()) << "the stored default choice is light";
    themes->setTheme(AppTheme::System);
    EXPECT_FALSE(Look::isPaper());
    desktop.setColorScheme(DesktopColorScheme::Light);
    EXPECT_TRUE(Look::isPaper());
    // The desktop is light at this point, so a dark look can only come from the explicit choice.
    themes->setTheme(AppTheme::Dark);
    EXPECT_FALSE(Look::isPaper());
    EXPECT_GE(spy.count(), 3);
    // The application's palette recolours with it, so every widget repaints.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x0A, 0x0A, 0x0A));
    themes->setTheme(AppTheme::Light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));
}

// The look is the application's: the palette and Look agree while the appearance lives and after
// it is gone, when the application wears the plain look again.
TEST_F(GalleryTest, TheLookIsTheApplicationsAndGoesWithItsAppearance)
{
    // Starting from the dark look makes the return to paper visible once the appearance is gone.
    setPaper(false);
    EXPECT_FALSE(Look::isPaper());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x0A, 0x0A, 0x0A));
    // Leaves contrast switched on at the desktop, so the default options after the reset show that
    // Look no longer takes them from there.
    desktop.setDisplayOptions({ true, false, false });
    appearance.reset();
    EXPECT_TRUE(Look::isPaper());
    EXPECT_EQ(Look::options(), DisplayOptions {});
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));
}

// Every widget hears of a change of the look once, after its palette changed, also when only the
// display options change and also when it set its whole palette itself; a widget that is gone
// hears nothing.
TEST_F(GalleryTest, EveryWidgetHearsOfAChangeOfTheLookOnce)
{
    QWidget window;
    auto *child = new QWidget(&window);
    auto *own = new QWidget(&window);
    QPalette whole = own->palette();
    // Setting every role leaves nothing for the widget to inherit, so a new application palette
    // does not change its colours. It must still be told of the change.
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        whole.setColor(QPalette::ColorRole(role), Qt::red);
    own->setPalette(whole);
    auto *gone = new QWidget(&window);
    int windowHeard = 0;
    int childHeard = 0;
    int ownHeard = 0;
    int goneHeard = 0;
    QColor childWindowColour;
    Look::onChange(&window, [&] { ++windowHeard; });
    // Reads the palette inside the callback, because only there can the test show that the new
    // palette was in place before the widget heard of it.
    Look::onChange(child, [&] {
        ++childHeard;
        childWindowColour = child->palette().color(QPalette::Window);
    });
    Look::onChange(own, [&] { ++ownHeard; });
    Look::onChange(gone, [&] { ++goneHeard; });
    // Deleted before the first change, so its counter must stay at 0. The callback captures only
    // the counter, not the widget.
    delete gone;

    setPaper(false);
    EXPECT_EQ(windowHeard, 1);
    EXPECT_EQ(childHeard, 1);
    EXPECT_EQ(ownHeard, 1);
    EXPECT_EQ(childWindowColour, QColor(0x0A, 0x0A, 0x0A));
    // The look stays dark and only reduced motion is switched on, which has to count as a change
    // of its own.
    desktop.setDisplayOptions({ false, true, false });
    EXPECT_EQ(childHeard, 2);
    EXPECT_EQ(ownHeard, 2);
    // Nothing changed: nobody is told.
    setPaper(false);
    EXPECT_EQ(childHeard, 2);
    EXPECT_EQ(goneHeard, 0);
}

// Covers the fallback: with System chosen and no scheme from the desktop, the window colour of the
// application's palette decides. A preference that arrives later wins over that palette.
TEST_F(GalleryTest, WithoutADesktopPreferenceSystemFollowsThePalette)
{
    themes->setTheme(AppTheme::System);
    // The old appearance has to go before the palette is set, because it manages the application's
    // palette and puts the plain one back when it ends. The new one then finds the dark grey
    // window colour.
    appearance.reset();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QApplication::setPalette(dark);
    appearance = std::make_unique<Appearance>(desktop, *themes);
    EXPECT_FALSE(Look::isPaper());
    desktop.setColorScheme(DesktopColorScheme::Light);
    EXPECT_TRUE(Look::isPaper());
}

TEST_F(GalleryTest, DisplayOptionsComeFromTheDesktop)
{
    EXPECT_EQ(Look::options(), DisplayOptions {});
    // Two options on and one off, so a mix-up that swaps the last one with another would show.
    desktop.setDisplayOptions({ true, true, false });
    EXPECT_TRUE(Look::options().increaseContrast);
    EXPECT_TRUE(Look::options().reduceMotion);
    EXPECT_FALSE(Look::options().reduceTransparency);
}

TEST_F(GalleryTest, GrainIsOneSharedTileAndStandsAsideUnderContrast)
{
    // Three fixed pixels, two in the first row and one in the last corner, pin the pattern: the
    // tile has to come out the same on every run.
    const QImage &tile = Paint::grainTile();
    EXPECT_EQ(tile.size(), QSize(256, 256));
    EXPECT_EQ(qGray(tile.pixel(0, 0)), 188);
    EXPECT_EQ(qGray(tile.pixel(7, 0)), 153);
    EXPECT_EQ(qGray(tile.pixel(255, 255)), 239);

    for (const bool paper : { true, false }) {
        setPaper(paper);
        // Paints the page ground and then the grain on a fresh image, using the look and options
        // in force at the time of the call. The image is larger than the 256 pixel tile, so the
        // grain has to repeat.
        const auto paint = [&] {
            QImage image(300, 300, QImage::Format_ARGB32);
            image.fill(Look::color(style::surface().pageGround));
            QPainter p(&image);
            Paint::grain(p, QRectF(0, 0, 300, 300));
            return image;
        };
        // The options are reset on each round, because the previous one ended with contrast
        // switched on.
        desktop.setDisplayOptions({});
        const QImage grained = paint();
        save(grained, QStringLiteral("grain-%1").arg(QLatin1String(lookName(paper))));
        desktop.setDisplayOptions({ true, false, false });
        const QImage plain = paint();
        QImage flat(300, 300, QImage::Format_ARGB32);
        flat.fill(Look::color(style::surface().pageGround));
        // Comparing whole images proves that not one pixel was touched, which a sample could not.
        EXPECT_EQ(plain, flat) << "no grain under increase contrast";
        EXPECT_NE(grained, flat);
        // At 0.035 the grain only tints: no pixel moves more than a few levels.
        int most = 0;
        // Samples the red channel at every seventh pixel in both directions. A tint of 0.035 can
        // move a channel by at most about 8.9 of 255 levels, so 10 leaves room for rounding, while
        // the lower bound shows that the grain is there at all.
        for (int y = 0; y < 300; y += 7) {
            for (int x = 0; x < 300; x += 7)
                most = std::max(most, std::abs(qRed(grained.pixel(x, y)) - qRed(flat.pixel(x, y))));
        }
        EXPECT_LE(most, 10);
        EXPECT_GE(most, 1);
    }
}

// The label gets a token and not a fixed colour, so its own palette must follow each change of the
// look. Going dark and back shows that it follows more than once.
TEST_F(GalleryTest, LabelsRecolourWhenTheAppearanceChanges)
{
    const auto &s = style::surface();
    TokenLabel label(QStringLiteral("Words"), style::TypeStyle::Body, s.textBody);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), s.textBody.resolve(true));
    setPaper(false);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), s.textBody.resolve(false));
    setPaper(true);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), s.textBody.resolve(true));
}

TEST(PortalDesktopSettings, ReadsTheColourSchemeAsThePortalWrapsIt)
{
    using P = PortalDesktopSettings;
    // The scheme comes as an unsigned number: 1 is dark, 2 is light and 0 is no preference. An
    // unknown number such as 7 is read as no preference too.
    EXPECT_EQ(P::schemeFromPortal(QVariant::fromValue(1u)), DesktopColorScheme::Dark);
    EXPECT_EQ(P::schemeFromPortal(QVariant::fromValue(2u)), DesktopColorScheme::Light);
    EXPECT_EQ(P::schemeFromPortal(QVariant::fromValue(0u)), DesktopColorScheme::NoPreference);
    EXPECT_EQ(P::schemeFromPortal(QVariant::fromValue(7u)), DesktopColorScheme::NoPreference);
    // The same number may come wrapped in a D-Bus variant, which has to be opened before it is
    // read.
    EXPECT_EQ(P::schemeFromPortal(QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u)))),
              DesktopColorScheme::Dark);
    // A value of the wrong type is not interpreted, even if its text would suggest a scheme.
    EXPECT_EQ(P::schemeFromPortal(QVariant(QStringLiteral("dark"))),
              DesktopColorScheme::NoPreference);
    // Without a portal (no session bus here, or none answering) nothing is preferred or on.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillora-test-bus");
    // The bus address above must be set before the settings are made. It stays set for the rest of
    // the process.
    const auto settings = makeDesktopSettings();
    EXPECT_EQ(settings->colorScheme(), DesktopColorScheme::NoPreference);
    EXPECT_EQ(settings->displayOptions(), DisplayOptions {});
}
