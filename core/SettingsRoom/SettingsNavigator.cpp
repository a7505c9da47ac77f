#include "SettingsRoom/SettingsNavigator.h"

#include "Onboarding/ReadinessStore.h"
#include "SettingsRoom/RequirementFocus.h"

namespace Quillora {

SettingsNavigator::SettingsNavigator(ReadinessStore *store, RequirementFocus *focus,
                                     QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_focus(focus)
{
    connect(&m_route, &SettingsRoute::pageChanged, this,
            [this](std::optional<SettingsPage> page) { pageChanged(page); });
    if (focus) {
        connect(focus, &RequirementFocus::requirementChanged, this,
                [this](std::optional<Requirement> requirement) { focusChanged(requirement); });
    }
}

void SettingsNavigator::appear()
{
    // Landing where the room already is announces nothing, so the poll is made here as well.
    m_route.land(m_focus ? m_focus->requirement() : std::nullopt);
    poll();
}

std::set<Requirement> SettingsNavigator::pollingSet(std::optional<SettingsPage> page)
{
    return page ? SettingsPages::polledRequirements(*page)
                : SettingsPages::indexPolledRequirements();
}

void SettingsNavigator::pageChanged(std::optional<SettingsPage> page)
{
    if (m_focus && page != SettingsPage::permissions && m_focus->requirement())
        m_focus->clear();
    poll();
}

void SettingsNavigator::focusChanged(std::optional<Requirement> requirement)
{
    // Clearing the focus leaves the page where it is.
    if (requirement)
        m_route.land(requirement);
}

void SettingsNavigator::poll()
{
    if (!m_store)
        return;
    std::set<Requirement> wanted = pollingSet(m_route.page());
    if (wanted == m_store->visibleRequirements())
        return;
    m_store->setVisibleRequirements(wanted);
    m_store->restartTimer();
    Q_EMIT pollingChanged(wanted);
}

} // namespace Quillora
