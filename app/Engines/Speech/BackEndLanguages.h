#pragma once

// The languages a speech-to-text back end over the network hears, as the language code sees a
// recogniser: each of them is ready at once (there is no model to fetch on this computer), and
// any other language has no recogniser at all.

#include "Language/SpeechAssets.h"
#include "Polish/ProviderSelection.h"

#include <QtCore/QStringList>

namespace Quillora {

class BackEndLanguages final : public SpeechModelSource {
public:
    explicit BackEndLanguages(QStringList tags);
    // What the back end transcribes: the service every common written language, AssemblyAI's
    // streaming model English. Empty for the on-device recogniser, whose own models say.
    static QStringList heardBy(TranscriptionProvider provider);

    bool hasRecognizer(const QString &tag) const override;
    bool supportsOnDevice(const QString &tag) const override { return hasRecognizer(tag); }
    void requestDownload(const QString &) override { }

    const QStringList &supportedTags() const { return m_tags; }

private:
    QStringList m_tags;
};

} // namespace Quillora
