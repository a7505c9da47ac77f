#pragma once

#include "SpellChecker.h"

#include <QtCore/QHash>

struct str_enchant_broker;
struct str_enchant_dict;

namespace Quillora {

// Enchant 2 and the dictionaries it finds (Hunspell's, from the Debian packages
// hunspell-<language>). A language tag finds its dictionary as written ("en-US" is "en_US"), else
// the one of its language alone, else any of the same language ("de" finds "de_DE").
class EnchantSpellChecker final : public SpellChecker {
public:
    Q_DISABLE_COPY_MOVE(EnchantSpellChecker)
    EnchantSpellChecker();
    ~EnchantSpellChecker() override;

    Availability availability() const override;
    QString missingDictionary(const QString &language) const override;
    bool isCorrect(const QString &language, QStringView word) override;
    QStringList suggestions(const QString &language, const QString &word) override;

private:
    // The dictionary of `language`, asked for once; null when there is none.
    str_enchant_dict *dictionary(const QString &language) const;

    str_enchant_broker *m_broker = nullptr;
    mutable QHash<QString, str_enchant_dict *> m_dictionaries;
    // The dictionaries' answers so far, by language and word: a paragraph is checked again at
    // every key typed into it, and Enchant reads the state of its word list files at every word.
    QHash<QString, QHash<QString, bool>> m_answers;
};

} // namespace Quillora
