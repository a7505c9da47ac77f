#pragma once

#include "Permissions.h"

#include <vector>

namespace Quillora {

// Permissions with words the test sets (by default the words the texts were first written
// with) and a record of the settings opened.
class FakePermissions final : public Permissions {
public:
    FakePermissions();

    Availability availability() const override { return m_availability; }
    SettingsWords words() const override { return m_words; }
    ActionResult openSettings(Requirement requirement) override
    {
        m_opened.push_back(requirement);
        return m_openResult;
    }

    void setAvailability(Availability availability) { m_availability = std::move(availability); }
    void setWords(SettingsWords words) { m_words = std::move(words); }
    void setOpenResult(ActionResult result) { m_openResult = result; }
    const std::vector<Requirement> &opened() const { return m_opened; }

    // The words of the desktop the texts were first written for.
    static SettingsWords originalWords();

private:
    Availability m_availability = Availability::yes();
    SettingsWords m_words;
    ActionResult m_openResult = ActionResult::ok;
    std::vector<Requirement> m_opened;
};

} // namespace Quillora
