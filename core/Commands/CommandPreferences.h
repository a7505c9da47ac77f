#pragma once

// The holder of the voice-command settings: the coordinator reads it at every finished dictation,
// the settings page edits it, and every change is saved at once.

#include "Commands/CommandSettings.h"

#include <QtCore/QObject>

#include <optional>

namespace Quillora {

class CommandPreferences final : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        Quillora::CommandSettings settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(QString lastWriteError READ lastWriteErrorText NOTIFY lastWriteErrorChanged)

public:
    // Reads the store once; later changes to the file on disk are not picked up. The application
    // makes one and hands it to the coordinator and the settings page. Main thread only.
    explicit CommandPreferences(CommandSettingsStore store, QObject *parent = nullptr);

    const CommandSettings &settings() const { return m_settings; }
    // An equal value does nothing: no signal, no save. A different one is kept for this run even
    // when saving it fails; the failure's description stays in lastWriteError until a save works.
    void setSettings(const CommandSettings &settings);

    const std::optional<QString> &lastWriteError() const { return m_lastWriteError; }
    QString lastWriteErrorText() const { return m_lastWriteError.value_or(QString()); }

Q_SIGNALS:
    void settingsChanged();
    void lastWriteErrorChanged();

private:
    void setLastWriteError(std::optional<QString> error);

    CommandSettingsStore m_store;
    CommandSettings m_settings;
    std::optional<QString> m_lastWriteError;
};

} // namespace Quillora
