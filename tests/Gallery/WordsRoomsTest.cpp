/*
 * Renders the dictionary and snippets rooms in six states, in each language and look, and checks
 * what is visible, how high the rows are and where the columns stand. Each round makes a new model
 * in its own folder, seeds it, builds the room over it, then causes a failed write or opens a row
 * for editing, and only then lays the room out on a stage and measures it. The fixture keeps the
 * temporary folder and the current stage, which the checks go on using after the picture is taken.
 * Two smaller tests cover the sort button's name and the start cards in a short window.
 */
#include "GalleryFixture.h"
#include "ViewChecks.h"

#include "Base/Clock.h"
#include "Base/Files.h"
#include "Base/FilesTestHooks.h"
#include "support/RoomOwners.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Rules.h"
#include "Shell/Room.h"
#include "app/Words/DictionaryRoom.h"
#include "app/Words/SnippetsRoom.h"
#include "app/Words/WordsList.h"
#include "Words/WordsModel.h"
#include "app/Words/WordsPage.h"
#include "WordsRoom/WordsRoute.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QLabel>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

// Every write of words.json and snippets.json fails, as on a full disk.
class FullDisk {
public:
    // The hook stays installed for as long as this object lives, so the scope it is declared in
    // decides which writes fail. Keep that scope tight around the changes meant to fail.
    FullDisk()
    {
        // The hook is handed the temporary file's path, and that name begins with a dot before the
        // target's: ".words.json…" is refused, while temporaries for other files pass.
        Files::Internal::setBeforeRenameHook([](const QString &temporary) {
            const QString name = QFileInfo(temporary).fileName();
            if (name.startsWith(u".words.json"_s) || name.startsWith(u".snippets.json"_s))
                throw Files::FileError(u"The disk is full."_s);
        });
    }
    // Puts in an empty hook rather than the one that was there before, so two of these must not
    // overlap: the first to go would end the failure for both.
    ~FullDisk() { Files::Internal::setBeforeRenameHook({}); }
};

// `editing` and `failed` start from the same seed as `filled`; the two failed states differ from
// their plain twins only by a write refused after the room is built.
enum class WordsState { empty, emptyFailed, filled, editing, long_, failed };

// The result becomes part of the shot's file name, so changing a string here renames the picture.
// The return after the switch is reached only by a value outside the enum.
const char *name(WordsState state)
{
    switch (state) {
    case WordsState::empty:
        return "empty";
    case WordsState::emptyFailed:
        return "empty-failed";
    case WordsState::filled:
        return "filled";
    case WordsState::editing:
        return "editing";
    case WordsState::long_:
        return "long";
    case WordsState::failed:
        return "failed";
    }
    return "";
}

class WordsRoomsGallery : public GalleryTest {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on the folder
    // being there.
    void SetUp() override
    {
        GalleryTest::SetUp();
        ASSERT_TRUE(folder.isValid());
    }

    std::unique_ptr<WordsModel> freshWords()
    {
        // Static, so the number rises with every call in the process: words1, words2 and so on.
        // Each state thus gets a folder of its own and can't pick up the words an earlier one
        // saved.
        static int n = 0;
        return std::make_unique<WordsModel>(folder.path() + u"/words%1"_s.arg(++n),
                                            std::make_shared<ManualClock>());
    }

    void seedDictionary(WordsModel &words, WordsState state)
    {
        if (state == WordsState::empty || state == WordsState::emptyFailed)
            return;
        // With the three words below, the long state has 143 words and the others 4. The test
        // expects the "hintLimit" row on top for the first and not for the second, so both totals
        // matter.
        const int count = state == WordsState::long_ ? 140 : 1;
        for (int i = 0; i < count; ++i)
            words.addWord(u"Jargon %1"_s.arg(i));
        words.addWord(u"Tarnwick"_s);
        words.addWord(u"Quillora"_s);
        words.addWord(u"Anaphylaxis-adjacent-phrase-that-runs-on-and-on-past-the-field"_s);
        words.addCorrection(u"mark down"_s, u"Markdown"_s);
        words.addCorrection(u"quilora"_s, u"Quillora"_s);
        words.addCorrection(u"a heard side long enough to be cut at its start"_s,
                            u"a written side long enough to be cut at its end as well"_s);
    }

    void seedSnippets(WordsModel &words, WordsState state)
    {
        if (state == WordsState::empty || state == WordsState::emptyFailed)
            return;
        // The long state gets 80 plain snippets on top of the six below, which every filled state
        // has. The height and card checks look for some of those six by their text, so change them
        // together.
        const int count = state == WordsState::long_ ? 80 : 0;
        for (int i = 0; i < count; ++i)
            words.addSnippet(u"snippet %1"_s.arg(i), u"Expansion number %1\nsecond line"_s.arg(i));
        words.addSnippet(u"my email"_s, u"ana@example.org"_s);
        words.addSnippet(u"My Email!"_s, u"ana@work.example"_s);
        words.addSnippet(u"standup"_s, u"Yesterday: …\n\nToday: …\nBlocked: …"_s);
        words.addSnippet(u"!!!"_s, u"Nothing can say this"_s);
        words.addSnippet(u"my sig"_s, QString());
        words.addSnippet(u"my address"_s, u"12 Quay Street, Flat 3"_s);
    }

    // Shows the room at the size it has in the window and returns its picture. The stage stays in
    // the member afterwards, because callers still measure widgets and map points through it.
    QImage show(RoomView *room, const QString &file)
    {
        stage = std::make_unique<Stage>(room, 0);
        stage->show();
        stage->resize(roomSize());
        // Forces the layout and delivers queued events before the shot; otherwise the geometry
        // checks could read sizes from before the resize.
        stage->layout()->activate();
        QCoreApplication::processEvents();
        return shoot(*stage, file);
    }

    QTemporaryDir folder;
    std::unique_ptr<Stage> stage;
};

} // namespace

TEST_F(WordsRoomsGallery, DictionaryRoomInItsStates)
{
    const auto &s = style::surface();
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const WordsState state :
             { WordsState::empty, WordsState::emptyFailed, WordsState::filled, WordsState::editing,
               WordsState::long_, WordsState::failed }) {
            const QString file
                = shotName(u"room-dictionary-"_s + QLatin1String(name(state)), locale, paper);
            SCOPED_TRACE(file.toStdString());
            std::unique_ptr<WordsModel> words = freshWords();
            WordsRoute route(*words);
            Tests::UnaskedReadiness readiness;
            seedDictionary(*words, state);
            auto *room = new DictionaryRoom(*words, route, readiness);
            if (state == WordsState::emptyFailed || state == WordsState::failed) {
                // The room already exists when the write fails, so it has to take up the failure
                // while open. The inner block lifts the failure before the room is shown. Taking
                // the word out again lets `emptyFailed` still count as empty, and two changes must
                // still lead to one notice.
                FullDisk full;
                const QUuid id = words->addWord(u"x"_s);
                words->removeWord(id);
            }
            if (state == WordsState::editing) {
                // The second word, not the first: the checks below expect the open row at `wordRow
                // + 1` and measure the first word's row as a closed one. Index and offset have to
                // change together.
                const QUuid id = words->list().vocabulary.at(1).id;
                room->model().beginEditingWord(id);
                // Typed into the open row's field, as the user would.
                auto *field = room->list()->viewport()->findChild<QLineEdit *>();
                // A fatal assertion returns from the lambda only: the remaining states of this
                // language and look are skipped, but not the test's later looks.
                ASSERT_NE(field, nullptr);
                field->setText(u"ana@example.org"_s);
                // QLineEdit emits `textEdited` for a user's typing but not for `setText`, so the
                // signal is sent by hand. The text is an address because the checks below look for
                // the offer it brings up.
                Q_EMIT field->textEdited(field->text());
            }
            const QImage image = show(room, file);

            // The page head names the room over the title, in words without markup.
            EXPECT_EQ(room->page()->header()->titleLabel()->accessibleName(),
                      u"Words it keeps getting wrong."_s);
            const bool empty = state == WordsState::empty || state == WordsState::emptyFailed;
            EXPECT_EQ(room->list()->isVisible(), !empty);
            EXPECT_EQ(room->heroColumn()->isVisible(), empty);
            const QList<NoticeCard *> cards = room->findChildren<NoticeCard *>();
            // Counts only cards that would show with the room and that carry the hook's message,
            // so other notices don't matter. Each match adds one, as true converts to 1.
            int failures = 0;
            for (NoticeCard *card : cards)
                failures += card->isVisibleTo(room)
                    && card->messageLabel()->text().contains(u"The disk is full."_s);
            EXPECT_EQ(failures,
                      state == WordsState::emptyFailed || state == WordsState::failed ? 1 : 0);
            if (empty)
                continue;

            // Rows 44 high in a column 48 points in and at most 520 wide.
            WordsList *list = room->list();
            QAbstractItemModel *model = list->model();
            // Finds the first row of each kind by its key's prefix, "w:" for a word and "p:" for a
            // correction. The value -1 means none was found, which the assertions catch before it
            // is used as a row.
            int wordRow = -1;
            int pairRow = -1;
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString key = model->index(r, 0).data(WordsListRoles::key).toString();
                if (wordRow < 0 && key.startsWith(u"w:"_s))
                    wordRow = r;
                if (pairRow < 0 && key.startsWith(u"p:"_s))
                    pairRow = r;
            }
            ASSERT_GE(wordRow, 0);
            ASSERT_GE(pairRow, 0);
            const QRect row = list->visualRect(model->index(wordRow, 0));
            EXPECT_EQ(row.height(), 44);
            const QRect column = list->column(row);
            EXPECT_EQ(column.left(), 48);
            EXPECT_EQ(column.width(), 520);
            if (state == WordsState::editing) {
                // The open row carries the mark at the column's edge and its field; the
                // address offer follows under it.
                const QRect open = list->visualRect(model->index(wordRow + 1, 0));
                // Taller than a closed row's 44, since the offer adds height under the field.
                EXPECT_GT(open.height(), 44);
                // Half of 44 is 22, so the point lies in the middle of the row's first line and
                // not of the whole open row, which is taller. The stage must be the one `show` has
                // just made, as `mapTo` needs an ancestor of the viewport.
                const QPoint mark
                    = list->viewport()->mapTo(stage.get(), QPoint(48, open.top() + 22));
                QColor ink = Look::color(s.markInk);
                EXPECT_TRUE(near(image.pixelColor(mark), ink, 60))
                    << image.pixelColor(mark).name().toStdString();
                auto *field = list->viewport()->findChild<QLineEdit *>();
                ASSERT_NE(field, nullptr);
                EXPECT_EQ(field->text(), u"ana@example.org"_s);
                EXPECT_LE(field->parentWidget()->width(), 200);
                EXPECT_EQ(field->parentWidget()->height(), 28);
            }
            const bool notice = state == WordsState::long_;
            EXPECT_EQ(model->index(0, 0).data(WordsListRoles::key).toString(),
                      notice ? u"hintLimit"_s : u"polisher"_s);
        }
    });
}

// Runs the same rounds as the dictionary's test, but measures every closed snippet row and counts
// the cards on which clashing phrases meet.
TEST_F(WordsRoomsGallery, SnippetsRoomInItsStates)
{
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const WordsState state :
             { WordsState::empty, WordsState::emptyFailed, WordsState::filled, WordsState::editing,
               WordsState::long_, WordsState::failed }) {
            const QString file
                = shotName(u"room-snippets-"_s + QLatin1String(name(state)), locale, paper);
            SCOPED_TRACE(file.toStdString());
            std::unique_ptr<WordsModel> words = freshWords();
            WordsRoute route(*words);
            seedSnippets(*words, state);
            auto *room = new SnippetsRoom(*words, route);
            if (state == WordsState::emptyFailed || state == WordsState::failed) {
                FullDisk full;
                const QUuid id = words->addSnippet(u"x"_s, u"y"_s);
                words->removeSnippet(id);
            }
            if (state == WordsState::editing) {
                // Takes a copy, so the id stays valid whatever the model does with its list once
                // the row is opened.
                const Snippet address = words->snippets().first();
                room->model().toggle(address.id);
                auto *field = room->list()->viewport()->findChild<QLineEdit *>();
                ASSERT_NE(field, nullptr);
                field->setText(u"Hello"_s);
                Q_EMIT field->textEdited(field->text());
            }
            show(room, file);

            const bool empty = state == WordsState::empty || state == WordsState::emptyFailed;
            EXPECT_EQ(room->heroColumn()->isVisible(), empty);
            if (empty)
                continue;
            WordsList *list = room->list();
            QAbstractItemModel *model = list->model();
            // A row with a reason line is taller by the line; the others are 44.
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString key = model->index(r, 0).data(WordsListRoles::key).toString();
                // Leaves out rows that aren't snippets and any row with a live widget on it, such
                // as the one open for editing, whose height follows its editor.
                if (!key.startsWith(u"s:"_s) || list->indexWidget(model->index(r, 0)))
                    continue;
                const QString text = model->index(r, 0).data().toString();
                // "!!!" is matched by its beginning because more text follows it in the row, while
                // "my sig" is matched whole. Both carry a reason line, which makes 44 + 24 = 68.
                const int expected
                    = text.startsWith(u"!!!"_s) || text == u"my sig, nothing to type yet"_s ? 68
                                                                                            : 44;
                EXPECT_EQ(list->visualRect(model->index(r, 0)).height(), expected)
                    << text.toStdString();
            }
            // The two "my email" snippets meet on one card.
            int cards = 0;
            for (int r = 0; r < model->rowCount(); ++r)
                cards
                    += model->index(r, 0).data(WordsListRoles::key).toString().startsWith(u"c:"_s);
            EXPECT_EQ(cards, 1);
        }
    });
}

TEST_F(WordsRoomsGallery, SortAccessoryNamesTheOrderItSwitchesTo)
{
    // `true` starts the button in alphabetical order, so its name must offer the other one; a
    // click flips both the order and the name.
    SortAccessory accessory(true);
    EXPECT_EQ(accessory.accessibleName(), u"Sort by newest first"_s);
    accessory.click();
    EXPECT_FALSE(accessory.isAlphabetical());
    EXPECT_EQ(accessory.accessibleName(), u"Sort A to Z"_s);
}

// In a short window the empty rooms' start cards scroll rather than squeeze: every wrapped line
// of the card keeps the height its text needs (a squeezed headline lost its descenders).
TEST_F(WordsRoomsGallery, StartCardsKeepTheirTextInAShortWindow)
{
    // Language and look are set here because this test doesn't go through
    // `forEachLanguageAndLook`; the result then doesn't depend on what ran before.
    Strings::use(InterfaceLocale::English);
    setPaper(true);
    // The narrowest room the window allows, its minimum width less the rail, where the text wraps
    // onto the most lines.
    const QSize shortRoom(int(WindowGeometry::minimumSize.width() - WindowGeometry::railTotal),
                          420);
    // Builds its own stage instead of calling `show`, which would resize the room to its usual
    // size. Each call replaces the stage of the one before, so the rooms are checked one after the
    // other.
    const auto expectWholeText = [&](RoomView *room, QWidget *column) {
        stage = std::make_unique<Stage>(room, 0);
        stage->show();
        stage->resize(shortRoom);
        stage->layout()->activate();
        QCoreApplication::processEvents();
        ASSERT_TRUE(column->isVisible());
        int wrapped = 0;
        for (QLabel *label : column->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(column) || !label->wordWrap())
                continue;
            ++wrapped;
            // `heightForWidth` gives the height the text needs when wrapped at the label's actual
            // width; anything less would cut off a line.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << label->text().toStdString();
        }
        // Without this the loop could pass having checked no label at all.
        EXPECT_GT(wrapped, 0);
    };
    std::unique_ptr<WordsModel> words = freshWords();
    WordsRoute route(*words);
    Tests::UnaskedReadiness readiness;
    auto *dictionary = new DictionaryRoom(*words, route, readiness);
    expectWholeText(dictionary, dictionary->heroColumn());
    auto *snippets = new SnippetsRoom(*words, route);
    expectWholeText(snippets, snippets->heroColumn());
}
