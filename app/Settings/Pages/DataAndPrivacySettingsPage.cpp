/*
 * Shows a fixed paragraph on what is kept and where, with a button that emits openRequested for
 * the privacy page and leaves the actual switch to whoever listens.
 */
#include "app/Settings/Pages/DataAndPrivacySettingsPage.h"

#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"

#include <QtWidgets/QBoxLayout>

namespace Quillora {

// The button is made without a parent in the initialiser list; adding it to the column below hands
// it to the page.
DataAndPrivacySettingsPage::DataAndPrivacySettingsPage(QWidget *parent)
    : SettingsPageView(SettingsPage::dataAndPrivacy, parent)
    , m_open(new TextButton(QStringLiteral("Open Privacy"), TextButton::secondary()))
{
    setMaximumWidth(600);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    auto *paragraph = new TokenLabel(
        QStringLiteral("What Quillora keeps on this computer is named, path by path, under "
                       "Privacy — along with how to erase it. There are no analytics and no crash "
                       "reports, signed in or not. If you use the Quillora service, your account "
                       "holds your email address and a count of the words you dictated, and you "
                       "manage it in your browser; what you dictate is never part of it."),
        style::TypeStyle::Body, style::surface().textBody);
    paragraph->setWordWrap(true);
    // Narrower than the page's 600, so at full width 80 stay free beside the text.
    paragraph->setMaximumWidth(520);
    // In a row with a stretch, so the wrapped height is measured at the width the text gets.
    auto *row = new QHBoxLayout;
    row->addWidget(paragraph, 1);
    row->addStretch(0);
    column->addLayout(row);
    m_open->setAccessibleName(m_open->text());
    connect(m_open, &QAbstractButton::clicked, this,
            [this] { Q_EMIT openRequested(SettingsPage::privacy); });
    // With an alignment the button keeps its own width at the leading edge; without one the column
    // could stretch it across the page.
    column->addWidget(m_open, 0, Qt::AlignLeading);
    // Spare height gathers here, below the button, instead of spreading the paragraph and button
    // apart.
    column->addStretch(1);
}

} // namespace Quillora

#include "moc_DataAndPrivacySettingsPage.cpp"
