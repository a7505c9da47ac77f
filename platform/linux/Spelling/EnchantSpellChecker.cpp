/*
 * Looks up spellings and suggestions through one Enchant broker, held for the object's lifetime.
 * Word questions first go through dictionary(), which turns a language tag into a dictionary
 * handle and remembers the outcome. isCorrect() also remembers its answers, while suggestions()
 * asks Enchant afresh. Without a dictionary words pass as correct, and missingDictionary()
 * supplies the text that explains why.
 */
#include "linux/Spelling/EnchantSpellChecker.h"

#include <QtCore/QLocale>

#include <enchant.h>

namespace Quillora {

namespace {

// The most answers kept per language.
constexpr qsizetype keptAnswers = 50'000;

// The dictionary names of this machine ("en_US", "de_DE", …).
void addName(const char *const tag, const char *const, const char *const, const char *const,
             void *data)
{
    // `data` is the list dictionary() passes in; the tag is copied into it as a QString.
    static_cast<QStringList *>(data)->append(QString::fromUtf8(tag));
}

} // namespace

EnchantSpellChecker::EnchantSpellChecker()
    : m_broker(enchant_broker_init())
{
}

EnchantSpellChecker::~EnchantSpellChecker()
{
    if (!m_broker)
        return;
    // Each non-null entry holds one successful request, given back here while the broker still
    // exists. Null entries record languages without a dictionary.
    for (EnchantDict *dict : std::as_const(m_dictionaries)) {
        if (dict)
            enchant_broker_free_dict(m_broker, dict);
    }
    enchant_broker_free(m_broker);
}

Availability EnchantSpellChecker::availability() const
{
    if (!m_broker)
        return { false, QStringLiteral("The spell checker (Enchant) could not be started.") };
    return { true, {} };
}

EnchantDict *EnchantSpellChecker::dictionary(const QString &language) const
{
    if (!m_broker || language.isEmpty())
        return nullptr;
    if (const auto found = m_dictionaries.constFind(language); found != m_dictionaries.cend())
        return *found;
    // For "de-AT" the order is "de_AT", "de", "de_DE" if listed, then the other listed German
    // names in sorted order. For "en", "en_EN" is normally not listed, so the first sorted English
    // name follows.
    QString tag = language;
    tag.replace(u'-', u'_');
    const QString code = tag.section(u'_', 0, 0).toLower();
    QStringList candidates { tag, code };
    QStringList names;
    enchant_broker_list_dicts(m_broker, addName, &names);
    names.sort();
    // The language's own country first ("de_DE" before "de_AT"), then any other.
    const QString own = code + u'_' + code.toUpper();
    if (names.contains(own))
        candidates.append(own);
    for (const QString &name : std::as_const(names)) {
        // Comparing the whole part before the underscore keeps a longer code that merely starts
        // with the same letters out.
        if (name.section(u'_', 0, 0).toLower() == code)
            candidates.append(name);
    }
    EnchantDict *dict = nullptr;
    for (const QString &candidate : std::as_const(candidates)) {
        const QByteArray name = candidate.toUtf8();
        if (enchant_broker_dict_exists(m_broker, name.constData())) {
            // A dictionary that exists may still fail to load; the next candidate is then tried.
            dict = enchant_broker_request_dict(m_broker, name.constData());
            if (dict)
                break;
        }
    }
    // A null is stored too, so a language without a dictionary is searched for only once per
    // object.
    m_dictionaries.insert(language, dict);
    return dict;
}

QString EnchantSpellChecker::missingDictionary(const QString &language) const
{
    if (!m_broker)
        return availability().reason;
    if (dictionary(language))
        return {};
    const QString name = QLocale::languageToString(QLocale(language).language());
    const QString code = language.section(u'-', 0, 0).toLower();
    return QStringLiteral("There is no spelling dictionary for %1 on this computer, so notes in %1 "
                          "are not checked (Debian's package hunspell-%2 has one).")
        .arg(name, code);
}

bool EnchantSpellChecker::isCorrect(const QString &language, QStringView word)
{
    EnchantDict *dict = dictionary(language);
    if (!dict)
        return true;
    QHash<QString, bool> &answers = m_answers[language];
    // The view does not own its text, so the key kept in the hash is a copy.
    const QString key = word.toString();
    if (const auto known = answers.constFind(key); known != answers.cend())
        return *known;
    // Bounded: a long session's words are asked again after a while rather than kept for good.
    if (answers.size() >= keptAnswers)
        answers.clear();
    const QByteArray utf8 = word.toUtf8();
    // Enchant takes the length in UTF-8 bytes, not characters, and returns 0 for a correct word.
    // Any other result, an error included, counts as incorrect.
    const bool correct = enchant_dict_check(dict, utf8.constData(), utf8.size()) == 0;
    answers.insert(key, correct);
    return correct;
}

QStringList EnchantSpellChecker::suggestions(const QString &language, const QString &word)
{
    EnchantDict *dict = dictionary(language);
    if (!dict)
        return {};
    const QByteArray utf8 = word.toUtf8();
    size_t count = 0;
    char **found = enchant_dict_suggest(dict, utf8.constData(), utf8.size(), &count);
    QStringList result;
    for (size_t i = 0; i < count; ++i)
        result.append(QString::fromUtf8(found[i]));
    // The list belongs to Enchant and goes back through the same dictionary, once its strings have
    // been copied.
    if (found)
        enchant_dict_free_string_list(dict, found);
    return result;
}

} // namespace Quillora
