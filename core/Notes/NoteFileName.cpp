#include "NoteFileName.h"

#include "Base/Text.h"
#include "Base/Uuid.h"

#include <QtCore/QUuid>

namespace Quillora {

NoteRenameError::NoteRenameError(Kind kind)
    : Error(QStringLiteral("The name is empty."))
    , m_kind(kind)
{
}

namespace NoteFileName {

namespace {

bool becomesDash(QStringView cluster)
{
    const char32_t c = Text::firstScalar(cluster);
    switch (c) {
    case U'/':
    case U':':
    case U'\\':
    case U'\0':
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<QString> sanitised(const QString &name)
{
    QString text = name;
    if (Text::lowercased(text).endsWith(QLatin1String(".md")))
        text.chop(3);

    QString replaced;
    for (const QString &cluster : Text::graphemes(text))
        replaced += becomesDash(cluster) ? QStringLiteral("-") : cluster;
    text = Text::trimWhitespaceAndNewlines(replaced);

    while (text.startsWith(QLatin1Char('.')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    text = Text::trimWhitespaceAndNewlines(text);

    if (text.isEmpty() || text.count(QLatin1Char('-')) == text.size())
        return std::nullopt;
    while (!text.isEmpty() && text.toUtf8().size() >= 253) {
        const QString last = Text::lastGrapheme(text);
        text.chop(last.size());
    }
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString unique(const QString &base, const QString &folder,
               const std::function<bool(const QString &)> &isTaken)
{
    const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    const QString suffix = QLatin1Char('.') + fileExtension;
    const QString first = prefix + base + suffix;
    if (!isTaken(first))
        return first;
    for (int n = 2; n <= 999; ++n) {
        const QString candidate = prefix + base + QLatin1Char(' ') + QString::number(n) + suffix;
        if (!isTaken(candidate))
            return candidate;
    }
    return prefix + base + QLatin1Char(' ') + uuidText(QUuid::createUuid()).first(8) + suffix;
}

} // namespace NoteFileName

} // namespace Quillora
