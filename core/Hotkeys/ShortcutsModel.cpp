#include "Hotkeys/ShortcutsModel.h"

#include "Base/ChangeSetter.h"
#include "Hotkeys/KeyPath.h"

namespace Quillora {

ShortcutsModel::ShortcutsModel(QObject *parent)
    : QObject(parent)
    , m_bindings(BindingSet::defaults())
{
}

void ShortcutsModel::attach(KeyPath *monitor)
{
    if (m_monitor)
        disconnect(m_monitor, nullptr, this, nullptr);
    m_monitor = monitor;
    Q_EMIT monitorChanged();
    if (!monitor)
        return;
    // Bound to this model: the key path never keeps a dead model's callback.
    connect(monitor, &KeyPath::bindingsChanged, this,
            [this](const BindingSet &bindings) { republish(bindings); });
    connect(monitor, &KeyPath::actionFired, this, &ShortcutsModel::actionFired);
    const QStringList taken = monitor->takeAnnouncements();
    if (!taken.isEmpty())
        assignIfChanged(m_announcements, taken, this, &ShortcutsModel::announcementsChanged);
    republish(monitor->bindings());
}

void ShortcutsModel::refresh()
{
    republish(m_monitor ? m_monitor->bindings() : m_bindings);
}

void ShortcutsModel::republish(const BindingSet &bindings)
{
    assignIfChanged(m_bindings, bindings, this, &ShortcutsModel::bindingsChanged);
    assignIfChanged(m_isTapLive, m_monitor && m_monitor->hasTap(), this,
                    &ShortcutsModel::isTapLiveChanged);
    assignIfChanged(m_diagnosis, m_monitor ? m_monitor->diagnosis() : std::nullopt, this,
                    &ShortcutsModel::diagnosisChanged);
}

void ShortcutsModel::apply(const std::map<ShortcutAction, ShortcutBinding> &changes)
{
    if (!m_monitor)
        return;
    // The user's own bindings, not the ones in force: a key pinned from the environment for
    // this run must never reach the file.
    BindingSet stored = m_monitor->storedBindings();
    for (const auto &[action, binding] : changes)
        stored.set(action, binding);
    m_monitor->install(stored, true);
}

void ShortcutsModel::resetToDefaults()
{
    if (m_monitor)
        m_monitor->install(BindingSet::defaults(), true);
}

void ShortcutsModel::beginRecording(ShortcutAction action, std::function<void()> relinquish)
{
    if (m_recordingAction && *m_recordingAction != action && m_relinquish) {
        // The other row stops now; its stop normally ends its recording here.
        const std::function<void()> stopOther = std::exchange(m_relinquish, {});
        stopOther();
    }
    assignIfChanged(m_recordingAction, std::optional<ShortcutAction>(action), this,
                    &ShortcutsModel::recordingActionChanged);
    m_relinquish = std::move(relinquish);
}

void ShortcutsModel::endRecording(ShortcutAction action)
{
    if (m_recordingAction != action)
        return;
    m_relinquish = {};
    assignIfChanged(m_recordingAction, std::optional<ShortcutAction>(), this,
                    &ShortcutsModel::recordingActionChanged);
}

} // namespace Quillora
