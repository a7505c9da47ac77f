#pragma once

// The one spell checker of the application: the machine's dictionaries for the languages the
// user speaks and writes, the words added to the personal list (a file of the per-user folder,
// the owner's alone) and the words ignored while the application runs. Pages ask it which words
// of a block are misspelled and what to offer instead; it tells them when any of that changed.

#include "Spelling/CheckableText.h"
#include "Spelling/SpellingDictionaries.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>

namespace Quillora {

// A block as checked: the language it was taken to be written in and its misspelled words.
struct BlockSpelling final {
    QString language;
    QList<CheckedWord> misspelled;

    friend bool operator==(const BlockSpelling &, const BlockSpelling &) = default;
};

class Speller final : public QObject {
    Q_OBJECT

public:
    // `personalList` is the file of added words; empty keeps them in memory only.
    Speller(SpellingDictionaries &dictionaries, QString personalList, QObject *parent = nullptr);
    ~Speller() override;

    // The languages the user speaks and writes, the spoken one first (BCP-47 tags). A language
    // without a dictionary is left out, and said once.
    void setLanguages(const QStringList &languages);
    const QStringList &languages() const { return m_languages; }
    // The languages with a dictionary, in the same order; none means nothing is checked.
    const QStringList &checkedLanguages() const { return m_checked; }
    // Why some language is not checked, one sentence each; empty when every one is.
    const QStringList &unchecked() const { return m_reasons; }

    // The block's misspelled words, in the language of its words: the dictionary that refuses
    // the fewest of them, the spoken language's on a tie.
    BlockSpelling check(const Block &block);
    // The same for the words of the block within [from, to) of its text (UTF-16 offsets), for a
    // paragraph too long to check whole at once; the language is the one of those words.
    BlockSpelling check(const Block &block, int from, int to);
    // The same for a text without markup (a word alone, a pasted line).
    BlockSpelling check(QStringView text);
    // What the language's dictionary offers for `word`, best first.
    QStringList suggestions(const QString &language, const QString &word);

    // Takes `word` as right until the application quits.
    void ignore(const QString &word);
    // Takes `word` as right from now on, in every language, and keeps it in the personal list.
    // False when the list could not be written (the word is still taken for now).
    bool add(const QString &word);
    bool isKnown(QStringView word) const;
    QStringList personalWords() const;

Q_SIGNALS:
    // The words taken as right or the languages changed: what was checked may be wrong now.
    void changed();
    // A language has no dictionary (said once per language while the application runs).
    void languageUnchecked(const QString &reason);

private:
    QList<CheckedWord> refused(const QString &language, QStringView text,
                               const QList<CheckedWord> &words);
    BlockSpelling checkWords(QStringView text, const QList<CheckedWord> &words);
    void load();

    SpellingDictionaries &m_dictionaries;
    QString m_path;
    // The list on disk could not be read: it is kept aside before the first write.
    bool m_unreadable = false;
    QStringList m_languages;
    QStringList m_checked;
    QStringList m_reasons;
    QSet<QString> m_said;
    QSet<QString> m_personal;
    QSet<QString> m_ignored;
};

} // namespace Quillora
