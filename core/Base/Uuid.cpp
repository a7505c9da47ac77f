/*
 * Turns ids into text and back: parseUuid reads whatever uuidText writes, the null id included,
 * and also accepts lower-case digits.
 */
#include "Uuid.h"

namespace Quillora {

QString uuidText(const QUuid &uuid)
{
    // QUuid writes its hex digits in lower case.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(QStringView text)
{
    // QUuid::fromString also takes braces and other shapes; stored ids have exactly one form.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // Offsets of the dashes: 8 digits, then 8 + 1 + 4 = 13, 18 and 23.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (ch != QLatin1Char('-'))
                return std::nullopt;
            continue;
        }
        const char16_t u = ch.unicode();
        const bool hex
            = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return std::nullopt;
    }
    const QUuid uuid = QUuid::fromString(text);
    // fromString signals failure with a null id, which the all-zero text also gives legitimately,
    // so only the text tells them apart.
    if (uuid.isNull() && text != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return uuid;
}

} // namespace Quillora
