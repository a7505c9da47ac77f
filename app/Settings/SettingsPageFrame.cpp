/*
 * Stacks the header, the rule and one page's padded content, and hands the same back callback to
 * the header and to two shortcuts. The callback alone decides where going back leads; the frame
 * changes no route itself.
 */
#include "app/Settings/SettingsPageFrame.h"

#include "app/Kit/Rules.h"
#include "app/Settings/SettingsIndexView.h"

#include <QtGui/QShortcut>
#include <QtWidgets/QBoxLayout>

namespace Quillora {

namespace M = style::SettingsIndex;

SettingsPageFrame::SettingsPageFrame(SettingsPage page, QWidget *content,
                                     std::function<void()> back, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_content(content)
{
    setObjectName(QStringLiteral("settingsPageFrame"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_header = new PageHeader(QStringLiteral("Settings"), SettingsPages::masthead(page), QString(),
                              back);
    stack->addWidget(m_header);
    stack->addWidget(new SignatureRule(M::signatureSeed, false));
    auto *padded = new QVBoxLayout;
    padded->setContentsMargins(M::sidePadding, 24, M::sidePadding, M::sidePadding);
    padded->addWidget(content);
    // Joining the stack makes the content a child of the frame, so it is deleted with the frame.
    stack->addLayout(padded);
    // Takes the spare height, so a short page stays at the top.
    stack->addStretch(1);

    // The hidden "Back to Settings" key: Ctrl+[ as the rules have it, and Alt+Left as every
    // Linux browser and file manager goes back.
    for (const QKeySequence &key :
         { QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), QKeySequence(Qt::ALT | Qt::Key_Left) }) {
        auto *shortcut = new QShortcut(key, this);
        // Fires wherever focus is in the window, not only inside the frame.
        shortcut->setContext(Qt::WindowShortcut);
        // With an empty callback the keys do nothing.
        connect(shortcut, &QShortcut::activated, this, [back] {
            if (back)
                back();
        });
        m_backKeys << shortcut;
    }
}

} // namespace Quillora

#include "moc_SettingsPageFrame.cpp"
