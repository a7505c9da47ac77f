#pragma once

// Rewrites dictated text with the user's corrections: wherever a pair's heard text stands as a
// whole word or phrase, in any mix of case, it is replaced by the written text, cased like the
// words it replaces. A pure function: text in which nothing matches comes back unchanged.

#include "Words/VocabularyRow.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace Quillora::CorrectionPass {

struct PreparedData;

// The pairs of one list made ready for matching: only enabled, live and usable pairs, in match
// order, with their heard texts folded. Preparing a long list costs more than scanning a whole
// dictation, so a caller that corrects several texts with the same list (every partial
// transcript of a dictation) prepares the list once. Cheap to copy; immutable, so usable from
// any thread.
class Prepared final {
public:
    Prepared() = default; // no pairs: corrects nothing
    bool isEmpty() const;

private:
    friend Prepared prepare(const QList<CorrectionPair> &pairs);
    friend QString apply(const Prepared &prepared, const QString &text);
    std::shared_ptr<const PreparedData> m_data;
};

Prepared prepare(const QList<CorrectionPair> &pairs);

// Gives the same text as applying the pairs the list was prepared from.
QString apply(const Prepared &prepared, const QString &text);
QString apply(const QList<CorrectionPair> &pairs, const QString &text);

// Cases `written` like the matched characters: all capitals (two letters or more) gives all
// capitals; a leading capital gives a leading capital; anything else leaves it as stored.
QString cased(const QString &written, const QStringList &matchedCharacters);

} // namespace Quillora::CorrectionPass
