#pragma once

// Rewrites dictated text with the user's corrections: wherever a pair's heard text stands as a
// whole word or phrase, in any mix of case, it is replaced by the written text, cased like the
// words it replaces. A pure function: text in which nothing matches comes back unchanged.

#include "Words/VocabularyRow.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace Quillora::CorrectionPass {

QString apply(const QList<CorrectionPair> &pairs, const QString &text);

// Cases `written` like the matched characters: all capitals (two letters or more) gives all
// capitals; a leading capital gives a leading capital; anything else leaves it as stored.
QString cased(const QString &written, const QStringList &matchedCharacters);

} // namespace Quillora::CorrectionPass
