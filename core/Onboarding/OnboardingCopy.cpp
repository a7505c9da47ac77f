/*
 * Composes the onboarding texts from the current step, the chosen providers and the readiness of
 * the system. The helpers at the top name the services and describe where voice and transcript go,
 * and copy() builds them into the step texts so that the privacy statements follow the provider
 * choice. The closing receipt and the practice hint are worked out separately, from granted
 * permissions and from how the attempts went. Nothing is stored, so callers must ask again when a
 * provider or permission changes.
 */
#include "Onboarding/OnboardingCopy.h"

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

using Hearing = OnboardingProviders::Hearing;
using Polishing = OnboardingProviders::Polishing;

// Ask only when the audio leaves the computer: every value other than assemblyAI, onThisComputer
// included, yields the Quillora service.
QString hearingService(Hearing hearing)
{
    return hearing == Hearing::assemblyAI ? u"AssemblyAI"_s : u"the Quillora service"_s;
}

// The same condition holds here: off and onThisComputer would also be named as the Quillora
// service, so callers rule them out first.
QString polishingService(Polishing polishing)
{
    return polishing == Polishing::anthropic ? u"Anthropic"_s : u"the Quillora service"_s;
}

// Where the voice and the words go, in one sentence, for the welcome screen.
QString whereItGoes(const OnboardingProviders &providers)
{
    // The opening sentence is left without a full stop, because each polishing choice adds its own
    // ending. Local hearing with polishing off gives just "Your voice is transcribed on this
    // computer and the recording never leaves it."
    if (providers.hearing == Hearing::onThisComputer) {
        QString sentence = u"Your voice is transcribed on this computer and the recording never "
                           "leaves it"_s;
        switch (providers.polishing) {
        case Polishing::quillora:
        case Polishing::anthropic:
            return sentence + u"; the transcript goes to "_s + polishingService(providers.polishing)
                + u" to be tidied."_s;
        case Polishing::onThisComputer:
            return sentence + u", and it is tidied on this computer too."_s;
        case Polishing::off:
            return sentence + u"."_s;
        }
    }
    QString sentence = u"While you hold the key, your voice goes to "_s
        + hearingService(providers.hearing) + u" to be transcribed"_s;
    switch (providers.polishing) {
    case Polishing::quillora:
    case Polishing::anthropic:
        // When the Quillora service does both jobs it is named once. AssemblyAI with Quillora
        // polishing takes the longer form, since the transcript then goes to a second place.
        if (providers.hearing == Hearing::quillora && providers.polishing == Polishing::quillora)
            return sentence + u" and tidied."_s;
        return sentence + u", and the transcript to "_s + polishingService(providers.polishing)
            + u" to be tidied."_s;
    case Polishing::onThisComputer:
        return sentence + u"; it is tidied on this computer."_s;
    case Polishing::off:
        return sentence + u"."_s;
    }
    // Closes the sentence properly even for a polishing value that no case handles.
    return sentence + u"."_s;
}

// True when audio or transcript goes to a service. Only local hearing combined with polishing off
// or on this computer gives false, so a new remote polishing provider must be added here or tryIt
// would promise that nothing leaves.
bool sendsAnything(const OnboardingProviders &providers)
{
    return providers.hearing != Hearing::onThisComputer
        || providers.polishing == Polishing::quillora
        || providers.polishing == Polishing::anthropic;
}

} // namespace

namespace OnboardingCopy {

// The values in each returned StepCopy are positional: title, body, main button, skip wording,
// footnote. The fourth is std::nullopt for signIn, welcome, allSet and blocked, which offer no way
// to skip.
StepCopy copy(OnboardingStep step, const QString &keyName, const OnboardingProviders &providers,
              const QString &installFolder)
{
    switch (step) {
    case OnboardingStep::signIn: {
        QString body;
        if (providers.hearing == Hearing::onThisComputer)
            body = u"Quillora hears you on this computer and sends the transcript to the Quillora "
                   "service to be tidied up. Your account is what connects the two."_s;
        else
            body = u"Quillora sends what you say while you hold the key to the Quillora service, "
                   "which turns it into tidy text. Your account is what connects the two."_s;
        return { u"First, your account"_s, body, u"Sign in or create an account"_s, std::nullopt,
                 u"Opens your browser · nothing is typed into this app"_s };
    }
    case OnboardingStep::welcome:
        return { u"Speak. It types."_s,
                 u"Hold a key anywhere on your computer, say what you mean, and polished text "
                 "appears where your cursor is. "_s
                     + whereItGoes(providers),
                 u"Get started"_s, std::nullopt,
                 u"Takes about a minute · a microphone, the accessibility bus and your key"_s };
    case OnboardingStep::hearYou: {
        // The first sentence holds for every provider; only the statement about the audio depends
        // on where hearing takes place.
        QString body = u"Quillora listens only while you're holding the key. "_s;
        if (providers.hearing == Hearing::onThisComputer)
            body += u"Audio is transcribed on this computer and is never uploaded."_s;
        else
            body += u"Audio is sent to "_s + hearingService(providers.hearing)
                + u" to be transcribed, and only while you hold the key."_s;
        return { u"So it can hear you"_s, body, u"Continue"_s, u"Skip"_s, std::nullopt };
    }
    case OnboardingStep::typeForYou:
        return { u"So it can type for you"_s,
                 u"Accessibility lets Quillora place text at your cursor in any app. Without it, "
                 "your words land on the clipboard and you paste them yourself."_s,
                 u"Turn on"_s, u"Skip — use the clipboard instead"_s, std::nullopt };
    case OnboardingStep::feelYourKey:
        return { u"So it can feel your key"_s,
                 u"Quillora watches for one key being held down — nothing else. It reads no "
                 "keystrokes and records nothing you type."_s,
                 u"Continue"_s, u"Skip — click the pill instead"_s, std::nullopt };
    case OnboardingStep::yourKey:
        return { u"Pick your key"_s,
                 u"Hold this key to dictate. You can change it any time in Settings, or just "
                 "hold a modifier now and Quillora will take it."_s,
                 u"Continue"_s, u"Skip"_s, std::nullopt };
    case OnboardingStep::tryIt: {
        QString body = u"What you say here is typed into this window only"_s;
        // The order of these branches matters. Once sendsAnything() is true and hearing is local,
        // polishing must be quillora or anthropic, which is what polishingService() needs in the
        // last branch. When both audio and transcript are sent, only the audio is mentioned.
        if (!sendsAnything(providers))
            body += u", and nothing leaves this computer."_s;
        else if (providers.hearing != Hearing::onThisComputer)
            body += u"; the audio still goes to "_s + hearingService(providers.hearing)
                + u" to be transcribed."_s;
        else
            body += u"; the transcript still goes to "_s + polishingService(providers.polishing)
                + u" to be tidied."_s;
        // The leading space joins this to whichever sentence was added above, each of which ends
        // in a full stop.
        body += u" Hold the key down while you speak, and let go when you're done."_s;
        return { u"Hold "_s + keyName + u" and say something."_s, body, u"Continue"_s,
                 u"Skip this"_s, std::nullopt };
    }
    case OnboardingStep::allSet:
        return { u"You're set."_s, QString(), u"Start using Quillora"_s, std::nullopt,
                 std::nullopt };
    case OnboardingStep::blocked:
        // An empty folder path reads as "its folder", so the sentence stays whole when the
        // location is unknown.
        return { u"Quillora's installation is incomplete."_s,
                 u"Some of the files it needs are missing from "_s
                     + (installFolder.isEmpty() ? u"its folder"_s : installFolder)
                     + u". Install Quillora again, then start it."_s,
                 u"Show the folder"_s, std::nullopt, std::nullopt };
    }
    return {};
}

// Gives three lines in a fixed order, for the key, the insertion and the polish, and then at most
// one about where dictations are kept.
QStringList receipt(const Readiness &readiness, const QString &keyName,
                    const OnboardingProviders &providers,
                    const std::optional<QString> &firstCaptureTime, bool keepsHistory)
{
    // Only an exact granted status counts; any other status gets the fallback wording.
    const auto granted = [&](Requirement requirement) {
        return readiness[requirement] == RequirementStatus::granted();
    };
    QStringList lines;
    lines << (granted(Requirement::inputMonitoring) ? u"Hold "_s + keyName + u" anywhere"_s
                                                    : u"Click the pill to dictate"_s);
    lines << (granted(Requirement::accessibility)
                  ? u"Text lands at your cursor"_s
                  : u"Text will land on your clipboard — turn on Accessibility in Settings"_s);
    // The starting value serves two cases: polishing switched off, and the Quillora service chosen
    // while its engine is not granted. The other two providers replace it without consulting
    // readiness.
    QString polish = u"Polish is off — your words are inserted exactly as spoken"_s;
    switch (providers.polishing) {
    case Polishing::quillora:
        // The engine's status is the service's readiness.
        if (granted(Requirement::polishEngine))
            polish = u"Polished by the Quillora service"_s;
        break;
    case Polishing::onThisComputer:
        // An empty model name becomes "a model", giving "Polished by a model on this computer".
        polish = u"Polished by "_s
            + (providers.polishModelName.isEmpty() ? u"a model"_s : providers.polishModelName)
            + u" on this computer"_s;
        break;
    case Polishing::anthropic:
        polish = u"Polished by Anthropic"_s;
        break;
    case Polishing::off:
        break;
    }
    lines << polish;
    // A first capture takes precedence over the history line; with neither, the receipt ends after
    // the polish line.
    if (firstCaptureTime)
        lines << u"Your first sentence is already in Notes · "_s + *firstCaptureTime;
    else if (keepsHistory)
        lines << u"Every dictation elsewhere is kept in History"_s;
    return lines;
}

// A result silences every hint. Otherwise two attempts bring the key message at once, whatever the
// waiting time, and the waiting hint needs 12 seconds with no attempt at all. After exactly one
// attempt nothing is shown, even after 60 seconds.
std::optional<QString> practiceHint(int attempts, double secondsWaited,
                                    const std::optional<QString> &diagnosis, bool hasResult)
{
    if (hasResult)
        return std::nullopt;
    // The diagnosis is added in brackets when there is one: "no access" gives "The key isn't
    // reaching us (no access)."
    if (attempts >= 2)
        return u"The key isn't reaching us"_s
            + (diagnosis ? u" ("_s + *diagnosis + u")"_s : QString()) + u"."_s;
    if (attempts == 0 && secondsWaited >= 12)
        return u"Still nothing? Try holding the key for a full second."_s;
    return std::nullopt;
}

} // namespace OnboardingCopy

} // namespace Quillora
