/*
 * Puts the platform's application catalog behind the two interfaces its users ask through. One
 * adapter looks up a single application by identifier, the other gives names and the whole list.
 * Both hold on to the catalog and keep none of its answers, so each call asks it again.
 */
#include "app/Wiring/InstalledApps.h"

namespace Quillora {

CatalogAppFinder::CatalogAppFinder(SharedNotNull<ApplicationCatalog> catalog)
    : m_catalog(std::move(catalog))
{
}

std::optional<InstalledApp> CatalogAppFinder::find(const QString &bundleID) const
{
    const auto app = m_catalog->find(bundleID);
    // An identifier the catalog does not know comes back as no value, not as an application with
    // an empty name.
    if (!app)
        return std::nullopt;
    return InstalledApp { app->name, app->categoryType };
}

namespace {

// The platform's catalog, as the views ask it.
class PlatformCatalog final : public InstalledApplications::Catalog {
public:
    explicit PlatformCatalog(SharedNotNull<ApplicationCatalog> catalog)
        : m_catalog(std::move(catalog))
    {
    }
    std::optional<QString> nameOf(const QString &identifier) const override
    {
        const auto app = m_catalog->find(identifier);
        if (!app)
            return std::nullopt;
        return app->name;
    }
    QList<InstalledApplications::Entry> list() const override
    {
        QList<InstalledApplications::Entry> list;
        for (const InstalledApplication &app : m_catalog->installed())
            list.append({ app.identifier, app.name });
        return list;
    }

private:
    SharedNotNull<ApplicationCatalog> m_catalog;
};

} // namespace

InstalledApplications installedApplications(std::shared_ptr<ApplicationCatalog> catalog)
{
    InstalledApplications applications;
    // With a null catalog the result keeps its default `catalog` member, and no adapter is built
    // around a null pointer.
    if (catalog)
        applications.catalog = SharedNotNull<const InstalledApplications::Catalog>(
            std::make_shared<const PlatformCatalog>(std::move(catalog)));
    return applications;
}

} // namespace Quillora
