#pragma once

#include <QtCore/QObject>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>

#include <optional>

namespace Quillora {

class Readiness;

// The status icon and its menu. Without a tray on this desktop the icon stays hidden and the
// application runs on; what the menu offers stays reachable from the main window.
class TrayMenu final : public QObject {
    Q_OBJECT

public:
    TrayMenu();

    QMenu &menu() { return m_menu; }

    // "Settings…" once onboarding is complete, else "Set up Quillora…".
    void setOnboardingComplete(bool complete);
    // The repair entry under "New Note" for the most urgent unmet requirement; none hides it.
    void setRepairTitle(const std::optional<QString> &title);
    // The glyph (filled when dictation is fully ready, outlined otherwise) and the repair entry
    // for the most urgent unmet requirement.
    void showReadiness(const Readiness &readiness);
    bool showsFullyReady() const { return m_fullyReady; }
    QIcon icon() const { return m_tray.icon(); }

Q_SIGNALS:
    void openAppRequested();
    void newNoteRequested();
    void repairRequested();
    // `onboardingComplete` tells settings from onboarding.
    void settingsRequested(bool onboardingComplete);

private:
    QMenu m_menu;
    QSystemTrayIcon m_tray;
    QAction *m_repair = nullptr;
    QAction *m_repairSeparator = nullptr;
    QAction *m_settings = nullptr;
    bool m_onboardingComplete = false;
    bool m_fullyReady = false;
};

} // namespace Quillora
