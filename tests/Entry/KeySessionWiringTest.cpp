// Readiness as the wired application reads it on a Linux desktop: the kind of session from its
// environment (in a Wayland session key monitoring says so, whatever the key tap answers), and
// denials read as they come, never as stale grants.

#include "WiringFixture.h"

#include "Onboarding/ReadinessStore.h"
#include "Onboarding/RequirementCopy.h"

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class KeySessionWiring : public WiringFixture {
protected:
    RequirementStatus keyMonitoring()
    {
        runTask(context->parts().readiness.refresh({ Requirement::inputMonitoring }));
        return context->parts().readiness.readiness()[Requirement::inputMonitoring];
    }
};

} // namespace

TEST_F(KeySessionWiring, AWaylandSessionNeedsAnX11Session)
{
    environment
        = Environment({ { u"WAYLAND_DISPLAY"_s, u"wayland-0"_s }, { u"DISPLAY"_s, u":0"_s } });
    build();
    EXPECT_EQ(keyMonitoring(), RequirementStatus::unavailable(LinuxReadiness::needsX11));
}

TEST_F(KeySessionWiring, AnX11SessionHearsTheKeyThroughTheTap)
{
    environment = Environment({ { u"XDG_SESSION_TYPE"_s, u"x11"_s }, { u"DISPLAY"_s, u":0"_s } });
    build();
    EXPECT_EQ(keyMonitoring(), RequirementStatus::granted());
}

// A microphone that worked and is gone now reads off, as any missing microphone does: a Linux
// desktop has no switch that could be applied to another copy of the program.
TEST_F(KeySessionWiring, AMicrophonePulledOutReadsMissingNotBroken)
{
    build();
    runTask(context->parts().readiness.refresh({ Requirement::microphone }));
    EXPECT_EQ(context->parts().readiness.readiness()[Requirement::microphone],
              RequirementStatus::granted());
    fake.permissions->setMicrophone(PermissionState::denied);
    runTask(context->parts().readiness.refresh({ Requirement::microphone }));
    EXPECT_EQ(context->parts().readiness.readiness()[Requirement::microphone],
              RequirementStatus::denied());
    EXPECT_EQ(context->parts().readiness.progress().staleGrantCount, 0);
}
