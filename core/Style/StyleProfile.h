#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace Quillora {

// How much a polisher may rewrite and in what tone: a name the service maps to its own profile
// key, and English instructions handed to a model as they stand.
struct StyleProfile {
    QString name;
    QString toneInstructions;

    bool operator==(const StyleProfile &other) const = default;

    // The presets. `noteCapture` is the profile of dictation into notes; it equals `verbatim`.
    static const StyleProfile &verbatim();
    static const StyleProfile &clean();
    static const StyleProfile &formal();
    static const StyleProfile &noteCapture();

    // {"name": string, "toneInstructions": string}; both members are required.
    QJsonObject toJson() const;
    // Throws Json::DecodeError when a member is missing or not a string.
    static StyleProfile fromJson(const QJsonObject &object);
};

} // namespace Quillora
