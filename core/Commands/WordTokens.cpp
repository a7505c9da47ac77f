/*
 * Splits text into characters and words for the command matching. A piece between white space
 * becomes one lower-cased token, trimmed to its first and last letter or number, and keeps its
 * positions so that callers can cut the original text. Positions are character indexes; the
 * boundaries list turns them into code unit offsets. Plain ASCII takes a shorter path that has to
 * give the same tokens as the general one.
 */
#include "Commands/WordTokens.h"

#include "Base/Text.h"

namespace Quillora::Internal {

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

QList<qsizetype> characterBoundaries(QStringView text)
{
    if (!isAscii(text))
        return Text::graphemeBoundaries(text);
    // For n characters the list has n + 1 offsets, so character i spans bounds[i] to bounds[i +
    // 1]. "a\r\nb" gives 0, 1, 3, 4, and an empty text gives just 0.
    QList<qsizetype> bounds;
    bounds.reserve(text.size() + 1);
    bounds.append(0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue; // CR LF is one character
        bounds.append(i + 1);
    }
    return bounds;
}

CharacterKind characterKind(QStringView character)
{
    if (character.isEmpty())
        return CharacterKind::other;
    const char16_t first = character[0].unicode();
    if (first < 0x80) {
        if (first == u' ' || (first >= 0x09 && first <= 0x0D))
            return CharacterKind::whiteSpace;
        if ((first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z')
            || (first >= u'0' && first <= u'9'))
            return CharacterKind::letterOrNumber;
        return CharacterKind::other;
    }
    // The first code unit may be half of a surrogate pair, so the whole scalar is read. Only the
    // first scalar counts: a letter followed by a combining accent is still a letter.
    const char32_t scalar = Text::firstScalar(character);
    if (Text::isWhiteSpace(scalar))
        return CharacterKind::whiteSpace;
    if (Text::isAlphanumeric(scalar))
        return CharacterKind::letterOrNumber;
    return CharacterKind::other;
}

namespace {

QString asciiLower(QStringView text)
{
    QString lower(text.size(), Qt::Uninitialized);
    QChar *out = lower.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        out[i] = QChar((c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c);
    }
    return lower;
}

bool isAsciiWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= 0x09 && c <= 0x0D);
}

bool isAsciiAlphanumeric(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Plain ASCII without carriage returns: every code unit is one character, so positions need no
// cluster table.
TokenizedText tokenizeSimpleAscii(QStringView text)
{
    TokenizedText result;
    result.boundaries.resize(text.size() + 1);
    // Each offset equals its index here, but the list is filled in so that callers can look
    // positions up as on the general path.
    for (qsizetype i = 0; i <= text.size(); ++i)
        result.boundaries[i] = i;
    result.tokens.reserve(text.size() / 5 + 1);
    const qsizetype count = text.size();
    qsizetype index = 0;
    while (index < count) {
        if (isAsciiWhiteSpace(text[index].unicode())) {
            ++index;
            continue;
        }
        const qsizetype pieceStart = index;
        qsizetype firstAlnum = -1;
        qsizetype lastAlnum = -1;
        for (; index < count; ++index) {
            const char16_t c = text[index].unicode();
            if (isAsciiWhiteSpace(c))
                break;
            if (isAsciiAlphanumeric(c)) {
                if (firstAlnum < 0)
                    firstAlnum = index;
                lastAlnum = index;
            }
        }
        if (firstAlnum < 0)
            continue;
        // In the text say "Hi!" the second token is hi, with its piece starting at 4, the quote,
        // and its word running from 5 up to but not including 7.
        result.tokens.append(
            WordToken { asciiLower(text.mid(firstAlnum, lastAlnum + 1 - firstAlnum)), pieceStart,
                        firstAlnum, lastAlnum + 1 });
    }
    return result;
}

} // namespace

QString lowerNfc(QStringView text)
{
    if (isAscii(text))
        return asciiLower(text); // ASCII lower-casing needs no locale and no normalisation
    // Normalising comes last because lower-casing can itself leave a string that isn't in NFC.
    return Text::nfc(Text::lowercased(text));
}

TokenizedText tokenize(QStringView text)
{
    // A carriage return rules out the short path: CR LF is one character over two code units, so
    // offsets would no longer equal indexes.
    if (isAscii(text) && !text.contains(QLatin1Char('\r')))
        return tokenizeSimpleAscii(text);
    TokenizedText result;
    result.boundaries = characterBoundaries(text);
    const QList<qsizetype> &bounds = result.boundaries;
    const qsizetype count = bounds.size() - 1;

    auto characterAt = [&](qsizetype index) {
        return text.mid(bounds[index], bounds[index + 1] - bounds[index]);
    };

    qsizetype index = 0;
    while (index < count) {
        if (characterKind(characterAt(index)) == CharacterKind::whiteSpace) {
            ++index;
            continue;
        }
        const qsizetype pieceStart = index;
        qsizetype firstAlnum = -1;
        qsizetype lastAlnum = -1;
        while (index < count) {
            const CharacterKind kind = characterKind(characterAt(index));
            if (kind == CharacterKind::whiteSpace)
                break;
            // Inner punctuation stays in the word: "press-enter" is one token, while "press -
            // enter" gives press and enter, the same as "press enter".
            if (kind == CharacterKind::letterOrNumber) {
                if (firstAlnum < 0)
                    firstAlnum = index;
                lastAlnum = index;
            }
            ++index;
        }
        if (firstAlnum < 0)
            continue; // punctuation or symbols only: no word, and no separator either
        const QStringView core
            = text.mid(bounds[firstAlnum], bounds[lastAlnum + 1] - bounds[firstAlnum]);
        result.tokens.append(WordToken { lowerNfc(core), pieceStart, firstAlnum, lastAlnum + 1 });
    }
    return result;
}

} // namespace Quillora::Internal
