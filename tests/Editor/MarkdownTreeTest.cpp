#include "Editor/MarkdownTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace Quillora::Markdown {
namespace {

// Literals of every node below `node`, depth first, as the accessors return them: reading them
// makes the parser copy each one, after the parse is over.
void collectLiterals(const Node &node, std::vector<QString> &out)
{
    for (const Node child : node.children()) {
        switch (child.type()) {
        case NodeType::text:
        case NodeType::code:
        case NodeType::codeBlock:
        case NodeType::htmlBlock:
        case NodeType::htmlInline:
            out.push_back(child.literal());
            break;
        case NodeType::link:
            out.push_back(child.url().value_or(QString()));
            break;
        default:
            break;
        }
        collectLiterals(child, out);
    }
}

std::vector<QString> literalsOf(const Tree &tree)
{
    std::vector<QString> out;
    collectLiterals(tree.root(), out);
    return out;
}

QString repeated(const QString &line, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += line + QString::number(i) + u'\n';
    return out;
}

// Texts well past the size of one block of the tree's storage, so that growing buffers move and
// single strings need storage of their own.
TEST(MarkdownTree, LongTextsComeBackWhole)
{
    const QString code = repeated(u"let value = "_s, 20'000);
    const QString url = u"https://example.com/"_s + QString(40'000, u'a');
    const QString words = QString(u"word "_s).repeated(30'000).trimmed();
    const Tree tree(
        (u"```\n"_s + code + u"```\n\n["_s + words + u"]("_s + url + u")\n"_s).toUtf8());
    const std::vector<QString> literals = literalsOf(tree);
    ASSERT_EQ(literals.size(), 3u);
    EXPECT_EQ(literals[0], code);
    EXPECT_EQ(literals[1], url);
    EXPECT_EQ(literals[2], words);
}

// A node read while another tree is alive, or after a later one went away, still reads its own
// text: what its accessors allocate belongs to its own tree.
TEST(MarkdownTree, TreesAliveTogetherKeepTheirOwnTexts)
{
    const QString first = u"# Title\n\nSome *emphasis* and `code`.\n\n```\nfenced\n```\n"_s;
    QString second;
    for (int i = 0; i < 2'000; ++i)
        second += u"- item with [a link](https://example.org/"_s + QString::number(i) + u")\n"_s;
    auto older = std::make_unique<Tree>(first.toUtf8());
    auto newer = std::make_unique<Tree>(second.toUtf8());
    const std::vector<QString> expected { u"Title"_s, u"Some "_s, u"emphasis"_s, u" and "_s,
                                          u"code"_s,  u"."_s,     u"fenced\n"_s };
    // Read in turns, so that the copies the accessors make interleave between the two trees.
    std::vector<QString> newerLiterals;
    std::vector<QString> olderLiterals;
    for (int round = 0; round < 2; ++round) {
        olderLiterals = literalsOf(*older);
        newerLiterals = literalsOf(*newer);
    }
    EXPECT_EQ(olderLiterals, expected);
    ASSERT_EQ(newerLiterals.size(), 6'000u);
    EXPECT_EQ(newerLiterals[5'997], u"item with "_s);
    EXPECT_EQ(newerLiterals[5'998], u"https://example.org/1999"_s);
    EXPECT_EQ(newerLiterals[5'999], u"a link"_s);

    newer.reset();
    // Storage given back by the newer tree is taken again by a third one and overwritten.
    const Tree third(repeated(u"Paragraph "_s, 5'000).toUtf8());
    EXPECT_EQ(literalsOf(third).size(), 5'000u);
    EXPECT_EQ(literalsOf(*older), expected);
}

} // namespace
} // namespace Quillora::Markdown
