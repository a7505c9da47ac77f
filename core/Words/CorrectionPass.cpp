#include "Words/CorrectionPass.h"

#include "Base/Text.h"
#include "Commands/WordTokens.h"

#include <QtCore/QHash>

#include <algorithm>

namespace Quillora {

using namespace Qt::StringLiterals;

namespace {

struct Candidate
{
    QStringList heardKeys; // per character: lower-cased, NFC
    QString written;
};

// Letters, numbers, and the marks that hold a word together ("new-york", "york's").
bool isWordCharacter(QStringView character)
{
    if (character == u"-"_s || character == u"'"_s || character == u"\u2019"_s)
        return true;
    return Internal::characterKind(character) == Internal::CharacterKind::letterOrNumber;
}

QStringList characterKeys(QStringView text, const QList<qsizetype> &bounds)
{
    QStringList keys;
    keys.reserve(bounds.size() - 1);
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i)
        keys.append(Internal::lowerNfc(text.mid(bounds[i], bounds[i + 1] - bounds[i])));
    return keys;
}

QList<Candidate> matchOrder(const QList<CorrectionPair> &pairs)
{
    struct Kept
    {
        QString trimmedHeard;
        QList<qsizetype> bounds;
        const CorrectionPair *pair;
    };
    QList<Kept> kept;
    for (const CorrectionPair &pair : pairs) {
        if (!pair.isEnabled || pair.isDeleted() || !pair.isUsable())
            continue;
        QString trimmed = Text::trimWhitespaceAndNewlines(pair.heard);
        QList<qsizetype> bounds = Internal::characterBoundaries(trimmed);
        kept.append({std::move(trimmed), std::move(bounds), &pair});
    }
    // Longest heard text first, measured as it is matched (trimmed): spaces around a heard text
    // must not let a shorter pair win over a longer one at the same word start.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept &a, const Kept &b) {
        return a.bounds.size() > b.bounds.size();
    });
    QList<Candidate> candidates;
    QSet<QString> seen;
    for (const Kept &entry : kept) {
        QStringList keys = characterKeys(entry.trimmedHeard, entry.bounds);
        const QString key = keys.join(QString());
        if (seen.contains(key))
            continue;
        seen.insert(key);
        candidates.append({std::move(keys), entry.pair->written});
    }
    return candidates;
}

bool isUppercaseLetter(QStringView character)
{
    const std::u32string scalars = Text::scalars(character);
    if (scalars.size() == 1)
        return Text::isUppercase(scalars.front());
    return Text::uppercased(character) == character && Text::lowercased(character) != character;
}

} // namespace

QString CorrectionPass::cased(const QString &written, const QStringList &matchedCharacters)
{
    QStringList letters;
    for (const QString &character : matchedCharacters) {
        if (Text::isLetter(character))
            letters.append(character);
    }
    if (letters.isEmpty())
        return written;
    const bool firstUpper = isUppercaseLetter(letters.front());
    if (letters.size() >= 2 && firstUpper
        && std::all_of(letters.begin(), letters.end(), [](const QString &l) { return isUppercaseLetter(l); }))
        return Text::uppercased(written);
    if (firstUpper)
        return Text::capitalizedFirst(written);
    return written;
}

QString CorrectionPass::apply(const QList<CorrectionPair> &pairs, const QString &text)
{
    if (text.isEmpty())
        return text;
    const QList<Candidate> candidates = matchOrder(pairs);
    if (candidates.isEmpty())
        return text;

    // Candidates by their first character, in match order, so each word start tries only the
    // few that can possibly match there.
    QHash<QString, QList<qsizetype>> byFirst;
    for (qsizetype i = 0; i < candidates.size(); ++i)
        byFirst[candidates[i].heardKeys.front()].append(i);

    const QList<qsizetype> bounds = Internal::characterBoundaries(text);
    const qsizetype count = bounds.size() - 1;
    auto characterAt = [&](qsizetype index) {
        return QStringView(text).mid(bounds[index], bounds[index + 1] - bounds[index]);
    };
    // Lower-cased keys of the text's characters, made on first need.
    QList<std::optional<QString>> keys(count);
    auto keyAt = [&](qsizetype index) -> const QString & {
        if (!keys[index])
            keys[index] = Internal::lowerNfc(characterAt(index));
        return *keys[index];
    };
    QList<std::optional<bool>> wordCharacters(count);
    auto isWordAt = [&](qsizetype index) {
        if (!wordCharacters[index])
            wordCharacters[index] = isWordCharacter(characterAt(index));
        return *wordCharacters[index];
    };

    QString result;
    result.reserve(text.size());
    bool changed = false;
    qsizetype position = 0;
    while (position < count) {
        const bool wordStart = position == 0 || !isWordAt(position - 1);
        if (wordStart) {
            const auto found = byFirst.constFind(keyAt(position));
            const Candidate *winner = nullptr;
            if (found != byFirst.constEnd()) {
                for (qsizetype index : *found) {
                    const Candidate &candidate = candidates[index];
                    const qsizetype n = candidate.heardKeys.size();
                    if (position + n > count)
                        continue;
                    if (position + n < count && isWordAt(position + n))
                        continue;
                    bool equal = true;
                    for (qsizetype i = 1; i < n && equal; ++i)
                        equal = keyAt(position + i) == candidate.heardKeys[i];
                    if (equal) {
                        winner = &candidate;
                        break;
                    }
                }
            }
            if (winner) {
                const qsizetype n = winner->heardKeys.size();
                QStringList matched;
                for (qsizetype i = 0; i < n; ++i)
                    matched.append(characterAt(position + i).toString());
                result += cased(winner->written, matched);
                position += n;
                changed = true;
                continue;
            }
        }
        result += characterAt(position);
        ++position;
    }
    return changed ? result : text;
}

} // namespace Quillora
