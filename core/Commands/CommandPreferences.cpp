/*
 * Holds the current voice-command settings in memory and writes each real change through to the
 * store, keeping the outcome of the last write beside them.
 */
#include "Commands/CommandPreferences.h"

#include "Base/ChangeSetter.h"
#include "Base/Error.h"

namespace Quillora {

// m_settings is loaded from m_store, so m_store must stay declared before it in the class.
CommandPreferences::CommandPreferences(CommandSettingsStore store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_settings(m_store.load())
{
}

void CommandPreferences::setSettings(const CommandSettings &settings)
{
    if (!assignIfChanged(m_settings, settings, this, &CommandPreferences::settingsChanged))
        return;
    try {
        m_store.save(m_settings);
        setLastWriteError(std::nullopt);
    } catch (const Error &error) {
        setLastWriteError(error.description());
    }
}

void CommandPreferences::setLastWriteError(std::optional<QString> error)
{
    assignIfChanged(m_lastWriteError, std::move(error), this,
                    &CommandPreferences::lastWriteErrorChanged);
}

} // namespace Quillora

#include "moc_CommandPreferences.cpp"
