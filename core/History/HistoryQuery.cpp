#include "History/HistoryQuery.h"

#include "Base/Text.h"

#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace Quillora::HistoryQuery {

namespace {

bool isWordCharacter(const QString &cluster)
{
    return Text::isLetter(cluster) || Text::isNumber(cluster) || cluster == u"#"_s
        || cluster == u"_"_s;
}

} // namespace

std::optional<QString> pattern(QStringView text)
{
    const QString lower = Text::lowercased(text);
    QList<QStringList> words; // runs of each word
    QStringList runs;
    QString run;
    bool inWord = false;
    const auto endRun = [&] {
        if (!run.isEmpty())
            runs.append(run);
        run.clear();
    };
    const auto endWord = [&] {
        endRun();
        if (inWord)
            words.append(runs);
        runs.clear();
        inWord = false;
    };
    for (const QString &cluster : Text::graphemes(lower)) {
        if (Text::isWhiteSpaceCharacter(cluster)) {
            endWord();
            continue;
        }
        inWord = true;
        if (isWordCharacter(cluster))
            run += cluster;
        else
            endRun();
    }
    endWord();
    if (words.isEmpty())
        return std::nullopt;

    QStringList terms;
    for (const QStringList &wordRuns : words) {
        if (wordRuns.isEmpty())
            continue;
        const QString joined = wordRuns.join(u' ');
        if (wordRuns.size() == 1 && !joined.startsWith(u'#'))
            terms.append(u"\""_s + joined + u"\" OR \"#"_s + joined + u"\""_s);
        else
            terms.append(u"\""_s + joined + u"\""_s);
    }
    if (terms.isEmpty())
        return u"\"\""_s;
    if (terms.size() == 1)
        return terms.first();
    QStringList wrapped;
    for (const QString &term : terms)
        wrapped.append(u"("_s + term + u")"_s);
    return wrapped.join(u" AND "_s);
}

} // namespace Quillora::HistoryQuery
