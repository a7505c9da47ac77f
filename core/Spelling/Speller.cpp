/*
 * Finds the misspelled words of a text in whichever of the chosen languages fits it best, and
 * keeps the user's own accepted words. Each check first collects the checkable words, then tries
 * the languages that have a dictionary, passing over personal and ignored words. Personal words
 * are loaded from a file on construction and written back when one is added, while ignored words
 * stay in memory. Changes to the languages or to either word list emit changed(), so earlier
 * results can be refreshed.
 */
#include "Spelling/Speller.h"

#include "Base/Error.h"
#include "Base/Files.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace Quillora {

SpellingDictionaries::~SpellingDictionaries() = default;

Speller::Speller(SpellingDictionaries &dictionaries, QString personalList, QObject *parent)
    : QObject(parent)
    , m_dictionaries(dictionaries)
    , m_path(std::move(personalList))
{
    load();
}

Speller::~Speller() = default;

void Speller::load()
{
    if (m_path.isEmpty())
        return;
    std::optional<QByteArray> bytes;
    try {
        bytes = Files::readIfExists(m_path);
    } catch (const Error &) {
        // An unreadable list checks as an empty one; the next add keeps it aside and writes the
        // list anew, as every store of the data folder does.
        m_unreadable = true;
        return;
    }
    if (!bytes)
        return;
    // One word per line in UTF-8. Trimming also removes the carriage return of a file with Windows
    // line ends.
    for (const QString &line : QString::fromUtf8(*bytes).split(u'\n', Qt::SkipEmptyParts)) {
        const QString word = line.trimmed();
        if (!word.isEmpty())
            m_personal.insert(word);
    }
}

void Speller::setLanguages(const QStringList &languages)
{
    QStringList unique;
    for (const QString &language : languages) {
        if (!language.isEmpty() && !unique.contains(language))
            unique.append(language);
    }
    // The same list in the same order ends here, so the dictionaries are not asked again and no
    // signal goes out.
    if (unique == m_languages)
        return;
    m_languages = unique;
    m_checked.clear();
    m_reasons.clear();
    QStringList newlySaid;
    for (const QString &language : std::as_const(m_languages)) {
        const QString missing = m_dictionaries.missingDictionary(language);
        if (missing.isEmpty()) {
            m_checked.append(language);
            continue;
        }
        m_reasons.append(missing);
        // The reasons are rebuilt on each change, but a language is announced just once, even if
        // it is removed and chosen again later.
        if (!m_said.contains(language)) {
            m_said.insert(language);
            newlySaid.append(missing);
        }
    }
    // Signals wait until the new state is complete, so a connected slot that checks text at once
    // already gets the new languages.
    Q_EMIT changed();
    for (const QString &reason : std::as_const(newlySaid))
        Q_EMIT languageUnchecked(reason);
}

// The match is exact, including case: accepting "Quill" does not accept "quill".
bool Speller::isKnown(QStringView word) const
{
    const QString key = word.toString();
    return m_personal.contains(key) || m_ignored.contains(key);
}

// The offsets in words must belong to this same text, since they are used to slice it.
QList<CheckedWord> Speller::refused(const QString &language, QStringView text,
                                    const QList<CheckedWord> &words)
{
    QList<CheckedWord> wrong;
    for (const CheckedWord &word : words) {
        const QStringView spelled = text.sliced(word.from, word.length());
        if (!isKnown(spelled) && !m_dictionaries.isCorrect(language, spelled))
            wrong.append(word);
    }
    return wrong;
}

// One language is chosen for the whole text, never word by word. If the first refuses 3 words, the
// second 1 and the third 1, the second wins, because a later language must refuse strictly fewer.
// The search stops once nothing is refused. Without words the first checked language is returned,
// or an empty name if there is none.
BlockSpelling Speller::checkWords(QStringView text, const QList<CheckedWord> &words)
{
    if (m_checked.isEmpty() || words.isEmpty())
        return { m_checked.value(0), {} };
    BlockSpelling best { m_checked.first(), refused(m_checked.first(), text, words) };
    for (qsizetype i = 1; i < m_checked.size() && !best.misspelled.isEmpty(); ++i) {
        QList<CheckedWord> wrong = refused(m_checked.at(i), text, words);
        if (wrong.size() < best.misspelled.size())
            best = { m_checked.at(i), std::move(wrong) };
    }
    return best;
}

BlockSpelling Speller::check(const Block &block)
{
    const QString text = block.text();
    return checkWords(text, CheckableText::words(block));
}

BlockSpelling Speller::check(const Block &block, int from, int to)
{
    const QString text = block.text();
    // The full text goes along even for a range, because the word offsets count from the start of
    // the block.
    return checkWords(text, CheckableText::words(block, from, to));
}

BlockSpelling Speller::check(QStringView text)
{
    return checkWords(text, CheckableText::words(text));
}

QStringList Speller::suggestions(const QString &language, const QString &word)
{
    if (!m_checked.contains(language))
        return {};
    return m_dictionaries.suggestions(language, word);
}

void Speller::ignore(const QString &word)
{
    if (word.isEmpty() || m_ignored.contains(word))
        return;
    m_ignored.insert(word);
    Q_EMIT changed();
}

QStringList Speller::personalWords() const
{
    QStringList words(m_personal.begin(), m_personal.end());
    std::sort(words.begin(), words.end());
    return words;
}

// The word is accepted in memory before the file is touched, so false means only that it was not
// saved. An empty or already listed word returns true without writing.
bool Speller::add(const QString &word)
{
    if (word.isEmpty())
        return true;
    if (m_personal.contains(word))
        return true;
    m_personal.insert(word);
    Q_EMIT changed();
    if (m_path.isEmpty())
        return true;
    QByteArray bytes;
    // The complete sorted list is written each time, so a word whose save failed goes out with the
    // next new one.
    for (const QString &each : personalWords())
        bytes += each.toUtf8() + '\n';
    // The words are the user's own: the file is theirs alone, and a link never takes them out
    // of the folder the list lies in.
    const Files::WriteOptions options { .secret = true };
    const QString folder = QFileInfo(m_path).absolutePath();
    try {
        // If keeping the old file aside throws, the flag stays set and the write below is not
        // reached, so the unreadable list is not overwritten.
        if (m_unreadable) {
            Files::keepAsideUnreadable(m_path, options, folder);
            m_unreadable = false;
        }
        Files::writeAtomically(m_path, bytes, options, folder);
    } catch (const Error &) {
        return false;
    }
    return true;
}

} // namespace Quillora
