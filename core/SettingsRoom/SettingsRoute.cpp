/*
 * Opening, going back and landing all pass through one private move and differ only in the target
 * page and the animated flag.
 */
#include "SettingsRoom/SettingsRoute.h"

namespace Quillora {

void SettingsRoute::open(SettingsPage page)
{
    move(page, true);
}

void SettingsRoute::back()
{
    move(std::nullopt, true);
}

void SettingsRoute::land(std::optional<Requirement> focusedRequirement)
{
    move(SettingsPages::landing(focusedRequirement), false);
}

void SettingsRoute::move(std::optional<SettingsPage> page, bool animated)
{
    if (page == m_page)
        return;
    // Stored before the signal goes out, so a listener that reads page() or moves again from its
    // slot starts from the new page.
    m_page = page;
    Q_EMIT pageChanged(page, animated);
}

} // namespace Quillora

namespace Quillora::SettingsMotion {

double pageDuration(bool reduceMotion)
{
    return reduceMotion ? reducedPageSeconds : pageSeconds;
}

double pageOffset(bool reduceMotion)
{
    return reduceMotion ? 0 : pageDrop;
}

} // namespace Quillora::SettingsMotion

#include "moc_SettingsRoute.cpp"
