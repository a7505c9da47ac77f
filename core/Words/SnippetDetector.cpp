/*
 * Finds spoken snippet triggers in a text and puts their expansions into the polished version of
 * it. detect() and substitute() share the same two steps: snippetsInMatchOrder() picks and ranks
 * the snippets, then find() scans the word tokens from left to right. substitute() uses detect()'s
 * matches only for which snippets fired and how often, since their positions belong to another
 * text.
 */
#include "Words/SnippetDetector.h"

#include "Commands/WordTokens.h"

#include <QtCore/QHash>

#include <algorithm>

namespace Quillora {

namespace {

// Points into the caller's snippet list, which must outlive the candidate and stay unmodified.
struct SnippetCandidate {
    QStringList words;
    const Snippet *snippet;
};

QList<SnippetCandidate> snippetsInMatchOrder(const QList<Snippet> &snippets)
{
    QList<SnippetCandidate> kept;
    for (const Snippet &snippet : snippets) {
        if (!snippet.isEnabled || snippet.expansion.isEmpty() || snippet.isDeleted())
            continue;
        QStringList words = snippet.triggerWords();
        if (!words.isEmpty())
            kept.append({ std::move(words), &snippet });
    }
    // Longest first, so "my email address" is tried before "my email". The sort is stable, so
    // among equal words the earlier snippet stays in front and survives the duplicate check below.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const SnippetCandidate &a, const SnippetCandidate &b) {
                         return a.words.size() > b.words.size();
                     });
    QList<SnippetCandidate> result;
    QSet<QStringList> seen;
    for (SnippetCandidate &candidate : kept) {
        if (seen.contains(candidate.words))
            continue;
        // Must precede the move, which leaves the candidate's words unusable.
        seen.insert(candidate.words);
        result.append(std::move(candidate));
    }
    return result;
}

// Positions are indexes into TokenizedText::boundaries, not UTF-16 offsets; `end` is exclusive.
struct Found {
    const Snippet *snippet;
    qsizetype start;
    qsizetype end;
};

QList<Found> find(const Internal::TokenizedText &tokenized,
                  const QList<SnippetCandidate> &candidates)
{
    const QList<Internal::WordToken> &tokens = tokenized.tokens;
    QList<Found> result;
    if (tokens.isEmpty() || candidates.isEmpty())
        return result;
    // Candidates by their first word, in match order.
    QHash<QString, QList<qsizetype>> byFirst;
    for (qsizetype i = 0; i < candidates.size(); ++i)
        byFirst[candidates[i].words.front()].append(i);

    const qsizetype count = tokens.size();
    qsizetype i = 0;
    while (i < count) {
        const SnippetCandidate *fired = nullptr;
        const auto found = byFirst.constFind(tokens[i].word);
        if (found != byFirst.constEnd()) {
            for (qsizetype index : *found) {
                const SnippetCandidate &candidate = candidates[index];
                const qsizetype n = candidate.words.size();
                // Goes on instead of stopping, as the candidates that follow may be shorter and
                // still fit.
                if (i + n > count)
                    continue;
                bool equal = true;
                // Starts at 1 because the hash lookup has already matched the first word.
                for (qsizetype k = 1; k < n && equal; ++k)
                    equal = tokens[i + k].word == candidate.words[k];
                if (!equal)
                    continue;
                const bool wholeUtterance = i == 0 && i + n == count;
                if (candidate.snippet->matchesInsideSentence || wholeUtterance) {
                    fired = &candidate;
                    break;
                }
            }
        }
        if (!fired) {
            ++i;
            continue;
        }
        const qsizetype n = fired->words.size();
        result.append({ fired->snippet, tokens[i].firstAlnum, tokens[i + n - 1].afterLastAlnum });
        // Matches never overlap: in "my email signature", once "my email" fires, the scan resumes
        // at "signature", so a trigger "email signature" cannot fire.
        i += n;
    }
    return result;
}

} // namespace

QList<SnippetMatch> SnippetDetector::detect(const QString &text, const QList<Snippet> &snippets)
{
    const QList<SnippetCandidate> candidates = snippetsInMatchOrder(snippets);
    if (candidates.isEmpty())
        return {};
    QList<SnippetMatch> matches;
    for (const Found &found : find(Internal::tokenize(text), candidates))
        matches.append({ *found.snippet, found.start, found.end });
    return matches;
}

// Each snippet is replaced at most as often as it fired: with one match and the trigger twice in
// `polished`, only the first is expanded.
QString SnippetDetector::substitute(const QList<SnippetMatch> &matches, const QString &polished,
                                    bool rawDetectionFired)
{
    if (!rawDetectionFired || matches.isEmpty())
        return polished;
    QHash<QUuid, int> remaining;
    QList<Snippet> fired;
    for (const SnippetMatch &match : matches) {
        ++remaining[match.snippet.id];
        fired.append(match.snippet);
    }
    const Internal::TokenizedText tokenized = Internal::tokenize(polished);
    // The results point into `fired`, not into the temporary candidate list, so they stay valid
    // through the loop.
    const QList<Found> again = find(tokenized, snippetsInMatchOrder(fired));
    if (again.isEmpty())
        return polished;

    const QList<qsizetype> &bounds = tokenized.boundaries;
    QString result;
    qsizetype position = 0; // UTF-16 offset
    bool replaced = false;
    for (const Found &found : again) {
        int &count = remaining[found.snippet->id];
        // `position` stays put, so this occurrence is copied as ordinary text later.
        if (count <= 0)
            continue;
        --count;
        result += QStringView(polished).mid(position, bounds[found.start] - position);
        // Goes straight to the result and is not scanned again, so a trigger inside an expansion
        // stays as it is.
        result += found.snippet->expansion;
        position = bounds[found.end];
        replaced = true;
    }
    if (!replaced)
        return polished;
    result += QStringView(polished).mid(position);
    return result;
}

} // namespace Quillora
