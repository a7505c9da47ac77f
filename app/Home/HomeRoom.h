#pragma once

#include "Base/NotNull.h"
#include "app/Kit/Style/Tokens.h"
#include "Onboarding/SettingsWords.h"
#include "app/Shell/RoomView.h"
#include "Usage/UsageLedger.h"

class QLabel;
class QVBoxLayout;

namespace Quillora {

class Clock;
class DictationKeyLabel;
class Heatmap;
class ReadinessStore;
class ShellModel;
class TextButton;
class UsageModel;
class WindowActions;

// A sentence whose bracketed runs are key chips: "Hold [F5] and talk.".
class KeyedSentence final : public QWidget {
    Q_OBJECT
public:
    KeyedSentence(style::TypeStyle type, const style::Pair &color, QWidget *parent = nullptr);
    void setText(const QString &text);
    const QString &text() const { return m_text; }

private:
    style::TypeStyle m_type;
    const style::Pair *m_color;
    QString m_text;
};

// The home room: one card that says whether dictation works right now and how to start it, or
// what to repair; the totals and the activity card once something has been said; how long
// Quillora has been in use.
class HomeRoom final : public RoomView {
    Q_OBJECT
public:
    // The figures and the activity card follow `usage` while the room lives; the days they
    // count run by `clock`.
    HomeRoom(ReadinessStore &readiness, const DictationKeyLabel &key, SettingsWords words,
             const UsageModel &usage, SharedNotNull<Clock> clock, ShellModel &shell,
             WindowActions &actions, QWidget *parent = nullptr);

    // The parts the gallery and tests look at.
    KeyedSentence *stateLine() const { return m_stateLine; }
    QLabel *subline() const { return m_subline; }
    TextButton *newNoteButton() const { return m_newNote; }
    QLabel *repairGuidance() const { return m_repairGuidance; }
    TextButton *repairButton() const { return m_repairButton; }
    QWidget *totals() const { return m_totals; }
    QWidget *usageCard() const { return m_usageCard; }
    Heatmap *heatmap() const { return m_heatmap; }
    QLabel *footnote() const { return m_footnote; }
    // The usage days the figures show.
    const QList<UsageDay> &usageDays() const;

protected:
    void didActivate(bool first) override;
    void didDeactivate() override;

private:
    void refresh();
    void alignPolling();
    void refreshUsage();
    void refreshFootnote();

    ReadinessStore &m_readiness;
    const DictationKeyLabel &m_key;
    SettingsWords m_words;
    const UsageModel &m_usage;
    SharedNotNull<Clock> m_clock;
    ShellModel &m_shell;
    WindowActions &m_actions;

    QWidget *m_card;
    KeyedSentence *m_stateLine;
    QLabel *m_subline;
    TextButton *m_newNote;
    QWidget *m_repair;
    QLabel *m_repairGuidance;
    TextButton *m_repairButton;
    QWidget *m_totals;
    QWidget *m_usageCard;
    QLabel *m_usageTitle;
    Heatmap *m_heatmap;
    QLabel *m_footnote;
};

} // namespace Quillora
