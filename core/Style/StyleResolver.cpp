#include "Style/StyleResolver.h"

using namespace Qt::StringLiterals;

namespace Quillora {

std::optional<QString> StyleReason::explanation(const std::optional<QString> &appName) const
{
    const QString name = appName.value_or(m_bundleID);
    switch (m_kind) {
    case Kind::pinned:
        return std::nullopt;
    case Kind::shipped:
        return name + u" is one of the apps Quillora places here."_s;
    case Kind::developerTools:
        return name + u" tells macOS it is a developer tool."_s;
    case Kind::fallback:
        return u"Quillora hasn't seen this app before."_s;
    case Kind::note:
        return u"A capture is your own writing, not a message to somebody else."_s;
    }
    return std::nullopt;
}

std::optional<QString> ResolvedStyle::promptAppName(const std::optional<QString> &appName) const
{
    if (!reason.carriesAppName())
        return std::nullopt;
    return appName;
}

namespace StyleResolver {

bool isDeveloperTool(const std::optional<QString> &applicationCategoryType)
{
    return applicationCategoryType && *applicationCategoryType == developerToolsCategoryType;
}

CategoryPlacement category(const std::optional<QString> &bundleID, const StyleSettings &settings,
                           const std::optional<QString> &applicationCategoryType)
{
    if (!bundleID || bundleID->isEmpty())
        return { StyleCategory::everythingElse, StyleReason::fallback() };
    if (const auto placed = settings.placement(*bundleID))
        return { *placed, StyleReason::pinned(*bundleID) };
    if (const auto shipped = StyleCategories::shipped(*bundleID))
        return { *shipped, StyleReason::shipped(*bundleID) };
    if (isDeveloperTool(applicationCategoryType))
        return { StyleCategory::code, StyleReason::developerTools(*bundleID) };
    return { StyleCategory::everythingElse, StyleReason::fallback() };
}

ResolvedStyle resolve(const std::optional<QString> &bundleID, bool isNote,
                      const StyleSettings &settings,
                      const std::optional<QString> &applicationCategoryType)
{
    if (isNote) {
        return { StyleCategory::notes, settings.registerFor(StyleCategory::notes),
                 StyleReason::note() };
    }
    const CategoryPlacement placed = category(bundleID, settings, applicationCategoryType);
    return { placed.category, settings.registerFor(placed.category), placed.reason };
}

} // namespace StyleResolver

} // namespace Quillora
