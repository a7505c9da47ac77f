#pragma once

#include "app/Settings/SettingsPageView.h"

#include <QtCore/QPointer>

class QCheckBox;

namespace Quillora {

class DesktopActions;
class ReadinessStore;
class SettingsFactCard;
class SettingsSegmentTrack;
class TextButton;
class ThemeStore;
class UpdateController;
class WindowDialogs;

// The About page: which build runs and where, whether a newer version waits, the appearance,
// opening at login, diagnostics for support, and running onboarding again.
class AboutSettingsPage final : public SettingsPageView {
    Q_OBJECT
public:
    struct Models {
        // The desktop's login item, read live; where there is none the switch is off and
        // disabled.
        DesktopActions &desktop;
        // Started over at its first step once the user confirms "Reset Onboarding…".
        ReadinessStore &readiness;
        ThemeStore &themes;
        // Where the version row's summary and its check come from; without an update feed it
        // offers no check.
        UpdateController &updates;
        // Asks before onboarding is reset.
        WindowDialogs &dialogs;
        // The facts of this copy.
        QString version {};
        QString executablePath {};
        QString homeFolder {};
        QString system {};
        std::optional<QString> desktopIdentifier {};
    };

    explicit AboutSettingsPage(Models models, QWidget *parent = nullptr);

    SettingsFactCard *buildCard() const { return m_build; }
    SettingsSegmentTrack *appearance() const { return m_appearance; }
    QCheckBox *loginSwitch() const { return m_login; }
    TextButton *copyDiagnosticsButton() const { return m_copy; }
    TextButton *resetButton() const { return m_reset; }

    // The five lines "Copy diagnostics" puts on the clipboard.
    QString diagnostics() const;
    void stepTheme(int delta);
    void confirmResetOnboarding();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshBuild();
    void refreshLogin();
    void refreshAppearance();
    void loginToggled(bool on);

    Models m_models;
    SettingsFactCard *m_build = nullptr;
    SettingsSegmentTrack *m_appearance = nullptr;
    QCheckBox *m_login = nullptr;
    TextButton *m_copy = nullptr;
    TextButton *m_reset = nullptr;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace Quillora
