#include "app/Notebook/NoteListModel.h"
#include "app/Notebook/NoteRowText.h"
#include "Interface/Strings.h"
#include "Notebook/PageStatus.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QTextLayout>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;
using PreviewRun = NoteListText::PreviewRun;

TEST(NoteListText, PreviewRunsColourTheMatchesAndKeepTheTextWhole)
{
    struct Case {
        const char *name;
        QString preview;
        QList<CharacterRange> highlights;
        QList<PreviewRun> runs;
    };
    const Case cases[] = {
        { "none", u"green tea"_s, {}, { { u"green tea"_s, false } } },
        { "one", u"green tea"_s, { { 6, 9 } }, { { u"green "_s, false }, { u"tea"_s, true } } },
        { "unsorted",
          u"tea and tea"_s,
          { { 8, 11 }, { 0, 3 } },
          { { u"tea"_s, true }, { u" and "_s, false }, { u"tea"_s, true } } },
        { "overlapping is skipped",
          u"abcdef"_s,
          { { 0, 3 }, { 2, 5 } },
          { { u"abc"_s, true }, { u"def"_s, false } } },
        { "past the end is skipped", u"short"_s, { { 3, 9 } }, { { u"short"_s, false } } },
        { "counted in user-perceived characters",
          u"👩‍💻 tea"_s,
          { { 2, 5 } },
          { { u"👩‍💻 "_s, false }, { u"tea"_s, true } } },
        { "empty preview", QString(), { { 0, 1 } }, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NoteListText::previewRuns(c.preview, c.highlights), c.runs);
    }
}

namespace {

// Where Qt's own layout of `text` in `font` puts the caret before `position`.
double stockCursorX(const QString &text, const QFont &font, qsizetype position)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10'000);
    layout.endLayout();
    return line.cursorToX(int(position));
}

} // namespace

// A row's line keeps where its caret positions stand, as asked; laid out again with other text or
// another font it answers for the new layout, not from what it kept of the old.
TEST(RowTextLine, TheCaretStandsWhereQtsOwnLayoutPutsItAfterEveryChange)
{
    struct Case {
        const char *name;
        QString text;
        int pixelSize;
    };
    const Case cases[] = {
        { "first text", u"budget garden review"_s, 13 },
        { "the same text longer", u"budget garden review meeting"_s, 13 },
        { "a shorter one", u"idea"_s, 13 },
        { "the same text larger", u"idea"_s, 20 },
    };
    RowTextLine line;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFont font;
        font.setPixelSize(c.pixelSize);
        ASSERT_TRUE(
            line.set(c.text, font, 10'000, Qt::AlignLeft, Qt::LeftToRight, [&] { return c.text; }));
        ASSERT_EQ(line.shown(), c.text);
        // Asked twice: the second answer is the kept one.
        for (int round = 0; round < 2; ++round) {
            for (qsizetype at = 0; at <= c.text.size(); ++at)
                EXPECT_DOUBLE_EQ(line.cursorX(at), stockCursorX(c.text, font, at)) << at;
        }
    }
}

namespace {

// The glyphs of runs, one after another: what a painter draws of them.
std::pair<QList<quint32>, QList<QPointF>> flat(const QList<QGlyphRun> &runs)
{
    std::pair<QList<quint32>, QList<QPointF>> glyphs;
    for (const QGlyphRun &run : runs) {
        glyphs.first += run.glyphIndexes();
        glyphs.second += run.positions();
    }
    return glyphs;
}

} // namespace

// A refined search colours other stretches of a row's line at each key. Each stretch's glyphs
// are the ones Qt's own layout gives for it, wherever it starts and ends, and a line laid out
// with other text gives the new text's.
TEST(RowTextLine, AStretchHasTheGlyphsQtsOwnLayoutGivesIt)
{
    struct Case {
        const char *name;
        QString text;
    };
    const Case cases[] = {
        { "words", u"budget garden review"_s },
        { "kerned pairs", u"AVAWAY To Ty"_s },
        { "combining marks", u"cafe\u0301 nai\u0308ve re\u0301sume\u0301"_s },
        { "an emoji between words", u"tea \U0001F469\u200D\U0001F4BB budget"_s },
    };
    QFont font;
    font.setPixelSize(13);
    RowTextLine line;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            line.set(c.text, font, 10'000, Qt::AlignLeft, Qt::LeftToRight, [&] { return c.text; }));
        QTextLayout stock(c.text, font);
        stock.beginLayout();
        QTextLine stockLine = stock.createLine();
        stockLine.setLineWidth(10'000);
        stock.endLayout();
        const QList<qsizetype> starts = NoteListText::graphemeStarts(c.text);
        QList<qsizetype> ends = starts.mid(1);
        ends.append(c.text.size());
        for (qsizetype from : starts) {
            for (qsizetype to : ends) {
                if (to <= from)
                    continue;
                EXPECT_EQ(flat(line.glyphs(from, to - from)),
                          flat(stockLine.glyphRuns(int(from), int(to - from))))
                    << from << ".." << to;
            }
        }
    }
}

TEST(NoteListText, TheIndexingBandGroupsDigitsAsTheLocaleDoes)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(NoteListText::indexing({ 300, 1200 }, english), u"INDEXING 300 / 1,200"_s);
    EXPECT_EQ(NoteListText::indexing({ 300, 1200 }, german), u"INDEXING 300 / 1.200"_s);
    EXPECT_EQ(NoteListText::indexing({ 0, 0 }, english), u"INDEXING 0 / 0"_s);
    EXPECT_EQ(NoteListText::indexingLabel({ 300, 1200 }, english),
              u"Indexing 300 of 1,200 notes"_s);
}

// The band's words are the interface's, the numbers the locale's.
TEST(NoteListText, TheIndexingBandSpeaksTheInterfaceLanguage)
{
    const auto restore = qScopeGuard([] { Strings::use(InterfaceLocale::English); });
    Strings::use(InterfaceLocale::German);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(NoteListText::indexing({ 485, 1500 }, german), u"INDIZIERUNG 485 / 1.500"_s);
    EXPECT_EQ(NoteListText::indexingLabel({ 485, 1500 }, german),
              u"485 von 1.500 Notizen werden indiziert"_s);
}

// A row is read by its title and its preview in words: the preview's Markdown is not spoken, what
// the row paints is left as it is.
TEST(NoteListText, ARowIsReadInWordsWithoutItsMarkdown)
{
    NoteRow trip { QUuid::createUuid(),
                   u"Trip ideas.md"_s,
                   u"Trip ideas"_s,
                   u"09:00"_s,
                   u"We saw a **pelican** near the _harbour_ wall."_s,
                   {} };
    const QList<NoteGroup> groups { { u"Today"_s, u"Today"_s, { trip } } };
    EXPECT_EQ(NoteListText::spoken(trip), u"Trip ideas, We saw a pelican near the harbour wall."_s);
    // The row names a note by its plain title, as the window does.
    EXPECT_EQ(NoteListText::plainTitle(u"**weekend** _trip_"_s), u"weekend trip"_s);
    EXPECT_EQ(NoteListText::plainTitle(u" "_s), u"Untitled"_s);
    const auto items = NoteListModel::rows(groups, std::nullopt);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(1).row.preview, trip.preview);
}

// A pasted log's title is its first line, megabytes long: the row, the window and the questions
// about the note name it by its start, in words, and never read the rest.
TEST(NoteListText, AMegabyteTitleIsNamedByItsStart)
{
    QString log;
    for (int i = 0; log.size() < (1 << 20); ++i)
        log += u"ERROR worker **"_s + QString::number(i) + u"** the request was answered. "_s;
    const QString plain = NoteListText::plainTitle(log);
    EXPECT_TRUE(plain.startsWith(u"ERROR worker 0 the request was answered. ERROR worker 1 "_s))
        << plain.left(80).toStdString();
    EXPECT_LE(plain.size(), NoteListText::titleRead);
    // A cut inside a character pair never leaves half of it.
    const QString pairs = QString(NoteListText::titleRead - 1, u'a') + u"\U0001F600"_s.repeated(4);
    EXPECT_FALSE(NoteListText::plainTitle(pairs).back().isHighSurrogate());
}

TEST(NoteListText, TheBandTakesTheFirstHeadersPlaceOnlyWhileIndexing)
{
    NoteRow a { QUuid::createUuid(), u"a.md"_s, u"A"_s, u"09:00"_s, u"x"_s, {} };
    NoteRow b { QUuid::createUuid(), u"b.md"_s, u"B"_s, u"08:00"_s, u"y"_s, {} };
    const QList<NoteGroup> groups { { u"Today"_s, u"Today"_s, { a } },
                                    { u"Yesterday"_s, u"Yesterday"_s, { b } } };
    const auto plain = NoteListModel::rows(groups, std::nullopt);
    ASSERT_EQ(plain.size(), 4);
    EXPECT_EQ(plain.at(0).kind, NoteListItem::Kind::header);
    const auto indexing = NoteListModel::rows(groups, IndexingProgress { 1, 2 });
    ASSERT_EQ(indexing.size(), 4);
    EXPECT_EQ(indexing.at(0).kind, NoteListItem::Kind::band);
    EXPECT_EQ(indexing.at(2).kind, NoteListItem::Kind::header);
    // A note keeps its key whatever group holds it.
    EXPECT_EQ(plain.at(1).key(), indexing.at(1).key());
    EXPECT_TRUE(NoteListModel::rows({}, IndexingProgress { 0, 5 }).isEmpty());
    EXPECT_TRUE(
        NoteListModel::rows({ { u"results"_s, u"0 results"_s, {} } }, std::nullopt).isEmpty());
}

TEST(StatusLine, AFailureThenAWordCountThenNothing)
{
    EXPECT_EQ(StatusLine::wordCount(u"  one\ttwo\nthree  "_s), 3);
    EXPECT_EQ(StatusLine::wordCount(u" \n\u2028 "_s), 0);
    EXPECT_EQ(StatusLine::display(StatusLine::text(u"one two"_s, std::nullopt)),
              u"2 words selected"_s);
    EXPECT_EQ(StatusLine::display(StatusLine::text(u"one"_s, std::nullopt)), u"1 word selected"_s);
    EXPECT_EQ(StatusLine::text(u"   "_s, std::nullopt), StatusLine::Text(StatusLine::Nothing {}));
    EXPECT_EQ(StatusLine::display(StatusLine::text(u"one two"_s, u"The disk is full."_s)),
              u"Not saved \u2014 The disk is full."_s);
    EXPECT_FALSE(StatusLine::dictationHint(QString()));
    EXPECT_EQ(StatusLine::dictationHint(u"F5"_s),
              (StatusLine::DictationHint { u"hold"_s, u"F5"_s, u"to talk"_s }));
}

TEST(StatusLine, AFailedSaveReadsShortWithoutThePathsItNames)
{
    const struct {
        const char16_t *reason;
        const char16_t *shown;
    } cases[] = {
        { u"Could not create the file \u201C/home/ann/Notes/.plan.md.tmp-4F0C9A7E-2C1B-4D3A-9E8F-"
          u"0123456789AB\u201D.",
          u"Could not create the file." },
        { u"Could not write \u201C/home/ann/Notes/plan.md\u201D: No space left on device.",
          u"Could not write: No space left on device." },
        { u"The disk is full.", u"The disk is full." },
        // An opening mark with no closing one is left as it stands.
        { u"Odd \u201Cquote", u"Odd \u201Cquote" },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.reason).toStdString());
        EXPECT_EQ(StatusLine::shortReason(QString::fromUtf16(row.reason)),
                  QString::fromUtf16(row.shown));
    }
}

TEST(NoteRowMenu, EightPositionsWithTheFileMenusKeys)
{
    const auto items = NoteRowMenu::items(true, false);
    ASSERT_EQ(items.size(), 8);
    EXPECT_FALSE(items.at(3));
    EXPECT_FALSE(items.at(6));
    EXPECT_EQ(items.at(2)->title, u"Pin"_s);
    EXPECT_EQ(NoteRowMenu::items(true, true).at(2)->title, u"Unpin"_s);
    EXPECT_EQ(items.at(1)->key, MenuKey(u"d"_s, { MenuModifier::command }));
    EXPECT_EQ(items.at(7)->key, MenuKey(u"\u0008"_s, { MenuModifier::command }));
    EXPECT_TRUE(items.at(7)->isDestructive);
    const auto none = NoteRowMenu::verbs(false, false);
    ASSERT_EQ(none.size(), 6);
    QSet<QString> ids;
    for (const NoteMenuItem &item : none) {
        EXPECT_FALSE(item.isEnabled);
        ids.insert(item.id());
    }
    EXPECT_EQ(ids.size(), 6);
}

TEST(SendTarget, GenericUnlessAnotherRunningNamedApplicationTookTheLastDictation)
{
    const QSet<QString> running { u"org.example.Editor"_s, SendTarget::ownAppID };
    const auto generic = SendTargetState::generic();
    EXPECT_EQ(SendTarget::state(std::nullopt, running, u"Editor"_s, true), generic);
    EXPECT_EQ(SendTarget::state(SendTarget::ownAppID, running, u"Quillora"_s, true), generic);
    EXPECT_EQ(SendTarget::state(u"org.example.Gone"_s, running, u"Gone"_s, true), generic);
    EXPECT_EQ(SendTarget::state(u"org.example.Editor"_s, running, QString(), true), generic);
    EXPECT_EQ(SendTarget::state(u"org.example.Editor"_s, running, u"Editor"_s, false),
              (SendTargetState { u"Send Selection to Editor"_s, false, u"org.example.Editor"_s }));
    EXPECT_TRUE(SendTarget::state(u"org.example.Editor"_s, running, u"Editor"_s, true).isEnabled);
}
