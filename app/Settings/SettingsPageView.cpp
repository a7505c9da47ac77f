#include "Settings/SettingsPageView.h"

#include "Kit/Rules.h"
#include "Kit/Style/Tokens.h"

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
    const auto &s = style::surface();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(
        new TokenLabel(SettingsPages::title(page), style::TypeStyle::Title, s.textPrimary));
    auto *masthead
        = new TokenLabel(SettingsPages::masthead(page), style::TypeStyle::Body, s.textBody);
    masthead->setWordWrap(true);
    layout->addWidget(masthead);
    auto *line = new TokenLabel(QStringLiteral("This page is on its way."),
                                style::TypeStyle::Secondary, s.textQuiet);
    line->setWordWrap(true);
    layout->addWidget(line);
    layout->addStretch(1);
}

} // namespace Quillora
