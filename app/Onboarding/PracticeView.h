#pragma once

#include "app/Onboarding/OnboardingScreens.h"

class QTimer;

namespace Quillora {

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
    std::optional<QString> hint() const;
    double waited() const { return m_waited; }
    // One step of the wait (the timer's tick, or a test's).
    void tick();
    void refresh() override;

    QLabel *transcript() const;
    QLabel *receipt() const;
    FaultNotice *hintNotice() const { return m_hintNotice; }
    QLabel *detachedNote() const;
    Ground *well() const { return m_well; }
    QWidget *stage() const { return m_stage; }

private:
    QWidget *m_stage;
    Ground *m_well;
    TokenLabel *m_text;
    TokenLabel *m_receipt;
    QWidget *m_hintSlot;
    FaultNotice *m_hintNotice = nullptr;
    QString m_hintShown;
    TokenLabel *m_detached;
    QTimer *m_wait;
    double m_waited = 0;
};

} // namespace Quillora
