#include "app/Shell/TrayMenu.h"

#include "app/Kit/MenuBarGlyph.h"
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
    setRepairTitle(std::nullopt);
    m_settings = m_menu.addAction(QString());
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(m_settings, &QAction::triggered, this,
            [this] { Q_EMIT settingsRequested(m_onboardingComplete); });
    setOnboardingComplete(false);
    m_menu.addSeparator();
    m_update = m_menu.addAction(QStringLiteral("Check for Updates…"));
    m_update->setEnabled(false);
    connect(m_update, &QAction::triggered, this, &TrayMenu::checkForUpdatesRequested);
    const QString version = QCoreApplication::applicationVersion();
    m_menu
        .addAction(QStringLiteral("Quillora ")
                   + (version.isEmpty() ? QStringLiteral("1.0.0") : version))
        ->setEnabled(false);
    QAction *quit = m_menu.addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, QCoreApplication::instance(), &QCoreApplication::quit);

    // Until the first probe answers, nothing is known to be ready.
    showGlyph();
    m_pulseTimer = new QTimer(this);
    m_pulseTimer->setInterval(180);
    connect(m_pulseTimer, &QTimer::timeout, this, [this] {
        // Off, on, off, on: the glyph blinks twice and comes back.
        if (++m_pulseStep > 4) {
            m_pulseTimer->stop();
            m_pulseStep = 0;
            showGlyph();
            return;
        }
        if (m_pulseStep % 2 == 1) {
            QPixmap clear(int(MenuBarGlyph::side), int(MenuBarGlyph::side));
            clear.fill(Qt::transparent);
            m_tray.setIcon(QIcon(clear));
        } else {
            showGlyph();
        }
    });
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

void TrayMenu::setLanguageMenu(QMenu *languages)
{
    if (m_languages || !languages)
        return;
    m_languages = languages;
    languages->setParent(&m_menu, languages->windowFlags());
    m_menu.insertMenu(m_settings, languages);
    m_menu.insertSeparator(m_settings);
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
    if (ready != m_fullyReady) {
        m_fullyReady = ready;
        showGlyph();
    }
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

void TrayMenu::showGlyph()
{
    using V = MenuBarGlyph::Variant;
    const V variant = m_fullyReady ? (m_updateAvailable ? V::ReadyWithUpdate : V::Ready)
                                   : (m_updateAvailable ? V::UnreadyWithUpdate : V::Unready);
    m_tray.setIcon(MenuBarGlyph::icon(variant));
}

void TrayMenu::setUpdateEntry(const QString &title, bool enabled)
{
    m_update->setText(title);
    m_update->setEnabled(enabled);
}

void TrayMenu::setUpdateAvailable(bool available)
{
    if (available == m_updateAvailable)
        return;
    m_updateAvailable = available;
    if (!isPulsing())
        showGlyph();
}

void TrayMenu::pulse()
{
    if (isPulsing())
        return;
    ++m_pulses;
    m_pulseStep = 0;
    m_pulseTimer->start();
}

} // namespace Quillora

#include "moc_TrayMenu.cpp"
