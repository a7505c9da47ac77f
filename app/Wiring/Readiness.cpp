#include "app/Wiring/Readiness.h"

#include "app/AppContext.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Pill/HUDPanelController.h"

namespace Quillora::Wiring {

namespace {

void showBlocked(const AppContext &context)
{
    if (HUDPanelController *pill = context.pill())
        pill->setBlocked(!context.readiness().readiness().blocking().empty());
}

} // namespace

void showPillAsChosen(const AppContext &context)
{
    HUDPanelController *pill = context.pill();
    if (!pill)
        return;
    const bool shown = context.readiness().progress().showsDock;
    if (shown != pill->isAllowedOnScreen())
        pill->setAllowedOnScreen(shown);
}

void followReadiness(AppContext &context)
{
    ReadinessStore *readiness = &context.readiness();
    // Every readiness change may change both what blocks dictation and the pill setting (the
    // onboarding progress is saved and probed together).
    QObject::connect(readiness, &ReadinessStore::readinessChanged, readiness, [&context] {
        showBlocked(context);
        showPillAsChosen(context);
    });
    // Every writer of the progress saves it, and the store announces each save.
    QObject::connect(readiness, &ReadinessStore::progressChanged, readiness,
                     [&context] { showPillAsChosen(context); });
    showBlocked(context);
    showPillAsChosen(context);
    // There is no main window to poll for: what blocks dictation is polled while it does.
    readiness->setPollsWhileBlocked(true);
    readiness->attachFunctionalChecks(
        { [tapIsLive = context.tapIsLive()] { return tapIsLive->load(); }, {} });
}

} // namespace Quillora::Wiring
