#pragma once

#include "app/Settings/SettingsPageView.h"

#include "Base/NotNullFunction.h"
#include "Onboarding/Requirement.h"
#include "Onboarding/RequirementCopy.h"

#include <functional>
#include <optional>
#include <vector>

namespace Quillora {

class DesktopActions;
class ReadinessStore;
class TextButton;
class TokenLabel;

// "Permissions": every requirement this desktop has, with its status and the one step that moves
// it forward, a check on demand, and a practice dictation once dictation can work. It keeps no
// state: it reads the readiness store and follows it.
class PermissionsSettingsPage final : public SettingsPageView {
    Q_OBJECT
public:
    using Perform = std::function<void(Requirement, RequirementAction)>;
    // The card of requirement rows, made by whoever knows the rows; `update` shows the given
    // requirements with their statuses read afresh and singles out the focused one.
    struct Card {
        // What the maker made, handed to the page to own: a result, not an input.
        QWidget *view = nullptr;
        std::function<void(const std::vector<Requirement> &, std::optional<Requirement> focused)>
            update;
    };
    struct Models {
        // The desktop's own steps (turning the accessibility switch on, copying an install
        // command, restarting) and the sentences they report.
        DesktopActions &desktop;
        ReadinessStore &readiness;
        // Makes the card; its rows hand every press to `perform`.
        NotNullFunction<Card(Perform perform)> card;
        // Puts the requirement's diagnostics on the clipboard.
        NotNullFunction<void(Requirement)> copyDiagnostics;
    };

    explicit PermissionsSettingsPage(Models models, QWidget *parent = nullptr);

    QWidget *card() const { return m_card.view; }
    TextButton *checkButton() const { return m_check; }
    TextButton *testButton() const { return m_test; }
    const std::vector<Requirement> &shownRequirements() const { return m_shown; }
    // What the last desktop step said, under the rows; hidden when it said nothing.
    TokenLabel *messageLabel() const { return m_message; }

    // What a row's button does here.
    void perform(Requirement requirement, RequirementAction action);

private:
    void refresh();
    void showMessage(const QString &text);

    Models m_models;
    Card m_card;
    TokenLabel *m_message = nullptr;
    // This page asked the desktop for a step, so the sentences it reports are this page's.
    bool m_askedTheDesktop = false;
    TextButton *m_check = nullptr;
    TextButton *m_test = nullptr;
    std::vector<Requirement> m_shown;
};

} // namespace Quillora
