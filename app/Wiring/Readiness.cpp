#include "app/Wiring/Readiness.h"

#include "Onboarding/ReadinessStore.h"
#include "app/Pill/HUDPanelController.h"

namespace Quillora::Wiring {

namespace {

void showBlocked(const ReadinessStore &readiness, HUDPanelController *pill)
{
    if (pill)
        pill->setBlocked(!readiness.readiness().blocking().empty());
}

} // namespace

void showPillAsChosen(const ReadinessStore &readiness, HUDPanelController *pill)
{
    if (!pill)
        return;
    const bool shown = readiness.progress().showsDock;
    if (shown != pill->isAllowedOnScreen())
        pill->setAllowedOnScreen(shown);
}

void followReadiness(ReadinessStore &readiness, HUDPanelController *pill,
                     std::shared_ptr<std::atomic<bool>> tapIsLive)
{
    ReadinessStore *store = &readiness;
    if (pill) {
        // Every readiness change may change both what blocks dictation and the pill setting (the
        // onboarding progress is saved and probed together).
        QObject::connect(store, &ReadinessStore::readinessChanged, pill, [store, pill] {
            showBlocked(*store, pill);
            showPillAsChosen(*store, pill);
        });
        // Every writer of the progress saves it, and the store announces each save.
        QObject::connect(store, &ReadinessStore::progressChanged, pill,
                         [store, pill] { showPillAsChosen(*store, pill); });
        showBlocked(readiness, pill);
        showPillAsChosen(readiness, pill);
    }
    // There is no main window to poll for: what blocks dictation is polled while it does.
    store->setPollsWhileBlocked(true);
    store->attachFunctionalChecks(
        { [tapIsLive = std::move(tapIsLive)] { return tapIsLive->load(); }, {} });
}

} // namespace Quillora::Wiring
