/*
 * Mirrors the key path's state for the views and passes their changes back to it. A change goes
 * out through install, and the key path's bindingsChanged signal leads to republish, which
 * refreshes the copies held here. Without an attached key path, changes are dropped and queries
 * about it come back empty. Recordings report through began and ended, which keep at most one of
 * them current.
 */
#include "Hotkeys/ShortcutsModel.h"

#include "Base/ChangeSetter.h"
#include "Hotkeys/KeyPath.h"

#include <algorithm>

namespace Quillora {

ShortcutsModel::ShortcutsModel(QObject *parent)
    : QObject(parent)
    , m_bindings(BindingSet::defaults())
{
}

void ShortcutsModel::attach(KeyPath *monitor)
{
    // Without this, attaching the same key path twice would deliver its signals twice, and a
    // replaced one would keep publishing here.
    if (m_monitor)
        disconnect(m_monitor, nullptr, this, nullptr);
    m_monitor = monitor;
    // Emitted before republish, so a slot that reads the bindings now still sees the earlier ones.
    Q_EMIT monitorChanged();
    if (!monitor)
        return;
    // Bound to this model: the key path never keeps a dead model's callback.
    connect(monitor, &KeyPath::bindingsChanged, this,
            [this](const BindingSet &bindings) { republish(bindings); });
    connect(monitor, &KeyPath::actionFired, this, &ShortcutsModel::actionFired);
    const QStringList taken = monitor->takeAnnouncements();
    // Announcements already held are kept when the key path has no new ones to hand over.
    if (!taken.isEmpty())
        assignIfChanged(m_announcements, taken, this, &ShortcutsModel::announcementsChanged);
    republish(monitor->bindings());
}

void ShortcutsModel::refresh()
{
    // Without a key path the bindings stay as they are, while the tap goes to not live and the
    // diagnosis to none.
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
    // All changes go into one set and one install, so exchanging the keys of two actions never
    // passes through a state where both have the same key.
    for (const auto &[action, binding] : changes)
        stored.set(action, binding);
    m_monitor->install(stored, true);
}

void ShortcutsModel::resetToDefaults()
{
    if (m_monitor)
        m_monitor->install(BindingSet::defaults(), true);
}

std::unique_ptr<KeyRecording> ShortcutsModel::prepareRecording(ShortcutAction action)
{
    if (!m_monitor || m_monitor->pinned().count(action))
        return nullptr;
    // The constructor is private and open to this class as a friend; std::make_unique could not
    // call it.
    return std::unique_ptr<KeyRecording>(new KeyRecording(*this, *m_monitor, action));
}

std::unique_ptr<KeyRecording> ShortcutsModel::record(ShortcutAction action)
{
    std::unique_ptr<KeyRecording> recording = prepareRecording(action);
    if (recording)
        recording->start();
    return recording;
}

void ShortcutsModel::began(KeyRecording &recording)
{
    if (m_recording && m_recording != &recording) {
        // The other recording stops now; its stop ends it here.
        const QPointer<KeyRecording> previous = m_recording;
        // Must run before m_recording is replaced, because ended ignores a recording that is not
        // the current one. The local pointer is needed since ended clears m_recording during the
        // stop.
        previous->stop();
    }
    m_recording = &recording;
    assignIfChanged(m_recordingAction, std::optional<ShortcutAction>(recording.action()), this,
                    &ShortcutsModel::recordingActionChanged);
}

void ShortcutsModel::ended(KeyRecording &recording, bool quietly)
{
    if (m_recording != &recording)
        return;
    m_recording = nullptr;
    if (!m_recordingAction)
        return;
    // Cleared before the signal, so a slot already reads that nothing is recording.
    m_recordingAction.reset();
    if (!quietly) {
        Q_EMIT recordingActionChanged();
        return;
    }
    // A view that listens may be the very window being torn down around the recording.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT recordingActionChanged(); }, Qt::QueuedConnection);
}

std::optional<QString> ShortcutsModel::pinnedBy(ShortcutAction action) const
{
    if (!m_monitor)
        return std::nullopt;
    const auto &pinned = m_monitor->pinned();
    const auto it = pinned.find(action);
    return it == pinned.end() ? std::nullopt : std::optional<QString>(it->second);
}

std::vector<ShortcutSuggestion> ShortcutsModel::suggestions(ShortcutAction action, int count) const
{
    if (!m_monitor)
        return {};
    // The context a recording would judge by: the other actions' keys, the keys seen, the
    // desktop's own shortcuts.
    const std::unique_ptr<RecorderMachine> probe = m_monitor->recorder(action);
    return ShortcutSuggestions::offers(probe->context(), m_bindings[action], count);
}

std::optional<qint64> ShortcutsModel::millisecondsSinceFired(ShortcutAction action) const
{
    if (!m_monitor)
        return std::nullopt;
    const auto &fired = m_monitor->lastFired();
    const auto it = fired.find(action);
    if (it == fired.end())
        return std::nullopt;
    // The wall clock can be set back: fired at 10:00:05 and read at 10:00:03 would give -2000,
    // which is reported as 0.
    return std::max<qint64>(it->second.msecsTo(m_monitor->now()), 0);
}

std::vector<ShortcutAction> ShortcutsModel::unseenSavedActions() const
{
    if (!m_monitor)
        return {};
    return m_monitor->seenKeys().unseenActions(m_monitor->bindings());
}

std::optional<ShortcutSuggestions::AdjacencyOffer> ShortcutsModel::slipOffer() const
{
    // A count of 3 is the first that yields an offer. Asking does not change the count.
    if (!m_monitor || m_monitor->arbiter().slipCount() <= 2)
        return std::nullopt;
    ShortcutSuggestions::OfferContext context;
    context.canSuppress = m_monitor->canSuppress();
    context.seenKeycodes = m_monitor->seenKeys().allKeycodes();
    context.systemHotkeys = m_monitor->systemHotkeys();
    return ShortcutSuggestions::adjacencyOffer(m_monitor->bindings(), context);
}

void ShortcutsModel::acceptSlipOffer(const ShortcutSuggestions::AdjacencyOffer &offer)
{
    apply({ { offer.move, offer.to } });
    // Left above 2, the count would let slipOffer propose another move straight away.
    if (m_monitor)
        m_monitor->arbiter().setSlipCount(0);
}

} // namespace Quillora

#include "moc_ShortcutsModel.cpp"
