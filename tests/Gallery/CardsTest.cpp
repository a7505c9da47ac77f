#include "GalleryFixture.h"

#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/IconButtons.h"
#include "app/Kit/Paint.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Quillora;
using namespace Quillora::Gallery;

TEST_F(GalleryTest, GroundsCastTheirShadowsAndEdges)
{
    const auto &s = style::surface();
    for (const bool paper : { true, false }) {
        setPaper(paper);
        for (const auto kind : { Ground::Kind::Card, Ground::Kind::Well, Ground::Kind::Raised }) {
            for (const bool focused : { false, true }) {
                if (focused && kind != Ground::Kind::Well)
                    continue;
                auto *surface = new Ground(kind, 12);
                surface->setFocused(focused);
                surface->setFixedSize(kind == Ground::Kind::Card ? QSize(220, 121)
                                                                 : QSize(200, 100));
                Stage stage(surface, 24);
                stage.show();
                const QImage image = render(&stage);
                const char *names[] = { "card", "well", "raised" };
                save(image,
                     QStringLiteral("ground-%1%2-%3")
                         .arg(QLatin1String(names[int(kind)]),
                              QLatin1String(focused ? "-focused" : ""),
                              QLatin1String(lookName(paper))));
                const QRect card = surface->cardRect().toRect().translated(surface->pos());
                EXPECT_EQ(card.size(), QSize(200, 100));
                const QPoint middle = card.center();
                const QPoint belowMiddle(middle.x(), card.bottom() + 3);
                switch (kind) {
                case Ground::Kind::Card:
                    EXPECT_TRUE(near(image.pixelColor(middle), Look::color(s.card), 2));
                    EXPECT_TRUE(near(image.pixelColor(card.center().x(), card.top()),
                                     over(Look::color(s.hairline), Look::color(s.card)), 3));
                    // The shadow falls below the card, darker than the page.
                    EXPECT_LT(qGray(image.pixel(belowMiddle)), qGray(ground().rgb()));
                    EXPECT_TRUE(near(image.pixelColor(middle.x(), card.top() - 9), ground(), 2));
                    break;
                case Ground::Kind::Well: {
                    EXPECT_TRUE(near(image.pixelColor(middle), Look::color(s.ink950), 2));
                    const QColor top = image.pixelColor(middle.x(), card.top());
                    if (focused)
                        EXPECT_TRUE(
                            near(top, over(Look::color(s.focusRing), Look::color(s.ink950)), 40));
                    else
                        EXPECT_FALSE(near(top, Look::color(s.focusRing), 30));
                    break;
                }
                case Ground::Kind::Raised:
                    EXPECT_TRUE(near(image.pixelColor(middle), Look::color(s.ink700), 2));
                    EXPECT_TRUE(near(image.pixelColor(belowMiddle), ground(), 1)) << "no shadow";
                    break;
                }
                stage.hide();
            }
        }
    }
}

// A repaint of part of a card paints that part as the whole card paints it: a part reaching the
// edge or a rounded corner gets its edge back, one inside needs none. (Wells and raised cards are
// clipped to their shape, and a part of them rendered alone is clipped again along it.)
TEST_F(GalleryTest, APartOfACardRepaintsAsTheWholeCardPaintsIt)
{
    Ground ground(Ground::Kind::Card, 12);
    ground.resize(220, 140);
    const QRect card = ground.cardRect().toRect();
    const auto painted = [&ground](const QRect &part) {
        QImage image(ground.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The part lands where it stands in the card.
        ground.render(&image, part.topLeft(), QRegion(part));
        return image;
    };
    const QImage whole = painted(ground.rect());
    const struct {
        const char *what;
        QRect part;
    } parts[] = {
        { "inside", card.adjusted(30, 30, -30, -30) },
        { "across the leading edge", QRect(card.left() - 2, card.center().y(), 8, 8) },
        { "in the top corner", QRect(card.topLeft(), QSize(10, 10)) },
        { "just under the top edge", QRect(card.center().x(), card.top() + 1, 20, 3) },
        { "along the bottom edge", QRect(card.left() + 20, card.bottom() - 3, 40, 6) },
    };
    for (const auto &[what, part] : parts) {
        SCOPED_TRACE(what);
        const QImage again = painted(part);
        int differing = 0;
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                if (ground.rect().contains(x, y) && again.pixel(x, y) != whole.pixel(x, y))
                    ++differing;
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(GalleryTest, NoticeCardsInTwoLanguages)
{
    const auto &s = style::surface();
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const bool dismissable : { false, true }) {
            auto *card = new NoticeCard(
                Strings::get(Strings::Key::historyUnreadable),
                QStringLiteral(
                    "Your words are **safe**; see [the guide](https://example.invalid)."),
                Strings::get(Strings::Key::historyStartANewOne), [] {},
                dismissable ? std::function<void()>([] {}) : std::function<void()> {});
            Stage stage(card, 8);
            stage.show();
            const QImage image = render(&stage, 520);
            save(image,
                 QStringLiteral("notice-%1-%2-%3")
                     .arg(QLatin1String(dismissable ? "dismiss" : "plain"),
                          InterfaceLocales::rawValue(locale), QLatin1String(lookName(paper))));
            const QRectF cardRect = card->cardRect();
            ASSERT_NE(card->actionButton(), nullptr);
            // The text column starts 16 in, and ends 16 (or 48 with dismiss) before the edge.
            const QRect column = card->layout()->contentsRect();
            EXPECT_EQ(column.left() - int(cardRect.left()), 16);
            EXPECT_EQ(int(cardRect.right()) - column.right() - 1, dismissable ? 48 : 16);
            EXPECT_TRUE(
                near(image.pixelColor(card->mapTo(
                         &stage, QPoint(int(cardRect.left()) + 4, int(cardRect.center().y())))),
                     Look::color(s.card), 2));
            if (dismissable) {
                IconButton *x = card->dismissButton();
                EXPECT_EQ(x->toolTip(), Strings::get(Strings::Key::dismiss, locale));
                EXPECT_EQ(x->geometry().top() - int(cardRect.top()), 8);
                EXPECT_EQ(int(cardRect.right()) - x->geometry().right() - 1, 8);
                EXPECT_DOUBLE_EQ(card->dismissOpacity(), 0.45);
                hover(card, true);
                EXPECT_DOUBLE_EQ(card->dismissOpacity(), 1.0);
                save(render(&stage, 520),
                     QStringLiteral("notice-dismiss-hover-%1-%2")
                         .arg(InterfaceLocales::rawValue(locale), QLatin1String(lookName(paper))));
            }
            stage.hide();
        }
    });
    EXPECT_EQ(Strings::get(Strings::Key::dismiss, InterfaceLocale::German),
              QStringLiteral("Schließen"));
}

// Each message as rich text, its markup reduced to the tags that carry a meaning, beside what
// CommonMark reads in it.
TEST(InlineMarkdown, ReadsInlinesAsCommonMarkDoes)
{
    const QColor tint(Qt::black);
    // The rich text with the style attributes dropped, and the line's wrapper gone.
    const auto tags = [&](const QString &md) {
        QString html = inlineMarkdown(md, tint);
        html.remove(QRegularExpression(QStringLiteral(" style=\"[^\"]*\"")));
        html.remove(QStringLiteral("<span>"));
        html.remove(QStringLiteral("</span>"));
        return html;
    };
    const struct {
        const char *message;
        const char *reading;
    } cases[] = {
        // Underscores inside a word are letters; asterisks inside one still emphasise.
        { "Could not write jo_ann/my_notes/day_one.md.",
          "Could not write jo_ann/my_notes/day_one.md." },
        { "snake_case_name and _this_", "snake_case_name and <i>this</i>" },
        { "un*frigging*believable", "un<i>frigging</i>believable" },
        { "a **bold** word", "a <b>bold</b> word" },
        { "__strong__ and ***both***", "<b>strong</b> and <i><b>both</b></i>" },
        { "2 * 3 * 4 = 24", "2 * 3 * 4 = 24" },
        { "*open but not closed", "*open but not closed" },
        // Code spans keep what is inside them, markers and all.
        { "run `rm my_file*` now", "run <code>rm my_file*</code> now" },
        { "``a ` b``", "<code>a ` b</code>" },
        { "`unclosed code", "`unclosed code" },
        // Links, and brackets that make none.
        { "[the guide](https://x.invalid/a_b) after",
          "<a href=\"https://x.invalid/a_b\">the guide</a> after" },
        { "see [the guide(x)", "see [the guide(x)" },
        { "<https://x.invalid>", "<a href=\"https://x.invalid\">https://x.invalid</a>" },
        // Escapes and entities.
        { "\\*not emphasis\\* and a\\_b", "*not emphasis* and a_b" },
        { "fish &amp; chips", "fish &amp; chips" },
        { "a <b>tag</b> & more", "a &lt;b&gt;tag&lt;/b&gt; &amp; more" },
        // Blocks stay literal; spaces and line breaks stay as written.
        { "# not a heading", "# not a heading" },
        { "- not a list\n1. nor this\n> nor a quote",
          "- not a list<br>1. nor this<br>&gt; nor a quote" },
        { "one\n    indented\n\nafter a gap", "one<br>    indented<br><br>after a gap" },
        { "  two spaces first", "  two spaces first" },
        { "title\n===", "title<br>===" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(tags(QString::fromUtf8(c.message)), QString::fromUtf8(c.reading)) << c.message;

    // As the label shows it: the path whole, nothing in italics.
    QTextDocument doc;
    doc.setHtml(inlineMarkdown(QStringLiteral("Saving to jo_ann/my_notes failed."), tint));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Saving to jo_ann/my_notes failed."));
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            EXPECT_FALSE(it.fragment().charFormat().fontItalic()) << "a stretch in italics";
    }
}

TEST_F(GalleryTest, HeroCardsPairPillsAndSectionRows)
{
    EXPECT_EQ(HeroCard::styledHeadline(QStringLiteral("so so good"), QStringLiteral("so")),
              QStringLiteral("<i>so</i> so good"));
    EXPECT_EQ(HeroCard::styledHeadline(QStringLiteral("So good"), QStringLiteral("so")),
              QStringLiteral("So good"));
    EXPECT_EQ(HeroCard::styledHeadline(QStringLiteral("good"), QString()), QStringLiteral("good"));

    for (const InterfaceLocale locale : { InterfaceLocale::English, InterfaceLocale::German }) {
        for (const bool paper : { true, false }) {
            setPaper(paper);
            auto *samples = new QWidget;
            auto *box = new QVBoxLayout(samples);
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(8);
            box->addWidget(new PairPill(QStringLiteral("gonna"), QStringLiteral("going to")));
            box->addWidget(new PairPill(QStringLiteral("teh"), QStringLiteral("the")));
            auto *hero = new HeroCard(Strings::get(Strings::Key::homeHeroOverline, locale),
                                      Strings::get(Strings::Key::homeHeroHeadline, locale),
                                      Strings::get(Strings::Key::homeHeroHeadlineItalic, locale),
                                      Strings::get(Strings::Key::homeHeroBody, locale), samples,
                                      Strings::get(Strings::Key::newNote, locale), [] {});
            Stage stage(hero, 8);
            stage.show();
            const QImage image = render(&stage, 640);
            save(image,
                 QStringLiteral("hero-%1-%2")
                     .arg(InterfaceLocales::rawValue(locale), QLatin1String(lookName(paper))));
            EXPECT_TRUE(hero->headlineLabel()->text().contains(QStringLiteral("<i>")));
            // The field covers the card and holds the column, padded 32 from the card's edge.
            EXPECT_EQ(hero->field()->geometry(), hero->cardRect().toRect());
            EXPECT_EQ(hero->field()->x() + hero->field()->layout()->contentsRect().left()
                          - int(hero->cardRect().left()),
                      32);
            EXPECT_FALSE(hero->field()->animates()) << "animations are off in the gallery";
            stage.hide();
        }
    }

    PairPill pill(QStringLiteral("gonna"), QStringLiteral("going to"));
    EXPECT_EQ(pill.accessibleName(), QStringLiteral("gonna becomes going to"));
    pill.resize(pill.sizeHint());
    EXPECT_EQ(pill.trailingCapsule().left() - pill.leadingCapsule().right() > 16, true);

    auto *row = new SectionHeaderRow(QStringLiteral("Words"));
    Stage stage(row, 0);
    stage.show();
    render(&stage, 400);
    EXPECT_GE(row->height(), 44);
    EXPECT_EQ(row->width(), 400);
}

// A card's shadow is blurred once for its size and look, and the ribbon field draws its picture
// once for its frame, size and look: painting again at the same size shows what was kept, the same
// pixels; a change of theme (other colours) or of size draws them again, the field's fill and
// grain with them, as a card first shown in that look draws them.
TEST_F(GalleryTest, ShadowsAndRibbonsAreDrawnOncePerSizeAndLook)
{
    setPaper(true);
    auto *hero = new HeroCard(QStringLiteral("Overline"), QStringLiteral("A headline"), {},
                              QStringLiteral("A line of the card's message."));
    Stage stage(hero, 8);
    stage.show();
    const QImage first = render(&stage, 640);
    const int blurs = hero->shadowBlurs();
    const int pictures = hero->field()->pictures();
    ASSERT_GE(blurs, 1);
    ASSERT_GE(pictures, 1);

    const QImage again = stage.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(hero->shadowBlurs(), blurs) << "a paint at the same size blurs nothing";
    EXPECT_EQ(hero->field()->pictures(), pictures) << "nor draws the ribbons again";
    EXPECT_EQ(again, first);

    setPaper(false);
    const QImage dark = stage.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(hero->shadowBlurs(), blurs + 1) << "the dark look's shadow has its own colour";
    EXPECT_EQ(hero->field()->pictures(), pictures + 1);
    EXPECT_NE(dark, first);
    {
        // What a card first shown in the dark look shows, fill and grain included.
        auto *fresh = new HeroCard(QStringLiteral("Overline"), QStringLiteral("A headline"), {},
                                   QStringLiteral("A line of the card's message."));
        Stage freshStage(fresh, 8);
        freshStage.show();
        EXPECT_EQ(render(&freshStage, 640), dark);
        freshStage.hide();
    }

    // Back in the light look, the field's fill and grain are the light ones again.
    setPaper(true);
    EXPECT_EQ(stage.grab().toImage().convertToFormat(QImage::Format_ARGB32), first);
    EXPECT_EQ(hero->field()->pictures(), pictures + 2);

    const int lightBlurs = hero->shadowBlurs();
    render(&stage, 700);
    EXPECT_EQ(hero->shadowBlurs(), lightBlurs + 1) << "a card of another size";
    EXPECT_EQ(hero->field()->pictures(), pictures + 3);
    stage.hide();
}

namespace {

// The shadow as it was first drawn: the whole shape blurred line by line, three box passes each
// way, then coloured.
QImage wholeShadow(QSize size, double cornerRadius, const style::Shadow &shadow, double reach)
{
    const int blur = int(std::ceil(shadow.radius));
    const int margin = int(std::ceil(shadow.radius * reach));
    QImage mask(size + QSize(margin * 2, margin * 2), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.setPen(Qt::NoPen);
        mp.setBrush(Qt::black);
        mp.drawPath(
            Paint::rounded(QRectF(margin, margin, size.width(), size.height()), cornerRadius));
    }
    const int w = mask.width();
    const int h = mask.height();
    const int box = std::max(1, blur / 2);
    const auto pass = [&](int lines, int length, auto &&at) {
        std::vector<int> line(static_cast<std::size_t>(length));
        for (int l = 0; l < lines; ++l) {
            for (int i = 0; i < length; ++i)
                line[std::size_t(i)] = at(l, i);
            int sum = 0;
            for (int i = -box; i <= box; ++i)
                sum += line[std::size_t(std::clamp(i, 0, length - 1))];
            for (int i = 0; i < length; ++i) {
                at(l, i) = uchar(sum / (2 * box + 1));
                sum += line[std::size_t(std::clamp(i + box + 1, 0, length - 1))]
                    - line[std::size_t(std::clamp(i - box, 0, length - 1))];
            }
        }
    };
    for (int round = 0; blur > 0 && round < 3; ++round) {
        pass(h, w, [&](int y, int x) -> uchar & { return mask.scanLine(y)[x]; });
        pass(w, h, [&](int x, int y) -> uchar & { return mask.scanLine(y)[x]; });
    }
    QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter tp(&image);
    tp.drawImage(0, 0, mask);
    tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tp.fillRect(image.rect(), shadow.color);
    return image;
}

} // namespace

// A tall card's shadow blurs its straight sides once rather than line by line, and shows the same
// pixels as the whole shape blurred: short cards with no straight run, long and wide ones, small
// and large corners and blurs, in both looks.
TEST(Shadows, AreTheWholeShapeBlurredPixelForPixel)
{
    struct Case {
        QSize size;
        double corner;
        double reach;
    };
    const Case cases[]
        = { { { 20, 14 }, 6, 1 },     { { 600, 1180 }, 12, 1 }, { { 232, 60 }, 12, 1 },
            { { 880, 40 }, 20, 1.5 }, { { 64, 900 }, 3, 2 },    { { 1, 1 }, 0, 1 } };
    for (const bool paper : { true, false }) {
        for (const style::Shadow &shadow :
             { style::Elevation::card(paper), style::Elevation::sheet(paper),
               style::Elevation::bar(paper), style::Shadow { QColor(0, 0, 0, 90), 1, 1 } }) {
            for (const Case &c : cases) {
                EXPECT_EQ(Paint::shadowPicture(c.size, c.corner, shadow, c.reach),
                          wholeShadow(c.size, c.corner, shadow, c.reach))
                    << c.size.width() << "x" << c.size.height() << " corner " << c.corner
                    << " blur " << shadow.radius << (paper ? " paper" : " ink");
            }
        }
    }
}

// A hero card in a room that is left and returned to shows the ribbons it showed: leaving stops
// the wave on the frame on screen and coming back starts it from there, so the return paints the
// picture already drawn instead of drawing every ribbon again on the frame the user waits for.
TEST_F(GalleryTest, ARibbonFieldLeftAndReturnedToShowsThePictureItShowed)
{
    const bool animations = Look::animationsEnabled();
    Look::setAnimationsEnabled(true);
    setPaper(true);
    auto *hero = new HeroCard(QStringLiteral("Overline"), QStringLiteral("A headline"), {},
                              QStringLiteral("A line of the card's message."));
    Stage stage(hero, 8);
    stage.show();
    QApplication::setActiveWindow(&stage);
    const QImage first = render(&stage, 640);
    ASSERT_TRUE(hero->field()->animates());
    const int pictures = hero->field()->pictures();

    hero->hide();
    EXPECT_FALSE(hero->field()->animates());
    hero->show();
    ASSERT_TRUE(hero->field()->animates());
    const QImage again = stage.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(hero->field()->pictures(), pictures) << "the ribbons were drawn again";
    EXPECT_EQ(again, first);
    stage.hide();
    Look::setAnimationsEnabled(animations);
}

TEST(RibbonField, RibbonsSamplesAndOpacities)
{
    EXPECT_EQ(RibbonField::ribbonIndices(100).size(), 13);
    EXPECT_EQ(RibbonField::ribbonIndices(100).first(), -2);
    EXPECT_EQ(RibbonField::ribbonIndices(100).last(), 10);
    EXPECT_TRUE(RibbonField::ribbonIndices(0).isEmpty());
    EXPECT_EQ(RibbonField::ribbonIndices(11).last(), 2);
    EXPECT_DOUBLE_EQ(RibbonField::ribbonOpacity(0, 100), 0.45);
    EXPECT_DOUBLE_EQ(RibbonField::ribbonOpacity(-2, 100), 0.45);
    EXPECT_NEAR(RibbonField::ribbonOpacity(4, 100), 0.714, 1e-12);
    EXPECT_DOUBLE_EQ(RibbonField::ribbonOpacity(9, 100), 1.0);
    EXPECT_EQ(RibbonField::samples(101).last(), 100);
    EXPECT_EQ(RibbonField::samples(101).size(), 51);
    EXPECT_EQ(RibbonField::samples(100).last(), 100);
    EXPECT_EQ(RibbonField::samples(100).size(), 51);
}
