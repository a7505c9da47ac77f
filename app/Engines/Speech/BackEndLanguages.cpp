/*
 * Keeps a back end's languages as identifiers spelled by `SpokenLanguage` and converts a tag the
 * same way before looking it up, so both sides compare in one spelling; `heardBy()` supplies the
 * tag list for each provider.
 */
#include "app/Engines/Speech/BackEndLanguages.h"

#include "Language/SpokenLanguage.h"

using namespace Qt::StringLiterals;

namespace Quillora {

BackEndLanguages::BackEndLanguages(QStringList tags)
{
    for (const QString &tag : tags)
        m_tags.append(SpokenLanguage(tag).identifier());
}

QStringList BackEndLanguages::heardBy(TranscriptionProvider provider)
{
    switch (provider) {
    case TranscriptionProvider::onDevice:
        return {};
    case TranscriptionProvider::assemblyAI:
        // The streaming endpoint is opened without a model choice, which is its English model.
        return { u"en-US"_s, u"en-GB"_s, u"en-AU"_s, u"en-CA"_s, u"en-IN"_s };
    case TranscriptionProvider::quillora: {
        QStringList tags;
        for (const SpokenLanguage &language : SpokenLanguage::commonWritten())
            tags.append(language.identifier());
        return tags;
    }
    }
    // Only a value outside the enumerators gets here; it counts as hearing no language.
    return {};
}

bool BackEndLanguages::hasRecognizer(const QString &tag) const
{
    return m_tags.contains(SpokenLanguage(tag).identifier());
}

} // namespace Quillora
