/*
 * Translates between the languages model and what the pill shows and picks. Reading gathers a
 * fresh snapshot from the model. Writing copies the current settings, changes one field and hands
 * the whole back, so the other choices survive.
 */
#include "app/Wiring/PillLanguagesAdapter.h"

#include "Language/LanguagesModel.h"

namespace Quillora {

PillLanguagesAdapter::PillLanguagesAdapter(LanguagesModel &model, SpokenLanguage system)
    : m_model(model)
    , m_system(std::move(system))
{
}

PillLanguages PillLanguagesAdapter::languages() const
{
    const LanguageSettings &settings = m_model.settings();
    PillLanguages languages;
    languages.selection = settings.selection().pinned();
    languages.candidates = settings.candidates();
    languages.output = settings.output();
    languages.pinnable = m_model.pinnable();
    languages.writable = m_model.writable();
    // What Auto would pick now with no particular application in front.
    LanguageSettings automatic = settings;
    // Only the copy is switched to automatic, so a pinned language stays in `selection` while
    // `autoLanguage` still tells what Auto would give.
    automatic.setSelection(LanguageSelection::automatic());
    languages.autoLanguage = automatic.resolved(std::nullopt, m_system).language;
    return languages;
}

void PillLanguagesAdapter::setSelection(const std::optional<SpokenLanguage> &selection)
{
    LanguageSettings settings = m_model.settings();
    // No value stands for Auto; a language given here is pinned.
    settings.setSelection(selection ? LanguageSelection::fixed(*selection)
                                    : LanguageSelection::automatic());
    m_model.setSettings(settings);
}

void PillLanguagesAdapter::setOutput(const std::optional<SpokenLanguage> &output)
{
    LanguageSettings settings = m_model.settings();
    settings.setOutput(output);
    m_model.setSettings(settings);
}

} // namespace Quillora
