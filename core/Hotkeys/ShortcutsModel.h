#pragma once

#include "Hotkeys/KeyPath.h"
#include "Hotkeys/KeyRecording.h"
#include "Shortcuts/ShortcutBinding.h"
#include "Shortcuts/ShortcutSuggestions.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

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

    // A new key for `action`, recorded from now on: a recording of any other action stops first.
    // None without a key path, or for an action pinned for this run.
    std::unique_ptr<KeyRecording> record(ShortcutAction action);
    // The same, not begun yet: its owner connects to it first and then starts it, or has it take
    // a suggested key at once (KeyRecording::choose).
    std::unique_ptr<KeyRecording> prepareRecording(ShortcutAction action);

    // The variable that pins this action's key for this run; none when it is the user's own.
    std::optional<QString> pinnedBy(ShortcutAction action) const;
    // Up to `count` free keys to offer for this action; none without a key path.
    std::vector<ShortcutSuggestion> suggestions(ShortcutAction action, int count) const;
    // How long ago this action's keys last fired; none before they first did.
    std::optional<qint64> millisecondsSinceFired(ShortcutAction action) const;
    // The actions whose saved key has not been seen on this keyboard; none without a key path.
    std::vector<ShortcutAction> unseenSavedActions() const;
    // After more than two slips between two neighbouring held keys, a move of one of them to a
    // key further away; none before that or without a key path.
    std::optional<ShortcutSuggestions::AdjacencyOffer> slipOffer() const;
    // Takes the offer: the key moves, and the slips are counted afresh, so the offer comes back
    // only after three new ones.
    void acceptSlipOffer(const ShortcutSuggestions::AdjacencyOffer &offer);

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
    friend class KeyRecording;
    // The recording that routes the keys from now on; the one before it stops.
    void began(KeyRecording &recording);
    // Only the routing recording's end counts: a stopped recording cannot end its successor.
    // `quietly`: the recording is being destroyed, perhaps with the window around it, so the
    // change is told once that teardown is over.
    void ended(KeyRecording &recording, bool quietly);
    void republish(const BindingSet &bindings);

    BindingSet m_bindings;
    QStringList m_announcements;
    bool m_isTapLive = false;
    std::optional<QString> m_diagnosis;
    std::optional<ShortcutAction> m_recordingAction;
    QPointer<KeyPath> m_monitor;
    QPointer<KeyRecording> m_recording;
};

} // namespace Quillora
