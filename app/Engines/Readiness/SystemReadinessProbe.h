#pragma once

// The application's readiness probe: the status of each requirement as the desktop, the
// on-device recogniser and the Quillora service report it. Nothing is thrown and nothing is
// logged; every trouble is a status.

#include "Base/Clock.h"
#include "Base/NotNull.h"
#include "Onboarding/Readiness.h"

#include "Permissions.h"
#include "SpeechRecognizer.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>

#include <functional>
#include <memory>

namespace Quillora {

// A permission's answer as the readiness of the requirement behind it.
RequirementStatus requirementStatus(PermissionState state);

class SystemReadinessProbe final : public ReadinessProbe {
public:
    // The speech model is always checked for English (US), whatever the user dictates in.
    static inline const QString speechModelLocale = QStringLiteral("en-US");
    static constexpr double speechModelWait = 2.0;
    static constexpr double speechModelPoll = 0.1;
    static constexpr double serviceTimeout = 2.5;

    // What the probe asks of the running application, on the main thread.
    class Session {
    public:
        virtual ~Session() = default;
        // Whether someone is signed in to the Quillora service.
        virtual bool isSignedIn() const = 0;
        // Why accessibility is off, when it is (no bus, the package missing, the switch off).
        virtual RequirementStatus accessibilityWhenOff() const = 0;
    };

    struct Parts {
        SharedNotNull<Permissions> permissions;
        SharedNotNull<SpeechRecognizer> recognizer;
        SharedNotNull<Session> session;
        // The service API base URL ("QUILLORA_API_URL" or the production service).
        QUrl serviceBaseURL;
        // What asks the service whether it is up; it outlives the probe.
        QNetworkAccessManager &network;
        SharedNotNull<Clock> clock;
        // Whether dictation listens through this computer's recogniser. With a back end over the
        // network, its model and its permission are nothing the user needs: both read granted.
        bool usesOnDeviceSpeech = true;
        // A Wayland session: keys pressed in Wayland windows never reach the X key tap, so key
        // monitoring reads "Needs an X11 session" whatever the tap says.
        bool isWaylandSession = false;
    };

    // `polishModel` and `polishBaseURL` are carried for the creator; no status reads them.
    SystemReadinessProbe(Parts parts, QString polishModel, QUrl polishBaseURL);

    QCoro::Task<RequirementStatus> status(Requirement requirement) override;
    void setFunctionalChecks(FunctionalChecks checks) override { m_checks = std::move(checks); }
    // What the desktop's permission events follow, as far as the status asked rests on nothing
    // else: a microphone checked for live audio is polled, since no event tells it went quiet.
    bool announcesChanges(Requirement requirement) const override;

    const FunctionalChecks &functionalChecks() const { return m_checks; }
    const QString &polishModel() const { return m_polishModel; }
    const QUrl &polishBaseURL() const { return m_polishBaseURL; }

private:
    QCoro::Task<RequirementStatus> microphoneStatus();
    QCoro::Task<RequirementStatus> speechModelStatus();
    QCoro::Task<RequirementStatus> serviceStatus();

    Parts m_parts;
    FunctionalChecks m_checks;
    QString m_polishModel;
    QUrl m_polishBaseURL;
};

} // namespace Quillora
