// Spell checking on the page: the underline follows typing without touching the note (its text,
// its formats or its undo), code and links are left alone, only the paragraphs in view and the
// one being edited are checked, the context menu's choices act on the word under the pointer, and
// a machine without a dictionary leaves the page unchecked and says why in the menu.

#include "PageEditorFixture.h"

#include "app/Notebook/PageLayout.h"
#include "app/Notebook/PageSpelling.h"
#include "Spelling/Speller.h"

#include <QtCore/QTimer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class Dictionaries final : public SpellingDictionaries {
public:
    bool installed = true;
    QStringList words { u"the"_s, u"cat"_s, u"sat"_s, u"on"_s, u"mat"_s, u"a"_s, u"line"_s };
    QStringList asked;

    QString missingDictionary(const QString &) const override
    {
        return installed ? QString() : u"There is no spelling dictionary for English here."_s;
    }
    bool isCorrect(const QString &, QStringView word) override
    {
        asked.append(word.toString());
        return words.contains(word.toString().toLower());
    }
    QStringList suggestions(const QString &, const QString &word) override
    {
        return word == u"mta"_s ? QStringList { u"mat"_s, u"meta"_s } : QStringList {};
    }
};

class PageSpellingTest : public PageEditorTest {
protected:
    Dictionaries dictionaries;
    Speller speller { dictionaries, QString() };
    std::unique_ptr<PageSpelling> spelling;

    void SetUp() override
    {
        speller.setLanguages({ u"en-US"_s });
        view.resize(700, 500);
        spelling = std::make_unique<PageSpelling>(view, speller);
    }

    QStringList underlined()
    {
        QCoreApplication::processEvents();
        const QString text = view.document()->toRawText();
        QStringList words;
        for (const auto &[from, to] : view.spellingMarks())
            words.append(text.mid(from, to - from));
        return words;
    }

    // The page's context menu at `position` as it comes on screen: its items' texts, and the
    // one named `choose` chosen.
    QStringList menuAt(int position, const QString &choose = {})
    {
        // The caret's place from the lines the page is drawn with: the view's own caret box of a
        // long paragraph is exact only around its caret.
        const auto *layout = qobject_cast<PageLayout *>(view.document()->documentLayout());
        const QPointF scroll(view.horizontalScrollBar()->value(),
                             view.verticalScrollBar()->value());
        const QPoint point = (layout->caretRect(position).center() - scroll).toPoint();
        QStringList items;
        QTimer::singleShot(0, &view, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator())
                    items.append(action->text() + (action->isEnabled() ? u""_s : u" (off)"_s));
                if (action->text() == choose)
                    chosen = action;
            }
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                view.viewport()->mapToGlobal(point));
        QApplication::sendEvent(view.viewport(), &event);
        QCoreApplication::processEvents();
        return items;
    }
};

} // namespace

TEST_F(PageSpellingTest, TypingIsUnderlinedWithoutTouchingTheNote)
{
    view.show();
    load(u"The cat sat on the mta.\n\nA `lien` and [a lnk](https://example.org/ctt) line.\n"_s);
    EXPECT_EQ(underlined(), (QStringList { u"mta"_s, u"and"_s }));
    caretAtEnd();
    type(u" teh"_s);
    EXPECT_EQ(underlined(), (QStringList { u"mta"_s, u"and"_s, u"teh"_s }));
    // The underline is drawn, not stored: no format of the page carries it, and the note and its
    // undo are those of the typing alone.
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange &range : block.textFormats())
            EXPECT_NE(range.format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
    }
    expectInvariants();
    EXPECT_EQ(
        editor.markdown(),
        u"The cat sat on the mta.\n\nA `lien` and [a lnk](https://example.org/ctt) line. teh\n"_s);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.markdown(), loaded);
    EXPECT_FALSE(editor.canUndo());
    EXPECT_EQ(underlined(), (QStringList { u"mta"_s, u"and"_s }));
}

TEST_F(PageSpellingTest, OnlyTheParagraphsInViewAndTheEditedOneAreChecked)
{
    QString note;
    for (int i = 0; i < 3000; ++i)
        note += u"Paragraf %1 the cat\n\n"_s.arg(i);
    view.show();
    load(note);
    spelling->checkNow();
    // The first screen's paragraphs, not three thousand.
    const qsizetype firstScreen = dictionaries.asked.count(u"Paragraf"_s);
    EXPECT_GT(firstScreen, 3);
    EXPECT_LT(firstScreen, 100);
    dictionaries.asked.clear();
    // An edit far down checks its own paragraph (the view follows the caret there).
    caretAtEnd();
    type(u" mta"_s);
    spelling->checkNow();
    EXPECT_TRUE(underlined().contains(u"mta"_s));
    EXPECT_LT(dictionaries.asked.size(), 400);
}

// A pasted log is one paragraph of megabytes: only the part of it in view is checked, the
// misspelled words there are underlined, and a scroll or the menu checks where it is.
TEST_F(PageSpellingTest, OfALongParagraphThePartInViewIsChecked)
{
    QString paragraph;
    while (paragraph.size() < 400'000)
        paragraph += u"the cat sat on the mta "_s;
    view.show();
    load(paragraph.trimmed() + u'\n');
    spelling->checkNow();
    const auto marksWithin = [&](int from, int to) {
        qsizetype within = 0;
        for (const auto &[a, b] : view.spellingMarks())
            within += a >= from && b <= to;
        return within;
    };
    const auto shownRange = [&] {
        const QRect shown = view.viewport()->rect();
        return std::pair { view.cursorForPosition(shown.topLeft()).position(),
                           view.cursorForPosition(shown.bottomRight()).position() };
    };
    // The first screen's words are asked and underlined, not the paragraph's ninety thousand.
    EXPECT_LT(dictionaries.asked.size(), 5000);
    auto [top, bottom] = shownRange();
    EXPECT_GT(marksWithin(top, bottom), 3);
    const QStringList words = underlined();
    EXPECT_EQ(QSet<QString>(words.begin(), words.end()), QSet { u"mta"_s });

    // Scrolled to the end, the words there are underlined.
    dictionaries.asked.clear();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    std::tie(top, bottom) = shownRange();
    EXPECT_GT(top, 300'000);
    EXPECT_GT(marksWithin(top, bottom), 3);
    EXPECT_LT(dictionaries.asked.size(), 5000);

    // The menu on a word there offers its suggestions.
    const auto [from, to] = view.spellingMarks().last();
    dictionaries.asked.clear();
    EXPECT_EQ(menuAt((from + to) / 2).mid(0, 2), (QStringList { u"mat"_s, u"meta"_s }));
    EXPECT_LT(dictionaries.asked.size(), 5000);
}

TEST_F(PageSpellingTest, TheMenuOffersSuggestionsIgnoreAndAdd)
{
    view.show();
    load(u"The cat sat on the mta.\n\nThe cta sat.\n"_s);
    const int onMta = int(view.string().indexOf(u"mta"_s)) + 1;
    const QStringList items = menuAt(onMta);
    EXPECT_EQ(
        items.mid(0, 4),
        (QStringList { u"mat"_s, u"meta"_s, u"Ignore"_s, u"Add to the spelling dictionary"_s }));
    EXPECT_TRUE(items.contains(u"Select All"_s));
    // A suggestion replaces the word as an edit of the note, undone like one.
    menuAt(onMta, u"mat"_s);
    EXPECT_EQ(editor.markdown(), u"The cat sat on the mat.\n\nThe cta sat.\n"_s);
    expectInvariants();
    EXPECT_EQ(underlined(), QStringList { u"cta"_s });
    const int onCta = int(view.string().indexOf(u"cta"_s)) + 1;
    EXPECT_EQ(menuAt(onCta).first(), u"No Guesses Found (off)"_s);
    menuAt(onCta, u"Ignore"_s);
    EXPECT_TRUE(underlined().isEmpty());
    EXPECT_TRUE(speller.personalWords().isEmpty());
    // Away from a misspelled word the menu is the editing menu alone.
    EXPECT_EQ(menuAt(1).first(), u"Undo"_s);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.markdown(), loaded);
}

TEST_F(PageSpellingTest, WithoutADictionaryThePageIsUncheckedAndTheMenuSaysWhy)
{
    dictionaries.installed = false;
    speller.setLanguages({ u"en-GB"_s });
    view.show();
    load(u"The cat sat on the mta.\n"_s);
    EXPECT_TRUE(underlined().isEmpty());
    EXPECT_TRUE(dictionaries.asked.isEmpty());
    const QStringList items = menuAt(int(view.string().indexOf(u"mta"_s)) + 1);
    EXPECT_EQ(items.first(), u"There is no spelling dictionary for English here. (off)"_s);
    EXPECT_FALSE(items.contains(u"Ignore"_s));
}
