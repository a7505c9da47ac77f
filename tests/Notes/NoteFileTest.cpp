/*
 * Pins down the text format of a note and the naming of its file, purely on strings and without
 * touching the disk. A text splits into an optional block of fields at the top and a body; the
 * tests check that splitting and joining lose nothing, and that blocks freshly made or given a new
 * id parse back. The name tests cover cleaning a title into a file name and finding a path that is
 * not taken. Most tests are tables whose rows are traced, so a failure shows which input caused
 * it.
 */
#include <QtCore/QRegularExpression>
#include "Notes/NoteFile.h"
#include "Notes/NoteFileName.h"

#include "Base/Dates.h"
#include "Base/Text.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

#include <random>

using namespace Quillora;

namespace {

// UUIDs compare by value, so this equals the same id read from lower-case text.
const QUuid someId = QUuid::fromString(QStringLiteral("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8"));

QDateTime utc(const char *text)
{
    // The result is dereferenced without a check, so pass only times that parse.
    return *Dates::parseIso8601(QString::fromLatin1(text));
}

} // namespace

TEST(NoteFileCodec, FramingSplitsBlockAndBodyAndJoinsBackUnchanged)
{
    struct Case {
        const char *name;
        QString text;
        // Kept apart from the flag below because a block can be split off although its fields are
        // unusable: "---\n---\n" is a block, yet has no id and no time.
        std::optional<QString> raw; // expected block; nullopt = no block
        bool hasFrontMatter;
    };
    const QString fields = QStringLiteral("id: 6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8\n"
                                          "created: 2024-03-05T14:07:09Z\n");
    // A block must open with exactly "---\n", so a CR or a byte-order mark before that line feed
    // turns the whole text into body. It closes at the first line that is exactly "---", which
    // passes over "--- " and "----". After "---\n\n\nbody" the block keeps one blank line and the
    // body is "\nbody".
    const QList<Case> cases = {
        { "no block", QStringLiteral("# Hello\nworld"), std::nullopt, false },
        { "CR LF opening line", QStringLiteral("---\r\n") + fields + QStringLiteral("---\r\nbody"),
          std::nullopt, false },
        { "byte-order mark first",
          QStringLiteral("\uFEFF---\n") + fields + QStringLiteral("---\nbody"), std::nullopt,
          false },
        { "closing line missing", QStringLiteral("---\n") + fields + QStringLiteral("body"),
          std::nullopt, false },
        { "closing line ends the text", QStringLiteral("---\n") + fields + QStringLiteral("---"),
          QStringLiteral("---\n") + fields + QStringLiteral("---"), true },
        { "block without fields", QStringLiteral("---\n---\n"), QStringLiteral("---\n---\n"),
          false },
        { "dashes and a space are no closing line",
          QStringLiteral("---\n") + fields + QStringLiteral("--- \n----\n---\nbody"),
          QStringLiteral("---\n") + fields + QStringLiteral("--- \n----\n---\n"), true },
        { "one blank line belongs to the block, the second to the body",
          QStringLiteral("---\n") + fields + QStringLiteral("---\n\n\nbody"),
          QStringLiteral("---\n") + fields + QStringLiteral("---\n\n"), true },
        { "fractional seconds are no time",
          QStringLiteral("---\nid: 6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8\ncreated: "
                         "2024-03-05T14:07:09.250Z\n---\nx"),
          QStringLiteral("---\nid: 6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8\ncreated: "
                         "2024-03-05T14:07:09.250Z\n---\n"),
          false },
        { "the last id line decides, also when malformed",
          QStringLiteral("---\n") + fields + QStringLiteral("id: nope\n---\nx"),
          QStringLiteral("---\n") + fields + QStringLiteral("id: nope\n---\n"), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const NoteFile file = NoteFileCodec::parse(c.text);
        EXPECT_EQ(file.rawFrontMatter, c.raw);
        EXPECT_EQ(file.frontMatter.has_value(), c.hasFrontMatter);
        // Joining has to give back the input in every row, even where the fields are malformed;
        // otherwise saving would alter text that was merely opened.
        EXPECT_EQ(NoteFileCodec::serialise(file), c.text);
        if (!c.raw) {
            EXPECT_EQ(file.body, c.text);
        }
    }
}

TEST(NoteFileCodec, FieldsAreReadExactlyAndOtherKeysSurvive)
{
    // Spaces and tabs around key and value are ignored, but the case of a key counts: "ID" is a
    // different key, or its later value would win over "id".
    const QString text
        = QStringLiteral("---\ntitle: Plan\n  id :\t6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8 \n"
                         "ID: 00000000-0000-0000-0000-000000000000\n"
                         "created: 2024-03-05T16:07:09+02:00\ntags: [a]\n---\n\nBody");
    const NoteFile file = NoteFileCodec::parse(text);
    ASSERT_TRUE(file.frontMatter);
    EXPECT_EQ(file.frontMatter->id, someId);
    // 16:07:09 at two hours ahead of UTC is 14:07:09Z.
    EXPECT_EQ(file.frontMatter->created, utc("2024-03-05T14:07:09Z"));
    EXPECT_EQ(file.body, QStringLiteral("Body"));
    // The blank line after the block counts as part of it, so the offset points at the 4
    // characters of "Body".
    EXPECT_EQ(file.bodyOffset(), text.size() - 4);
}

TEST(NoteFileCodec, MakeWritesAFreshBlockThatParsesBack)
{
    // The .900 is cut off and not rounded up to :10. Whole seconds are needed, since a time with a
    // fraction would not be read back.
    const QDateTime created = utc("2024-03-05T14:07:09.900Z");
    const QString text = NoteFileCodec::make(someId, created, QStringLiteral("# Hi\n"));
    EXPECT_EQ(text,
              QStringLiteral("---\nid: 6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8\ncreated: "
                             "2024-03-05T14:07:09Z\n---\n\n# Hi\n"));
    const NoteFile file = NoteFileCodec::parse(text);
    ASSERT_TRUE(file.frontMatter);
    EXPECT_EQ(file.frontMatter->id, someId);
    EXPECT_EQ(file.frontMatter->created, utc("2024-03-05T14:07:09Z"));
    EXPECT_EQ(file.body, QStringLiteral("# Hi\n"));
}

TEST(NoteFileCodec, Titles)
{
    // The title is the first line that still holds something once leading "#" marks and blanks are
    // gone: "###\nText" skips its empty heading and gives "Text". Other Markdown stays as typed.
    // With no such line there is no title, not an empty one.
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        { QStringLiteral("# Hello"), QStringLiteral("Hello") },
        { QStringLiteral("###\nText"), QStringLiteral("Text") },
        { QStringLiteral("  - item"), QStringLiteral("- item") },
        { QStringLiteral("#tag"), QStringLiteral("tag") },
        { QStringLiteral("\n \t\n"), std::nullopt },
        { QString(), std::nullopt },
        { QStringLiteral("**Bold** [link](x)\nmore"), QStringLiteral("**Bold** [link](x)") },
        // A note written with CR LF line ends takes its first line, not the whole body.
        { QStringLiteral("Groceries \r\nMilk\r\nEggs"), QStringLiteral("Groceries") },
        { QStringLiteral("\r\n# Plan\r\nsteps"), QStringLiteral("Plan") },
        // Old Mac line ends: a CR alone ends a line, and a body of line ends alone has no title.
        { QStringLiteral("\r"), std::nullopt },
        { QStringLiteral("\r\r# Plan\rsteps\r"), QStringLiteral("Plan") },
        { QStringLiteral("Groceries\rMilk"), QStringLiteral("Groceries") },
        { QString::fromUtf16(u"\v\f\u2028\u0085\n# \u2029\nText"), QStringLiteral("Text") },
    };
    for (const auto &[body, title] : cases) {
        SCOPED_TRACE(body.toStdString());
        EXPECT_EQ(NoteFileCodec::title(body), title);
    }
}

TEST(NoteFileName, Sanitised)
{
    // The limit is counted in UTF-8 bytes: 252 plus 3 for ".md" makes 255, the usual longest file
    // name on Linux. So 300 letters are cut to 252, and of the three-byte euro signs 84 remain (84
    // × 3 = 252).
    const QString longAscii(300, QLatin1Char('a'));
    QString threeByte;
    for (int i = 0; i < 100; ++i)
        threeByte += QChar(0x20AC); // €
    // Separators and line ends become "-", with CR LF giving just one, and a name left with
    // nothing but dots, dashes or blanks is no name at all. Trimming has to go on until nothing
    // changes: "x..md." loses its last dot, then ".md", then the dot that this uncovers, and ends
    // as "x".
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        { QStringLiteral("Meeting: notes/plan"), QStringLiteral("Meeting- notes-plan") },
        { QStringLiteral(".plan"), QStringLiteral("plan") },
        { QStringLiteral("plan. . "), QStringLiteral("plan") },
        { QStringLiteral("..."), std::nullopt },
        { QStringLiteral("---"), std::nullopt },
        { QStringLiteral("/:\\"), std::nullopt },
        { QStringLiteral("  \t"), std::nullopt },
        { QString(), std::nullopt },
        { QStringLiteral("one\ntwo"), QStringLiteral("one-two") },
        { QStringLiteral("one\r\ntwo"), QStringLiteral("one-two") },
        { QStringLiteral("plan.md"), QStringLiteral("plan") },
        { QStringLiteral("plan.MD"), QStringLiteral("plan") },
        // What comes out sanitises to itself: "plan.md" would lose its ".md" the next time.
        { QStringLiteral("plan.md.md"), QStringLiteral("plan") },
        // A Prepend letter (U+0D4E) joins the "/" after it into one character; the "/" goes.
        { QString::fromUtf16(u"a\u0D4E/b"), QString::fromUtf16(u"a\u0D4E-b") },
        { QString::fromUtf16(u"\u0D4E:\u0D4E\\"), QString::fromUtf16(u"\u0D4E-\u0D4E-") },
        // Trailing dots behind a tab, and an extension behind trailing dots.
        { QStringLiteral("plan.\t"), QStringLiteral("plan") },
        { QStringLiteral("x..md."), QStringLiteral("x") },
        { QStringLiteral(" .md. "), QStringLiteral("md") },
        { QStringLiteral(".md"), std::nullopt },
        // A mark on a slash goes with it; a space with a mark is trimmed whole.
        { QString::fromUtf16(u"a/\u0301b"), QStringLiteral("a-b") },
        { QString::fromUtf16(u"plan \u0301"), QStringLiteral("plan") },
        { QStringLiteral("“Quoted” 🙂 Name"), QStringLiteral("“Quoted” 🙂 Name") },
        { longAscii, QString(252, QLatin1Char('a')) },
        { threeByte, threeByte.first(84) },
    };
    for (const auto &[name, expected] : cases) {
        // Cut to 40 characters to keep the 300-letter row from flooding the output.
        SCOPED_TRACE(name.left(40).toStdString());
        EXPECT_EQ(NoteFileName::sanitised(name), expected);
    }
}

// Property: over names thrown together from awkward pieces, what sanitising gives sanitises to
// itself, and holds no character that a file name cannot or should not carry.
TEST(NoteFileName, SanitisedNamesSanitiseToThemselves)
{
    static const char16_t *pieces[] = {
        u"a",      u"Plan",   u".",      u"..",     u" ",      u"\t",         u"\r",     u"\n",
        u"\r\n",   u"/",      u":",      u"\\",     u".md",    u".MD",        u"-",      u"\u0D4E",
        u"\u0301", u"\u00A0", u"\u2028", u"\u0085", u"\u0000", u"\U0001F44D", u"\u200D", u"\u3000",
    };
    // A fixed seed gives the same names on every run, so a failure can be repeated. The remainder
    // is taken directly because the results of the standard distributions differ between
    // libraries.
    std::mt19937 random(26);
    for (int i = 0; i < 20000; ++i) {
        QString name;
        const int n = 1 + int(random() % 8);
        for (int k = 0; k < n; ++k)
            name += QString::fromUtf16(pieces[random() % std::size(pieces)]);
        // About one name in 50 gets 250 to 259 letters in front, which puts the 252-byte cut close
        // to the awkward pieces. With 250, only 2 bytes are left for them.
        if (random() % 50 == 0)
            name = QString(250 + int(random() % 10), QLatin1Char('x')) + name;
        const std::optional<QString> once = NoteFileName::sanitised(name);
        // Some mixtures, such as dots alone, leave no name, and then there is nothing to check.
        if (!once)
            continue;
        SCOPED_TRACE(name.toStdString());
        // Fatal, so that the first bad name ends the test and not thousands of them fill the log.
        ASSERT_EQ(NoteFileName::sanitised(*once), once);
        EXPECT_LE(once->toUtf8().size(), 252);
        // Walks whole code points, so the two halves of a surrogate pair are not looked at
        // separately.
        for (const char32_t c : Text::scalars(*once)) {
            EXPECT_FALSE(c == U'/' || c == U':' || c == U'\\' || c == 0 || Text::isNewline(c))
                << once->toStdString();
        }
        // A leading dot would hide the note from the folder listing, which skips hidden files.
        EXPECT_FALSE(once->startsWith(QLatin1Char('.')) || once->endsWith(QLatin1Char('.'))
                     || once->endsWith(QLatin1Char(' ')))
            << once->toStdString();
    }
}

TEST(NoteFileName, UniqueCountsUpThenFallsBackToRandomDigits)
{
    QSet<QString> taken { QStringLiteral("plan.md"), QStringLiteral("plan 2.md") };
    // Captures the set by reference, so names added further down count as taken too. It is asked
    // about the path with folder and extension, not the bare name.
    auto isTaken = [&](const QString &path) { return taken.contains(path); };
    // "plan.md" and "plan 2.md" are taken, so counting goes on to 3; there is never a "plan 1.md".
    EXPECT_EQ(NoteFileName::unique(QStringLiteral("plan"), QString(), isTaken),
              QStringLiteral("plan 3.md"));
    // The same name is free in another folder, as "Ideas/plan.md" is not in the set.
    EXPECT_EQ(NoteFileName::unique(QStringLiteral("plan"), QStringLiteral("Ideas"), isTaken),
              QStringLiteral("Ideas/plan.md"));
    // With every number up to 999 gone, the search does not go on to 1000 but ends in eight
    // upper-case hex digits, which keeps the number of tries bounded.
    for (int n = 3; n <= 999; ++n)
        taken.insert(QStringLiteral("plan %1.md").arg(n));
    const QString last = NoteFileName::unique(QStringLiteral("plan"), QString(), isTaken);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^plan [0-9A-F]{8}\\.md$")).match(last).hasMatch())
        << last.toStdString();
}

TEST(NoteFileCodec, WithIDReplacesOnlyTheIdValue)
{
    const QUuid other = QUuid::fromString(QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3"));
    // The id line is written afresh, so " id\t:  6F1C… " turns into "id: 0A1B…" without its odd
    // spacing, while the other lines stay untouched. A block that has no id line comes back
    // unchanged; none is added.
    const struct {
        QString block;
        QString expected;
    } cases[] = {
        { QStringLiteral("---\nid: 6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8\ncreated: "
                         "2024-03-05T14:07:09Z\n---\n\n"),
          QStringLiteral("---\nid: 0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3\ncreated: "
                         "2024-03-05T14:07:09Z\n---\n\n") },
        // Other keys, their order, spacing and the lack of a blank line all stay.
        { QStringLiteral("---\ntags: [x]\n id\t:  6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8 \ncreated: "
                         "2024-03-05T14:07:09Z\n---\n"),
          QStringLiteral("---\ntags: [x]\nid: 0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3\ncreated: "
                         "2024-03-05T14:07:09Z\n---\n") },
        // The last "id" line is the one read, so it is the one replaced.
        { QStringLiteral("---\nid: 1\nid: 6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8\ncreated: "
                         "2024-03-05T14:07:09Z\n---"),
          QStringLiteral("---\nid: 1\nid: 0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3\ncreated: "
                         "2024-03-05T14:07:09Z\n---") },
        { QStringLiteral("---\ncreated: 2024-03-05T14:07:09Z\n---\n"),
          QStringLiteral("---\ncreated: 2024-03-05T14:07:09Z\n---\n") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.block.toStdString());
        const QString replaced = NoteFileCodec::withID(c.block, other);
        EXPECT_EQ(replaced, c.expected);
        // The result must still be one complete block: parsed alone, it is all block and leaves no
        // body.
        EXPECT_EQ(NoteFileCodec::parse(replaced).rawFrontMatter, replaced);
    }
    // Reads the new id back through the parser, which shows that the replaced line is the one that
    // counts.
    EXPECT_EQ(NoteFileCodec::parse(cases[0].expected).frontMatter->id, other);
}
