/*
 * Keeps a speller's language list in step with the user's language settings, and names the file
 * for personally added words. Each change of the settings builds the whole list anew. What the
 * speller reports about an unchecked language goes to a logging category of its own.
 */
#include "app/Wiring/Spelling.h"

#include "Language/LanguagesModel.h"
#include "Spelling/Speller.h"

#include <QtCore/QLocale>
#include <QtCore/QLoggingCategory>

namespace Quillora::Wiring {

namespace {

Q_LOGGING_CATEGORY(spellingLog, "quillora.spelling")

QStringList spellingLanguages(const LanguagesModel &languages)
{
    QStringList tags;
    const LanguageSettings &settings = languages.settings();
    if (const std::optional<SpokenLanguage> &pinned = settings.selection().pinned())
        tags.append(pinned->identifier());
    for (const SpokenLanguage &language : languages.pinnable())
        tags.append(language.identifier());
    // No duplicates are removed here: with one language both pinned and set as output, its tag is
    // in the list twice.
    if (const std::optional<SpokenLanguage> &output = settings.output())
        tags.append(output->identifier());
    if (tags.isEmpty())
        tags.append(SpokenLanguage::system(QLocale()).identifier());
    return tags;
}

} // namespace

void followLanguages(Speller &speller, LanguagesModel &languages)
{
    QObject::connect(&speller, &Speller::languageUnchecked, &speller,
                     [](const QString &reason) { qCInfo(spellingLog).noquote() << reason; });
    const auto follow
        = [&speller, &languages] { speller.setLanguages(spellingLanguages(languages)); };
    QObject::connect(&languages, &LanguagesModel::settingsChanged, &speller, follow);
    // The signal tells of later changes, so the first list is set by hand.
    follow();
}

QString personalSpellingList(const QString &dataFolder)
{
    if (dataFolder.isEmpty())
        return {};
    return dataFolder + QStringLiteral("/spelling-dictionary.txt");
}

} // namespace Quillora::Wiring
