#pragma once

#include <QtCore/QString>

namespace Quillora {

// The live view of a dictation in progress: the polished segments so far, joined, and the raw
// unsettled tail of the transcript.
struct PolishPreview {
    QString polished;
    QString pendingRaw;

    bool operator==(const PolishPreview &other) const = default;
};

} // namespace Quillora
