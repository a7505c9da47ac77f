#pragma once

#include "app/Pill/HUDPanelController.h"

#include <QtCore/QLocale>

namespace Quillora {

class LanguagesModel;

// The pill's language chip and menu over the one languages model: what they show is read from
// the model's settings each time, and a pick goes into those settings, which the model saves.
class PillLanguagesAdapter final : public PillLanguageSource {
public:
    // `system`: the user's own language, which Auto falls back on.
    PillLanguagesAdapter(LanguagesModel &model, SpokenLanguage system);

    PillLanguages languages() const override;
    void setSelection(const std::optional<SpokenLanguage> &selection) override;
    void setOutput(const std::optional<SpokenLanguage> &output) override;

private:
    LanguagesModel &m_model;
    SpokenLanguage m_system;
};

} // namespace Quillora
