#pragma once

#include "Hotkeys/KeyPath.h"
#include "Shortcuts/ShortcutBinding.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <optional>

namespace Quillora {

// The one observable view of the key bindings for every window: what the key path has armed,
// whether a key source runs, what is wrong with the keys, the messages of loading the shortcut
// files, and which action's recorder is recording (only one at a time). It stores nothing: every
// change goes through the key path, which arms it, saves it and reports back.
class ShortcutsModel final : public QObject {
    Q_OBJECT

public:
    explicit ShortcutsModel(QObject *parent = nullptr);

    const BindingSet &bindings() const { return m_bindings; }
    const QStringList &announcements() const { return m_announcements; }
    bool isTapLive() const { return m_isTapLive; }
    const std::optional<QString> &diagnosis() const { return m_diagnosis; }
    std::optional<ShortcutAction> recordingAction() const { return m_recordingAction; }
    // The attached key path; none before attach() (and in views shown without one).
    KeyPath *monitor() const { return m_monitor; }

    // Follows the key path from now on; its load messages move here (a second attach brings
    // none).
    void attach(KeyPath *monitor);
    // Republishes the key path's state (the tap and its diagnosis are not followed between
    // installs).
    void refresh();
    // Arms these actions' bindings through the key path, which saves them; the others keep
    // theirs. Nothing happens without a key path.
    void apply(const std::map<ShortcutAction, ShortcutBinding> &changes);
    // Every action back to the key it shipped with, saved; a pinned key still applies for the run.
    void resetToDefaults();

    // A recorder starts for `action`; a recorder of another action is stopped first through the
    // callback it gave.
    void beginRecording(ShortcutAction action, std::function<void()> relinquish);
    // Only the recording action's end counts: a relinquished recorder cannot end its successor.
    void endRecording(ShortcutAction action);

Q_SIGNALS:
    void bindingsChanged(const Quillora::BindingSet &bindings);
    void announcementsChanged();
    void isTapLiveChanged(bool live);
    void diagnosisChanged();
    void recordingActionChanged();
    void monitorChanged();
    // An action's keys just fired (the proof lines say when).
    void actionFired(Quillora::ShortcutAction action);

private:
    void republish(const BindingSet &bindings);

    BindingSet m_bindings;
    QStringList m_announcements;
    bool m_isTapLive = false;
    std::optional<QString> m_diagnosis;
    std::optional<ShortcutAction> m_recordingAction;
    QPointer<KeyPath> m_monitor;
    std::function<void()> m_relinquish;
};

} // namespace Quillora
