#include "CaptureRouting.h"

#include "Notes/NotesSettings.h"

namespace Quillora::CaptureRouting {

SettingsSource settingsFromFolder(const QString &folder)
{
    return [folder]() -> std::shared_ptr<const NotesSettings> {
        return std::make_shared<const NotesSettings>(NotesSettingsStore(folder).load());
    };
}

std::shared_ptr<const NotesSettings> defaultSettings()
{
    return std::make_shared<const NotesSettings>(NotesSettings::defaultSettings());
}

Microphone microphone(const NotesSettings &settings)
{
    return { settings.playsDictationCues, float(0.5 * CueLoudnesses::gain(settings.cueLoudness)),
             settings.microphoneUID };
}

Choice decide(const NotesSettings &settings, const std::optional<QString> &frontmostBundleID,
              bool isSecureField, const std::optional<QString> &appName)
{
    const NoteCaptureDecision decision
        = CapturePolicy::decide(settings, frontmostBundleID, isSecureField);
    Choice choice;
    choice.bundleID = decision.bundleID;
    choice.reason = decision.reason(appName);
    switch (decision.kind) {
    case NoteCaptureDecision::Kind::capture:
        choice.decision = Decision::capture;
        break;
    case NoteCaptureDecision::Kind::skippedSecureField:
        choice.decision = Decision::skippedSecureField;
        break;
    case NoteCaptureDecision::Kind::skippedExcludedApp:
        choice.decision = Decision::skippedExcludedApp;
        break;
    case NoteCaptureDecision::Kind::skippedCaptureOff:
        choice.decision = Decision::skippedCaptureOff;
        break;
    }
    return choice;
}

} // namespace Quillora::CaptureRouting
