#include "SettingsRoom/SettingsNavigator.h"

#include "Onboarding/ReadinessStore.h"

namespace Quillora {

SettingsNavigator::SettingsNavigator(ReadinessStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    connect(&m_route, &SettingsRoute::pageChanged, this,
            [this](std::optional<SettingsPage> page) { pageChanged(page); });
    if (store) {
        connect(store, &ReadinessStore::focusedRequirementChanged, this,
                [this] { focusChanged(m_store ? m_store->focusedRequirement() : std::nullopt); });
    }
}

void SettingsNavigator::appear()
{
    // Landing where the room already is announces nothing, so the poll is made here as well.
    m_shown = true;
    m_route.land(m_store ? m_store->focusedRequirement() : std::nullopt);
    poll();
}

void SettingsNavigator::disappear()
{
    m_shown = false;
    poll();
}

std::set<Requirement> SettingsNavigator::pollingSet(std::optional<SettingsPage> page)
{
    return page ? SettingsPages::polledRequirements(*page)
                : SettingsPages::indexPolledRequirements();
}

void SettingsNavigator::pageChanged(std::optional<SettingsPage> page)
{
    if (m_store && page != SettingsPage::permissions && m_store->focusedRequirement())
        m_store->setFocusedRequirement(std::nullopt);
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
    // Off screen the room shows nothing, whatever page it keeps for its next visit.
    std::set<Requirement> wanted = m_shown ? pollingSet(m_route.page()) : std::set<Requirement>();
    if (wanted == m_polled)
        return;
    m_polled = wanted;
    m_store->showRequirements(this, wanted);
    Q_EMIT pollingChanged(wanted);
}

} // namespace Quillora

#include "moc_SettingsNavigator.cpp"
