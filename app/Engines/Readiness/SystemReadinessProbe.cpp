/*
 * Turns what the desktop, the recogniser and the service report into one status per requirement.
 * `status()` picks the source; microphone, speech model and service each wait in a coroutine of
 * their own, while the others answer from the present state. The constructor forwards permission
 * and recogniser signals as `statusMayHaveChanged`, which carries only the requirement, so a
 * listener has to ask `status()` again. The functions in `m_checks` refine a granted permission
 * into one that works or one that is broken.
 */
#include "app/Engines/Readiness/SystemReadinessProbe.h"

#include "Onboarding/RequirementCopy.h"
#include "Service/HttpExchange.h"

#include <QtNetwork/QNetworkReply>

using namespace Qt::StringLiterals;

namespace Quillora {

RequirementStatus requirementStatus(PermissionState state)
{
    switch (state) {
    case PermissionState::notDetermined:
        return RequirementStatus::notDetermined();
    case PermissionState::restricted:
        return RequirementStatus::restricted();
    case PermissionState::denied:
        return RequirementStatus::denied();
    case PermissionState::authorized:
        return RequirementStatus::granted();
    }
    // Only a value outside the enumerators gets here; it reads as denied, so an unknown state does
    // not pass as permission.
    return RequirementStatus::denied();
}

SystemReadinessProbe::SystemReadinessProbe(Parts parts, QString polishModel, QUrl polishBaseURL)
    : m_parts(std::move(parts))
    , m_polishModel(std::move(polishModel))
    , m_polishBaseURL(std::move(polishBaseURL))
{
    connect(
        &m_parts.permissions->events(), &PermissionEvents::changed, this,
        [this](Requirement requirement) {
            // Speech recognition counts only with the on-device recogniser: otherwise its status
            // is a constant granted and no event can change it. Changes of other requirements are
            // dropped here.
            if (requirement == Requirement::microphone || requirement == Requirement::accessibility
                || (requirement == Requirement::speechRecognition && m_parts.usesOnDeviceSpeech))
                Q_EMIT statusMayHaveChanged(requirement);
        });
    if (m_parts.usesOnDeviceSpeech)
        connect(m_parts.recognizer.get(), &SpeechRecognizer::availabilityMayHaveChanged, this,
                [this] { Q_EMIT statusMayHaveChanged(Requirement::speechModel); });
}

bool SystemReadinessProbe::announcesChanges(Requirement requirement) const
{
    const PermissionEvents &events = m_parts.permissions->events();
    switch (requirement) {
    case Requirement::microphone:
        // The answer depends on `m_checks`, so it can change after `setFunctionalChecks()`; ask
        // again once the checks are set.
        return !m_checks.hasLiveAudio && events.follows(requirement);
    case Requirement::accessibility:
        return events.follows(requirement);
    case Requirement::speechRecognition:
        return m_parts.usesOnDeviceSpeech && events.follows(requirement);
    case Requirement::speechModel:
        return m_parts.usesOnDeviceSpeech && m_parts.recognizer->followsAvailability();
    // Input monitoring and the polish engine end here: the constructor forwards no signal for
    // them.
    default:
        return false;
    }
}

QCoro::Task<RequirementStatus> SystemReadinessProbe::status(Requirement requirement)
{
    const std::shared_ptr<Permissions> permissions = m_parts.permissions;
    switch (requirement) {
    case Requirement::microphone: {
        QCoro::Task<RequirementStatus> checking = microphoneStatus();
        const RequirementStatus status = co_await std::move(checking);
        co_return status;
    }
    case Requirement::speechRecognition:
        if (!m_parts.usesOnDeviceSpeech)
            co_return RequirementStatus::granted();
        co_return requirementStatus(permissions->speechRecognition());
    case Requirement::speechModel: {
        if (!m_parts.usesOnDeviceSpeech)
            co_return RequirementStatus::granted();
        QCoro::Task<RequirementStatus> checking = speechModelStatus();
        const RequirementStatus status = co_await std::move(checking);
        co_return status;
    }
    case Requirement::accessibility:
        // Asked without a prompt, so there is no undetermined answer.
        if (permissions->isAccessibilityTrusted())
            co_return RequirementStatus::granted();
        co_return m_parts.session->accessibilityWhenOff();
    case Requirement::inputMonitoring: {
        // Decided before the permission and the tap are looked at, so neither is asked in a
        // Wayland session.
        if (m_parts.isWaylandSession)
            co_return RequirementStatus::unavailable(LinuxReadiness::needsX11);
        if (!permissions->isInputMonitoringAllowed())
            co_return RequirementStatus::denied();
        // A switch that is on but does not take effect is told apart from one that works.
        const std::function<bool()> isTapLive = m_checks.isTapLive;
        // With no check set, the permission alone is enough for granted.
        if (isTapLive && !isTapLive())
            co_return RequirementStatus::grantedButBroken();
        co_return RequirementStatus::granted();
    }
    case Requirement::polishEngine: {
        QCoro::Task<RequirementStatus> checking = serviceStatus();
        const RequirementStatus status = co_await std::move(checking);
        co_return status;
    }
    }
    // Reached only by a requirement that has no case above.
    co_return RequirementStatus::unknown();
}

QCoro::Task<RequirementStatus> SystemReadinessProbe::microphoneStatus()
{
    const PermissionState state = m_parts.permissions->microphone();
    if (state != PermissionState::authorized)
        co_return requirementStatus(state);
    // The live-audio check is asked only of a microphone the desktop allows.
    const std::function<QCoro::Task<bool>()> hasLiveAudio = m_checks.hasLiveAudio;
    if (!hasLiveAudio)
        co_return RequirementStatus::granted();
    // The function is a copy held in this coroutine, so it stays alive until the await is over
    // even if `setFunctionalChecks()` replaces `m_checks` meanwhile.
    QCoro::Task<bool> checking = hasLiveAudio();
    const bool live = co_await std::move(checking);
    co_return live ? RequirementStatus::granted() : RequirementStatus::grantedButBroken();
}

QCoro::Task<RequirementStatus> SystemReadinessProbe::speechModelStatus()
{
    // The coroutine owns both for its whole run, since it uses them again after each pause.
    const std::shared_ptr<SpeechRecognizer> recognizer = m_parts.recognizer;
    const std::shared_ptr<Clock> clock = m_parts.clock;
    const QStringList locales = recognizer->supportedLocales();
    if (!locales.contains(speechModelLocale)) {
        // No model at all is a package not installed (a folder missing one of its files
        // included); a recogniser with models for other languages only has none for English.
        if (locales.isEmpty() && !recognizer->availability().available)
            co_return RequirementStatus::unavailable(LinuxReadiness::notInstalled);
        co_return RequirementStatus::unavailable(u"No offline model"_s);
    }
    // The wait is bounded: entered at uptime 50.0 the deadline is 52.0, and a recogniser that
    // comes up at 50.35 is noticed at the poll near 50.4. One that is available already costs no
    // pause.
    const double deadline = clock->uptime() + speechModelWait;
    while (!recognizer->availability().available && clock->uptime() < deadline) {
        QCoro::Task<bool> pause = clock->sleep(speechModelPoll);
        co_await std::move(pause);
    }
    // The loop ends either on availability or on the deadline; asking again tells the two apart.
    if (recognizer->availability().available)
        co_return RequirementStatus::granted();
    // The model is a package of the system: nothing downloads it, so it is not installed.
    co_return RequirementStatus::unavailable(u"Not installed"_s);
}

QCoro::Task<RequirementStatus> SystemReadinessProbe::serviceStatus()
{
    const RequirementStatus unreachable
        = RequirementStatus::unavailable(u"Cannot reach Quillora"_s);
    // Settled first, so no request goes out while nobody is signed in.
    if (!m_parts.session->isSignedIn())
        co_return RequirementStatus::unavailable(u"Not signed in"_s);
    QNetworkAccessManager *network = &m_parts.network;
    const QUrl url = Http::appendingPath(m_parts.serviceBaseURL, u"readyz"_s);
    // A plain GET: no authorisation, no body; only the status is read.
    QNetworkRequest request
        = Http::makeRequest(url, std::chrono::milliseconds(qint64(serviceTimeout * 1000)));
    Http::ReplyPtr reply(network->get(request));
    // Declared before the deadline, which is given a reference to the clock: locals are destroyed
    // in reverse order, so the clock outlasts it.
    const std::shared_ptr<Clock> clock = m_parts.clock;
    // The same limit is given twice: to the request as whole milliseconds (2.5 * 1000 = 2500), and
    // here in seconds together with the probe's clock.
    Http::ReplyDeadline deadline(reply.get(), *clock,
                                 std::chrono::duration<double>(serviceTimeout));
    std::optional<int> status;
    try {
        QCoro::Task<std::optional<int>> waiting = Http::waitForStatus(reply.get());
        status = co_await std::move(waiting);
    } catch (...) {
        // Whatever the wait throws becomes a status, so the caller of `status()` sees no exception
        // from it.
        co_return unreachable;
    }
    Http::stop(reply.get());
    // An empty optional does not equal 200, so a reply without a status reads as unreachable, just
    // as a 204 or a 503 does.
    co_return status == 200 ? RequirementStatus::granted() : unreachable;
}

} // namespace Quillora
