#pragma once

// The platform's recogniser as the language code sees it: a language has a recogniser when the
// recogniser lists it, and every model it lists is already on this machine (nothing is fetched
// from the network here, so a request for a missing model does nothing and the wait for it ends
// as stalled, which is the truth).

#include "Base/NotNull.h"
#include "Language/SpeechAssets.h"

#include "SpeechRecognizer.h"

#include <memory>

namespace Quillora {

class RecognizerModels final : public SpeechModelSource {
public:
    explicit RecognizerModels(SharedNotNull<SpeechRecognizer> recognizer);

    bool hasRecognizer(const QString &tag) const override;
    bool supportsOnDevice(const QString &tag) const override;
    void requestDownload(const QString &tag) override;

    // Every tag the recogniser can listen in.
    QStringList supportedTags() const;

private:
    SharedNotNull<SpeechRecognizer> m_recognizer;
};

} // namespace Quillora
