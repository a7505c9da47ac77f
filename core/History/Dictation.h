#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace Quillora {

// One history row: a dictation typed into another application, or rescued when typing failed.
struct Dictation {
    QUuid id;
    QString text;
    QString rawText;
    QDateTime capturedAt;
    QString appName;
    std::optional<QString> appBundleID;
    bool wasRescued = false;

    // The raw transcript reads differently from the polished text (both trimmed).
    bool rawDiffers() const;

    bool operator==(const Dictation &other) const = default;
};

} // namespace Quillora
