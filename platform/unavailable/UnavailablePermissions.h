/*
 * Answers permission questions with fixed values: the reason given at construction explains the
 * unavailability, both permission states read denied, and opening settings fails.
 */
#pragma once

#include "Permissions.h"

namespace Quillora {

// Stands in where the desktop's settings cannot be reached: plain words, nothing to open.
class UnavailablePermissions final : public Permissions {
public:
    explicit UnavailablePermissions(QString reason);
    Availability availability() const override { return Availability::no(m_reason); }
    PermissionState microphone() const override { return PermissionState::denied; }
    PermissionState speechRecognition() const override { return PermissionState::denied; }
    // Calls back before returning, on the caller's thread, so the caller must be ready for the
    // answer by then. An empty function would throw.
    void requestSpeechRecognition(std::function<void(PermissionState)> answer) override
    {
        answer(PermissionState::denied);
    }
    bool isAccessibilityTrusted() const override { return false; }
    bool isInputMonitoringAllowed() const override { return false; }
    SettingsWords words() const override;
    ActionResult openSettings(Requirement) override { return ActionResult::failed; }
    // The reference is valid only as long as this object lives.
    PermissionEvents &events() override { return m_events; }

private:
    QString m_reason;
    SilentPermissionEvents m_events;
};

} // namespace Quillora
