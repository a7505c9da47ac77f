#pragma once

#include "Hotkeys/RawKeyEvent.h"
#include "Hotkeys/RecorderMachine.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <memory>

namespace Quillora {

class KeyPath;
class ShortcutsModel;

// One action's new key being recorded, from the shortcuts model (ShortcutsModel::record). While
// it routes, the key path hands it every key, the live bindings are suspended and a 30 Hz ticker
// runs its timeouts and its confirmation; whatever ends it (confirmed, cancelled, refused,
// stopped, another action's recording starting, or the recording destroyed) hands the keys back
// to the live bindings. It outlives its routing so its judgement stays on show with its repair.
class KeyRecording final : public QObject {
    Q_OBJECT

public:
    ~KeyRecording() override;

    ShortcutAction action() const { return m_machine->action(); }
    const RecorderState &state() const { return m_machine->state(); }
    // The machine's texts: the well, the message line and its repair, assistive technology's.
    const RecorderMachine &machine() const { return *m_machine; }
    bool isCapturing() const { return m_machine->state().isCapturing(); }
    // Whether the key path routes the keys here (from the start until the recording ends).
    bool isRouting() const { return m_routing; }
    bool isTicking() const { return m_ticker.isActive(); }
    // Set while the recording carries out what the machine asked for: bindings republished
    // meanwhile are its own commit, and the state is only settled once stateChanged says so.
    bool isActing() const { return m_acting > 0; }

    // Stopped while it captured: nothing of it is left to show.
    bool isAbandoned() const { return m_abandoned; }

    // Begins listening (ShortcutsModel::record has begun already): another action's recording
    // stops, the live bindings are suspended and every key comes here.
    void start();
    // Cancels what is being captured and hands the keys back.
    void cancel();
    // Hands the keys back; a capture under way is dropped, a judgement stays on show.
    void stop();
    // Takes this binding at once when it is legal; judges it otherwise.
    void choose(const ShortcutBinding &binding);
    // "Set anyway" for a key this keyboard has never sent.
    void overrideUnseen();
    // "Swap them": this action takes the judged keys and `other` this action's, in one save.
    void swapWith(ShortcutAction other);
    // One step of the ticker (public for tests, which advance their clock by hand).
    void tick();
    // One key from the key path, with the uptime at which it arrived.
    void handleKey(const KeyRef &key, RawKeyEvent::Phase phase, double time);

Q_SIGNALS:
    // The machine's state, routing or ticking changed.
    void stateChanged();
    // A sentence for assistive technology and the row.
    void announced(const QString &text);
    // The keys are back with the live bindings.
    void finished();

private:
    friend class ShortcutsModel;
    KeyRecording(ShortcutsModel &model, KeyPath &path, ShortcutAction action);

    void act(const RecorderEffects &effects);
    // Hands the keys back to the live bindings. `resume`: the machine's effects did not resume
    // them already. `quietly`: from the destructor, which must signal nothing at once.
    void release(bool resume, bool quietly);
    double uptime() const;

    QPointer<ShortcutsModel> m_model;
    QPointer<KeyPath> m_path;
    std::unique_ptr<RecorderMachine> m_machine;
    QTimer m_ticker;
    bool m_routing = false;
    bool m_abandoned = false;
    int m_acting = 0;
};

} // namespace Quillora
