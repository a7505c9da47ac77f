/*
 * Answers which languages can be listened in by asking the recogniser afresh on each call, with no
 * list kept here, so the answers follow its current availability.
 */
#include "app/Engines/Speech/RecognizerModels.h"

#include "Language/SpokenLanguage.h"

namespace Quillora {

RecognizerModels::RecognizerModels(SharedNotNull<SpeechRecognizer> recognizer)
    : m_recognizer(std::move(recognizer))
{
}

QStringList RecognizerModels::supportedTags() const
{
    // An unavailable recogniser counts as having no languages, so hasRecognizer() and
    // supportsOnDevice() then answer false for every tag.
    if (!m_recognizer->availability().available)
        return {};
    return m_recognizer->supportedLocales();
}

bool RecognizerModels::hasRecognizer(const QString &tag) const
{
    // Tags are compared in their canonical spelling: "en_us" names the same model as "en-US".
    const QString wanted = SpokenLanguage(tag).identifier();
    for (const QString &supported : supportedTags()) {
        if (SpokenLanguage(supported).identifier() == wanted)
            return true;
    }
    return false;
}

bool RecognizerModels::supportsOnDevice(const QString &tag) const
{
    return hasRecognizer(tag);
}

void RecognizerModels::requestDownload(const QString &tag)
{
    (void)tag;
}

} // namespace Quillora
