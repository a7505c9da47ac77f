/*
 * Keeps the catalog in memory, so code that looks applications up or follows changed() can be
 * driven without a desktop. Lookups and listings read the same list, which the setters replace or
 * extend.
 */
#pragma once

#include "ApplicationCatalog.h"

#include <algorithm>

namespace Quillora {

// A settable list of installed applications; every change announces itself as a new reading does.
class FakeApplicationCatalog final : public ApplicationCatalog {
public:
    Availability availability() const override { return Availability::yes(); }
    std::optional<InstalledApplication> find(const QString &identifier) const override
    {
        // Identifiers are not kept unique: with duplicates, the one added first wins.
        for (const InstalledApplication &app : m_apps) {
            if (app.identifier == identifier)
                return app;
        }
        return std::nullopt;
    }
    QList<InstalledApplication> installed() const override
    {
        QList<InstalledApplication> apps = m_apps;
        // Sorts the copy, so the stored order that find() depends on stays; equal names keep their
        // insertion order.
        std::stable_sort(apps.begin(), apps.end(), [](const auto &a, const auto &b) {
            return a.name.localeAwareCompare(b.name) < 0;
        });
        return apps;
    }

    void setInstalled(QList<InstalledApplication> apps)
    {
        m_apps = std::move(apps);
        Q_EMIT changed();
    }
    void install(InstalledApplication app)
    {
        m_apps.append(std::move(app));
        Q_EMIT changed();
    }

private:
    QList<InstalledApplication> m_apps;
};

} // namespace Quillora
