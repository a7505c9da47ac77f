#pragma once

#include "Onboarding/Requirement.h"
#include "Shell/SettingsPage.h"
#include "SettingsRoom/SettingsRoute.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <optional>
#include <set>

namespace Quillora {

class ReadinessStore;

// What the settings room does around its route: where it lands when it comes on screen, that
// leaving the permissions page lets go of a focused requirement, that a newly focused requirement
// opens the permissions page, and that the readiness store polls exactly the requirements whose
// rows the shown page (or the index) displays.
class SettingsNavigator final : public QObject {
    Q_OBJECT
public:
    // The store holds the focused requirement and is polled. It may be none (a room drawn
    // without readiness): nothing is focused or polled then, and the room lands on the index.
    explicit SettingsNavigator(ReadinessStore *store, QObject *parent = nullptr);

    SettingsRoute &route() { return m_route; }
    const SettingsRoute &route() const { return m_route; }

    // The room came on screen: land on the permissions page when a requirement is focused, else
    // on the index; then poll what is shown, until the room leaves the screen.
    void appear();
    void disappear();
    bool isShown() const { return m_shown; }

    // The requirements polled while `page` (none: the index) is shown.
    static std::set<Requirement> pollingSet(std::optional<SettingsPage> page);

Q_SIGNALS:
    // The room shows a different set of requirements now (none once it left the screen).
    void pollingChanged(const std::set<Quillora::Requirement> &requirements);

private:
    void pageChanged(std::optional<SettingsPage> page);
    void focusChanged(std::optional<Requirement> requirement);
    void poll();

    QPointer<ReadinessStore> m_store;
    SettingsRoute m_route;
    bool m_shown = false;
    std::set<Requirement> m_polled;
};

} // namespace Quillora
