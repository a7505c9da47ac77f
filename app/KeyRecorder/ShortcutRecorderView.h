#pragma once

#include "Hotkeys/KeyRecording.h"
#include "app/KeyRecorder/RecorderParts.h"
#include "Onboarding/Requirement.h"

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
// suggestions, and optionally when the keys last fired. It records through a KeyRecording of the
// shortcuts model, which has the keys while it runs; keys pressed meanwhile also never act on
// this application's own windows. Self-contained: any window may embed it with the model.
class ShortcutRecorderView final : public QWidget {
    Q_OBJECT
public:
    ShortcutRecorderView(ShortcutsModel &model, ShortcutAction action, bool showsProof,
                         QWidget *parent = nullptr);
    ~ShortcutRecorderView() override;

    ShortcutAction action() const { return m_action; }
    const RecorderState &state() const { return m_state; }
    bool isCapturing() const { return m_recording && m_recording->isCapturing(); }
    bool isTicking() const { return m_recording && m_recording->isTicking(); }
    // The once-a-second refresh of a "Last used" line on screen.
    bool isProofTimerRunning() const { return m_proofTimer.isActive(); }
    // The recording on show: from the click on the well until the row is back at rest.
    const KeyRecording *recording() const { return m_recording.get(); }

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
    // One tick of the recording's 30 Hz ticker.
    void tick();

Q_SIGNALS:
    // The repairs "Fix this" and "Open Accessibility": the window that embeds the row opens the
    // settings for the requirement (nothing happens where it does not listen).
    void settingsRequested(Quillora::Requirement requirement);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void start();
    // Takes over a new recording; the one before it stops.
    void adopt(std::unique_ptr<KeyRecording> recording);
    // Lets the recording go, its keys handed back; safe from inside its own signals.
    void dropRecording();
    // The recording has changed: the row catches up with it.
    void settle();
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
    // Whether a widget may be added to the row now: not while it hides, nor once its window is
    // being destroyed (whatever still reaches the row then, a tick or a signal).
    bool canMakeWidgets() const;
    void refreshProof();
    void armProofTimer();
    ShortcutBinding shownBinding(bool *hasKeys) const;

    ShortcutsModel &m_model;
    ShortcutAction m_action;
    bool m_showsProof;
    std::unique_ptr<KeyRecording> m_recording;
    RecorderState m_state;
    QTimer m_proofTimer;
    bool m_shielding = false;
    // The bindings changed while the recording acted (its own commit): the row reacts once its
    // state has caught up.
    bool m_bindingsDirty = false;
    // Inside settle(), called by the recording's own signal: a recording let go then must outlive
    // the signal.
    int m_settling = 0;
    // While the row hides, or its window is being destroyed, the row makes no widgets: its well
    // and suggestions are drawn again when it shows.
    bool m_hiding = false;
    bool m_wellStale = false;
    bool m_suggestionsStale = false;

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
