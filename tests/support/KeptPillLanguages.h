#pragma once

// The pill's languages as a test sets them: what the chip and the language menu read, and each
// pick kept and counted as the languages model would save it.

#include "app/Pill/HUDPanelController.h"

namespace Quillora::Tests {

class KeptPillLanguages final : public PillLanguageSource {
public:
    PillLanguages current;
    int saves = 0;

    PillLanguages languages() const override { return current; }
    void setSelection(const std::optional<SpokenLanguage> &selection) override
    {
        current.selection = selection;
        ++saves;
    }
    void setOutput(const std::optional<SpokenLanguage> &output) override
    {
        current.output = output;
        ++saves;
    }
};

} // namespace Quillora::Tests
