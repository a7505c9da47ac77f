#pragma once

// The note the editing benchmarks work on, so each figure is over the same kind of text.

#include <QtCore/QString>

namespace Quillora::Bench {

// A varied note of `size` characters or a little more: headings, paragraphs with inline
// styles, lists, tasks, quotes, code and tables.
inline QString variedNote(qsizetype size)
{
    using namespace Qt::StringLiterals;
    QString out;
    int i = 0;
    while (out.size() < size) {
        const QString n = QString::number(i);
        switch (i % 8) {
        case 0:
            out += u"## Section "_s + n + u"\n\n"_s;
            break;
        case 1:
            out += u"Paragraph "_s + n
                + u" with **bold**, _italic_, `code` and a [link](https://example.com/"_s + n
                + u").\n\n"_s;
            break;
        case 2:
            out += u"- item "_s + n + u"\n- [ ] task "_s + n + u"\n- [x] done\n\n"_s;
            break;
        case 3:
            out += u"> quoted "_s + n
                + u" line, long enough to wrap once or twice on the page of a note.\n\n"_s;
            break;
        case 4:
            out += u"```js\nconst x = "_s + n + u";\n```\n\n"_s;
            break;
        case 5:
            out += u"| a | b |\n|---|---|\n| "_s + n + u" | x |\n\n"_s;
            break;
        case 6:
            out += u"1. first\n2. second "_s + n + u"\n\n"_s;
            break;
        default:
            out += u"Plain text "_s + n
                + u" that runs on for a little while to look like prose, the way a dictated note "
                  u"would, with a second sentence after the first.\n\n"_s;
            break;
        }
        ++i;
    }
    return out;
}

} // namespace Quillora::Bench
