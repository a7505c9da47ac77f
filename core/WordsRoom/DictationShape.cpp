/*
 * Sorts a text into e-mail address, web address or neither by its shape alone, trying telltale
 * marks first and a short list of endings last.
 */
#include "WordsRoom/DictationShape.h"

#include "Base/Text.h"

#include <QtCore/QSet>
#include <QtCore/QString>

namespace Quillora::DictationShape {

namespace {

const QSet<QString> &hosts()
{
    // Entries are lower case because the lookup lowercases the piece it asks for.
    static const QSet<QString> endings {
        QStringLiteral("com"), QStringLiteral("org"), QStringLiteral("net"), QStringLiteral("io"),
        QStringLiteral("dev"), QStringLiteral("co"),  QStringLiteral("ai"),  QStringLiteral("app"),
        QStringLiteral("me"),  QStringLiteral("gov"), QStringLiteral("edu"),
    };
    return endings;
}

} // namespace

std::optional<Kind> addressKind(QStringView text)
{
    const QString trimmed = Text::trimWhitespaceAndNewlines(text);
    if (trimmed.isEmpty() || trimmed.contains(u' '))
        return std::nullopt;
    if (trimmed.contains(u'@'))
        return Kind::email;
    if (trimmed.contains(u"://") || Text::lowercased(trimmed).startsWith(u"www."))
        return Kind::web;
    if (!trimmed.contains(u'.'))
        return std::nullopt;
    // Empty pieces are skipped, so "site.com." still ends in "com" and counts as web, while "..."
    // leaves no piece and gives none.
    const QStringList pieces = trimmed.split(u'.', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    if (hosts().contains(Text::lowercased(pieces.last())))
        return Kind::web;
    return std::nullopt;
}

} // namespace Quillora::DictationShape
