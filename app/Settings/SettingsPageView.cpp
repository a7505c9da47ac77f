#include "app/Settings/SettingsPageView.h"

#include "app/Kit/Cards.h"

#include <QtWidgets/QBoxLayout>

namespace Quillora {

SettingsPageView::SettingsPageView(SettingsPage page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
{
    setObjectName(SettingsPages::rawValue(page));
}

SettingsPagePlaceholder::SettingsPagePlaceholder(SettingsPage page, QWidget *parent)
    : SettingsPageView(page, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_notice = new NoticeCard(title(page), message().toString());
    m_notice->setMaximumWidth(520);
    // In a row with a stretch, so the notice's wrapped height is measured at the width it gets,
    // not at the page's.
    auto *row = new QHBoxLayout;
    row->addWidget(m_notice, 1);
    row->addStretch(0);
    layout->addLayout(row);
    layout->addStretch(1);
}

QString SettingsPagePlaceholder::title(SettingsPage page)
{
    return SettingsPages::title(page) + QStringLiteral(" isn't here yet.");
}

} // namespace Quillora
