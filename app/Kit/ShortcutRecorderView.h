#pragma once

#include "Hotkeys/RawKeyEvent.h"
#include "Hotkeys/RecorderMachine.h"
#include "app/Kit/RecorderParts.h"
#include "Onboarding/Requirement.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;
class QVariantAnimation;
class QVBoxLayout;

namespace Quillora {

class Fade;
class Ground;
class ShortcutsModel;
class TextButton;
class TokenLabel;

// One action's key binding, seen and recorded in a row: the heading, the well (click it, press
// the keys, let go, then hold one of them to confirm), a message with its repair, up to three
// suggestions, and optionally when the keys last fired. While it records, the key path hands it
// every key and the live bindings are suspended; keys pressed meanwhile also never act on this
// application's own windows. Self-contained: any window may embed it with the shortcuts model.
class ShortcutRecorderView final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        // The modifier keys held at this moment. None: the key path's reader of the display
        // server's key state (Qt's modifier state misses AltGr on many layouts).
        std::function<KeySet()> heldKeys;
        // Opens the desktop's settings for a requirement (the repairs "Fix this" and "Open
        // Accessibility"). None: those buttons do nothing.
        std::function<void(Requirement)> openSettings;
    };

    ShortcutRecorderView(ShortcutsModel &model, ShortcutAction action, bool showsProof,
                         Services services = {}, QWidget *parent = nullptr);
    ~ShortcutRecorderView() override;

    ShortcutAction action() const { return m_action; }
    const RecorderState &state() const { return m_state; }
    bool isCapturing() const;
    bool isTicking() const { return m_ticker.isActive(); }
    // The once-a-second refresh of a "Last used" line on screen.
    bool isProofTimerRunning() const { return m_proofTimer.isActive(); }
    const RecorderMachine *recorder() const { return m_recorder.get(); }

    RecorderWell *well() const { return m_well; }
    // The keys or text the well shows now (glyphs of the caps, or the text).
    QStringList wellKeys() const;
    QString wellText() const;
    ConfirmRing *ring() const { return m_ring; }
    BreathingDot *dot() const { return m_dot; }
    TokenLabel *messageLabel() const { return m_message; }
    TextButton *repairButton() const { return m_repair; }
    QList<QAbstractButton *> suggestionButtons() const { return m_suggestionButtons; }
    TokenLabel *proofLabel() const { return m_proof; }
    TokenLabel *pinnedLabel() const { return m_pinned; }
    // The last text handed to assistive technology.
    QString lastAnnouncement() const { return m_lastAnnouncement; }
    // The fade of the well's keys when the action's key changes: 0.18 s on the interface's quick
    // curve, shortened under reduce motion.
    Fade *keyChange() const { return m_keyChange; }
    static constexpr double keyChangeSeconds = 0.18;

    // The well's click: start when not capturing, else cancel and stop.
    void toggle();
    void stop();
    // Handles one key routed from the key path (public for tests and benchmarks).
    void handleKey(const KeyRef &key, RawKeyEvent::Phase phase, double time);
    // One tick of the 30 Hz ticker.
    void tick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void start();
    void applyEffects(const RecorderEffects &effects);
    void performRepair();
    void choose(const ShortcutBinding &binding);
    void swapWith(ShortcutAction other);
    void bindingsChanged();
    void announce(const QString &text);
    void setShieldingKeys(bool on);
    void refresh();
    void refreshWell();
    // Fades the well's keys in; refresh() does when the action's key in the shared bindings
    // changed and the well shows something else for it.
    void fadeKeysIn();
    void setKeysOpacity(double opacity);
    void refreshSuggestions();
    void refreshProof();
    void armProofTimer();
    ShortcutBinding shownBinding(bool *hasKeys) const;
    double uptime() const;

    ShortcutsModel &m_model;
    ShortcutAction m_action;
    bool m_showsProof;
    Services m_services;
    std::unique_ptr<RecorderMachine> m_recorder;
    RecorderState m_state;
    QTimer m_ticker;
    QTimer m_proofTimer;
    bool m_shielding = false;
    // Set while the row itself changes the bindings: it reacts once its state has caught up.
    bool m_deferBindings = false;
    bool m_bindingsDirty = false;

    RecorderWell *m_well;
    QWidget *m_keysBox;
    QHBoxLayout *m_keysLayout;
    TokenLabel *m_wellLabel;
    ConfirmRing *m_ring;
    BreathingDot *m_dot;
    QWidget *m_messageRow;
    TokenLabel *m_message;
    TextButton *m_repair;
    QWidget *m_suggestions;
    QHBoxLayout *m_suggestionsLayout;
    QList<QAbstractButton *> m_suggestionButtons;
    TokenLabel *m_proof;
    TokenLabel *m_pinned;
    QStringList m_shownKeys;
    QString m_lastAnnouncement;
    QString m_drawnGlyph;
    Fade *m_keyChange;
};

} // namespace Quillora
