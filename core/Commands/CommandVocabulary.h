#pragma once

// The spoken phrases that stand for voice commands, and the word normaliser shared by voice
// commands and snippet triggers: texts are compared as lists of normalised words, so case,
// surrounding punctuation and spacing never matter.

#include "Commands/VoiceCommand.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Quillora {

struct CommandPhrase {
    QString phrase; // as the user typed it
    VoiceCommand command = VoiceCommand::submit;
    bool isEnabled = true;

    QStringList words() const;

    bool operator==(const CommandPhrase &) const = default;

    QJsonObject toJson() const;
    // Throws Json::DecodeError when a key is missing, has the wrong type or names no command.
    static CommandPhrase fromJson(const QJsonValue &value);
};

struct CommandVocabulary {
    struct Match {
        QStringList words; // never empty
        VoiceCommand command = VoiceCommand::submit;
        bool operator==(const Match &) const = default;
    };

    QList<CommandPhrase> entries;

    bool operator==(const CommandVocabulary &) const = default;

    // Drops the characters at both ends that are neither letters nor numbers, then lower-cases
    // (full, locale-independent mapping). Inner punctuation and diacritics stay. The result is in
    // NFC, so plain comparison of two results is canonical equivalence.
    static QString normalize(QStringView word);
    // Splits at runs of white space, normalises each piece and drops the empty ones.
    static QStringList words(QStringView text);

    // Enabled phrases with words, more words first, ties by position; a later phrase with the same
    // words as an earlier one is dropped whatever its command.
    QList<Match> matchOrder() const;

    static const CommandVocabulary &defaultVocabulary();

    QJsonObject toJson() const;
    // Rows are read one by one: a bad row is dropped, and when none survives the vocabulary is the
    // default one. Throws Json::DecodeError when "entries" is present but not an array.
    static CommandVocabulary fromJson(const QJsonObject &object);
};

} // namespace Quillora
