#pragma once

#include "app/Kit/Cards.h"

#include <functional>

class QLabel;

namespace Quillora {

class TextButton;

// The fault card of the onboarding screens: a fault-coloured bar, a sentence and at most one
// action, on a raised card at most 600 points wide.
class FaultNotice final : public Ground {
    Q_OBJECT
public:
    FaultNotice(const QString &text, const QString &actionLabel = {},
                std::function<void()> action = {}, QWidget *parent = nullptr);
    QLabel *textLabel() const { return m_text; }
    TextButton *actionButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
    TextButton *m_button = nullptr;
};

} // namespace Quillora
