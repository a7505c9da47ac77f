/*
 * Builds the tray icon and its menu once, then keeps both in step with onboarding and readiness.
 * Choices leave as signals, except Quit, which goes straight to the application. The constructor
 * creates the actions before it calls setRepairTitle and setOnboardingComplete, because both use
 * the action pointers without checking them.
 */
#include "TrayMenu.h"

#include "Kit/MenuBarGlyph.h"
#include "Menus/MainMenuSpec.h"
#include "Onboarding/Readiness.h"
#include "Onboarding/RequirementCopy.h"

#include <QtCore/QCoreApplication>

namespace Quillora {

TrayMenu::TrayMenu()
{
    connect(m_menu.addAction(MenuBarCopy::openApp.toString()), &QAction::triggered, this,
            &TrayMenu::openAppRequested);
    connect(m_menu.addAction(MenuBarCopy::newNote.toString()), &QAction::triggered, this,
            &TrayMenu::newNoteRequested);
    m_menu.addSeparator();
    m_repair = m_menu.addAction(QString());
    connect(m_repair, &QAction::triggered, this, &TrayMenu::repairRequested);
    m_repairSeparator = m_menu.addSeparator();
    // Runs once both the entry and its separator exist, and hides the two together so that no
    // blank entry shows before a readiness result arrives.
    setRepairTitle(std::nullopt);
    m_settings = m_menu.addAction(QString());
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // The flag is read at the click rather than captured here, so one connection serves both
    // titles of the entry.
    connect(m_settings, &QAction::triggered, this,
            [this] { Q_EMIT settingsRequested(m_onboardingComplete); });
    setOnboardingComplete(false);
    m_menu.addSeparator();
    const QString version = QCoreApplication::applicationVersion();
    m_menu
        .addAction(QStringLiteral("Quillora ")
                   + (version.isEmpty() ? QStringLiteral("1.0.0") : version))
        ->setEnabled(false);
    QAction *quit = m_menu.addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, QCoreApplication::instance(), &QCoreApplication::quit);

    // Until the first probe answers, nothing is known to be ready.
    m_tray.setIcon(MenuBarGlyph::icon(MenuBarGlyph::Variant::Unready));
    m_tray.setToolTip(QStringLiteral("Quillora"));
    m_tray.setContextMenu(&m_menu);
    connect(&m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    Q_EMIT openAppRequested();
            });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray.show();
}

void TrayMenu::setOnboardingComplete(bool complete)
{
    m_onboardingComplete = complete;
    m_settings->setText(complete ? QStringLiteral("Settings…")
                                 : QStringLiteral("Set up Quillora…"));
}

void TrayMenu::showReadiness(const Readiness &readiness)
{
    const bool ready = readiness.isFullyReady();
    // m_fullyReady starts false, matching the Unready glyph set in the constructor, so a first
    // result of not ready leaves the icon alone; only a flip replaces it.
    if (ready != m_fullyReady) {
        m_fullyReady = ready;
        m_tray.setIcon(MenuBarGlyph::icon(ready ? MenuBarGlyph::Variant::Ready
                                                : MenuBarGlyph::Variant::Unready));
    }
    // Worked out on each call, even when the glyph stays, since the most urgent requirement can
    // change while readiness remains false.
    const std::optional<Requirement> urgent = readiness.mostUrgent();
    setRepairTitle(
        urgent ? std::optional(RequirementCopy::repairMenuTitle(*urgent, readiness[*urgent]))
               : std::nullopt);
}

void TrayMenu::setRepairTitle(const std::optional<QString> &title)
{
    m_repair->setText(title.value_or(QString()));
    m_repair->setVisible(title.has_value());
    m_repairSeparator->setVisible(title.has_value());
}

} // namespace Quillora
