// Spelling on the room's page as a user meets it: a misspelled word is underlined in red on the
// screen, in a note just made as in one opened from the list.

#include "NotebookRoomFixture.h"

#include "support/UnderlinePixels.h"

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class EnglishWords final : public SpellingDictionaries {
public:
    QString missingDictionary(const QString &) const override { return {}; }
    bool isCorrect(const QString &, QStringView word) override
    {
        static const QStringList known { u"the"_s,     u"recorder"_s, u"shipped"_s, u"on"_s,
                                         u"tuesday"_s, u"first"_s,    u"note"_s };
        return known.contains(word.toString().toLower());
    }
    QStringList suggestions(const QString &, const QString &) override { return {}; }
};

class NotebookSpellingTest : public NotebookRoomTest {
protected:
    EnglishWords english;
    Speller englishSpeller { english, QString() };

    void SetUp() override
    {
        NotebookRoomTest::SetUp();
        englishSpeller.setLanguages({ u"en-US"_s });
        speller = &englishSpeller;
    }

    QStringList underlined(NoteBodyTextView &page)
    {
        const QString text = page.document()->toRawText();
        QStringList words;
        for (const auto &[from, to] : page.spellingMarks())
            words.append(text.mid(from, to - from));
        return words;
    }
};

} // namespace

TEST_F(NotebookSpellingTest, AMisspelledWordIsDrawnUnderlinedInANewNoteAndAnOpenedOne)
{
    putNotes(1);
    makeRoom();
    for (const bool fresh : { true, false }) {
        SCOPED_TRACE(fresh ? "a new note" : "a note opened from the list");
        NoteBodyTextView *page = nullptr;
        if (fresh) {
            ASSERT_TRUE(actions.trigger(MenuCommand::newNote));
            ASSERT_TRUE(processEventsUntil([&] {
                page = room->textView();
                return page && page->isVisible() && page->hasFocus();
            }));
        } else {
            QString other;
            for (const NoteRecord &note : model->notes()) {
                if (note.id != model->selection())
                    other = note.relativePath;
            }
            page = openAtEnd(other, true);
            ASSERT_NE(page, nullptr);
            QTest::keyClick(page, Qt::Key_Return);
        }
        // Typed as a person types, the checker looking between the keys: the full stop after the
        // word leaves it misspelled, and still underlined.
        QTest::keyClicks(page, u"The recorder shipped on Tuesdy"_s);
        ASSERT_TRUE(processEventsUntil([&] {
            return underlined(*page) == QStringList { u"Tuesdy"_s };
        })) << underlined(*page).join(u',').toStdString();
        QTest::keyClicks(page, u"."_s);
        settle();
        processPendingEvents();
        EXPECT_EQ(underlined(*page), QStringList { u"Tuesdy"_s });
        EXPECT_GT(underlineRedPixels(page->viewport()->grab().toImage()), 20);
    }
}
