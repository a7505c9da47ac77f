#pragma once

#include "FocusedElement.h"

namespace Quillora {

// A scriptable focused field: its text and caret, whether it takes text, moves its caret, is a
// password field, or cannot be read.
class FakeFocusedElement final : public FocusedElement {
public:
    Availability availability() const override { return m_availability; }
    Secure secureAnswer() override { return m_secure; }
    ActionResult insertAtCaret(const QString &text) override
    {
        if (m_secure == Secure::secure || !m_acceptsText)
            return ActionResult::failed;
        if (!m_movesCaret)
            return ActionResult::failed;
        m_text.insert(m_caret, text);
        m_caret += text.size();
        return ActionResult::ok;
    }

    void setAvailability(Availability availability) { m_availability = std::move(availability); }
    void setSecure(Secure secure) { m_secure = secure; }
    void setAcceptsText(bool accepts) { m_acceptsText = accepts; }
    // A field that takes the text but leaves its caret: the insertion counts as not done.
    void setMovesCaret(bool moves) { m_movesCaret = moves; }
    void setText(QString text, qsizetype caret)
    {
        m_text = std::move(text);
        m_caret = caret;
    }
    const QString &text() const { return m_text; }
    qsizetype caret() const { return m_caret; }

private:
    Availability m_availability = Availability::yes();
    Secure m_secure = Secure::ordinary;
    bool m_acceptsText = true;
    bool m_movesCaret = true;
    QString m_text;
    qsizetype m_caret = 0;
};

} // namespace Quillora
