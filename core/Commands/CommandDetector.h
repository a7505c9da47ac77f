#pragma once

// Finds the voice commands spoken at the very end of a dictation and separates them from the
// words to type. Only the end is read: phrases are consumed backwards from the last word for as
// long as they match, so a command phrase in mid-sentence is typed like any other words.

#include "Commands/CommandVocabulary.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

struct CommandDetection {
    QString remainder;
    QList<VoiceCommand> commands; // in spoken order

    bool firedAnything() const { return !commands.isEmpty(); }
    bool discardsUtterance() const;
    // The fired commands' labels joined by " · "; none when nothing fired.
    std::optional<QString> hudLabel() const;

    bool operator==(const CommandDetection &) const = default;
};

namespace CommandDetector {

// `requiresMinimumContext` cancels a detection that would leave exactly one word behind, so a
// stray "okay press enter" is typed rather than pressed.
CommandDetection detect(const QString &text, const CommandVocabulary &vocabulary,
                        bool requiresMinimumContext);

// Cuts from the polished text the commands that fired in the raw transcript. Which keys are
// pressed is decided by the raw detection alone.
QString strippingCommands(const QString &polished, const CommandDetection &rawDetection,
                          const CommandVocabulary &vocabulary);

} // namespace CommandDetector

} // namespace Quillora
