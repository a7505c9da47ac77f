#pragma once

#include "Permissions.h"
#include "fake/FakePermissionEvents.h"

#include <functional>
#include <utility>
#include <vector>

namespace Quillora {

// Permissions with words the test sets (by default the words the texts were first written
// with) and a record of the settings opened.
class FakePermissions final : public Permissions {
public:
    FakePermissions();

    Availability availability() const override { return m_availability; }
    PermissionState microphone() const override { return m_microphone; }
    PermissionState speechRecognition() const override { return m_speech; }
    // Keeps the answer for the test to give (answerSpeechRequest), or never.
    void requestSpeechRecognition(std::function<void(PermissionState)> answer) override
    {
        ++m_speechRequests;
        m_pendingSpeechAnswer = std::move(answer);
    }
    bool isAccessibilityTrusted() const override { return m_accessibility; }
    bool isInputMonitoringAllowed() const override { return m_inputMonitoring; }

    void setMicrophone(PermissionState state) { m_microphone = state; }
    void setSpeechRecognition(PermissionState state) { m_speech = state; }
    void setAccessibilityTrusted(bool trusted) { m_accessibility = trusted; }
    void setInputMonitoringAllowed(bool allowed) { m_inputMonitoring = allowed; }
    int speechRequests() const { return m_speechRequests; }
    // The user answers the prompt: the state changes and the waiting request hears it.
    void answerSpeechRequest(PermissionState state)
    {
        m_speech = state;
        if (auto answer = std::exchange(m_pendingSpeechAnswer, nullptr))
            answer(state);
    }
    SettingsWords words() const override { return m_words; }
    ActionResult openSettings(Requirement requirement) override
    {
        m_opened.push_back(requirement);
        return m_openResult;
    }

    FakePermissionEvents &events() override { return m_events; }

    void setAvailability(Availability availability) { m_availability = std::move(availability); }
    void setWords(SettingsWords words) { m_words = std::move(words); }
    void setOpenResult(ActionResult result) { m_openResult = result; }
    const std::vector<Requirement> &opened() const { return m_opened; }

    // The words of the desktop the texts were first written for.
    static SettingsWords originalWords();

private:
    Availability m_availability = Availability::yes();
    PermissionState m_microphone = PermissionState::authorized;
    PermissionState m_speech = PermissionState::authorized;
    bool m_accessibility = true;
    bool m_inputMonitoring = true;
    int m_speechRequests = 0;
    std::function<void(PermissionState)> m_pendingSpeechAnswer;
    SettingsWords m_words;
    ActionResult m_openResult = ActionResult::ok;
    std::vector<Requirement> m_opened;
    FakePermissionEvents m_events;
};

} // namespace Quillora
