#pragma once

#include "app/Kit/MenuBarGlyph.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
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
    // Places the language submenu above "Settings…", followed by a separator. The tray's menu
    // takes it.
    void setLanguageMenu(QMenu *languages);
    QMenu *languageMenu() const { return m_languages; }
    // The glyph (filled when dictation is fully ready, outlined otherwise) and the repair entry
    // for the most urgent unmet requirement.
    void showReadiness(const Readiness &readiness);
    bool showsFullyReady() const { return m_fullyReady; }
    // The dot in the glyph's corner while an update is available.
    void setUpdateAvailable(bool available);
    bool showsUpdate() const { return m_updateAvailable; }
    // The update entry: its title follows the update status; disabled while no check can run.
    void setUpdateEntry(const QString &title, bool enabled);
    QAction *updateEntry() const { return m_update; }
    // Pulses the glyph once: the window was closed for the first time, and this is where
    // Quillora went. The glyph fades to 35 % and back three times, each way an ease in and out
    // of 0.28 s: down, up and down again, held faint until a second has passed, then up, down and
    // up. A pulse under way is not started again.
    void pulse();
    bool isPulsing() const;
    int pulses() const { return m_pulses; }
    // The glyph's opacity shown now, and `seconds` into a pulse.
    double glyphOpacity() const { return m_glyphOpacity; }
    static double pulseOpacity(double seconds);
    static constexpr double pulseLeg = 0.28;
    static constexpr double pulseHold = 1.0;
    static constexpr double pulseFaint = 0.35;
    // The whole pulse: three legs, the rest of the held second, three legs back.
    static constexpr double pulseSeconds = pulseHold + 3 * pulseLeg;
    QIcon icon() const { return m_tray.icon(); }

Q_SIGNALS:
    void openAppRequested();
    void newNoteRequested();
    void repairRequested();
    // `onboardingComplete` tells settings from onboarding.
    void settingsRequested(bool onboardingComplete);
    void checkForUpdatesRequested();

private:
    QMenu m_menu;
    QSystemTrayIcon m_tray;
    QAction *m_repair = nullptr;
    QAction *m_repairSeparator = nullptr;
    QAction *m_settings = nullptr;
    QMenu *m_languages = nullptr;
    QAction *m_update = nullptr;
    void showGlyph();

    bool m_onboardingComplete = false;
    bool m_fullyReady = false;
    bool m_updateAvailable = false;
    // Draws the glyph at `opacity`.
    void showGlyph(double opacity);
    QVariantAnimation *m_pulse = nullptr;
    // The glyph last handed to the panel.
    std::optional<MenuBarGlyph::Variant> m_shownVariant;
    double m_shownStep = -1;
    double m_glyphOpacity = 1;
    int m_pulses = 0;
};

} // namespace Quillora
