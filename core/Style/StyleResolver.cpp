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
        return name + u" says it is a developer tool."_s;
    case Kind::declared:
        return name + u" says what kind of app it is."_s;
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

std::optional<StyleCategory> declaredCategory(const std::optional<QString> &applicationCategoryType)
{
    if (!applicationCategoryType)
        return std::nullopt;
    if (isDeveloperTool(applicationCategoryType))
        return StyleCategory::code;
    // Desktop entry categories are case-sensitive words separated by semicolons.
    const QStringList declared = applicationCategoryType->split(u';', Qt::SkipEmptyParts);
    const auto any = [&declared](std::initializer_list<QStringView> words) {
        for (const QStringView word : words) {
            for (const QString &category : declared) {
                if (category.trimmed() == word)
                    return true;
            }
        }
        return false;
    };
    // A mail client that also chats is read later; an editor that also mails still writes code.
    if (any({ u"Development", u"IDE", u"TextEditor", u"TerminalEmulator", u"Debugger",
              u"RevisionControl" })) {
        return StyleCategory::code;
    }
    if (any({ u"Email", u"WordProcessor" }))
        return StyleCategory::emailAndDocs;
    if (any({ u"Chat", u"InstantMessaging", u"IRCClient" }))
        return StyleCategory::messages;
    return std::nullopt;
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
    if (const auto declared = declaredCategory(applicationCategoryType)) {
        if (*declared == StyleCategory::code)
            return { StyleCategory::code, StyleReason::developerTools(*bundleID) };
        return { *declared, StyleReason::declared(*bundleID) };
    }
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
