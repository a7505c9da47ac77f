#pragma once

// Notes of the shapes people keep, for the tests that edit them: lists with empty items,
// checkboxes, old Mac and mixed line ends, quotes, code, and the spellings a writer of its own
// would change.

#include <QtCore/QList>
#include <QtCore/QString>

#include <utility>

namespace Quillora::Tests {

using namespace Qt::StringLiterals;

// Each with a name that says what it shows.
inline QList<std::pair<QString, QString>> everydayNotes()
{
    return {
        { u"lines of a shopping list"_s, u"Milk\nEggs\nBread\n"_s },
        { u"a numbered list with an empty item"_s, u"Plan\n1. \n2. second\n"_s },
        { u"old Mac line ends"_s, u"Title\rfirst line\rsecond line\r"_s },
        { u"a quote with old Mac line ends"_s, u"> quote\r> more\r"_s },
        { u"mixed line ends"_s, u"mixed\r\nline\rends\n"_s },
        { u"lazy quote lines"_s, u">>> foo\n> bar\n>>baz\n"_s },
        { u"an item holding only an empty nested item"_s, u"x\n - -\n"_s },
        { u"emphasis spelled with stars and underscores"_s, u"*foo* and __bar__ ok\n"_s },
        { u"nested strong emphasis"_s, u"____foo__ bar__\n"_s },
        { u"a hard break of trailing spaces"_s, u"first  \nsecond\n"_s },
        { u"a hard break of a backslash"_s, u"first\\\nsecond\n"_s },
        { u"an indented code block"_s, u"    code line\n    more code\n"_s },
        { u"an unclosed fence"_s, u"```\nnever closed\n"_s },
        { u"entities"_s, u"&#35; &#1234; &amp; &copy; &#0;\n"_s },
        { u"a setext heading"_s, u"Setext title\n============\n\nbody\n"_s },
        { u"a reference link"_s, u"[ref]: /url\n\nsee [ref] here\n"_s },
        { u"an HTML block"_s, u"<div>\nhtml\n</div>\n\nafter\n"_s },
        { u"a listed code block with a blank line"_s, u"- ```\n  a\n\n  b\n  ```\n- c\n"_s },
        { u"checkboxes, one empty"_s, u"- [ ] todo\n- [x] done\n- [ ] \n"_s },
        { u"empty items"_s, u"- \n- \n- c\n"_s },
        { u"a numbered list written with parentheses"_s, u"1) one\n2) two\n"_s },
        { u"a CR LF list"_s, u"- milk\r\n- eggs\r\n  more eggs\r\n"_s },
        { u"a heading with closing hashes"_s, u"# Heading #\n\nText\n"_s },
        { u"a line, then an empty task item"_s, u"Shopping:\n- [ ] \n"_s },
        { u"a quoted item with a lazy line"_s, u"> - quoted item\n>   continued\nlazy\n"_s },
        { u"a fence with a language and tildes"_s, u"~~~ python\nprint(1)\n~~~\n"_s },
        { u"inline code, a link and an autolink"_s,
          u"run `make`\nsee [site](https://a.example) or <https://b.example>\n"_s },
    };
}

} // namespace Quillora::Tests
