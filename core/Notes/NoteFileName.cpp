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

bool becomesDash(char32_t c)
{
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

// A character whose first scalar must not stand in a name becomes one "-", marks and all (CR LF
// is one character). Every later scalar is judged too: a letter that joins the character after it
// (a Prepend letter such as U+0D4E) makes one character of itself and a "/", and that "/" must
// still go, or a rename would move the note into a folder.
QString dashed(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QString &cluster : Text::graphemes(name)) {
        const std::u32string scalars = Text::scalars(cluster);
        if (scalars.empty() || becomesDash(scalars.front())) {
            out += QLatin1Char('-');
            continue;
        }
        bool clean = true;
        for (const char32_t c : scalars)
            clean = clean && !becomesDash(c);
        if (clean) {
            out += cluster;
            continue;
        }
        for (const char32_t c : scalars)
            out += becomesDash(c) ? QStringLiteral("-") : Text::fromScalars({ &c, 1 });
    }
    return out;
}

// Whole characters off both ends while their first scalar is white space or a line break, so no
// mark is left at an end without its base.
QString trimmedCharacters(const QString &text)
{
    const QList<qsizetype> bounds = Text::graphemeBoundaries(text);
    qsizetype first = 0;
    qsizetype last = bounds.size() - 1;
    while (first < last
           && Text::isWhitespaceOrNewline(Text::firstScalar(
               QStringView(text).sliced(bounds[first], bounds[first + 1] - bounds[first]))))
        ++first;
    while (last > first
           && Text::isWhitespaceOrNewline(Text::firstScalar(
               QStringView(text).sliced(bounds[last - 1], bounds[last] - bounds[last - 1]))))
        --last;
    return text.sliced(bounds[first], bounds[last] - bounds[first]);
}

// One pass of the trimming rules: the extension, white space and line breaks at both ends, dots
// in front (a dot with a mark on it too: the name would still start with a dot and hide the
// file), dots and spaces at the end (also where a letter before them joins them into one
// character).
QString trimmedOnce(QString text)
{
    if (QStringView(text).endsWith(u".md", Qt::CaseInsensitive))
        text.chop(3);
    text = trimmedCharacters(text);
    while (text.startsWith(QLatin1Char('.')))
        text.remove(0, Text::firstGrapheme(text).size());
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return trimmedCharacters(text);
}

// The trimming rules again and again until nothing changes: a tab trimmed after trailing dots
// shows them, and dots trimmed after "x..md." show an extension. What comes out sanitises to
// itself, so a name the user confirms unchanged keeps its file.
QString trimmedUntilStable(QString text)
{
    for (;;) {
        QString next = trimmedOnce(text);
        if (next == text)
            return text;
        text = std::move(next);
    }
}

bool isUsable(const QString &text)
{
    return !text.isEmpty() && text.count(QLatin1Char('-')) != text.size();
}

} // namespace

std::optional<QString> sanitised(const QString &name)
{
    QString text = trimmedUntilStable(dashed(name));
    if (!isUsable(text))
        return std::nullopt;
    // Cutting at the byte limit can leave a dot, a space or an extension at the end again.
    while (text.toUtf8().size() >= 253) {
        while (!text.isEmpty() && text.toUtf8().size() >= 253)
            text.chop(Text::lastGrapheme(text).size());
        text = trimmedUntilStable(text);
    }
    if (!isUsable(text))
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
