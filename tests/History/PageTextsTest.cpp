#include "History/PageTexts.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QList>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

int references(const QString &text)
{
    return const_cast<QString &>(text).data_ptr().d_ptr()->ref_.loadRelaxed();
}

std::string ascii(int length, int seed = 0)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        text += char(' ' + (i * 7 + seed) % 95);
    return text;
}

struct TextCase {
    const char *name;
    std::string bytes;
};

} // namespace

// The characters come out exactly as QString::fromUtf8 makes them, at every length around the
// sixteen bytes widened at once, and each string ends in a null without being copied.
TEST(PageTexts, AsciiReadsAsFromUtf8)
{
    const TextCase cases[] = {
        { "one byte", "a" },
        { "fifteen", ascii(15) },
        { "sixteen", ascii(16) },
        { "seventeen", ascii(17) },
        { "thirty-two", ascii(32) },
        { "thirty-three", ascii(33) },
        { "a null and DEL inside", std::string("ab\0cd\x7f", 6) + ascii(20) },
        { "a long dictation", ascii(4000) },
    };
    PageTexts texts;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const auto made = texts.make(row.bytes);
        ASSERT_TRUE(made);
        EXPECT_EQ(*made, QString::fromUtf8(row.bytes.data(), qsizetype(row.bytes.size())));
        // utf16() copies a string whose characters do not end in a null.
        const QChar *characters = made->constData();
        EXPECT_EQ(made->utf16(), reinterpret_cast<const ushort *>(characters));
        EXPECT_EQ(characters[made->size()], QChar(u'\0'));
    }
}

// What is not plain ASCII, or nothing, or longer than a block, is left to the usual decoding;
// the bytes the failed attempt wrote are taken by the next text.
TEST(PageTexts, RefusesWhatItDoesNotShare)
{
    const TextCase cases[] = {
        { "empty", "" },
        { "accent first", "\xc3\xa9" + ascii(30) },
        { "accent among the first sixteen", ascii(3) + "\xc3\xa9" + ascii(20) },
        { "accent in the tail", ascii(17) + "\xc3\xa9" },
        { "a stray continuation byte", ascii(5) + "\x80" },
        { "longer than a block", ascii(9000) },
    };
    PageTexts texts;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(texts.make(row.bytes));
        const auto next = texts.make("after");
        ASSERT_TRUE(next);
        EXPECT_EQ(*next, u"after"_s);
    }
}

// Strings spread over several blocks and dropped, copied and changed in any order, before and
// after the page is done: every block counts exactly the strings that point into it, and a
// change to one never reaches another.
TEST(PageTexts, BlocksCountTheirStringsWhateverTheOrder)
{
    QList<QString> strings;
    QList<std::string> expected;
    {
        PageTexts texts;
        for (int i = 0; i < 3000; ++i) {
            expected.append(ascii(20 + i % 13, i));
            strings.append(*texts.make(expected.last()));
            if (i % 3 == 0) {
                strings.append(texts.again(strings.last()));
                expected.append(expected.last());
            }
            // Some go before their block is done with.
            if (i % 5 == 0) {
                strings.removeLast();
                expected.removeLast();
            }
        }
        // A copy made the ordinary way, before the page is done.
        strings.append(strings.first());
        expected.append(expected.first());
    }
    std::mt19937 random(3);
    for (int round = 0; round < 6; ++round) {
        // Every string holds one reference, to the block it points into.
        QHash<const void *, int> holders;
        for (const QString &text : std::as_const(strings))
            ++holders[const_cast<QString &>(text).data_ptr().d_ptr()];
        for (const QString &text : std::as_const(strings))
            ASSERT_EQ(references(text), holders[const_cast<QString &>(text).data_ptr().d_ptr()]);
        for (qsizetype i = 0; i < strings.size(); ++i)
            ASSERT_EQ(strings[i], QString::fromStdString(expected[i])) << i;
        // Drop a third, change one: it is copied out and its neighbours stay as they were.
        std::vector<qsizetype> order(std::size_t(strings.size()));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        order.resize(order.size() / 3);
        std::sort(order.rbegin(), order.rend());
        for (const qsizetype i : order) {
            strings.removeAt(i);
            expected.removeAt(i);
        }
        if (!strings.isEmpty()) {
            strings.first().append(u'!');
            expected.first() += '!';
        }
    }
}

// The last string of a block left alone may grow in place into its dead neighbours' room.
TEST(PageTexts, TheLastStringOfABlockMayGrow)
{
    QString kept;
    {
        PageTexts texts;
        const auto first = texts.make("first");
        kept = *texts.make("second");
        const auto third = texts.make("third");
    }
    EXPECT_EQ(references(kept), 1);
    kept.append(u" and more"_s);
    kept.prepend(u"the "_s);
    EXPECT_EQ(kept, u"the second and more"_s);
}
