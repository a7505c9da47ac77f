#pragma once

#include "SpellChecker.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace Quillora {

// Dictionaries of a few words each: none at first (nothing is checked), a language has one once it
// was given words, and then every other word is refused. Suggestions are the dictionary's words
// that differ from the asked one by one letter, or what a test set.
class FakeSpellChecker final : public SpellChecker {
public:
    // Controls.
    void addWords(const QString &language, const QStringList &words)
    {
        QSet<QString> &known = m_words[language];
        for (const QString &word : words)
            known.insert(word);
    }
    void removeDictionary(const QString &language) { m_words.remove(language); }
    void setSuggestions(const QString &word, QStringList suggestions)
    {
        m_suggestions.insert(word, std::move(suggestions));
    }
    int checks() const { return m_checks; }

    Availability availability() const override { return { true, {} }; }
    QString missingDictionary(const QString &language) const override
    {
        return m_words.contains(language)
            ? QString()
            : QStringLiteral("There is no spelling dictionary for %1 on this computer.")
                  .arg(language);
    }
    bool isCorrect(const QString &language, QStringView word) override
    {
        ++m_checks;
        const auto known = m_words.constFind(language);
        if (known == m_words.cend())
            return true;
        const QString spelled = word.toString();
        return known->contains(spelled) || known->contains(spelled.toLower());
    }
    QStringList suggestions(const QString &language, const QString &word) override
    {
        if (const auto set = m_suggestions.constFind(word); set != m_suggestions.cend())
            return *set;
        QStringList near;
        for (const QString &known : m_words.value(language)) {
            if (known.size() != word.size())
                continue;
            int differ = 0;
            for (qsizetype i = 0; i < word.size(); ++i)
                differ += known.at(i) != word.at(i);
            if (differ == 1)
                near.append(known);
        }
        near.sort();
        return near;
    }

private:
    QHash<QString, QSet<QString>> m_words;
    QHash<QString, QStringList> m_suggestions;
    int m_checks = 0;
};

} // namespace Quillora
