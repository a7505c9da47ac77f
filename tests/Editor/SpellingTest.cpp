// Which words of a note are spell checked, in which language, and the words the user ignored or
// added to the spelling dictionary.

#include "Editor/MarkdownReader.h"
#include "Spelling/CheckableText.h"
#include "Spelling/Speller.h"

#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// The checked words of every block of `markdown`, in order.
QStringList checkedWords(const QString &markdown)
{
    // Word offsets count in block.text(), not in the Markdown source, so the words are cut from
    // that text.
    QStringList found;
    const NoteDocument document = MarkdownReader::read(markdown);
    for (const Block &block : document.blocks) {
        const QString text = block.text();
        for (const CheckedWord &word : CheckableText::words(block))
            found.append(text.mid(word.from, word.length()));
    }
    return found;
}

// Dictionaries of a few words each.
class Dictionaries final : public SpellingDictionaries {
public:
    // Keyed by language and compared as written, so "haus" would not match "Haus". The hash keeps
    // no order; which language comes first is decided by setLanguages.
    QHash<QString, QStringList> words {
        { u"en-US"_s, { u"the"_s, u"house"_s, u"is"_s, u"big"_s, u"and"_s, u"old"_s } },
        { u"de"_s, { u"das"_s, u"Haus"_s, u"ist"_s, u"groß"_s, u"und"_s, u"alt"_s } },
    };
    // Counts the lookups, so that a test can tell a language never asked about from one whose
    // words were all found.
    int asked = 0;

    QString missingDictionary(const QString &language) const override
    {
        // An empty answer means the dictionary is there; otherwise the text is the reason that
        // Speller::unchecked hands on.
        return words.contains(language) ? QString() : u"No dictionary for "_s + language;
    }
    bool isCorrect(const QString &language, QStringView word) override
    {
        ++asked;
        // A language not in the hash yields an empty list, so its words all count as wrong and no
        // entry is added.
        return words.value(language).contains(word.toString());
    }
    QStringList suggestions(const QString &language, const QString &word) override
    {
        // Puts the language into the answer, so a test can see which dictionary the speller went
        // to.
        return { language + u':' + word };
    }
};

// Runs one check and cuts the misspelled words out of the text by their offsets. The language the
// speller settled on goes to `language` when the caller passes one.
QStringList misspelled(Speller &speller, const QString &text, QString *language = nullptr)
{
    const BlockSpelling spelling = speller.check(text);
    if (language)
        *language = spelling.language;
    QStringList words;
    for (const CheckedWord &word : spelling.misspelled)
        words.append(text.mid(word.from, word.length()));
    return words;
}

} // namespace

TEST(Spelling, ChecksTheWordsOfTextButNotCodeLinksAddressesOrFrontMatter)
{
    // Quote marks around a word are dropped but an apostrophe inside it stays. A word holding a
    // digit is left out whole, so "42b" does not leave a "b", and a link loses its visible text as
    // well as its target. Bold inside a word does not split it: "Half**bold**ed" is checked as
    // "Halfbolded".
    const struct {
        QString markdown;
        QStringList words;
    } cases[] = {
        { u"Plain wrods here."_s, { u"Plain"_s, u"wrods"_s, u"here"_s } },
        { u"# A Titel\n"_s, { u"A"_s, u"Titel"_s } },
        { u"Don't \u2019quote\u2019 it's"_s, { u"Don't"_s, u"quote"_s, u"it's"_s } },
        { u"Run `grpe -v` now"_s, { u"Run"_s, u"now"_s } },
        { u"See [the sitte](https://exmple.org) too"_s, { u"See"_s, u"too"_s } },
        { u"Go to https://exmple.org/pth or www.exmple.org or mail ana@exmple.org"_s,
          { u"Go"_s, u"to"_s, u"or"_s, u"or"_s, u"mail"_s } },
        { u"Room 42b and 3rd floor, B2B deals"_s, { u"Room"_s, u"and"_s, u"floor"_s, u"deals"_s } },
        { u"```\nfenced cdoe\n```\n"_s, {} },
        { u"    indented cdoe\n"_s, {} },
        { u"---\ntitel: Frnt\n---\n\nBody wrod\n"_s, { u"Body"_s, u"wrod"_s } },
        { u"- itme one\n- [ ] tsk two\n"_s, { u"itme"_s, u"one"_s, u"tsk"_s, u"two"_s } },
        { u"Half**bold**ed and *itlic*"_s, { u"Halfbolded"_s, u"and"_s, u"itlic"_s } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkedWords(c.markdown), c.words) << c.markdown.toStdString();
}

// Part of a long paragraph is checked on its own: only the whole words inside the range, never
// a piece of one its edge cuts through, and still none in code or a link.
TEST(Spelling, ARangeOfAParagraphGivesItsWholeWordsOnly)
{
    // Copied out of the document, which is a temporary that ends with this statement.
    const Block block
        = MarkdownReader::read(u"alpha beta `gamma` delta [epsilon](https://x.org) zeta"_s)
              .blocks.first();
    const QString text = block.text();
    // The offsets that come back count from the start of the paragraph, not of the range, so they
    // cut from the whole text.
    const auto wordsIn = [&](int from, int to) {
        QStringList found;
        for (const CheckedWord &word : CheckableText::words(block, from, to))
            found.append(text.mid(word.from, word.length()));
        return found;
    };
    const int beta = int(text.indexOf(u"beta"_s));
    const int zeta = int(text.indexOf(u"zeta"_s));
    struct Case {
        int from;
        int to;
        QStringList expected;
    };
    // The start is inclusive and the end exclusive. "beta" begins at 6, so a range ending at 8
    // cuts it and gives only "alpha", while 2 to 10 cuts "alpha" and keeps "beta", which ends
    // exactly at 10. Bounds outside the text, such as -5, act as the text's own ends.
    const Case cases[] = {
        { 0, int(text.size()), { u"alpha"_s, u"beta"_s, u"delta"_s, u"zeta"_s } },
        { 0, beta + 2, { u"alpha"_s } },
        { 2, beta + 4, { u"beta"_s } },
        { beta, zeta, { u"beta"_s, u"delta"_s } },
        { beta + 1, int(text.size()), { u"delta"_s, u"zeta"_s } },
        { zeta + 1, zeta + 3, {} },
        { -5, 1 << 30, { u"alpha"_s, u"beta"_s, u"delta"_s, u"zeta"_s } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(wordsIn(c.from, c.to), c.expected) << c.from << ".." << c.to;
    // Compares the checked words themselves, so their offsets must agree too, not just their
    // spelling.
    EXPECT_EQ(CheckableText::words(block), CheckableText::words(block, 0, int(text.size())));
}

TEST(Spelling, FollowsTheLanguageTheTextIsWrittenInElseTheSpokenOne)
{
    Dictionaries dictionaries;
    Speller speller(dictionaries, QString());
    // The order matters: the first language is the spoken one, which a text falls back to when no
    // dictionary knows its words.
    speller.setLanguages({ u"en-US"_s, u"de"_s });
    QString language;
    EXPECT_EQ(misspelled(speller, u"the house is bgi"_s, &language), QStringList { u"bgi"_s });
    EXPECT_EQ(language, u"en-US"_s);
    // German knows five of these six words and English none, so German wins although it is listed
    // second.
    EXPECT_EQ(misspelled(speller, u"das Haus ist grß und alt"_s, &language),
              QStringList { u"grß"_s });
    EXPECT_EQ(language, u"de"_s);
    // A word alone that no dictionary takes is the spoken language's.
    EXPECT_EQ(misspelled(speller, u"xyzzy"_s, &language), QStringList { u"xyzzy"_s });
    EXPECT_EQ(language, u"en-US"_s);
    EXPECT_EQ(speller.suggestions(u"de"_s, u"grß"_s), QStringList { u"de:grß"_s });
}

TEST(Spelling, ALanguageWithoutADictionaryIsLeftUncheckedAndSaidOnce)
{
    Dictionaries dictionaries;
    Speller speller(dictionaries, QString());
    // The spy must be in place before the first setLanguages, or the one signal expected here
    // would be missed.
    QSignalSpy said(&speller, &Speller::languageUnchecked);
    speller.setLanguages({ u"fr"_s });
    EXPECT_TRUE(speller.checkedLanguages().isEmpty());
    EXPECT_EQ(speller.unchecked(), QStringList { u"No dictionary for fr"_s });
    // Nothing is reported because nothing was looked up, which the count of zero below confirms.
    EXPECT_TRUE(misspelled(speller, u"nimporte quoi bgi"_s).isEmpty());
    EXPECT_EQ(dictionaries.asked, 0);
    // Back and forth: said the first time only.
    speller.setLanguages({ u"en-US"_s, u"fr"_s });
    speller.setLanguages({ u"fr"_s });
    // "fr" has been set three times by now, once beside English, and still gave a single signal.
    EXPECT_EQ(said.count(), 1);
    speller.setLanguages({ u"en-US"_s, u"fr"_s });
    // A missing dictionary drops only its own language; English goes on being checked.
    EXPECT_EQ(speller.checkedLanguages(), QStringList { u"en-US"_s });
    EXPECT_EQ(misspelled(speller, u"the bgi house"_s), QStringList { u"bgi"_s });
}

TEST(Spelling, IgnoredWordsLastTheRunAndAddedOnesAreKeptForTheOwnerAlone)
{
    QTemporaryDir folder;
    // The test does not create the "data" folder, so adding a word has to.
    const QString list = folder.filePath(u"data/spelling-dictionary.txt"_s);
    Dictionaries dictionaries;
    {
        // This speller ends with the block, so what `again` knows below can only come from the
        // file.
        Speller speller(dictionaries, list);
        speller.setLanguages({ u"en-US"_s, u"de"_s });
        QSignalSpy changed(&speller, &Speller::changed);
        speller.ignore(u"Quillora"_s);
        EXPECT_TRUE(speller.add(u"Ferreira"_s));
        EXPECT_TRUE(speller.add(u"Ana"_s));
        // One change for the ignored word and one for each added word. The languages were set
        // before the spy began, so they are not counted.
        EXPECT_EQ(changed.count(), 3);
        EXPECT_TRUE(misspelled(speller, u"Ana Ferreira and Quillora the old house"_s).isEmpty());
        // Added words are right in every language.
        EXPECT_TRUE(misspelled(speller, u"das Haus und Ferreira"_s).isEmpty());
    }
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One word to a line in sorted order, although "Ferreira" was added first. The ignored
    // "Quillora" is not written.
    EXPECT_EQ(file.readAll(), QByteArray("Ana\nFerreira\n"));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(list).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    Speller again(dictionaries, list);
    again.setLanguages({ u"en-US"_s });
    EXPECT_EQ(again.personalWords(), (QStringList { u"Ana"_s, u"Ferreira"_s }));
    // The added words are read back from the list, while the ignored one is misspelled again in a
    // new speller.
    EXPECT_EQ(misspelled(again, u"Ana Ferreira and Quillora"_s), QStringList { u"Quillora"_s });
}
