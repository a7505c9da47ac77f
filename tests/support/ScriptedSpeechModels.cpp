/*
 * Answers a languages model's questions from lists the test fills, and builds that model over
 * them. The model's probe and the test meet only in those lists, so each method takes the mutex
 * for its whole body. The mutex is not recursive: a test that holds it to stall the probe must
 * change the fields directly.
 */
#include "ScriptedSpeechModels.h"

#include "RunTask.h"

#include "Base/Clock.h"

#include <QtCore/QMutexLocker>

#include <gtest/gtest.h>

namespace Quillora::Tests {

bool ScriptedSpeechModels::hasRecognizer(const QString &tag) const
{
    QMutexLocker lock(&mutex);
    return recognizers.contains(SpokenLanguage(tag).identifier());
}

bool ScriptedSpeechModels::supportsOnDevice(const QString &tag) const
{
    QMutexLocker lock(&mutex);
    return onDevice.contains(SpokenLanguage(tag).identifier());
}

void ScriptedSpeechModels::requestDownload(const QString &tag)
{
    QMutexLocker lock(&mutex);
    // Only recorded, in the spelling given; `onDevice` stays as it is until the test changes it.
    downloads.append(tag);
}

// Stores `tag` unconverted, while supportsOnDevice() looks up the identifier, so pass the
// identifier.
void ScriptedSpeechModels::setOnDevice(const QString &tag, bool present)
{
    QMutexLocker lock(&mutex);
    if (present)
        onDevice.insert(tag);
    else
        onDevice.remove(tag);
}

QStringList ScriptedSpeechModels::supportedTags() const
{
    QMutexLocker lock(&mutex);
    return supported;
}

std::unique_ptr<LanguagesModel> makeLanguagesModel(LanguagesModelEnvironment environment,
                                                   bool waitForProbe)
{
    auto model = std::make_unique<LanguagesModel>(std::move(environment));
    if (waitForProbe) {
        LanguagesModel *raw = model.get();
        // A probe that never ends fails the test without stopping it; the model is still returned.
        EXPECT_TRUE(processEventsUntil([raw] { return !raw->isChecking(); }))
            << "the languages' first probe never ended";
    }
    return model;
}

std::unique_ptr<LanguagesModel>
makeLanguagesModel(const QString &directory, const SpokenLanguage &system,
                   const std::shared_ptr<ScriptedSpeechModels> &speech,
                   std::shared_ptr<Clock> clock, bool waitForProbe)
{
    LanguagesModelEnvironment environment;
    environment.directory = directory;
    environment.system = system;
    environment.speech = speech;
    // Holds `speech` alive and reads its list at each call, not now.
    environment.supportedTags = [speech] { return speech->supportedTags(); };
    environment.clock = std::move(clock);
    return makeLanguagesModel(std::move(environment), waitForProbe);
}

} // namespace Quillora::Tests
