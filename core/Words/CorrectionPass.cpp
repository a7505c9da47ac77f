#include "Words/CorrectionPass.h"

#include "Base/Text.h"
#include "Commands/WordTokens.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <algorithm>

namespace Quillora {

using namespace Qt::StringLiterals;

namespace {

struct Candidate {
    std::u16string folded; // the trimmed heard text, each character lower-cased and in NFC
    qsizetype length = 0; // in characters
    QString written;
};

// Letters, numbers, and the marks that hold a word together ("new-york", "york's").
bool isWordCharacter(QStringView character)
{
    if (character.size() == 1 && character[0].unicode() < 0x80) {
        const char16_t c = character[0].unicode();
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'-' || c == u'\'';
    }
    if (character == u"-"_s || character == u"'"_s || character == u"\u2019"_s)
        return true;
    return Internal::characterKind(character) == Internal::CharacterKind::letterOrNumber;
}

bool isAsciiWhiteSpace(QChar c)
{
    return c == u' ' || (c.unicode() >= 0x09 && c.unicode() <= 0x0D);
}

QString trimmed(const QString &text)
{
    if (!Internal::isAscii(text))
        return Text::trimWhitespaceAndNewlines(text);
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isAsciiWhiteSpace(text[from]))
        ++from;
    while (to > from && isAsciiWhiteSpace(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// The text with every character folded on its own, and where each character starts in it, so
// a run of characters can be compared with a heard text as one slice.
struct Folded {
    std::u16string text;
    QList<qsizetype> starts; // per character boundary
};

Folded fold(QStringView text, const QList<qsizetype> &bounds)
{
    Folded result;
    result.starts.reserve(bounds.size());
    if (Internal::isAscii(text)) {
        const QString lower = text.toString().toLower();
        result.text.assign(reinterpret_cast<const char16_t *>(lower.utf16()),
                           std::size_t(lower.size()));
        result.starts = bounds;
        return result;
    }
    result.text.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
        result.starts.append(qsizetype(result.text.size()));
        const QString key = Internal::lowerNfc(text.mid(bounds[i], bounds[i + 1] - bounds[i]));
        result.text.append(reinterpret_cast<const char16_t *>(key.utf16()),
                           std::size_t(key.size()));
    }
    result.starts.append(qsizetype(result.text.size()));
    return result;
}

bool isBlank(const QString &text)
{
    if (!Internal::isAscii(text))
        return Text::isBlank(text);
    return std::all_of(text.begin(), text.end(), isAsciiWhiteSpace);
}

Candidate prepare(const CorrectionPair &pair)
{
    const QString heard = trimmed(pair.heard);
    Candidate candidate;
    candidate.written = pair.written;
    if (Internal::isAscii(heard)) {
        // Every unit is a character except CR LF; lower-case straight into the key.
        candidate.folded.resize(std::size_t(heard.size()));
        qsizetype crlf = 0;
        for (qsizetype i = 0; i < heard.size(); ++i) {
            const char16_t c = heard[i].unicode();
            candidate.folded[std::size_t(i)] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
            if (c == u'\n' && i > 0 && heard[i - 1] == u'\r')
                ++crlf;
        }
        candidate.length = heard.size() - crlf;
        return candidate;
    }
    const QList<qsizetype> bounds = Internal::characterBoundaries(heard);
    candidate.folded = fold(heard, bounds).text;
    candidate.length = bounds.size() - 1;
    return candidate;
}

} // namespace

// Candidates in match order: enabled, live and usable pairs, longest trimmed heard text first
// (ties keep list order), and of several pairs with the same heard text ignoring case only the
// first. Measuring the trimmed text keeps spaces around a heard text from letting it win over a
// longer heard text at the same word start.
struct CorrectionPass::PreparedData {
    std::vector<Candidate> all;
    // The first candidate in match order for each folded heard text; later ones never apply.
    // The keys view the candidates' own strings, so the data never moves once built.
    std::unordered_map<std::u16string_view, const Candidate *> byFolded;
    qsizetype longest = 0;
    // Whether some candidate has this many characters; lengths nobody has are never looked up.
    std::vector<bool> lengthUsed;

    PreparedData() = default;
    PreparedData(const PreparedData &) = delete;
    PreparedData &operator=(const PreparedData &) = delete;
};

namespace {

std::shared_ptr<const CorrectionPass::PreparedData> matchOrder(const QList<CorrectionPair> &pairs)
{
    auto prepared = std::make_shared<CorrectionPass::PreparedData>();
    prepared->all.reserve(std::size_t(pairs.size()));
    for (const CorrectionPair &pair : pairs) {
        if (!pair.isEnabled || pair.isDeleted() || isBlank(pair.heard) || isBlank(pair.written))
            continue;
        prepared->all.push_back(prepare(pair));
    }
    std::vector<const Candidate *> sorted;
    sorted.reserve(prepared->all.size());
    for (const Candidate &candidate : prepared->all)
        sorted.push_back(&candidate);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Candidate *a, const Candidate *b) { return a->length > b->length; });
    prepared->byFolded.reserve(sorted.size());
    for (const Candidate *candidate : sorted) {
        if (prepared->byFolded.emplace(candidate->folded, candidate).second)
            prepared->longest = std::max(prepared->longest, candidate->length);
    }
    prepared->lengthUsed.assign(std::size_t(prepared->longest + 1), false);
    for (const auto &[key, candidate] : prepared->byFolded)
        prepared->lengthUsed[std::size_t(candidate->length)] = true;
    return prepared;
}

} // namespace

namespace {

bool isLetterCharacter(QStringView character)
{
    if (character.size() == 1 && character[0].unicode() < 0x80) {
        const char16_t c = character[0].unicode();
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    }
    return Text::isLetter(character);
}

bool isUppercaseLetter(QStringView character)
{
    if (character.size() == 1 && character[0].unicode() < 0x80)
        return character[0].unicode() >= u'A' && character[0].unicode() <= u'Z';
    const std::u32string scalars = Text::scalars(character);
    if (scalars.size() == 1)
        return Text::isUppercase(scalars.front());
    return Text::uppercased(character) == character && Text::lowercased(character) != character;
}

// Reads the matched characters as views, without copying them. Only the letters count: a
// leading lower-case letter settles it at once (the written text as stored), so a typical
// lower-case match looks at one character.
template<typename CharacterAt>
QString casedLike(const QString &written, qsizetype count, CharacterAt characterAt)
{
    qsizetype letters = 0;
    bool allUpper = true;
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView character = characterAt(i);
        if (!isLetterCharacter(character))
            continue;
        const bool upper = isUppercaseLetter(character);
        if (letters == 0 && !upper)
            return written;
        allUpper = allUpper && upper;
        ++letters;
    }
    if (letters == 0)
        return written;
    if (letters >= 2 && allUpper)
        return Text::uppercased(written);
    return Text::capitalizedFirst(written);
}

} // namespace

QString CorrectionPass::cased(const QString &written, const QStringList &matchedCharacters)
{
    return casedLike(written, matchedCharacters.size(),
                     [&](qsizetype i) { return QStringView(matchedCharacters[i]); });
}

bool CorrectionPass::Prepared::isEmpty() const
{
    return !m_data || m_data->byFolded.empty();
}

CorrectionPass::Prepared CorrectionPass::prepare(const QList<CorrectionPair> &pairs)
{
    Prepared prepared;
    prepared.m_data = matchOrder(pairs);
    return prepared;
}

QString CorrectionPass::apply(const QList<CorrectionPair> &pairs, const QString &text)
{
    if (text.isEmpty())
        return text;
    return apply(prepare(pairs), text);
}

QString CorrectionPass::apply(const Prepared &prepared, const QString &text)
{
    if (text.isEmpty() || prepared.isEmpty())
        return text;
    const auto &byFolded = prepared.m_data->byFolded;

    // Heard texts are unique once folded, so at a word start at most one candidate fits each
    // length, and the longest that fits is the first in match order: look slices up by value.
    const qsizetype longest = prepared.m_data->longest;
    const std::vector<bool> &lengthUsed = prepared.m_data->lengthUsed;

    const QList<qsizetype> bounds = Internal::characterBoundaries(text);
    const qsizetype count = bounds.size() - 1;
    const Folded folded = fold(text, bounds);
    auto characterAt = [&](qsizetype index) {
        return QStringView(text).mid(bounds[index], bounds[index + 1] - bounds[index]);
    };
    std::vector<signed char> wordCharacters(std::size_t(count), -1);
    auto isWordAt = [&](qsizetype index) {
        signed char &known = wordCharacters[std::size_t(index)];
        if (known < 0)
            known = isWordCharacter(characterAt(index)) ? 1 : 0;
        return known == 1;
    };
    const std::u16string_view foldedText(folded.text);

    QString result;
    bool changed = false;
    qsizetype position = 0;
    qsizetype copiedUpTo = 0; // UTF-16 offset in `text` up to which `result` holds the text
    while (position < count) {
        const bool wordStart = position == 0 || !isWordAt(position - 1);
        const Candidate *winner = nullptr;
        if (wordStart) {
            for (qsizetype n = std::min(longest, count - position); n >= 1 && !winner; --n) {
                if (!lengthUsed[std::size_t(n)])
                    continue;
                if (position + n < count && isWordAt(position + n))
                    continue;
                const qsizetype from = folded.starts[position];
                const auto slice = foldedText.substr(
                    std::size_t(from), std::size_t(folded.starts[position + n] - from));
                const auto found = byFolded.find(slice);
                if (found != byFolded.end() && found->second->length == n)
                    winner = found->second;
            }
        }
        if (!winner) {
            ++position;
            continue;
        }
        const qsizetype n = winner->length;
        result += QStringView(text).mid(copiedUpTo, bounds[position] - copiedUpTo);
        const qsizetype matchStart = position;
        result += casedLike(winner->written, n,
                            [&](qsizetype i) { return characterAt(matchStart + i); });
        position += n;
        copiedUpTo = bounds[position];
        changed = true;
    }
    if (!changed)
        return text;
    result += QStringView(text).mid(copiedUpTo);
    return result;
}

} // namespace Quillora
