/*
 * Remembers which page a view stands for and names the widget after it.
 */
#include "app/Settings/SettingsPageView.h"

namespace Quillora {

SettingsPageView::SettingsPageView(SettingsPage page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
{
    setObjectName(SettingsPages::rawValue(page));
}

} // namespace Quillora

#include "moc_SettingsPageView.cpp"
