#pragma once

#include "FocusedElement.h"

namespace Quillora {

// A scriptable focused field: its text, caret and selection, whether it takes text, moves its
// caret, is a password field, or cannot be read.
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
        if (m_selectionLength > 0) {
            m_text.remove(m_caret, m_selectionLength);
            m_selectionLength = 0;
        }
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
        m_selectionLength = 0;
    }
    // Selects `length` characters from `start`; typed text replaces them.
    void select(qsizetype start, qsizetype length)
    {
        m_caret = start;
        m_selectionLength = length;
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
    qsizetype m_selectionLength = 0;
};

} // namespace Quillora
