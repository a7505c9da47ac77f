#include "Commands/CommandPreferences.h"

#include "Base/Error.h"

namespace Quillora {

CommandPreferences::CommandPreferences(CommandSettingsStore store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_settings(m_store.load())
{
}

void CommandPreferences::setSettings(const CommandSettings &settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    Q_EMIT settingsChanged();
    try {
        m_store.save(m_settings);
        setLastWriteError(std::nullopt);
    } catch (const Error &error) {
        setLastWriteError(error.description());
    }
}

void CommandPreferences::setLastWriteError(std::optional<QString> error)
{
    if (error == m_lastWriteError)
        return;
    m_lastWriteError = std::move(error);
    Q_EMIT lastWriteErrorChanged();
}

} // namespace Quillora
