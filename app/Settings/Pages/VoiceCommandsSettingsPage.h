#pragma once

#include "app/Settings/SettingsPageView.h"

#include <QtCore/QSet>

#include <functional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace Quillora {

class CommandPreferences;
class TextButton;

// The wait before pressing: the delay in seconds ("0.08 s") between a down and an up button.
// Up and Down on the keyboard step it too.
class DelayStepper final : public QWidget {
    Q_OBJECT
public:
    explicit DelayStepper(QWidget *parent = nullptr);
    void setSeconds(double seconds);
    QLabel *label() const { return m_label; }
    TextButton *downButton() const { return m_down; }
    TextButton *upButton() const { return m_up; }

Q_SIGNALS:
    // −1 or +1.
    void stepped(int direction);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_label;
    TextButton *m_down;
    TextButton *m_up;
};

// "Voice commands": whether commands spoken at the end of a dictation run, where they never do,
// where Return sends a message, which phrases count, and the context and timing rules. Every
// control writes the voice-command settings at once, one save per change.
class VoiceCommandsSettingsPage final : public SettingsPageView {
    Q_OBJECT
public:
    // An editor of a set of application identifiers, bound to `get` and `set`; `prompt` names
    // the chooser's confirm button. `refresh` redraws it from the set.
    struct AppList {
        // What the maker made, handed to the page to own: a result, not an input.
        QWidget *view = nullptr;
        std::function<void()> refresh;
    };
    using AppListFactory = std::function<AppList(std::function<QSet<QString>()> get,
                                                 std::function<void(const QSet<QString> &)> set,
                                                 const QString &prompt)>;

    VoiceCommandsSettingsPage(CommandPreferences &preferences, AppListFactory appLists,
                              QWidget *parent = nullptr);

    QCheckBox *enabledSwitch() const { return m_enabled; }
    QLabel *errorLine() const { return m_error; }
    QWidget *sections() const { return m_sections; }
    QList<QCheckBox *> phraseBoxes() const { return m_phraseBoxes; }
    QStringList phraseTexts() const;
    TextButton *restoreButton() const { return m_restore; }
    QCheckBox *contextSwitch() const { return m_context; }
    DelayStepper *stepper() const { return m_stepper; }
    QWidget *blockedList() const { return m_blocked.view; }
    QWidget *chatList() const { return m_chat.view; }

    void stepDelay(int direction);
    void restoreDefaultPhrases();

private:
    void refresh();
    void rebuildPhrases();

    CommandPreferences &m_preferences;
    QCheckBox *m_enabled = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_sections = nullptr;
    AppList m_blocked;
    AppList m_chat;
    QVBoxLayout *m_phrases = nullptr;
    QList<QWidget *> m_phraseRows;
    QList<QCheckBox *> m_phraseBoxes;
    QStringList m_phraseTexts;
    TextButton *m_restore = nullptr;
    QCheckBox *m_context = nullptr;
    DelayStepper *m_stepper = nullptr;
    bool m_listsFollow = false;
};

} // namespace Quillora
