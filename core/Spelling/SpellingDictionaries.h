#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

namespace Quillora {

// The machine's spelling dictionaries, one per language (a BCP-47 tag such as "en-US" or "de").
class SpellingDictionaries {
public:
    virtual ~SpellingDictionaries();
    // Empty when there is a dictionary for `language`; else why not, in a sentence.
    virtual QString missingDictionary(const QString &language) const = 0;
    // Whether the dictionary of `language` takes `word`; true without a dictionary.
    virtual bool isCorrect(const QString &language, QStringView word) = 0;
    // The dictionary's guesses for a word it refuses, best first.
    virtual QStringList suggestions(const QString &language, const QString &word) = 0;
};

} // namespace Quillora
