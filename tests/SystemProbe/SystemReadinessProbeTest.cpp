#include "app/Engines/Readiness/SystemReadinessProbe.h"

#include "Onboarding/RequirementCopy.h"

#include "fake/FakePermissions.h"
#include "fake/FakeSpeechRecognizer.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include <QtNetwork/QNetworkAccessManager>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

using R = Requirement;
using S = RequirementStatus;

class ProbeFixture : public ::testing::Test {
protected:
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    std::shared_ptr<FakeSpeechRecognizer> recognizer = std::make_shared<FakeSpeechRecognizer>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeHttpServer server;
    QNetworkAccessManager network;
    bool signedIn = true;
    // Signed in as `signedIn` says; accessibility that is off reads plainly denied.
    struct Session final : SystemReadinessProbe::Session {
        explicit Session(const bool &signedIn)
            : signedIn(signedIn)
        {
        }
        bool isSignedIn() const override { return signedIn; }
        RequirementStatus accessibilityWhenOff() const override
        {
            return RequirementStatus::denied();
        }
        const bool &signedIn;
    };
    std::shared_ptr<Session> session = std::make_shared<Session>(signedIn);
    const bool always = true;
    std::shared_ptr<Session> signedInSession = std::make_shared<Session>(always);
    QUrl base = server.url(u"/api"_s);

    SystemReadinessProbe make(std::shared_ptr<SpeechRecognizer> speech)
    {
        return SystemReadinessProbe(
            { permissions, std::move(speech), session, base, network, clock }, u"llama3.2"_s,
            QUrl(u"http://127.0.0.1:11434"_s));
    }
    SystemReadinessProbe probe = make(recognizer);

    S ask(Requirement requirement) { return runTask(probe.status(requirement)); }

    // Moves time on in small steps, letting the event loop deliver what falls due.
    void advance(double seconds)
    {
        for (double left = seconds; left > 1e-9; left -= 0.05) {
            clock->advance(std::min(0.05, left));
            processPendingEvents();
        }
    }
};

} // namespace

// The desktop's answers, and the working checks where a permission reads on.
TEST_F(ProbeFixture, PermissionsAndTheirWorkingChecks)
{
    struct Case {
        PermissionState state;
        std::optional<bool> live; // the live-audio check: none, or its answer
        S expected;
        bool checkAsked;
    };
    const Case microphone[] = {
        { PermissionState::notDetermined, true, S::notDetermined(), false },
        { PermissionState::restricted, true, S::restricted(), false },
        { PermissionState::denied, false, S::denied(), false },
        { PermissionState::authorized, std::nullopt, S::granted(), false },
        { PermissionState::authorized, true, S::granted(), true },
        { PermissionState::authorized, false, S::grantedButBroken(), true },
    };
    for (const Case &c : microphone) {
        SCOPED_TRACE(int(c.state) * 10 + (c.live ? int(*c.live) : 2));
        permissions->setMicrophone(c.state);
        int asked = 0;
        FunctionalChecks checks;
        if (c.live) {
            const bool live = *c.live;
            checks.hasLiveAudio = [&asked, live]() -> QCoro::Task<bool> {
                ++asked;
                co_return live;
            };
        }
        probe.setFunctionalChecks(checks);
        EXPECT_EQ(ask(R::microphone), c.expected);
        EXPECT_EQ(asked > 0, c.checkAsked);
    }

    permissions->setSpeechRecognition(PermissionState::restricted);
    EXPECT_EQ(ask(R::speechRecognition), S::restricted());
    permissions->setSpeechRecognition(PermissionState::authorized);
    EXPECT_EQ(ask(R::speechRecognition), S::granted());

    // Accessibility is asked without a prompt: never undetermined.
    permissions->setAccessibilityTrusted(false);
    EXPECT_EQ(ask(R::accessibility), S::denied());
    permissions->setAccessibilityTrusted(true);
    EXPECT_EQ(ask(R::accessibility), S::granted());

    probe.setFunctionalChecks({});
    EXPECT_EQ(ask(R::inputMonitoring), S::granted());
    probe.setFunctionalChecks(FunctionalChecks { [] { return false; }, {} });
    EXPECT_EQ(ask(R::inputMonitoring), S::grantedButBroken());
    permissions->setInputMonitoringAllowed(false);
    EXPECT_EQ(ask(R::inputMonitoring), S::denied());
}

// Keys pressed in Wayland windows never reach the X key tap, even when the tap starts through
// the compatibility X server: the session, not the tap, decides. Each environment is read as the
// application reads its own.
TEST_F(ProbeFixture, AWaylandSessionNeedsAnX11SessionForTheKey)
{
    struct Case {
        const char *name;
        QHash<QString, QString> environment;
        bool wayland;
    };
    const Case cases[] = {
        { "plain X11", { { u"DISPLAY"_s, u":0"_s }, { u"XDG_SESSION_TYPE"_s, u"x11"_s } }, false },
        { "nothing said", {}, false },
        { "Wayland display", { { u"WAYLAND_DISPLAY"_s, u"wayland-0"_s } }, true },
        { "Wayland display beside XWayland",
          { { u"WAYLAND_DISPLAY"_s, u"wayland-0"_s }, { u"DISPLAY"_s, u":1"_s } },
          true },
        { "session type only", { { u"XDG_SESSION_TYPE"_s, u"wayland"_s } }, true },
        { "session type in capitals", { { u"XDG_SESSION_TYPE"_s, u"Wayland"_s } }, true },
        { "empty Wayland display", { { u"WAYLAND_DISPLAY"_s, QString() } }, false },
        { "tty session", { { u"XDG_SESSION_TYPE"_s, u"tty"_s } }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool wayland = LinuxReadiness::isWaylandSession(Environment(c.environment));
        EXPECT_EQ(wayland, c.wayland);
        SystemReadinessProbe::Parts dependencies { permissions, recognizer, signedInSession,
                                                   base,        network,    clock };
        dependencies.isWaylandSession = wayland;
        SystemReadinessProbe session(std::move(dependencies), QString(), QUrl());
        for (const bool tapLive : { true, false }) {
            permissions->setInputMonitoringAllowed(true);
            session.setFunctionalChecks(FunctionalChecks { [tapLive] { return tapLive; }, {} });
            const S status = runTask(session.status(R::inputMonitoring));
            if (c.wayland)
                EXPECT_EQ(status, S::unavailable(LinuxReadiness::needsX11));
            else
                EXPECT_EQ(status, tapLive ? S::granted() : S::grantedButBroken());
        }
        // The row says what to do about it and offers nothing to press.
        const RequirementPresentation shown = RequirementCopy::rowPresentation(
            R::inputMonitoring, runTask(session.status(R::inputMonitoring)), permissions->words());
        if (c.wayland) {
            EXPECT_EQ(shown.pill, LinuxReadiness::needsX11);
            EXPECT_EQ(shown.action, std::nullopt);
        }
        // Nothing else of the session depends on it.
        EXPECT_EQ(runTask(session.status(R::microphone)), S::granted());
    }
}

TEST_F(ProbeFixture, SpeechModelForEnglishUS)
{
    recognizer->setLocales({ u"de-DE"_s });
    EXPECT_EQ(ask(R::speechModel), S::unavailable(u"No offline model"_s));

    recognizer->setLocales({ u"en-US"_s });
    EXPECT_EQ(ask(R::speechModel), S::granted());

    // Available 1.5 s into the wait: granted; never within 2 s: not downloaded.
    recognizer->setAvailability(Availability::no(u"loading"_s));
    auto late = start(probe.status(R::speechModel));
    advance(1.5);
    ASSERT_FALSE(late.isDone());
    recognizer->setAvailability(Availability::yes());
    advance(0.1);
    ASSERT_TRUE(late.isDone());
    EXPECT_EQ(late.result(), S::granted());

    recognizer->setAvailability(Availability::no(u"loading"_s));
    auto never = start(probe.status(R::speechModel));
    advance(1.9);
    ASSERT_FALSE(never.isDone());
    advance(0.2);
    ASSERT_TRUE(never.isDone());
    EXPECT_EQ(never.result(), S::unavailable(u"Not installed"_s));
}

// With a back end over the network the recogniser's model and permission are never asked for:
// a missing model package blocks nobody who does not use it.
TEST_F(ProbeFixture, AServiceUserNeedsNoOnDeviceModel)
{
    recognizer->setLocales({});
    recognizer->setAvailability(Availability::no(u"No speech model is installed."_s));
    permissions->setSpeechRecognition(PermissionState::denied);
    EXPECT_EQ(ask(R::speechModel), S::unavailable(LinuxReadiness::notInstalled));
    EXPECT_EQ(ask(R::speechRecognition), S::denied());

    SystemReadinessProbe service(
        { permissions, recognizer, signedInSession, base, network, clock, false }, QString(),
        QUrl());
    EXPECT_EQ(runTask(service.status(R::speechModel)), S::granted());
    EXPECT_EQ(runTask(service.status(R::speechRecognition)), S::granted());
}

// The polish engine's status is the service's readiness endpoint, asked only for a signed-in
// user, with a plain GET and no credentials.
TEST_F(ProbeFixture, PolishEngineAsksTheServiceReadinessEndpoint)
{
    signedIn = false;
    EXPECT_EQ(ask(R::polishEngine), S::unavailable(u"Not signed in"_s));
    EXPECT_TRUE(server.requests().isEmpty());

    signedIn = true;
    const S unreachable = S::unavailable(u"Cannot reach Quillora"_s);
    struct Case {
        int status;
        QByteArray body;
        S expected;
    };
    const Case cases[] = {
        { 200, "whatever the service says", S::granted() },
        { 204, "", unreachable },
        { 503, "{\"error\":\"down\"}", unreachable },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        ScriptedReply reply;
        reply.status = c.status;
        reply.body = c.body;
        server.replace("GET", u"/api/readyz"_s, reply);
        EXPECT_EQ(ask(R::polishEngine), c.expected);
    }
    ASSERT_EQ(server.requestsTo(u"/api/readyz"_s).size(), 3);
    const RecordedRequest request = server.requestsTo(u"/api/readyz"_s).first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_TRUE(request.header("authorization").isEmpty());
    EXPECT_TRUE(request.body.isEmpty());

    // A service that never answers is given 2.5 s.
    ScriptedReply held;
    held.held = true;
    server.replace("GET", u"/api/readyz"_s, held);
    auto waiting = start(probe.status(R::polishEngine));
    ASSERT_TRUE(processEventsUntil([&] { return server.heldCount() == 1; }));
    advance(2.4);
    EXPECT_FALSE(waiting.isDone());
    advance(0.2);
    ASSERT_TRUE(processEventsUntil([&] { return waiting.isDone(); }));
    EXPECT_EQ(waiting.result(), unreachable);

    // A service that is not there at all.
    base = QUrl(u"http://127.0.0.1:1/api"_s);
    SystemReadinessProbe nowhere = make(recognizer);
    EXPECT_EQ(runTask(nowhere.status(R::polishEngine)), unreachable);
}

// The desktop's permission events pass through for the microphone and accessibility, which the
// probe then announces; a microphone checked for live audio is not, since nothing announces that
// it went quiet. The speech model is announced by the recogniser that reads it. Whatever else
// comes through is no status of the probe's.
TEST_F(ProbeFixture, AnnouncesWhatThePermissionEventsFollow)
{
    std::vector<Requirement> announced;
    QObject::connect(&probe, &ReadinessProbe::statusMayHaveChanged,
                     [&announced](Requirement requirement) { announced.push_back(requirement); });
    FakePermissionEvents &events = permissions->events();
    for (Requirement requirement : allRequirements)
        EXPECT_FALSE(probe.announcesChanges(requirement));

    events.setFollows(R::microphone, true);
    events.setFollows(R::accessibility, true);
    events.setFollows(R::speechModel, true);
    EXPECT_TRUE(probe.announcesChanges(R::microphone));
    EXPECT_TRUE(probe.announcesChanges(R::accessibility));
    EXPECT_FALSE(probe.announcesChanges(R::speechModel)) << "read from the recogniser's files";
    events.announce(R::microphone);
    events.announce(R::inputMonitoring);
    EXPECT_EQ(announced, (std::vector { R::microphone, R::accessibility, R::microphone }));

    recognizer->setFollowsAvailability(true);
    EXPECT_TRUE(probe.announcesChanges(R::speechModel));
    recognizer->announceAvailability();
    EXPECT_EQ(announced.back(), R::speechModel);
    // The on-device recogniser's permission, where the desktop follows it.
    events.setFollows(R::speechRecognition, true);
    EXPECT_TRUE(probe.announcesChanges(R::speechRecognition));
    events.announce(R::speechRecognition);
    EXPECT_EQ(announced.back(), R::speechRecognition);
    // A service user's model is granted whatever the folder holds: nothing of it is announced.
    SystemReadinessProbe service(
        { permissions, recognizer, signedInSession, base, network, clock, false }, QString(),
        QUrl());
    QObject::connect(&service, &ReadinessProbe::statusMayHaveChanged,
                     [](Requirement) { ADD_FAILURE() << "a service user's probe announced"; });
    EXPECT_FALSE(service.announcesChanges(R::speechModel));
    EXPECT_FALSE(service.announcesChanges(R::speechRecognition));
    recognizer->announceAvailability();
    events.announce(R::speechRecognition);

    probe.setFunctionalChecks({ {}, []() -> QCoro::Task<bool> { co_return true; } });
    EXPECT_FALSE(probe.announcesChanges(R::microphone));
    EXPECT_TRUE(probe.announcesChanges(R::accessibility));
}
