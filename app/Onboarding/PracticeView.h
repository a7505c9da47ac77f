#pragma once

#include "app/Onboarding/OnboardingScreens.h"

class QTimer;

namespace Quillora {

class Fade;

// The receipt under the practice result: seven monospaced texts 8 points apart, the figures in
// the primary colour and their words quiet ("4", "words", "·", "412", "ms", "·", "polished"). It
// fades in with a result and out without one; a screen reader reads it as one line.
class PracticeReceipt final : public QWidget {
    Q_OBJECT
public:
    explicit PracticeReceipt(QWidget *parent = nullptr);

    // The seven texts, or none to fade the receipt out.
    void showParts(const QStringList &parts);
    // The receipt as one line ("4 words · 412 ms · polished"); empty while there is none.
    QString text() const;
    QList<TokenLabel *> parts() const { return m_parts; }
    Fade *fade() const { return m_fade; }

private:
    QList<TokenLabel *> m_parts;
    Fade *m_fade;
    QString m_text;
};

// The practice run: the pill as the live pipeline drives it, the words as they arrive and then
// the result with its receipt, a hint when the key seems not to arrive, and Continue. It only
// mirrors the practice bridge, which it resets every time the step is entered.
class PracticeView final : public OnboardingScreen {
    Q_OBJECT
public:
    static constexpr double waitStep = 0.5;

    PracticeView(const OnboardingEnvironment &environment, QWidget *parent = nullptr);

    PillState pillState() const;
    QString displayText() const;
    static int wordCount(const QString &text);
    // "3 words · 412 ms · polished"; empty without a result.
    QString receiptText() const;
    // The receipt's seven texts; none without a result.
    QStringList receiptParts() const;
    std::optional<QString> hint() const;
    double waited() const { return m_waited; }
    // One step of the wait (the timer's tick, or a test's).
    void tick();
    void refresh() override;

    QLabel *transcript() const;
    PracticeReceipt *receipt() const { return m_receipt; }
    FaultNotice *hintNotice() const { return m_hintNotice; }
    QLabel *detachedNote() const;
    Ground *well() const { return m_well; }
    QWidget *stage() const { return m_stage; }

private:
    QWidget *m_stage;
    Ground *m_well;
    TokenLabel *m_text;
    PracticeReceipt *m_receipt;
    QWidget *m_hintSlot;
    FaultNotice *m_hintNotice = nullptr;
    QString m_hintShown;
    TokenLabel *m_detached;
    QTimer *m_wait;
    double m_waited = 0;
};

} // namespace Quillora
