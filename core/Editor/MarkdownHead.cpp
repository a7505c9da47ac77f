#include "Editor/MarkdownHead.h"

namespace Quillora::MarkdownHead {

namespace {

// True when the tail holds a line that opens like a definition: `[label]:` or `[^note]:`, at most
// three spaces in. The tail is searched for "]:" (quick over megabytes), each hit checked from its
// line's start.
bool definesLabels(QStringView tail)
{
    for (qsizetype at = tail.indexOf(u"]:"); at >= 0; at = tail.indexOf(u"]:", at + 2)) {
        const qsizetype lineStart = tail.lastIndexOf(u'\n', at) + 1;
        qsizetype first = lineStart;
        while (first < at && first - lineStart < 3 && tail[first] == u' ')
            ++first;
        if (tail[first] == u'[')
            return true;
    }
    return false;
}

} // namespace

qsizetype length(QStringView markdown, qsizetype atLeast)
{
    if (atLeast <= 0 || markdown.size() <= 2 * atLeast)
        return 0;
    const QStringView window = markdown.mid(atLeast, atLeast);
    qsizetype cut = 0;
    if (const qsizetype line = window.indexOf(u'\n'); line >= 0)
        cut = atLeast + line + 1;
    else if (const qsizetype space = window.indexOf(u' '); space >= 0)
        cut = atLeast + space + 1;
    if (cut == 0)
        return 0;
    // A definition's line may start in the head and end past the cut; the search starts at the
    // head's last line.
    const qsizetype lastLine = markdown.lastIndexOf(u'\n', cut - 2) + 1;
    if (definesLabels(markdown.mid(lastLine)))
        return 0;
    return cut;
}

} // namespace Quillora::MarkdownHead
