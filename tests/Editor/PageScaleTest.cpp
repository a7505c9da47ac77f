/*
 * Pins down the numbers a page is laid out with, and the choices the renderer makes from them. A
 * scale step supplies the sizes and leading; paragraph and page metrics turn these into spacing,
 * indents and insets; the renderer then picks a font, luminance, marker and spacing for a block
 * from its role and neighbours. Most expectations are literal values per step, so a change to the
 * scale shows up in several tests at once. The palette and the splitting of text into paragraphs
 * are checked on their own.
 */
#include "Editor/DocumentRenderer.h"
#include "Editor/PageScale.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Quillora {
namespace {

using Role = BlockRole::Case;

TEST(PageScale, StepsAndDerivedSizes)
{
    // Step indices clamp to 0 through 3, so a stored or computed index out of range still gives a
    // usable scale.
    EXPECT_EQ(DocumentScale::step(-1), DocumentScale::step(0));
    EXPECT_EQ(DocumentScale::step(9), DocumentScale::step(3));
    const DocumentStep two = DocumentScale::step(2);
    EXPECT_EQ(two.size, 17);
    EXPECT_EQ(two.leading, 28);
    EXPECT_EQ(two.measure, 504);

    struct Row {
        double mono, title, section, titleLeading, spacing;
    };
    // The monospaced size is 0.92 of the text size: step 2 has 17, and 17 * 0.92 = 15.64.
    const Row rows[] = { { 11.96, 18, 15, 24, 16 },
                         { 13.8, 21, 17, 28, 20 },
                         { 15.64, 24, 20, 32, 20 },
                         { 18.4, 28, 23, 36, 24 } };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const DocumentStep step = DocumentScale::step(i);
        // Compared with a tolerance, since the product with 0.92 has no exact binary form; the
        // other sizes are whole numbers and can be compared exactly.
        EXPECT_DOUBLE_EQ(step.monoSize(), rows[i].mono);
        EXPECT_EQ(step.titleSize(), rows[i].title);
        EXPECT_EQ(step.sectionSize(), rows[i].section);
        EXPECT_EQ(step.titleLeading(), rows[i].titleLeading);
        EXPECT_EQ(step.paragraphSpacing(), rows[i].spacing);
        // Heading level 0 is sized like level 1, and level 4 is back at the size of body text.
        EXPECT_EQ(step.headingSize(0), step.headingSize(1));
        EXPECT_EQ(step.headingSize(4), step.size);
        EXPECT_EQ(step.headingLeading(2), step.leading);
        EXPECT_EQ(int(step.measure) % 4, 0);
    }
}

// The advance is the sample's one-line width shared out over its characters, asked at the size
// it was given; a font that sets nothing gives no advance.
TEST(PageScale, MeasuredAdvance)
{
    const double characters = double(DocumentScale::sampleParagraph.size());
    ASSERT_EQ(characters, 260) << "the sample is plain ASCII: one unit a character";
    // Collects the size of each measuring call. The fake measurer below holds it by reference, so
    // it has to outlive the measurer.
    QList<double> asked;
    // Stands in for real font measuring: it returns a fixed width whatever the size, which leaves
    // the division as the only thing under test.
    const auto measured = [&asked](double width) {
        return [&asked, width](const QString &text, double size) {
            EXPECT_EQ(text, DocumentScale::sampleParagraph);
            asked.append(size);
            return width;
        };
    };
    struct Case {
        const char *name;
        double width;
        std::optional<double> advance;
    };
    // With 260 characters, 2080 / 260 = 8 and 2210 / 260 = 8.5. Not-a-number has its own row
    // because it compares false with everything, so a test for widths at or below 0 alone would
    // let it through.
    const Case cases[] = {
        { "a width", 2080, 8 },
        { "a fraction", 2210, 8.5 },
        { "no width", 0, std::nullopt },
        { "a width below 0", -12, std::nullopt },
        { "not a number", std::nan(""), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        EXPECT_EQ(DocumentScale::measuredAdvance(17, measured(c.width)), c.advance);
        // Exactly one measurement, at the size passed in, and this holds for the widths that give
        // no advance too.
        EXPECT_EQ(asked, QList<double> { 17 });
    }
}

TEST(PageScale, ParagraphSpacingPerRoleAndStep)
{
    // before / after / line height per step for body, the three heading levels, and the edge
    // spacing of a group.
    struct Row {
        double body[3], h1[3], h2[3], h3[3], edge;
    };
    const Row rows[] = {
        { { 0, 16, 22 }, { 22, 12, 24 }, { 16, 8, 22 }, { 12, 8, 22 }, 16 },
        { { 0, 20, 25 }, { 25, 16, 28 }, { 20, 8, 25 }, { 16, 8, 25 }, 20 },
        { { 0, 20, 28 }, { 28, 16, 32 }, { 20, 8, 28 }, { 16, 8, 28 }, 20 },
        { { 0, 24, 32 }, { 32, 20, 36 }, { 24, 8, 32 }, { 20, 8, 32 }, 24 },
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const DocumentStep step = DocumentScale::step(i);
        // Taking the array by reference keeps its length in the type, so a row of any other length
        // will not compile. The smallest and largest line height are both checked against the
        // third number, since being equal is what fixes the line height.
        const auto check = [&](BlockRole role, const double(&want)[3]) {
            const ParagraphSpec spec
                = ParagraphMetrics::spec(role, step, true, true, std::nullopt, 0);
            EXPECT_EQ(spec.spacingBefore, want[0]);
            EXPECT_EQ(spec.spacingAfter, want[1]);
            EXPECT_EQ(spec.minimumLineHeight, want[2]);
            EXPECT_EQ(spec.maximumLineHeight, want[2]);
        };
        check({ Role::body, 0 }, rows[i].body);
        check({ Role::heading, 1 }, rows[i].h1);
        // Level 0 is spaced like a level 1 heading, matching the sizes above.
        check({ Role::heading, 0 }, rows[i].h1);
        check({ Role::heading, 2 }, rows[i].h2);
        check({ Role::heading, 3 }, rows[i].h3);
        // These four roles form groups: spacing belongs to the outer edges, and a paragraph that
        // is neither first nor last gets none, so the lines of a list or code block stay together.
        for (const Role role : { Role::listItem, Role::quote, Role::code, Role::verbatim }) {
            const auto edge
                = ParagraphMetrics::spec({ role, 0 }, step, true, true, std::nullopt, 0);
            EXPECT_EQ(edge.spacingBefore, rows[i].edge);
            EXPECT_EQ(edge.spacingAfter, rows[i].edge);
            const auto inside
                = ParagraphMetrics::spec({ role, 0 }, step, false, false, std::nullopt, 0);
            EXPECT_EQ(inside.spacingBefore, 0);
            EXPECT_EQ(inside.spacingAfter, 0);
        }
        // A thematic break keeps a full leading above and below even with both edge flags off,
        // unlike the grouped roles.
        const auto rule
            = ParagraphMetrics::spec({ Role::thematicBreak, 0 }, step, false, false, {}, 0);
        EXPECT_EQ(rule.spacingBefore, step.leading);
        EXPECT_EQ(rule.spacingAfter, step.leading);
    }
    const DocumentStep step = DocumentScale::step(2);
    // At step 2 an ordered item with 1 as the last argument is indented by 56, and a bulleted one
    // with 0 by 24. A negative value counts as 0, so -3 gives 24 as well.
    EXPECT_EQ(ParagraphMetrics::spec({ Role::listItem, 0 }, step, true, true, ListKind::ordered, 1)
                  .textIndent,
              56);
    EXPECT_EQ(ParagraphMetrics::spec({ Role::listItem, 0 }, step, true, true, ListKind::bulleted, 0)
                  .textIndent,
              24);
    EXPECT_EQ(ParagraphMetrics::spec({ Role::listItem, 0 }, step, true, true, std::nullopt, -3)
                  .textIndent,
              24);
    EXPECT_EQ(ParagraphMetrics::spec({ Role::quote, 0 }, step, true, true, {}, 0).textIndent, 24);
}

TEST(PageScale, PageMetrics)
{
    const PageMetrics m = PageMetrics::metrics(700, 600, DocumentScale::step(2), false, 28);
    // The text column is centred: (700 - 504) / 2 = 98 on each side, so it ends at 98 + 504 = 602,
    // and 700 - 602 leaves 98 again.
    EXPECT_EQ(m, (PageMetrics { 98, 504, 92, 198, 700 }));
    EXPECT_EQ(m.trailingEdge(), 602);
    EXPECT_EQ(m.trailingInset(), 98);
    // The 504 measure does not fit into 300, and centring it would give a side of -102. The side
    // stops at 32 instead, and the trailing inset at 0.
    const PageMetrics narrow = PageMetrics::metrics(300, 200, DocumentScale::step(2), true, 28);
    EXPECT_EQ(narrow.side, 32);
    EXPECT_EQ(narrow.trailingInset(), 0);
    EXPECT_EQ(narrow.topInset, 64);
    EXPECT_EQ(narrow.bottomInset, 160);
}

TEST(PageScale, Palette)
{
    using namespace DocumentPalette;
    EXPECT_EQ(modeFromRawValue(u"paper"), Mode::paper);
    EXPECT_EQ(modeFromRawValue(u"glass"), Mode::glass);
    // The names are matched by exact case, and an unknown or empty one gives no mode rather than a
    // default.
    EXPECT_EQ(modeFromRawValue(u"Paper"), std::nullopt);
    EXPECT_EQ(modeFromRawValue(u""), std::nullopt);
    const auto paper = allTokens(Mode::paper);
    // Count and order are both part of the expectation, as the first two tokens are fetched by
    // position.
    ASSERT_EQ(paper.size(), 11);
    EXPECT_EQ(paper.at(0).first, u"pageGround"_s);
    EXPECT_EQ(paper.at(0).second, PageColor::grey(247.0 / 255));
    EXPECT_EQ(paper.at(1).first, u"codeWell"_s);
    EXPECT_EQ(paper.at(1).second, PageColor::grey(237.0 / 255));
    for (const auto &[name, color] : paper) {
        EXPECT_FALSE(isSelectionToken(name)) << name.toStdString();
        EXPECT_TRUE(isOnAxis(color, Mode::paper));
        // The caret takes its red from the ink; the small tolerance allows for rounding in the
        // colour arithmetic.
        if (name == u"caret"_s) {
            EXPECT_NEAR(color.red, ink(Mode::paper).red, 1e-12);
        }
    }
    EXPECT_EQ(ink(Mode::glass), PageColor::grey(1));
    EXPECT_EQ(pageGround(Mode::glass), PageColor::grey(20.0 / 255));
    EXPECT_EQ(codeWell(Mode::glass), PageColor::grey(0));
    EXPECT_EQ(allAlphaTokens().size(), 11);
}

// The defaults place the paragraph outside lists and quotes, so a test names only the placement it
// cares about.
Block placedParagraph(QString text, ListPath path = {}, int quote = 0,
                      std::optional<bool> checkbox = std::nullopt)
{
    return Block(BlockKind::paragraph(), { InlineRun(std::move(text)) }, std::move(path), quote,
                 checkbox);
}

TEST(DocumentRendererDecisions, FontsInkAndMarkers)
{
    const DocumentStep step = DocumentScale::step(2);
    using DocumentRenderer::FontSpec;
    const InlineRun plain(u"x"_s);
    const InlineRun bold(u"x"_s, InlineStyle::bold);
    const InlineRun boldCode(u"x"_s, InlineStyle::bold.united(InlineStyle::code));
    const Block body = placedParagraph(u"x"_s);
    const Block quote = placedParagraph(u"x"_s, {}, 1);
    const Block title(BlockKind::heading(1), { plain });
    const Block section(BlockKind::heading(2), { plain });
    const Block code(BlockKind::codeBlock(), { plain });
    EXPECT_EQ(DocumentRenderer::font(plain, body, step), (FontSpec { false, 17, false, false }));
    EXPECT_EQ(DocumentRenderer::font(bold, body, step), (FontSpec { false, 17, true, false }));
    // Code wins over bold: the run turns monospaced and loses its weight. It also takes 0.92 of
    // the body size wherever it stands, so inside the title it is 15.64 and not a share of 24.
    EXPECT_EQ(DocumentRenderer::font(boldCode, body, step),
              (FontSpec { true, 17 * 0.92, false, false }));
    EXPECT_EQ(DocumentRenderer::font(boldCode, title, step),
              (FontSpec { true, 17 * 0.92, false, false }));
    EXPECT_EQ(DocumentRenderer::font(plain, title, step), (FontSpec { false, 24, true, false }));
    EXPECT_EQ(DocumentRenderer::font(plain, section, step), (FontSpec { false, 20, true, false }));
    EXPECT_EQ(DocumentRenderer::font(plain, quote, step), (FontSpec { false, 17, false, true }));
    EXPECT_EQ(DocumentRenderer::font(plain, code, step).monospaced, true);

    EXPECT_EQ(DocumentRenderer::luminance(plain, body), 0.8);
    EXPECT_EQ(DocumentRenderer::luminance(bold, body), 0.94);
    // The quote decides before the style does: bold text in a quote gets 0.68, not the 0.94 it has
    // in body text.
    EXPECT_EQ(DocumentRenderer::luminance(bold, quote), 0.68);
    EXPECT_EQ(DocumentRenderer::luminance(plain, title), 0.94);
    EXPECT_EQ(DocumentRenderer::luminance(plain, code), 0.72);

    const ListPath bullet { ListLevel(ListKind::bulleted, 1) };
    // The innermost level picks the marker, so the outer ordered level with its 3 does not show. A
    // bullet on the second level is a dash instead of a dot.
    const ListPath nested { ListLevel(ListKind::ordered, 3), ListLevel(ListKind::bulleted, 1) };
    // A checkbox replaces the bullet, and its state picks the sign.
    EXPECT_EQ(DocumentRenderer::marker(placedParagraph(u"x"_s, bullet, 0, true)), u"☑"_s);
    EXPECT_EQ(DocumentRenderer::marker(placedParagraph(u"x"_s, bullet, 0, false)), u"☐"_s);
    EXPECT_EQ(DocumentRenderer::marker(placedParagraph(u"x"_s, bullet)), u"•"_s);
    EXPECT_EQ(DocumentRenderer::marker(placedParagraph(u"x"_s, nested)), u"–"_s);
    EXPECT_EQ(
        DocumentRenderer::marker(placedParagraph(u"x"_s, { ListLevel(ListKind::ordered, 12) })),
        u"12."_s);
    EXPECT_EQ(DocumentRenderer::marker(body), std::nullopt);
}

TEST(DocumentRendererDecisions, NeighboursShareSpacing)
{
    const DocumentStep step = DocumentScale::step(2);
    const ListPath bullet { ListLevel(ListKind::bulleted, 1) };
    NoteDocument list;
    list.blocks = { placedParagraph(u"a"_s, bullet), placedParagraph(u"b"_s, bullet),
                    placedParagraph(u"c"_s, bullet) };
    // Only the ends of the list carry the 20 of step 2; between items the spacing is 0.
    const auto first = DocumentRenderer::paragraphSpec(0, list, step);
    const auto middle = DocumentRenderer::paragraphSpec(1, list, step);
    const auto last = DocumentRenderer::paragraphSpec(2, list, step);
    EXPECT_EQ(first.spacingBefore, 20);
    EXPECT_EQ(first.spacingAfter, 0);
    EXPECT_EQ(middle.spacingBefore + middle.spacingAfter, 0);
    EXPECT_EQ(last.spacingBefore, 0);
    EXPECT_EQ(last.spacingAfter, 20);

    NoteDocument between;
    between.blocks
        = { placedParagraph(u"a"_s), placedParagraph(u"b"_s, bullet), placedParagraph(u"c"_s) };
    // An item with no list neighbour is first and last at once, so it gets the edge spacing on
    // both sides.
    const auto item = DocumentRenderer::paragraphSpec(1, between, step);
    EXPECT_EQ(item.spacingBefore, 20);
    EXPECT_EQ(item.spacingAfter, 20);
    // An index past the end is answered with the spacing of a body paragraph.
    EXPECT_EQ(DocumentRenderer::paragraphSpec(7, between, step),
              ParagraphMetrics::spec({ Role::body, 0 }, step, true, true, {}, 0));
}

TEST(DocumentRendererDecisions, ParagraphRanges)
{
    using R = DocumentRenderer::TextRange;
    EXPECT_TRUE(DocumentRenderer::paragraphRanges(u"").isEmpty());
    // Ranges are start and length without the break. A break at the end opens one more, empty
    // paragraph: after "ab" it starts at 3 with length 0.
    EXPECT_EQ(DocumentRenderer::paragraphRanges(u"ab\n"), (QList<R> { { 0, 2 }, { 3, 0 } }));
    // CRLF is one break, so "b" starts at 3, and a lone carriage return breaks as well. U+2028
    // only separates lines within a paragraph, so "c", the separator and "d" make one range of
    // length 3.
    EXPECT_EQ(DocumentRenderer::paragraphRanges(u"a\r\nb\u2029c\u2028d\re"),
              (QList<R> { { 0, 1 }, { 3, 1 }, { 5, 3 }, { 9, 1 } }));
}

} // namespace
} // namespace Quillora
