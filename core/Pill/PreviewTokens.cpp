#include "Pill/PreviewTokens.h"

namespace Quillora::PreviewDiff {

namespace {

void append(QList<PreviewToken> &out, const QString &text, QChar prefix, PreviewToken::Kind kind)
{
    int index = 0;
    // One pass over the text: each word is sliced out where it ends, so a long dictation costs
    // time in proportion to its length.
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && text.at(i) != QLatin1Char(' '))
            continue;
        if (i > start) {
            const QString word = text.mid(start, i - start);
            out.append({ prefix + QString::number(index) + QLatin1Char('-') + word, word, kind });
            ++index;
        }
        start = i + 1;
    }
}

} // namespace

QList<PreviewToken> tokens(const PolishPreview &preview)
{
    QList<PreviewToken> out;
    append(out, preview.polished, QLatin1Char('p'), PreviewToken::Kind::polished);
    append(out, preview.pendingRaw, QLatin1Char('r'), PreviewToken::Kind::pendingRaw);
    return out;
}

} // namespace Quillora::PreviewDiff
