// Return in the dictionary's open row, in the wired window: the word is saved, the row closes,
// the keyboard stays in the list on that word, and the same Return opens no row at all, whether
// the word is a first one, the row the list already stood on, or a new word added while the list
// stood on another; and the same for a snippet's trigger field.

#include "Onboarding/OnboardingProgress.h"
#include "Onboarding/ReadinessStore.h"
#include "Words/WordsModel.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/MainWindow.h"
#include "app/Words/DictionaryRoom.h"
#include "app/Words/SnippetsRoom.h"
#include "app/Words/WordsList.h"
#include "app/Words/WordsPage.h"
#include "fake/FakePlatform.h"
#include "support/WiredWindow.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

enum class Start { firstWord, editCurrentRow, addWhileAnotherIsCurrent };

struct ReturnCase {
    const char *name;
    Start start;
    QStringList seeded;
    QString typed;
    // The stored words afterwards, in alphabetical order.
    QStringList stored;
    // The word the list's keyboard rests on.
    QString current;
};

// The stored words, in alphabetical order.
QStringList phrases(const WordsModel &words)
{
    QStringList list;
    for (const VocabularyEntry &entry : words.list().vocabulary)
        list.append(entry.phrase);
    list.sort();
    return list;
}

QLineEdit *focusedField()
{
    return qobject_cast<QLineEdit *>(QApplication::focusWidget());
}

QModelIndex rowOfWord(WordsList *list, const QString &word)
{
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        const QModelIndex index = list->model()->index(r, 0);
        if (index.data(WordsListRoles::key).toString().startsWith(u"w:"_s)
            && index.data(Qt::DisplayRole).toString() == word)
            return index;
    }
    return {};
}

void clickRow(WordsList *list, const QString &word)
{
    const QModelIndex row = rowOfWord(list, word);
    ASSERT_TRUE(row.isValid()) << word.toStdString();
    list->scrollTo(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(row).topLeft() + QPoint(80, 12));
}

// A user who has finished onboarding.
void pastOnboarding(AppContext::Options &options)
{
    OnboardingProgress progress;
    progress.hasCompletedOnboarding = true;
    OnboardingProgressFile(options.dataFolder).save(progress);
}

// The main window on screen and active, with every step of readiness done.
void present(WiredWindow &app)
{
    app.context->parts().readiness.setStep(OnboardingStep::allSet);
    app.shell->present();
    QApplication::setActiveWindow(app.shell->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.shell->window()));
}

} // namespace

TEST(DictionaryReturn, ReturnSavesClosesTheRowAndOpensNoOther)
{
    const ReturnCase cases[] = {
        { "a first word", Start::firstWord, {}, u"Tarnwick"_s, { u"Tarnwick"_s }, u"Tarnwick"_s },
        { "the current row edited",
          Start::editCurrentRow,
          { u"Alder"_s, u"Birch"_s },
          u"Birchwood"_s,
          { u"Alder"_s, u"Birchwood"_s },
          u"Birchwood"_s },
        { "a word added while another row is current",
          Start::addWhileAnotherIsCurrent,
          { u"Alder"_s, u"Birch"_s },
          u"Cedar"_s,
          { u"Alder"_s, u"Birch"_s, u"Cedar"_s },
          u"Cedar"_s },
    };
    for (const ReturnCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fakes;
        WiredWindow app(fakes.platform(), pastOnboarding);
        WordsModel &words = app.models->words;
        for (const QString &word : c.seeded)
            words.addWord(word);
        ASSERT_NO_FATAL_FAILURE(present(app));
        DictionaryRoom *room = app.showRoom<DictionaryRoom>(Room::dictionary);
        ASSERT_NE(room, nullptr);
        WordsList *list = room->list();

        switch (c.start) {
        case Start::firstWord: {
            TextButton *first = nullptr;
            for (TextButton *button : room->hero()->findChildren<TextButton *>()) {
                if (button->accessibleName() == u"Add your first word"_s)
                    first = button;
            }
            ASSERT_NE(first, nullptr);
            QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
            break;
        }
        case Start::editCurrentRow:
            // A click opens the row and makes it the list's current one.
            clickRow(list, u"Birch"_s);
            processPendingEvents();
            ASSERT_NE(focusedField(), nullptr);
            QTest::keyClick(focusedField(), Qt::Key_A, Qt::ControlModifier);
            break;
        case Start::addWhileAnotherIsCurrent:
            // The list stands on Alder (opened and left with Escape), then a new word is begun.
            clickRow(list, u"Alder"_s);
            processPendingEvents();
            ASSERT_NE(focusedField(), nullptr);
            QTest::keyClick(focusedField(), Qt::Key_Escape);
            processPendingEvents();
            ASSERT_EQ(list->currentIndex(), rowOfWord(list, u"Alder"_s));
            QTest::mouseClick(room->page()->actionButton(), Qt::LeftButton, {},
                              room->page()->actionButton()->rect().center());
            break;
        }
        processPendingEvents();
        QLineEdit *field = focusedField();
        ASSERT_NE(field, nullptr) << "a field is open and has the keyboard";
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        processPendingEvents();

        EXPECT_EQ(phrases(words), c.stored);
        EXPECT_FALSE(room->model().state().editingWord) << "no row is open";
        EXPECT_EQ(QApplication::focusWidget(), list) << "the keyboard stays in the list";
        EXPECT_EQ(list->currentIndex(), rowOfWord(list, c.current));
        for (QLineEdit *edit : list->findChildren<QLineEdit *>())
            EXPECT_FALSE(edit->isVisible()) << "an open field in the list";
    }
}

// The same Return in a snippet's trigger field: the snippet is saved, its row closes and none
// opens in its place, whether the list stood on that snippet or on another.
TEST(SnippetReturn, ReturnInTheTriggerSavesClosesTheRowAndOpensNoOther)
{
    for (const bool fromTheList : { true, false }) {
        SCOPED_TRACE(fromTheList ? "the row opened from the list" : "a new snippet");
        FakePlatform fakes;
        WiredWindow app(fakes.platform(), pastOnboarding);
        WordsModel &words = app.models->words;
        const QUuid sig = words.addSnippet(u"sig"_s, u"Best, Ana"_s);
        words.addSnippet(u"addr"_s, u"1 Main Street"_s);
        ASSERT_NO_FATAL_FAILURE(present(app));
        SnippetsRoom *room = app.showRoom<SnippetsRoom>(Room::snippets);
        ASSERT_NE(room, nullptr);
        WordsList *list = room->list();
        processPendingEvents();
        if (fromTheList) {
            QModelIndex row;
            for (int r = 0; r < list->model()->rowCount(); ++r) {
                const QModelIndex index = list->model()->index(r, 0);
                if (index.data(WordsListRoles::key).toString()
                    == u"s:"_s + sig.toString(QUuid::WithoutBraces))
                    row = index;
            }
            ASSERT_TRUE(row.isValid());
            list->scrollTo(row);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(row).topLeft() + QPoint(80, 12));
        } else {
            QTest::mouseClick(room->page()->actionButton(), Qt::LeftButton, {},
                              room->page()->actionButton()->rect().center());
        }
        processPendingEvents();
        ASSERT_TRUE(room->model().state().expanded) << "a row is open";
        QLineEdit *field = focusedField();
        ASSERT_NE(field, nullptr) << "the trigger field has the keyboard";
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, u"regards"_s);
        if (!fromTheList) {
            // A new snippet needs its expansion before it can be saved: typed into its field,
            // then the keyboard goes back to the trigger.
            QPlainTextEdit *expansion = nullptr;
            for (QPlainTextEdit *edit : list->findChildren<QPlainTextEdit *>())
                expansion = edit->isVisible() ? edit : expansion;
            ASSERT_NE(expansion, nullptr);
            expansion->setFocus();
            QTest::keyClicks(expansion, u"Kind regards"_s);
            field->setFocus();
        }
        QTest::keyClick(field, Qt::Key_Return);
        processPendingEvents();

        QStringList triggers;
        for (const Snippet &snippet : words.snippets())
            triggers.append(snippet.trigger);
        EXPECT_TRUE(triggers.contains(u"regards"_s)) << triggers.join(u',').toStdString();
        EXPECT_FALSE(room->model().state().expanded) << "no row is open";
        for (QLineEdit *edit : list->findChildren<QLineEdit *>())
            EXPECT_FALSE(edit->isVisible()) << "an open field in the list";
    }
}
