/*
 * Draws the note page and the pieces around it, such as its link sheet, selection bar and find
 * bar, and compares widget state and picture pixels with the values they should follow. Where a
 * page is needed, an editor is set over an off-screen text view, a Markdown note is opened and
 * events are run before anything is measured, since positions and pixels mean nothing until the
 * layout is done. Colours and sizes are mostly taken from the palette, scale and surface
 * definitions, not written out again. Look and interface language are shared state, set before the
 * widgets are built.
 */
#include "GalleryFixture.h"

#include "app/Kit/Buttons.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteLinkSheet.h"
#include "app/Notebook/NoteTextView.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/PageFindBar.h"
#include "app/Notebook/PageSpelling.h"
#include "app/Notebook/PageText.h"
#include "app/Notebook/SelectionBar.h"
#include "Spelling/Speller.h"
#include "ViewChecks.h"
#include "support/TestSpeller.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <array>
#include <tuple>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

// The page test walks from the first block to the next two, so the note has to begin with a
// heading of one line and a single paragraph. The rest puts the other kinds of block and inline
// format into the picture.
const QString english = u"# Field notes\n\nThe recorder shipped on **Tuesday** and the permission "
                        u"survived the rebuild, which had *not* happened in three weeks.\n\n"
                        u"## Next\n\n- call Ana\n- [x] order `cables`\n- [ ] book the room\n\n"
                        u"1. first\n2. second\n\n> Dictated while walking.\n\n"
                        u"```\nlet x = 1\n```\n\nSee [the plan](https://example.com).\n"_s;
// Shorter than the English note, with the same opening; here the third block is a list item and
// not a heading.
const QString german = u"# Feldnotizen\n\nDer Rekorder wurde am **Dienstag** ausgeliefert, und "
                       u"die Berechtigung überstand den Neubau.\n\n- Ana anrufen\n- [ ] Raum "
                       u"buchen\n\n> Beim Gehen diktiert.\n"_s;

// Goes column by column from the left and returns the first x with a pixel whose red differs from
// the ground's by more than 40, or -1 when the band is bare. On a ground with red 250, a pixel of
// 209 counts and one of 210 does not, which passes over the faintest edges of the glyphs. The
// band's right and bottom are inclusive and must lie within the image.
int firstInkColumn(const QImage &image, const QRect &band, const QColor &ground)
{
    for (int x = band.left(); x <= band.right(); ++x) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) > 40)
                return x;
        }
    }
    return -1;
}

} // namespace

TEST_F(GalleryTest, NotePageAtEveryStepLightAndDark)
{
    for (const auto mode : DocumentPalette::allModes) {
        const bool paper = mode == DocumentPalette::Mode::paper;
        setPaper(paper);
        for (const auto &[locale, note] : { std::pair { InterfaceLocale::English, english },
                                            std::pair { InterfaceLocale::German, german } }) {
            Strings::use(locale);
            for (std::int64_t index = 0; index < 4; ++index) {
                SCOPED_TRACE(index);
                const DocumentStep step = DocumentScale::step(index);
                // A fresh view and editor for each step, so that no layout or format is carried
                // over from the step before.
                NoteBodyTextView view;
                // The view can be shown and laid out like any other without a window appearing on
                // the screen.
                view.setAttribute(Qt::WA_DontShowOnScreen);
                PageEditor editor(&view);
                view.resize(900, 900);
                view.setLook({ step, mode });
                editor.open(note);
                view.show();
                QApplication::processEvents();
                const QImage image = view.grab().toImage();
                save(image,
                     u"note-page-step%1-%2-%3"_s.arg(index).arg(
                         QString::fromUtf8(lookName(paper)),
                         locale == InterfaceLocale::English ? u"en"_s : u"de"_s));
                // The ground, and the text column centred at the step's measure.
                const QColor ground = PageText::color(DocumentPalette::pageGround(mode));
                // The margin is at least 32 wide, so this corner holds ground and no text.
                EXPECT_TRUE(near(image.pixelColor(5, 5), ground));
                const PageMetrics metrics = view.metrics();
                EXPECT_EQ(metrics.measure, step.measure);
                // Half of what the measure leaves free, but not under 32: in a view 900 wide, a
                // measure of 700 gives 100 on each side, while one of 860 would give 20 and is
                // held at 32.
                EXPECT_EQ(metrics.side, std::max((view.width() - step.measure) / 2, 32.0));
                QTextBlock title = view.document()->begin();
                const QRectF titleRect
                    = view.document()->documentLayout()->blockBoundingRect(title);
                // The title's place in the document serves as its place in the picture, which
                // holds because the new view has not been scrolled. The tolerance of 4 below
                // allows for the small gap between a letter's origin and its first ink.
                const int column = firstInkColumn(
                    image, QRect(0, int(titleRect.top()), 600, int(titleRect.height())), ground);
                EXPECT_NEAR(column, metrics.side, 4) << metrics.side;
                // Each line takes exactly the leading, and the space between paragraphs is the
                // one's spacing after plus the next one's spacing before.
                const auto top
                    = [&](const QTextBlock &block) { return block.layout()->position().y(); };
                // Blank lines of the Markdown do not become blocks, so the next block is already
                // the paragraph. The third is a heading in the English note and a list item in the
                // German one, and both are held to the same distance.
                const QTextBlock body = title.next();
                const QTextBlock section = body.next();
                // The distance below counts the title's leading once, so a title that wrapped
                // would make it wrong.
                ASSERT_EQ(title.layout()->lineCount(), 1);
                // The space is brought to a multiple of 4: with a paragraph spacing of 18, 18 *
                // 0.8 = 14.4, a quarter of that is 3.6, rounded to 4, which gives 16.
                EXPECT_DOUBLE_EQ(top(body) - top(title),
                                 step.titleLeading()
                                     + std::round(step.paragraphSpacing() * 0.8 / 4) * 4);
                const int lines = body.layout()->lineCount();
                // Counted with the lines the paragraph really took, as they change with the step.
                // With 2 lines of leading 28 and a spacing of 18 it is 56 + 18 + 20 = 94, since 18
                // / 4 = 4.5 rounds up to 5.
                EXPECT_DOUBLE_EQ(top(section) - top(body),
                                 lines * step.leading + step.paragraphSpacing()
                                     + std::round(step.paragraphSpacing() / 4) * 4);
                // At a wide measure the paragraph may fit on one line, and then there is no second
                // line to read.
                if (lines > 1) {
                    EXPECT_DOUBLE_EQ(body.layout()->lineAt(1).y() - body.layout()->lineAt(0).y(),
                                     step.leading);
                }
                const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
                EXPECT_EQ(titleFormat.font().pixelSize(), step.titleSize());
                EXPECT_EQ(titleFormat.font().weight(), QFont::DemiBold);
                // The first fragment ends where the bold word begins, so it carries the plain
                // prose format that the size and ink checks are about.
                EXPECT_EQ(body.begin().fragment().charFormat().font().pixelSize(), step.size);
                // Body ink: the page ink at the prose opacity.
                EXPECT_EQ(body.begin().fragment().charFormat().foreground().color(),
                          PageText::ink(mode, DocumentPalette::prose));
            }
        }
    }
    Strings::use(InterfaceLocale::English);
}

// The link sheet as the page's other sheets are drawn: on the page's ground, its fields wells
// of the darkest ink edged in the quiet stroke (the focused one in the focus colour), the kit's
// quiet Cancel and secondary commit, in both states, looks and languages.
TEST_F(GalleryTest, NoteLinkSheetInBothLanguages)
{
    // The "add" case has its text filled in, so what keeps its commit off is the kind of address
    // and not an empty field. Title and commit are compared with the same words in both languages,
    // while Cancel is looked up for each.
    const struct {
        const char *name;
        bool editing;
        const char16_t *text;
        const char16_t *url;
        const char16_t *title;
        const char16_t *commit;
        bool enabled;
    } states[] = {
        { "add", false, u"the plan", u"javascript:alert(1)", u"Add Link", u"Add Link", false },
        { "edit", true, u"the plan", u"https://example.com/plan", u"Edit Link", u"Update Link",
          true },
    };
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const auto &state : states) {
            SCOPED_TRACE(state.name);
            QWidget stage;
            stage.resize(600, 400);
            auto *sheet = new NoteLinkSheet(state.editing, QString::fromUtf16(state.text),
                                            QString::fromUtf16(state.url), &stage);
            // Makes the sheet an ordinary child drawn inside the stage instead of a window of its
            // own. Changing the flags hides a widget, so show() has to come after this.
            sheet->setWindowFlags(Qt::Widget);
            sheet->show();
            stage.setAttribute(Qt::WA_DontShowOnScreen);
            stage.show();
            // Gives one of the two wells the focus edge, so that both kinds of edge can be
            // compared in a single picture.
            sheet->linkField()->setFocus();
            Tests::processPendingEvents();
            sheet->adjustSize();
            EXPECT_EQ(sheet->width(), NoteLinkSheet::sheetWidth);
            EXPECT_EQ(sheet->title()->text(), QString::fromUtf16(state.title));
            EXPECT_EQ(sheet->commitButton()->text(), QString::fromUtf16(state.commit));
            EXPECT_EQ(sheet->commitButton()->isEnabled(), state.enabled);
            EXPECT_EQ(sheet->cancelButton()->text(), Strings::get(Strings::Key::cancel, locale));
            // The cast gives null for a button of another class, and the ASSERT stops the test
            // before the looks are read through it.
            auto *commit = qobject_cast<TextButton *>(sheet->commitButton());
            auto *cancel = qobject_cast<TextButton *>(sheet->cancelButton());
            ASSERT_TRUE(commit && cancel) << "the kit's buttons, not the desktop's";
            EXPECT_EQ(commit->look().kind, style::TextButtonStyle::Kind::Secondary);
            EXPECT_EQ(cancel->look().kind, style::TextButtonStyle::Kind::Quiet);
            EXPECT_EQ(sheet->textField()->height(), 24) << "a 28-point well, 2 points inside";
            const QImage image = shoot(
                *sheet, shotName(u"note-link-sheet-"_s + QLatin1String(state.name), locale, paper));
            const auto &s = style::surface();
            EXPECT_TRUE(near(image.pixelColor(4, 4), Look::color(s.pageGround)));
            // The wells: the darkest ink inside, the quiet edge, the focused field's edge in the
            // focus colour.
            for (QLineEdit *field : { sheet->textField(), sheet->linkField() }) {
                // The well is the field's parent and a little larger than the field. Its corner is
                // mapped into the sheet because the picture is of the sheet alone.
                const QRect well = QRect(field->parentWidget()->mapTo(sheet, QPoint()),
                                         field->parentWidget()->size());
                // Three pixels in is past the edge line and still left of the text.
                EXPECT_TRUE(near(image.pixelColor(well.left() + 3, well.center().y()),
                                 Look::color(s.ink950)));
                const QColor edge = image.pixelColor(well.center().x(), well.top());
                // The expected edge colour is first laid over the page's ground, as it is when
                // drawn, and compared with a wide tolerance of 24. Which colour is expected
                // follows the field's actual focus.
                EXPECT_TRUE(near(edge,
                                 over(Look::color(field->hasFocus() ? s.focusRing : s.strokeQuiet),
                                      Look::color(s.pageGround)),
                                 24))
                    << (field->hasFocus() ? "focused" : "at rest");
            }
        }
    });
    Strings::use(InterfaceLocale::English);
}

namespace {

// A send target that is always there, as when the last dictation went to a running editor.
class ToEditor final : public SelectionSend {
public:
    std::optional<QString> sendTargetName() const override { return u"Mousepad"_s; }
    // Nothing is sent; the count lets the test see that one click makes one call.
    void sendSelection() override { ++sent; }
    int sent = 0;
};

} // namespace

TEST_F(GalleryTest, SelectionBarInItsStates)
{
    // The numbers are the bar's button indexes: in these cases 0 is on in a heading and 2 outside
    // one, 3 stands for bold, 5 for a list and 6 for a link. 4 is italic, which no case starts
    // with and the commands at the end switch on.
    const struct {
        const char *name;
        const char16_t *note;
        const char16_t *selected;
        bool send;
        // The cells that read on: Title … Link.
        QList<int> on;
        // False in a code block, where all seven format buttons must be disabled while sending
        // stays possible.
        bool formattable;
    } states[] = {
        { "plain", u"The words the user picked out.\n", u"words the user", false, { 2 }, true },
        { "bold-list-link",
          u"- See **the [plan](https://example.com)** soon\n",
          u"plan",
          false,
          { 2, 3, 5, 6 },
          true },
        { "title", u"# Field notes\n\nBody\n", u"Field", false, { 0 }, true },
        { "code", u"```\nlet x = 1\n```\n", u"let x", true, { 2 }, false },
        { "send", u"The words the user picked out.\n", u"picked", true, { 2 }, true },
    };
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const auto &state : states) {
            SCOPED_TRACE(state.name);
            NoteBodyTextView view;
            view.setAttribute(Qt::WA_DontShowOnScreen);
            PageEditor editor(&view);
            SelectionBar selectionBar(view);
            ToEditor send;
            if (state.send)
                selectionBar.setSend(&send);
            view.resize(640, 320);
            view.setLook({ DocumentScale::step(DocumentScale::defaultIndex),
                           paper ? DocumentPalette::Mode::paper : DocumentPalette::Mode::glass });
            editor.open(QString::fromUtf16(state.note));
            view.show();
            const QString selected = QString::fromUtf16(state.selected);
            // Searched in the text the view holds and not in the Markdown, whose marks would shift
            // the positions; the index can then be used as a cursor position. The first match is
            // taken, so the words chosen must be met first where they are meant.
            const int at = int(view.toPlainText().indexOf(selected));
            ASSERT_GE(at, 0);
            QTextCursor cursor = view.textCursor();
            cursor.setPosition(at);
            cursor.setPosition(at + int(selected.size()), QTextCursor::KeepAnchor);
            // textCursor() returned a copy, so the selection exists in the view only once the
            // cursor is set back.
            view.setTextCursor(cursor);
            SelectionBar *bar = &selectionBar;
            // The selection was made by code and no pointer was released, so the bar is told of
            // both by hand. It need not appear at once, hence the wait of up to two seconds below.
            bar->selectionChanged(false, true);
            bar->gestureEnded();
            ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 2000));
            QApplication::processEvents();
            for (int i = 0; i < 7; ++i) {
                EXPECT_EQ(bar->button(i)->isChecked(), state.on.contains(i)) << i;
                EXPECT_EQ(bar->button(i)->isEnabled(), state.formattable) << i;
                EXPECT_EQ(bar->button(i)->accessibleName().isEmpty(), false);
            }
            // The send button is there only with a target set. It stays enabled in every case,
            // unlike the format buttons, which the code block turns off.
            EXPECT_EQ(bar->sendButton()->isVisible(), state.send);
            EXPECT_TRUE(bar->sendButton()->isEnabled());
            if (state.send) {
                EXPECT_EQ(bar->sendButton()->toolTip(),
                          Strings::format(Strings::Key::formatSendTo, { u"Mousepad"_s }));
                // The click is handled before it returns, so the count can be read on the next
                // line.
                bar->sendButton()->click();
                EXPECT_EQ(send.sent, 1);
            }
            EXPECT_EQ(bar->accessibleName(), Strings::get(Strings::Key::formatBar, locale));
            EXPECT_EQ(bar->panelRect().height(), 36);
            // The bar lies within the page, its panel in the page's bar ground.
            const QRect inPage = bar->panelRect().translated(bar->pos());
            // The panel's rectangle is in the bar's own coordinates and was moved by the bar's
            // position to be compared with the page. The same rectangle then finds the panel in
            // the picture below.
            EXPECT_TRUE(view.viewport()->rect().contains(inPage));
            const QImage image = view.grab().toImage();
            EXPECT_TRUE(near(image.pixelColor(inPage.left() + 3, inPage.center().y()),
                             Look::color(style::surface().ink600), 24));
            expectNoFaults(elidedLabels(bar));
            save(image,
                 u"selection-bar-%1-%2-%3"_s.arg(
                     QString::fromUtf8(state.name), QString::fromUtf8(lookName(paper)),
                     locale == InterfaceLocale::English ? u"en"_s : u"de"_s));
            // The commands need format buttons that work, and the case with a target is checked
            // for sending only.
            if (!state.formattable || state.send)
                continue;
            // A command keeps the bar over the same selection, showing its new state, so a
            // second command needs no second selection.
            const QList<int> before = state.on;
            // Bold, then italic. A cell that is already on is skipped, because a click would turn
            // it off: the case that starts in bold gets italic alone, and in each case both are on
            // at the end.
            for (const int cell : { 3, 4 }) {
                if (before.contains(cell))
                    continue;
                bar->button(cell)->click();
                QApplication::processEvents();
                EXPECT_TRUE(bar->isVisible()) << "after cell " << cell;
                EXPECT_TRUE(bar->button(cell)->isChecked()) << cell;
                EXPECT_TRUE(view.textCursor().hasSelection());
                // The command may change the formats but not the selection, so the same characters
                // must still be selected for the next one.
                EXPECT_EQ(view.textCursor().selectedText(), selected);
            }
            EXPECT_TRUE(bar->button(3)->isChecked());
            EXPECT_TRUE(bar->button(4)->isChecked());
            expectNoFaults(elidedLabels(bar));
            save(view.grab().toImage(),
                 u"selection-bar-%1-bold-italic-%2-%3"_s.arg(
                     QString::fromUtf8(state.name), QString::fromUtf8(lookName(paper)),
                     locale == InterfaceLocale::English ? u"en"_s : u"de"_s));
        }
    });
    Strings::use(InterfaceLocale::English);
}

// The find bar over the page's corner, placed once when it opens: its count shows whole whatever
// it says later, "No matches" as much as "2 of 3".
TEST_F(GalleryTest, PageFindBarShowsItsWholeCount)
{
    // What the user looks for, and the count the bar then shows; each render is named after
    // its case.
    const std::array<std::tuple<const char *, QString, QString>, 3> states { {
        { "no-matches", u"walrus"_s, u"No matches"_s },
        { "first-of-three", u"the"_s, u"1 of 3"_s },
        { "empty", QString(), QString() },
    } };
    // Kept outside the loops, since every page made in them is given this one speller.
    Tests::TestSpeller spelling;
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const auto &[name, needle, count] : states) {
            SCOPED_TRACE(name);
            QWidget stage;
            stage.setAttribute(Qt::WA_DontShowOnScreen);
            stage.resize(720, 240);
            auto *page = new NoteTextView(spelling.speller, &stage);
            page->setGeometry(stage.rect());
            page->searchThisPage();
            // As the page column names it: by its note's title.
            page->textView()->setAccessibleName(u"Kit list"_s);
            page->textView()->setLook(
                { DocumentScale::step(DocumentScale::defaultIndex),
                  paper ? DocumentPalette::Mode::paper : DocumentPalette::Mode::glass });
            // "the" stands in this sentence three times if case is ignored, "The" at the start
            // included, which gives "1 of 3"; "walrus" does not occur.
            page->editor().open(u"The recorder, the cable and the stand.\n"_s);
            stage.show();
            // The bar is placed as the user opens it, with an empty field; the count comes later.
            PageFindBar *find = page->findBar();
            find->open();
            QApplication::processEvents();
            // Typed only after the bar has been opened and laid out, because a bar placed while
            // its count is empty is the one that could end up too narrow.
            find->field()->setText(needle);
            QApplication::processEvents();
            EXPECT_EQ(find->count()->text(), count);
            // Compares the room inside the label with the width of the text in the label's own
            // font; less room would cut the count off.
            EXPECT_GE(find->count()->contentsRect().width(),
                      find->count()->fontMetrics().horizontalAdvance(find->count()->text()));
            const QImage image = stage.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            keepShot(stage, image,
                     shotName(u"page-find-bar-"_s + QString::fromUtf8(name), locale, paper));
        }
    });
    Strings::use(InterfaceLocale::English);
}

// A marker stands on its item's first line, also for an item that opens the note or follows a
// paragraph (whose space before it the layout has already counted).
TEST_F(GalleryTest, ListMarkersStandOnTheirLines)
{
    setPaper(true);
    for (const QString &note : { u"- Opens the note\n"_s, u"Words first.\n\n- Then an item\n"_s,
                                 u"1. Numbered first\n"_s }) {
        SCOPED_TRACE(note.toStdString());
        NoteBodyTextView view;
        view.setAttribute(Qt::WA_DontShowOnScreen);
        PageEditor editor(&view);
        view.resize(640, 320);
        editor.open(note);
        view.show();
        QApplication::processEvents();
        // Taken from the viewport, as cursorRect() answers in the viewport's coordinates; a
        // picture of the whole view could be shifted by its frame.
        const QImage image = view.viewport()->grab().toImage();
        // Each note ends with its item, so the last block is the item whether or not a paragraph
        // comes before it.
        QTextBlock item = view.document()->lastBlock();
        QTextCursor at(item);
        const QRect line = view.cursorRect(at);
        const QColor ground
            = PageText::color(DocumentPalette::pageGround(DocumentPalette::Mode::paper));
        // The first and last picture rows in which marker ink was found; -1 until there is some.
        int top = -1;
        int bottom = -1;
        // Halfway between the block before the item, if any, and the item.
        const QTextBlock before = item.previous();
        // Starts below the paragraph above, so that its letters are not taken for the marker: if
        // that block ends at 60 and the item's line begins at 80, the search starts at 70. An item
        // that opens the note is searched from the top.
        const int from = before.isValid()
            ? (int(view.document()->documentLayout()->blockBoundingRect(before).bottom())
               + line.top())
                / 2
            : 0;
        for (int y = from; y < image.height(); ++y) {
            // Only the strip left of the item's text is read, less two pixels, so the words
            // themselves do not count. One inked pixel settles a row, and `bottom` moves on with
            // each such row down to the last.
            for (int x = 0; x < line.left() - 2; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - ground.red()) > 40) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
            }
        }
        ASSERT_GE(top, 0) << "no marker drawn";
        EXPECT_GE(top, line.top());
        EXPECT_LE(bottom, line.bottom());
    }
}

namespace {

// An English and a German dictionary of the words of the pages below, and nothing else.
class PageDictionaries final : public SpellingDictionaries {
public:
    QString missingDictionary(const QString &) const override { return {}; }
    // Any language but "de" is looked up in the English list. Words are compared exactly, case
    // included, which is why both "The" and "the" are listed.
    bool isCorrect(const QString &language, QStringView word) override
    {
        static const QStringList en { u"Field"_s,    u"notes"_s,   u"The"_s,
                                      u"recorder"_s, u"shipped"_s, u"on"_s,
                                      u"Tuesday"_s,  u"and"_s,     u"the"_s };
        static const QStringList de { u"Feldnotizen"_s, u"Der"_s,      u"Rekorder"_s,    u"wurde"_s,
                                      u"am"_s,          u"Dienstag"_s, u"ausgeliefert"_s };
        return (language == u"de"_s ? de : en).contains(word.toString());
    }
    QStringList suggestions(const QString &, const QString &) override { return {}; }
};

} // namespace

// The page with a misspelled word: the word wears the desktop's red spelling underline, the code,
// the link and the words of the other language are left alone, and the text keeps its own ink.
TEST_F(GalleryTest, NotePageWithAMisspelledWordLightAndDark)
{
    PageDictionaries dictionaries;
    Speller speller(dictionaries, QString());
    // Both languages are on for both notes, so a word has to be unknown in each of them to be
    // marked.
    speller.setLanguages({ u"en-US"_s, u"de"_s });
    const std::pair<InterfaceLocale, QString> pages[] = {
        { InterfaceLocale::English,
          u"# Field notes\n\nThe recorder shipped on Tuesdy and `the codee`.\n"_s },
        { InterfaceLocale::German,
          u"# Feldnotizen\n\nDer Rekorder wurde am Dienstga ausgeliefert.\n"_s },
    };
    for (const auto mode : DocumentPalette::allModes) {
        const bool paper = mode == DocumentPalette::Mode::paper;
        setPaper(paper);
        for (const auto &[locale, note] : pages) {
            Strings::use(locale);
            NoteBodyTextView view;
            view.setAttribute(Qt::WA_DontShowOnScreen);
            PageEditor editor(&view);
            PageSpelling spelling(view, speller);
            view.resize(900, 500);
            view.setLook({ DocumentScale::step(2), mode });
            editor.open(note);
            view.show();
            QApplication::processEvents();
            // Checks at once, so the marks are there to be read and are in the picture taken
            // below.
            spelling.checkNow();
            const bool english = locale == InterfaceLocale::English;
            const QString wrong = english ? u"Tuesdy"_s : u"Dienstga"_s;
            // "codee" is in neither list either, but it stands in code; a second mark would mean
            // that code is being checked.
            ASSERT_EQ(view.spellingMarks().size(), 1);
            const auto [from, to] = view.spellingMarks().first();
            // The raw text has one character for each position in the document, so a mark's bounds
            // can index it directly. The end is exclusive, as the length to - from shows.
            EXPECT_EQ(view.document()->toRawText().mid(from, to - from), wrong);
            const QImage image = view.grab().toImage();
            save(image,
                 u"note-page-misspelled-%1-%2"_s.arg(QString::fromUtf8(lookName(paper)),
                                                     english ? u"en"_s : u"de"_s));
            // Red below the word, none below its neighbours.
            QTextCursor word(view.document());
            // The cursor's rectangles before and after the word give its left and right ends. The
            // height is taken from the first alone, so the word must stand on a single line.
            word.setPosition(from);
            const QRect start = view.cursorRect(word);
            word.setPosition(to);
            const QRect end = view.cursorRect(word);
            // Counts the pixels whose red exceeds both green and blue by more than 40, from the
            // middle of the line to 4 below it. A pixel of 200, 60, 60 counts with its 140, while
            // grey text has no such excess and adds nothing. The right end is exclusive.
            const auto redBelow = [&](int left, int right) {
                int red = 0;
                for (int x = left; x < right; ++x) {
                    for (int y = start.center().y(); y <= start.bottom() + 4; ++y) {
                        const QColor c = image.pixelColor(x, y);
                        red += c.red() - std::max(c.green(), c.blue()) > 40;
                    }
                }
                return red;
            };
            EXPECT_GT(redBelow(start.left(), end.left()), 4);
            // Looks at a stretch 50 wide over the words before the misspelled one. The 10 pixels
            // nearest to it are left out, so that the underline's own end cannot count as a fault
            // of its neighbour.
            EXPECT_EQ(redBelow(start.left() - 60, start.left() - 10), 0);
            // The note is as read: the marks are no part of the text's formats.
            EXPECT_EQ(editor.markdown(), note);
        }
    }
}
