/*
 * Checks link destinations typed by the user, accepting only http, https and mailto.
 */
#include "Editor/NoteLink.h"

#include "Base/Text.h"

#include <QtCore/QUrl>

namespace Quillora::NoteLink {

std::optional<QString> normalised(const QString &raw)
{
    QString text = Text::trimWhitespaceAndNewlines(raw);
    if (text.isEmpty())
        return std::nullopt;
    if (!text.contains(u':'))
        text = QStringLiteral("https://") + text;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")
        && scheme != QLatin1String("mailto"))
        return std::nullopt;
    // Web links need a host; mailto addresses have none and pass below.
    if (!url.host().isEmpty())
        return text;
    if (scheme == QLatin1String("mailto"))
        return text;
    return std::nullopt;
}

QString acceptable(const QString &text)
{
    const QString trimmed = Text::trimWhitespaceAndNewlines(text);
    return normalised(trimmed) ? trimmed : QString();
}

} // namespace Quillora::NoteLink
