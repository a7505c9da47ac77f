#pragma once

// The languages model as the tests make it: over a recogniser backend whose languages the test
// sets, in a folder of the test's own.

#include "Language/LanguagesModel.h"
#include "Language/SpeechAssets.h"
#include "Language/SpokenLanguage.h"

#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <memory>

namespace Quillora {
class Clock;
}

namespace Quillora::Tests {

// A recogniser backend whose languages the test sets. The model's probe reads it on its worker
// thread, so each list is read and changed under `mutex` (a test that holds the mutex holds the
// probe). Like a real one it takes a tag in any spelling.
class ScriptedSpeechModels final : public SpeechModelSource {
public:
    bool hasRecognizer(const QString &tag) const override;
    bool supportsOnDevice(const QString &tag) const override;
    void requestDownload(const QString &tag) override;
    void setOnDevice(const QString &tag, bool present = true);
    // `supported`, as the recogniser lists its languages.
    QStringList supportedTags() const;

    mutable QMutex mutex;
    // Every tag the recogniser lists, in the spelling it lists them.
    QStringList supported;
    // The languages (identifiers) a recogniser can be made for, and those on this machine.
    QSet<QString> recognizers;
    QSet<QString> onDevice;
    // Each tag a download was asked for, in order.
    QStringList downloads;
};

// The model `environment` makes, its first probe applied unless `waitForProbe` is false.
std::unique_ptr<LanguagesModel> makeLanguagesModel(LanguagesModelEnvironment environment,
                                                   bool waitForProbe = true);
// The model over `directory`, whose recogniser is `speech` and lists the languages it supports.
std::unique_ptr<LanguagesModel>
makeLanguagesModel(const QString &directory, const SpokenLanguage &system,
                   const std::shared_ptr<ScriptedSpeechModels> &speech,
                   std::shared_ptr<Clock> clock, bool waitForProbe = true);

} // namespace Quillora::Tests
