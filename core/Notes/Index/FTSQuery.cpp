/*
 * Delegates word splitting to FtsPattern for both the MATCH pattern and the flat term list; the
 * tag check looks at the text itself.
 */
#include "FTSQuery.h"

#include "Base/FtsPattern.h"
#include "Base/Text.h"

namespace Quillora::FTSQuery {

std::optional<QString> pattern(const QString &text)
{
    return FtsPattern::pattern(text, FtsPattern::Typing::lastWordOpen);
}

QStringList terms(const QString &text)
{
    QStringList result;
    for (const QStringList &runs : FtsPattern::words(text))
        result.append(runs);
    return result;
}

bool isTagQuery(const QString &text)
{
    const QString trimmed = Text::trimHorizontalWhitespace(text);
    // A lone "#" is one grapheme and stops here, so the slice below has something after the "#".
    if (Text::graphemeCount(trimmed) <= 1 || !trimmed.startsWith(QLatin1Char('#')))
        return false;
    return !QStringView(trimmed).sliced(1).contains(QLatin1Char(' '));
}

} // namespace Quillora::FTSQuery
