#pragma once

#include "Dictation/PolishPreview.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace Quillora {

// One word of the live preview, with an identity that holds while the word keeps its place and
// spelling from one preview to the next.
struct PreviewToken {
    enum class Kind { polished, pendingRaw };

    QString id;
    QString text;
    Kind kind = Kind::polished;

    bool operator==(const PreviewToken &other) const = default;
};

namespace PreviewDiff {

// Polished words first, then the raw tail's; words are split at spaces only (U+0020), so tabs
// and line breaks stay inside a word.
QList<PreviewToken> tokens(const PolishPreview &preview);

} // namespace PreviewDiff

} // namespace Quillora
