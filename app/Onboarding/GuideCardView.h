#pragma once

#include "Onboarding/RequirementCopy.h"

#include <QtWidgets/QWidget>

class QLabel;
class QTimer;
class QAbstractButton;

namespace Quillora {

class ReadinessStore;
class TokenLabel;

// What the main window shows while the user installs or turns on one requirement away from
// Quillora: the requirement, the steps, and "Got it." once it is seen; 1.2 s later the window
// returns and onboarding moves on. Escape or the header button returns at once without moving.
class GuideCardView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int confirmationMs = 1200;

    GuideCardView(ReadinessStore &store, const SettingsWords &words, QWidget *parent = nullptr);

    QStringList steps() const;
    bool showsConfirmation() const;
    QAbstractButton *returnButton() const { return m_return; }
    QLabel *titleLabel() const;
    QLabel *commandLabel() const;
    QTimer *confirmationTimer() const { return m_confirmation; }
    void refresh();
    // The end of the pause after "Got it.": the window returns and onboarding moves on, unless
    // the guide was left meanwhile.
    void finishConfirmation();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    ReadinessStore &m_store;
    SettingsWords m_words;
    QWidget *m_instructions;
    QWidget *m_confirmed;
    TokenLabel *m_title;
    TokenLabel *m_confirmedTitle;
    TokenLabel *m_command;
    QWidget *m_steps;
    QAbstractButton *m_return;
    QTimer *m_confirmation;
};

} // namespace Quillora
