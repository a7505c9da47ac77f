#pragma once

#include "Language/SpokenLanguage.h"
#include "Style/StyleProfile.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace Quillora {

// Everything one polish needs. Copied into every polish call.
struct PolishContext {
    StyleProfile profile;
    // The language the user spoke.
    SpokenLanguage language;
    // The language to write in; a value different from `language` asks for a translation.
    std::optional<SpokenLanguage> writtenLanguage;
    // Words and phrases to spell exactly as written, in the order given.
    QStringList dictionary;
    // The user's own instructions; empty when there are none.
    QString customInstructions;
    // The display name of the application the text goes to.
    std::optional<QString> appName;
    // Whether spoken series may be laid out as lists and other structure.
    bool formatsStructure = false;

    // True when a written language is set and its tag differs from the spoken one.
    bool isTranslating() const
    {
        return writtenLanguage.has_value()
            && writtenLanguage->identifier() != language.identifier();
    }

    bool operator==(const PolishContext &other) const = default;
};

} // namespace Quillora
