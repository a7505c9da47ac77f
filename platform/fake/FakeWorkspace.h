#pragma once

#include "Workspace.h"

#include <QtCore/QStringList>

namespace Quillora {

// A settable front application.
class FakeWorkspace final : public Workspace {
public:
    Availability availability() const override { return m_availability; }
    std::optional<FrontApplication> frontApplication() override { return m_front; }
    QList<FrontApplication> runningApplications() override { return m_running; }
    // Notes the request; brings a running application to the front at once unless told to hold
    // it back (a window manager that refuses or is slow).
    ActionResult activate(const QString &bundleID) override
    {
        m_activations.append(bundleID);
        for (const FrontApplication &app : std::as_const(m_running)) {
            if (app.bundleID != bundleID)
                continue;
            if (m_activatesAtOnce)
                m_front = app;
            return ActionResult::ok;
        }
        return ActionResult::failed;
    }

    void setAvailability(Availability availability) { m_availability = std::move(availability); }
    void setFrontApplication(std::optional<FrontApplication> front) { m_front = std::move(front); }
    // A front application known by its identifier alone.
    void setFrontBundleID(const QString &bundleID)
    {
        FrontApplication front;
        front.bundleID = bundleID;
        front.name = bundleID;
        m_front = front;
    }

    void setRunningApplications(QList<FrontApplication> running) { m_running = std::move(running); }
    void setActivatesAtOnce(bool atOnce) { m_activatesAtOnce = atOnce; }
    // The identifiers activate() was asked for, in order.
    QStringList activations() const { return m_activations; }

private:
    QList<FrontApplication> m_running;
    QStringList m_activations;
    bool m_activatesAtOnce = true;
    Availability m_availability = Availability::yes();
    std::optional<FrontApplication> m_front;
};

} // namespace Quillora
